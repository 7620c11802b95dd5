/*
 * Handles the mouse, painting and measuring for a curve held as a list of points plus derived
 * Bezier control points. Clicks build the list in the CREATION state; afterwards hovering picks a
 * candidate point, a press turns it into the edited point, moves drag it and the release ends the
 * edit. Changes to the points are announced with splineChanged, which refreshes the stored control
 * points that length and line intersection read. Painting works out its own control points,
 * because during creation it also includes the mouse position.
 */
#include "elementspline.h"

#include "beziercurve.h"
#include "geometryutils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ElementSpline::ElementSpline(QQuickItem *parent) : GraphicalElement(parent)
{
    // The control points must follow the points before anyone else sees a change.
    connect(this, &ElementSpline::splineChanged, this, &ElementSpline::computeCPs);
}

ElementSpline::~ElementSpline() = default;

void ElementSpline::computeCPs()
{
    GeometryUtils::computeCPs(m_points, m_closed, m_cps);
}

void ElementSpline::setPolygon(QPolygonF poly)
{
    m_points = poly;
    setState(NORMAL);
    emit splineChanged();
}

// Hit test against the curve itself, not its interior. The reach grows with the scale factor: at
// 1.5 the pointer must be less than 3 units away.
bool ElementSpline::containsPoint(QPoint p)
{
    if (m_points.size() < 2)
        return false;
    QPointF closest;
    int segment = -1;
    GeometryUtils::getClosestPoint(QVector2D(p), m_useSpline, m_closed, m_points, closest, segment);
    const float d = hypotf(float(p.x() - closest.x()), float(p.y() - closest.y()));
    return d < float(2.0 * m_scaleFactor);
}

void ElementSpline::hoverMoveEvent(QHoverEvent *e)
{
    m_lastMousePos = e->position().toPoint();
    if (m_state == CREATION)
        m_validPosition = isValidPoint(m_lastMousePos);
    // No new candidate is sought while a point is being edited. The nearest point closer than 10
    // units wins, the lower index on a tie, and -1 means none is in reach.
    if (m_hovered && m_editedPoint == -1) {
        int best = -1;
        float bestDist = 10.0f;
        for (qsizetype i = 0; i < m_points.size(); ++i) {
            const float d =
                hypotf(float(m_points[i].x() - m_lastMousePos.x()), float(m_points[i].y() - m_lastMousePos.y()));
            if (d < bestDist) {
                bestDist = d;
                best = int(i);
            }
        }
        m_candidatePoint = best;
        update();
    }
}

void ElementSpline::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    if (m_state == CREATION) {
        // Prevents two equal points in a row, for instance when the finishing right click lands
        // where the last left click was.
        const bool fresh = m_points.isEmpty() || m_points.last() != p;
        if (e->button() == Qt::LeftButton) {
            if (m_validPosition && fresh)
                m_points.append(p);
        } else if (e->button() == Qt::RightButton) {
            // With type 0 the finishing click also adds its own position, so one existing point
            // plus a right click elsewhere already makes a curve. Other types finish with the
            // points they have.
            if (m_validPosition && getType() == 0 && fresh)
                m_points.append(p);
            // With fewer than two points, or at an invalid position, the right click does not
            // finish and creation goes on.
            if (m_points.size() > 1 && m_validPosition) {
                m_state = NORMAL;
                m_validPosition = true;
                // The order matters: splineChanged rebuilds the control points, so receivers of
                // creationCompleted find them up to date.
                emit splineChanged();
                emit creationCompleted();
            }
        }
    }
    if (m_hovered && e->button() == Qt::LeftButton && m_candidatePoint != -1 && m_candidatePoint < m_points.size()) {
        setState(EDITING);
        m_editedPoint = m_candidatePoint;
        m_candidatePoint = -1;
        // The position before the drag, against which mouseMoveEvent measures the distance moved.
        m_dragOrigin = m_points[m_editedPoint];
    }
}

void ElementSpline::mouseMoveEvent(QMouseEvent *e)
{
    m_lastMousePos = e->position().toPoint();
    if (m_state != EDITING)
        return;
    const QPointF p = e->position();
    m_validPosition = isValidPoint(p);
    // Movement of up to 1 unit from the origin is ignored, so a click that trembles slightly does
    // not shift the point.
    if (m_editedPoint != -1 && m_editedPoint < m_points.size()
        && hypotf(float(p.x() - m_dragOrigin.x()), float(p.y() - m_dragOrigin.y())) > 1.0f) {
        m_points[m_editedPoint] = p;
        emit splineChanged();
        update();
    }
}

void ElementSpline::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_state != EDITING)
        return;
    // The signal goes out before the indices are reset, so directly connected receivers can still
    // read editedPoint().
    if (m_editedPoint != -1 && confirmEdit(e))
        emit editingDone();
    m_candidatePoint = m_editedPoint = -1;
    setState(SELECTED);
}

void ElementSpline::paint(QPainter *painter)
{
    if (!isVisible() || m_points.isEmpty())
        return;
    QPen pen(currentColor(), 2.5 * m_scaleFactor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    QPolygonF work = m_points;
    // The mouse position serves as a provisional last point in this copy, so the curve previews
    // the next click.
    if (m_state == CREATION)
        work.append(m_lastMousePos);
    const qsizetype n = work.size();
    if (m_useSpline) {
        if (n > 1) {
            std::vector<QPointF> cps;
            QPainterPath path(work[0]);
            if (m_state != CREATION && m_closed) {
                // In the closed layout point i owns entries 2i (incoming) and 2i+1 (outgoing).
                // With three points the segments use the pairs (1, 2), (3, 4) and finally (5, 0)
                // back to the start.
                GeometryUtils::computeCPs(work, true, cps);
                for (qsizetype i = 1; i < n; ++i)
                    path.cubicTo(cps[2 * i - 1], cps[2 * i], work[i]);
                path.cubicTo(cps[2 * n - 1], cps[0], work[0]);
            } else {
                // The open layout has no incoming entry for the first point, so segment i simply
                // uses the pair 2i and 2i+1.
                GeometryUtils::computeCPs(work, false, cps);
                for (qsizetype i = 0; i + 1 < n; ++i)
                    path.cubicTo(cps[2 * i], cps[2 * i + 1], work[i + 1]);
            }
            painter->drawPath(path);
        }
    } else {
        painter->drawPolygon(work, Qt::OddEvenFill);
    }
    if (m_hovered) {
        painter->setPen(QPen(m_modificationColor, 5 * m_scaleFactor));
        painter->drawPoints(work);
        if (m_candidatePoint >= 0 && m_candidatePoint < n) {
            painter->setPen(QPen(QColor(QStringLiteral("#0000EE")), 10 * m_scaleFactor));
            painter->drawPoint(work[m_candidatePoint]);
        }
        if (m_editedPoint >= 0 && m_editedPoint < n) {
            painter->setPen(QPen(QColor(QStringLiteral("#00EE00")), 10 * m_scaleFactor));
            painter->drawPoint(work[m_editedPoint]);
        }
    }
}

void ElementSpline::debugPrint()
{
    qDebug().noquote() << "ElementSpline: " + m_name;
}

double ElementSpline::computeLength() const
{
    double len = 0.0;
    if (m_useSpline) {
        // addPoint does not refresh m_cps, so the count is limited to the pairs present: five
        // points with six entries give three segments, not four. An empty list gives -1 and the
        // loop does not run.
        const qsizetype segments = qMin<qsizetype>(m_points.size() - 1, qsizetype(m_cps.size() / 2));
        for (qsizetype i = 0; i < segments; ++i)
            len += BezierCurve(m_points[i], m_cps[2 * i], m_cps[2 * i + 1], m_points[i + 1]).computeApproxLength(10);
        return len;
    }
    for (qsizetype i = 0; i + 1 < m_points.size(); ++i)
        len += hypotf(float(m_points[i + 1].x() - m_points[i].x()), float(m_points[i + 1].y() - m_points[i].y()));
    return len;
}

// Reads the stored control points, so splineChanged or computeCPs must have followed the last
// change to the points.
bool ElementSpline::intersectsLine(const QPointF &origin, const QVector2D &direction, double &t, double tolerance) const
{
    return vdx::intersectChain(m_points, m_cps, origin, direction, t, tolerance);
}
