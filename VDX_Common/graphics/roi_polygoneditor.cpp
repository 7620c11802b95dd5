/*
 * Lets the user add or remove one polygon vertex with the mouse. Hover movement looks up a
 * candidate on the target's outline and stores its index and position, paint() rings it, and a
 * left press applies it to the target. A right press, Escape or a left press on a candidate ends
 * the overlay. The target may vanish at any time, so handlers that use it test the pointer first.
 */
#include "roi_polygon.h"

#include "geometryutils.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

Roi_PolygonEditor::Roi_PolygonEditor(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // A QQuickItem receives neither hover events nor mouse buttons by default; without these two
    // calls no candidate would be found and no press would arrive.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
}

Roi_PolygonEditor::~Roi_PolygonEditor()
{
    qDebug() << "Roi_PolygonEditor destructor was called";
}

void Roi_PolygonEditor::updateVisualization()
{
    update();
    if (m_target)
        m_target->update();
}

// Hiding and disabling take effect at once, while deleteLater() waits for the event loop. That is
// why mousePressEvent() may still use the members after calling this.
void Roi_PolygonEditor::_exitEditing()
{
    setVisible(false);
    setEnabled(false);
    deleteLater();
}

void Roi_PolygonEditor::hoverMoveEvent(QHoverEvent *e)
{
    if (!m_target)
        return;
    m_removalAllowed = true;
    // The position is compared with the target's outline unmapped, so the overlay has to share the
    // target's origin and scale.
    const QPointF p = e->position();
    const QPolygonF outline = m_target->outline();
    if (m_action == ADD_POINT) {
        QPointF closest;
        int index = -1;
        const float r = GeometryUtils::getClosestPoint(QVector2D(p), m_target->useSpline(), m_target->closed(), outline,
                                                       closest, index);
        // A negative result means that no point of the outline qualifies.
        if (r >= 0) {
            m_candidateIndex = index;
            if (closest != m_candidatePoint) {
                m_candidatePoint = closest;
                updateVisualization();
            }
        } else if (m_candidateIndex != -1) {
            m_candidateIndex = -1;
            updateVisualization();
        }
        return;
    }
    int best = -1;
    float bestSq = 0.0f;
    for (int i = 0; i < outline.size(); ++i) {
        const float dx = float(outline[i].x() - p.x()), dy = float(outline[i].y() - p.y());
        const float sq = dx * dx + dy * dy;
        if (best < 0 || sq < bestSq) {
            best = i;
            bestSq = sq;
        }
    }
    // Squared distances save the root: the limit is 10 units. An offset of (6, 7) gives 85 and is
    // taken, (6, 8) gives 100 and is not.
    if (best >= 0 && bestSq < 100.0f) {
        m_candidateIndex = best;
        m_candidatePoint = outline[best];
        // Tries the removal on a copy, so the target stays unchanged. Normalised vertices serve as
        // well as mapped ones, because moving, scaling and rotating neither create nor undo
        // crossings.
        QPolygonF rest = m_target->polygon();
        rest.removeAt(best);
        m_removalAllowed = !GeometryUtils::selfIntersects(rest);
        updateVisualization();
    } else if (m_candidateIndex != -1) {
        m_candidateIndex = -1;
        updateVisualization();
    }
}

void Roi_PolygonEditor::mousePressEvent(QMouseEvent *e)
{
    if (!m_target)
        return;
    if (e->button() == Qt::RightButton) {
        _exitEditing();
        return;
    }
    if (e->button() != Qt::LeftButton || m_candidateIndex < 0)
        return;
    if (m_action == ADD_POINT) {
        bool invertible = false;
        // A target without width or height has no inverse mapping; then no vertex is inserted, but
        // the overlay still closes.
        const QTransform back = m_target->normalToItem().inverted(&invertible);
        if (invertible)
            m_target->insertVertex(m_candidateIndex + 1, back.map(m_candidatePoint));
        updateVisualization();
        _exitEditing();
        m_target->setState(AbstractROI::EDITING);
        return;
    }
    // At least two vertices must remain. A refused removal leaves the polygon alone and closes the
    // overlay too.
    if (m_target->polygon().size() > 2 && m_removalAllowed) {
        m_target->removeVertex(m_candidateIndex);
        m_target->exitEditing();
        updateVisualization();
    }
    _exitEditing();
}

void Roi_PolygonEditor::mouseReleaseEvent(QMouseEvent *)
{
    // The next left press does nothing until a hover has chosen a candidate again.
    m_candidateIndex = -1;
}

void Roi_PolygonEditor::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        _exitEditing();
    // Accepting each key keeps it from travelling on to the parent items.
    e->accept();
}

void Roi_PolygonEditor::paint(QPainter *painter)
{
    if (!m_target)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_candidateIndex >= 0) {
        // Cyan marks a vertex that may go; red marks an insertion point or a removal that would
        // make the outline cross itself.
        const QColor c = m_action == ADD_POINT || !m_removalAllowed ? QColor(QStringLiteral("#ff0000"))
                                                                    : QColor(QStringLiteral("#00ffff"));
        painter->setPen(QPen(c, 2));
        painter->drawEllipse(m_candidatePoint, 8, 8);
    }
    painter->setPen(QPen(QColor(QStringLiteral("#00ffff")), 5));
    painter->drawPoints(m_target->outline());
}
