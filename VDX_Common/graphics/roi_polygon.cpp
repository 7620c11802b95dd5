/*
 * Draws, edits, measures and rasterises a polygon region. During creation the vertices are item
 * coordinates under an identity transform; normalise() then recentres them on their bounding box,
 * scales them to unit extent and moves the geometry into position, width and height. From then on
 * normalToItem() leads back to item coordinates, while vertex edits are made in the normalised
 * ones. Mouse handlers depend on the state: creation appends points, editing drags the vertex that
 * the last hover picked, and moves that make the outline cross itself are refused or undone.
 */
#include "roi_polygon.h"

#include "geometryutils.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <opencv2/imgproc.hpp>

#include <cmath>

ROI_Polygon::ROI_Polygon(QQuickItem *parent) : AbstractROI(PolygonROI, parent)
{
    // Quick items accept no mouse buttons by default; the left one places or grabs vertices and
    // the right one finishes the creation.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

ROI_Polygon::~ROI_Polygon() = default;

void ROI_Polygon::setUseSpline(bool on)
{
    m_useSpline = on;
    emit roiChanged();
}

void ROI_Polygon::setClosed(bool on)
{
    m_closed = on;
    emit roiChanged();
}

QTransform ROI_Polygon::normalToItem() const
{
    // The calls apply to a point in reverse order: scale, rotate, then translate. With size 40x20,
    // rotation 90 and position (100, 100), the vertex (0.5, -0.5) becomes (20, -10), then (10,
    // 20), then (110, 120).
    QTransform t;
    t.translate(m_pos.x(), m_pos.y());
    t.rotate(m_rotation);
    t.scale(m_width, m_height);
    return t;
}

QPolygonF ROI_Polygon::getCenteredPolygonRepresentation() const
{
    // Applies the size only, so the result lies around the origin, without rotation or position.
    return QTransform::fromScale(m_width, m_height).map(m_polygon);
}

QPolygonF ROI_Polygon::scaledRotatedPoints(const QPolygonF &normalised) const
{
    return normalToItem().map(normalised);
}

void ROI_Polygon::insertVertex(int index, const QPointF &normalised)
{
    // The index is clamped: with five vertices, 9 appends at the end and -1 inserts at the front.
    // The point must already be normalised; position and size stay as they are.
    m_polygon.insert(qBound(0, index, int(m_polygon.size())), normalised);
    emit roiChanged();
    update();
}

void ROI_Polygon::removeVertex(int index)
{
    if (index < 0 || index >= m_polygon.size())
        return;
    m_polygon.removeAt(index);
    emit roiChanged();
    update();
}

void ROI_Polygon::_clear()
{
    // Zero position, zero rotation and unit size make normalToItem() the identity, which lets
    // creation store pointer positions directly as vertices.
    m_pos = QPointF(0, 0);
    m_rotation = 0;
    m_width = m_height = 1;
    m_polygon.clear();
}

void ROI_Polygon::_startCreation()
{
    _clear();
    update();
}

void ROI_Polygon::_duringCreation(const QPoint &)
{
    update();
}

// Expects the vertices in item coordinates with any rotation already applied. For (10, 10), (50,
// 10), (50, 30) the box is 40x20 around (30, 20), so the vertices become (-0.5, -0.5), (0.5,
// -0.5), (0.5, 0.5) and the position (30, 20). Calling it on vertices that are already normalised
// would lose the real size and place.
void ROI_Polygon::normalise()
{
    setState(NORMAL);
    const QRectF box = m_polygon.boundingRect();
    // A polygon without extent in one direction keeps a unit size there, so
    // the division stays defined and the vertices keep their places.
    const double w = box.width() > 0 ? box.width() : 1.0;
    const double h = box.height() > 0 ? box.height() : 1.0;
    for (QPointF &v : m_polygon)
        v = QPointF((v.x() - box.center().x()) / w, (v.y() - box.center().y()) / h);
    m_width = w;
    m_height = h;
    m_rotation = 0;
    m_pos = box.center();
    emit roiChanged();
    update();
}

bool ROI_Polygon::vertexCrosses(int i) const
{
    const int n = int(m_polygon.size());
    QPolygonF others;
    // Lists the other vertices from the successor of i round to its predecessor, so that vertex i
    // joins the two open ends. For n = 4 and i = 1 the order is 2, 3, 0.
    for (int k = 1; k < n; ++k)
        others.append(m_polygon[(i + k) % n]);
    return GeometryUtils::selfIntersects(others, m_polygon[i], true);
}

void ROI_Polygon::hoverMoveEvent(QHoverEvent *e)
{
    AbstractROI::hoverMoveEvent(e);
    const QPointF p = e->position();
    if (m_state == CREATION) {
        // Previews in red that the outline would cross itself with a vertex at the pointer.
        m_currentColor =
            GeometryUtils::selfIntersects(m_polygon, p, true) ? QColor(QStringLiteral("#EE0000")) : m_defaultColor;
        update();
    } else if (m_state == EDITING && m_draggedVertex == -1) {
        const QPolygonF pts = outline();
        int best = -1;
        // Picks the nearest vertex closer than 10 units: of two at distances 7 and 4 the second
        // wins. On a tie the lower index stays, and with none in reach the result is -1.
        float bestDist = 10.0f;
        for (int i = 0; i < pts.size(); ++i) {
            const float d = hypotf(float(pts[i].x() - p.x()), float(pts[i].y() - p.y()));
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        m_hoveredVertex = best;
        update();
    }
}

void ROI_Polygon::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = e->position().toPoint();
    switch (m_state) {
    case CREATION:
        if (e->button() == Qt::LeftButton) {
            // A point whose new edge would cross the outline is dropped and creation goes on.
            if (GeometryUtils::selfIntersects(m_polygon, p, false))
                return;
            m_polygon.append(p);
            update();
        } else if (e->button() == Qt::RightButton) {
            // Finishing takes at least three vertices and an outline free of crossings; otherwise
            // the click does nothing and creation continues.
            if (m_polygon.size() >= 3 && !GeometryUtils::selfIntersects(m_polygon))
                normalise();
        }
        return;
    case EDITING:
        // Only a vertex already picked by hoverMoveEvent() can be grabbed, so a press elsewhere
        // starts no drag.
        if (e->button() == Qt::LeftButton && m_hoveredVertex >= 0 && m_hoveredVertex < m_polygon.size()) {
            m_draggedVertex = m_hoveredVertex;
            m_hoveredVertex = -1;
            // Kept in normalised coordinates, both as the base for each move and as the place to
            // return to on release.
            m_startPos = m_polygon[m_draggedVertex];
        }
        return;
    case NORMAL: AbstractROI::mousePressEvent(e); return;
    case VISIBLE_ONLY: return;
    }
}

void ROI_Polygon::mouseMoveEvent(QMouseEvent *e)
{
    AbstractROI::mouseMoveEvent(e);
    if (m_state != EDITING || m_draggedVertex < 0 || m_draggedVertex >= m_polygon.size())
        return;
    // Distance and displacement are taken from where the vertex was at the press, not from the
    // previous move, so rounding does not build up over a long drag.
    const QPointF p0 = normalToItem().map(m_startPos);
    const QPointF pointer = e->position();
    const float d = hypotf(float(pointer.x() - p0.x()), float(pointer.y() - p0.y()));
    if (d <= 1.0f)
        return;
    const QPointF raw(float(pointer.x() - p0.x()), float(pointer.y() - p0.y()));
    // Undoes rotation first, then size; position is left out because a displacement has none. With
    // size 40x20 and rotation 90, a pointer offset of (0, 20) turns into (20, 0) and then (0.5,
    // 0). Width and height must not be zero.
    QTransform back;
    back.scale(1.0 / m_width, 1.0 / m_height);
    back.rotate(-m_rotation);
    const QPointF delta = back.map(raw);
    qDebug() << "distance = " << d;
    qDebug() << "delta = " << delta;
    m_polygon[m_draggedVertex] = m_startPos + delta;
    // A crossing is only shown in red here, so the vertex can be dragged through a bad place; the
    // release decides.
    m_currentColor = vertexCrosses(m_draggedVertex) ? QColor(QStringLiteral("#EE0000")) : m_defaultColor;
    emit roiChanged();
    update();
}

void ROI_Polygon::mouseReleaseEvent(QMouseEvent *e)
{
    AbstractROI::mouseReleaseEvent(e);
    if (m_state != EDITING)
        return;
    // A vertex left where its edges cross the outline goes back to its position at the press.
    if (m_draggedVertex >= 0 && m_draggedVertex < m_polygon.size() && vertexCrosses(m_draggedVertex)) {
        m_polygon[m_draggedVertex] = m_startPos;
        m_currentColor = m_defaultColor;
        emit roiChanged();
        update();
    }
    // Ends the drag, which lets hovering pick vertices again.
    m_hoveredVertex = m_draggedVertex = -1;
}

void ROI_Polygon::_startEditing()
{
    m_hoveredVertex = m_draggedVertex = -1;
}

void ROI_Polygon::_exitEditing()
{
    // Normalising an empty polygon would reset position and size to (0, 0) and 1x1.
    if (m_polygon.isEmpty())
        return;
    // normalise() needs item coordinates. Going through the outline also works the rotation into
    // the vertices, so the box is fitted afresh around the edited shape and the rotation restarts
    // at 0.
    m_polygon = outline();
    normalise();
}

double ROI_Polygon::computeArea()
{
    // The curve is measured by rasterising it at the item's size and counting the set pixels, so
    // the result is a whole number of pixels.
    if (m_useSpline) {
        const cv::Mat mask = computeMask(QSize(int(width()), int(height())), QRect(0, 0, int(width()), int(height())));
        return mask.empty() ? 0.0 : double(cv::countNonZero(mask));
    }
    const QPolygonF pts = outline();
    if (pts.size() < 2)
        return 0.0;
    // Shoelace sum over the edges, the last one leading back to the first vertex. For (0, 0), (4,
    // 0), (4, 3) the terms are 0, 12 and 0, which gives 6.
    double sum = 0.0;
    for (int i = 0; i < pts.size(); ++i) {
        const QPointF &a = pts[i];
        const QPointF &b = pts[(i + 1) % pts.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum / 2.0;
}

double ROI_Polygon::computePerimeter()
{
    if (m_useSpline) {
        const cv::Mat mask = computeMask(QSize(int(width()), int(height())), QRect(0, 0, int(width()), int(height())));
        if (mask.empty())
            return 0.0;
        cv::Mat edges;
        // The curve's length is estimated as the number of edge pixels Canny finds in the filled
        // mask.
        cv::Canny(mask, edges, 10, 30, 3, false);
        return double(cv::countNonZero(edges));
    }
    return GeometryUtils::computeLength(outline(), true);
}

void ROI_Polygon::fillMask(cv::Mat &mask, int offsetX, int offsetY, float scaleX, float scaleY)
{
    QList<QPointF> pts;
    // The curve is sampled in normalised coordinates and mapped afterwards, so straight and curved
    // outlines share the rest of the path.
    if (m_useSpline)
        GeometryUtils::discretizeSpline(m_polygon, true, pts);
    else
        pts = m_polygon;
    if (pts.isEmpty() || mask.empty())
        return;
    const QPolygonF item = scaledRotatedPoints(QPolygonF(pts));
    std::vector<cv::Point> cvPts;
    cvPts.reserve(size_t(item.size()));
    // The offset is taken off before scaling, and the cast cuts the fraction: x = 25 with offset
    // 10 and scale 2 lands in column 30.
    for (const QPointF &p : item)
        cvPts.emplace_back(int((p.x() - offsetX) * scaleX), int((p.y() - offsetY) * scaleY));
    const cv::Point *polys[] = {cvPts.data()};
    const int counts[] = {int(cvPts.size())};
    // Only pixels covered by the polygon are written, so what the mask held elsewhere remains.
    cv::fillPoly(mask, polys, counts, 1, cv::Scalar(255), cv::LINE_8, 0);
}

bool ROI_Polygon::isPointInside(const QPoint &p) const
{
    return outline().containsPoint(p, Qt::WindingFill);
}

RectExt ROI_Polygon::getRectExt() const
{
    RectExt r = AbstractROI::getRectExt();
    // Vertices are stored normalised; position, size and rotation come from the base record, and
    // setRectExt() needs both to rebuild the shape.
    for (const QPointF &v : m_polygon)
        r.points.append(QVariant(v));
    return r;
}

void ROI_Polygon::setRectExt(QVariant rect)
{
    AbstractROI::setRectExt(rect);
    // Stays empty when the variant holds nothing convertible, which leaves the polygon without
    // vertices.
    RectExt r;
    if (rect.metaType() == QMetaType::fromType<RectExt>())
        r = rect.value<RectExt>();
    else if (rect.canConvert<RectExt>())
        r = rect.value<RectExt>();
    m_polygon.clear();
    for (const QVariant &v : std::as_const(r.points))
        m_polygon.append(v.toPointF());
    update();
}

bool ROI_Polygon::operator!=(const AbstractROI &other) const
{
    if (AbstractROI::operator!=(other))
        return true;
    const auto *poly = qobject_cast<const ROI_Polygon *>(&other);
    // Against another kind of region, a polygon without vertices counts as equal once the base
    // parts match.
    if (!poly)
        return !m_polygon.isEmpty();
    return m_polygon != poly->m_polygon;
}

void ROI_Polygon::copyFrom(const AbstractROI *other)
{
    AbstractROI::copyFrom(other);
    // From another kind of region only the base part is taken and the vertices stay; copying from
    // itself is skipped.
    if (const auto *poly = qobject_cast<const ROI_Polygon *>(other); poly && poly != this)
        m_polygon = poly->m_polygon;
}

void ROI_Polygon::paint(QPainter *painter)
{
    if (!isVisible())
        return;
    AbstractROI::paint(painter);
    // Put back on both ways out below, because the painter is shared with whatever is drawn next.
    const QBrush kept = painter->brush();
    painter->setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(m_currentColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing);
    QPolygonF pts = outline();
    if (pts.isEmpty()) {
        painter->setBrush(kept);
        return;
    }
    if (m_state == CREATION)
        pts.append(m_lastPos);
    const int n = int(pts.size());
    if (m_useSpline) {
        QPainterPath path(pts[0]);
        QPointF c1, c2;
        if (m_state == CREATION) {
            QPointF prev = pts[0];
            // Inner vertices have a neighbour on each side to derive control points from. The two
            // ends have not, so the first and last segments use the end points themselves as
            // controls.
            for (int i = 1; i + 1 < n; ++i) {
                GeometryUtils::computeCPs(pts[i - 1], pts[i], pts[i + 1], c1, c2, 0.4);
                path.cubicTo(prev, c1, pts[i]);
                prev = c2;
            }
            if (n > 1)
                path.cubicTo(prev, pts[n - 1], pts[n - 1]);
        } else {
            // For each vertex, in holds the control point of the arriving segment and out that of
            // the leaving one; segment 0 to 1 uses out[0] and in[1]. Neighbours wrap round, and
            // adding n before the modulo keeps the index of vertex 0's predecessor from going
            // negative.
            std::vector<QPointF> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                GeometryUtils::computeCPs(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n], in[size_t(i)], out[size_t(i)],
                                          0.4);
            for (int i = 1; i < n; ++i)
                path.cubicTo(out[size_t(i - 1)], in[size_t(i)], pts[i]);
            if (m_closed)
                path.cubicTo(out[size_t(n - 1)], in[0], pts[0]);
        }
        painter->drawPath(path);
    } else {
        painter->drawPolygon(pts, Qt::OddEvenFill);
    }
    if (m_state == EDITING) {
        painter->setPen(QPen(QColor(QStringLiteral("#00EEEE")), 5));
        painter->drawPoints(pts);
        // Drawn after the plain vertex dots, and larger, so that the marker covers the dot beneath
        // it.
        if (m_hoveredVertex >= 0 && m_hoveredVertex < n) {
            painter->setPen(QPen(QColor(QStringLiteral("#0000EE")), 10));
            painter->drawPoint(pts[m_hoveredVertex]);
        }
        if (m_draggedVertex >= 0 && m_draggedVertex < n) {
            painter->setPen(QPen(QColor(QStringLiteral("#00EE00")), 10));
            painter->drawPoint(pts[m_draggedVertex]);
        }
    }
    painter->setBrush(kept);
}
