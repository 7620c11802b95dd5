/*
 * Lets the user draw an outline that starts and ends on one border, and closes it with the border
 * stretch between its ends. Hovering picks the nearest border and a snap point, the first left
 * click fixes the start, and a right click fixes the end and emits splineChanged, which runs
 * buildArea. The polygon built there feeds the perimeter, the mask and the painted fill. Other
 * plaques found through the canvas limit where ends and points may go.
 */
#include "constrainedspline.h"

#include "canvasmanager.h"
#include "geometryutils.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {
ElementSpline *asSpline(GraphicalElement *e)
{
    return qobject_cast<ElementSpline *>(e);
}

QList<QPointF> sampledOpen(const QPolygonF &points)
{
    QList<QPointF> out;
    GeometryUtils::discretizeSpline(points, false, out);
    return out;
}

float sqDist(const QPointF &a, const QPointF &b)
{
    const float dx = float(a.x() - b.x()), dy = float(a.y() - b.y());
    return dx * dx + dy * dy;
}
} // namespace

ConstrainedSpline::ConstrainedSpline(QQuickItem *parent) : ElementSpline(parent)
{
    m_color = QColor(QStringLiteral("#ffffff"));
    connect(this, &ElementSpline::splineChanged, this, &ConstrainedSpline::buildArea);
}

ConstrainedSpline::ConstrainedSpline(GraphicalElement *c0, GraphicalElement *c1, float t0, float t1, QQuickItem *parent)
    : ConstrainedSpline(parent)
{
    m_constraints = {c0, c1};
    m_startBorder = c0;
    m_t0 = t0;
    m_t1 = t1;
}

ConstrainedSpline::~ConstrainedSpline() = default;

void ConstrainedSpline::addConstraint(GraphicalElement *border)
{
    if (border)
        m_constraints.push_back(border);
}

void ConstrainedSpline::debugPrint()
{
    qDebug().noquote() << "ConstrainedSpline: " + m_name;
}

// Without a canvas the list is empty, so ends do not snap away from other plaques and crossings
// with them go unchecked.
QList<ConstrainedSpline *> ConstrainedSpline::otherPlaques() const
{
    QList<ConstrainedSpline *> out;
    if (!m_canvas)
        return out;
    for (GraphicalElement *e : m_canvas->elementList()) {
        auto *plaque = qobject_cast<ConstrainedSpline *>(e);
        if (plaque && plaque != this && e->name().startsWith(QLatin1String("plaque")))
            out.append(plaque);
    }
    return out;
}

// Follows the outline from m_t0 to m_t1 and then the border back, so the stretch is normally
// appended backwards: with ends 10 and 30 it is added from 30 down to 10. Ends in the opposite
// order take it forwards. If the start border is not a spline, the area is the sampled outline
// alone.
void ConstrainedSpline::buildArea()
{
    QList<QPointF> area = sampledOpen(m_points);
    if (ElementSpline *border = asSpline(m_startBorder)) {
        const float from = qMin(m_t0, m_t1), to = qMax(m_t0, m_t1);
        QList<QPointF> stretch;
        GeometryUtils::discretizeSpline(border->polygon(), border->controlPoints(), stretch, from, to);
        if (m_t0 > m_t1)
            area.append(stretch);
        else
            for (qsizetype i = stretch.size() - 1; i >= 0; --i)
                area.append(stretch[i]);
    }
    m_areaPolygon = QPolygonF(area);
}

double ConstrainedSpline::computePerimeter()
{
    return GeometryUtils::computeLength(m_areaPolygon, true);
}

cv::Mat ConstrainedSpline::computeMask(QSize size)
{
    cv::Mat mask = cv::Mat::zeros(qMax(0, size.height()), qMax(0, size.width()), CV_8UC1);
    fillMask(mask);
    return mask;
}

// Sets pixels to 255 without clearing the mask first, so several outlines can be gathered in one
// mat. Coordinates are cut to whole pixels.
void ConstrainedSpline::fillMask(cv::Mat &mask)
{
    if (m_areaPolygon.isEmpty() || mask.empty())
        return;
    std::vector<cv::Point> pts;
    pts.reserve(size_t(m_areaPolygon.size()));
    for (const QPointF &p : std::as_const(m_areaPolygon))
        pts.emplace_back(int(p.x()), int(p.y()));
    const cv::Point *polys[] = {pts.data()};
    const int counts[] = {int(pts.size())};
    cv::fillPoly(mask, polys, counts, 1, cv::Scalar(255), cv::LINE_8, 0);
}

// Returns the position along b nearest to p, or -1 if b is not a spline; candidate gets the
// matching point. A position inside another plaque's stretch moves to the nearer end: with a
// stretch of 10 to 20, 17 becomes 20 and 15, a tie, becomes 10. This relies on t0 <= t1 and on the
// first point lying at t0, the order mousePressEvent sets up.
float ConstrainedSpline::closestOnBorder(GraphicalElement *b, const QPointF &p, QPointF &candidate) const
{
    ElementSpline *border = asSpline(b);
    if (!border)
        return -1.0f;
    int segment = -1;
    float d = GeometryUtils::getClosestPoint(QVector2D(p), border->useSpline(), border->isClosed(), border->polygon(),
                                             candidate, segment);
    for (ConstrainedSpline *other : otherPlaques()) {
        if (other->startBorder() != b || other->polygon().isEmpty())
            continue;
        if (other->t0() <= d && d <= other->t1()) {
            if (d - other->t0() > other->t1() - d) {
                candidate = other->polygon().last();
                d = other->t1();
            } else {
                candidate = other->polygon().first();
                d = other->t0();
            }
        }
    }
    return d;
}

void ConstrainedSpline::connectBorder(GraphicalElement *b)
{
    ElementSpline *border = asSpline(b);
    // A second connection to the same border would run buildArea twice per change.
    if (!border || m_connectedBorders.contains(b))
        return;
    m_connectedBorders.append(b);
    connect(border, &ElementSpline::splineChanged, this, &ConstrainedSpline::buildArea);
}

void ConstrainedSpline::hoverMoveEvent(QHoverEvent *e)
{
    ElementSpline::hoverMoveEvent(e);
    if (!m_points.isEmpty() || m_constraints.empty())
        return;
    const QPointF mouse = e->position();
    // Limits are squared distances: a border is taken as start within about 316 units, while the
    // repaint and the signal connection wait until it is within about 32.
    float best = 100000.0f;
    for (GraphicalElement *b : m_constraints) {
        QPointF candidate;
        const float d = closestOnBorder(b, mouse, candidate);
        const float sq = sqDist(mouse, candidate);
        if (d >= 0.0f && sq < best) {
            m_startBorder = b;
            m_t0 = d;
            m_snapPoint = candidate;
            best = sq;
        }
    }
    if (best < 1000.0f) {
        connectBorder(m_startBorder);
        update();
    }
}

void ConstrainedSpline::mousePressEvent(QMouseEvent *e)
{
    if (m_state != CREATION || !m_startBorder) {
        ElementSpline::mousePressEvent(e);
        return;
    }
    // The start is the snap point from the last hover, not the click position, so m_t0 and the
    // first point agree.
    if (e->button() == Qt::LeftButton && m_points.isEmpty()) {
        m_points.append(m_snapPoint);
        return;
    }
    if (e->button() == Qt::RightButton && m_points.size() > 1) {
        QPointF candidate;
        const float d = closestOnBorder(m_startBorder, e->position(), candidate);
        if (d >= 0.0f && m_validPosition) {
            const float lo = qMin(d, m_t0), hi = qMax(d, m_t0);
            for (ConstrainedSpline *other : otherPlaques())
                if (other->startBorder() == m_startBorder && other->t0() > lo && hi > other->t1())
                    return; // would enclose another plaque's stretch
            m_t1 = d;
            m_points.append(candidate);
            m_validPosition = true;
            // Keeps t0 <= t1 with the first point at t0: a start at 80 closed at 30 is stored as
            // 30 and 80 with the points reversed. This must precede the signal, since buildArea
            // reads both.
            if (m_t1 < m_t0) {
                std::swap(m_t0, m_t1);
                std::reverse(m_points.begin(), m_points.end());
            }
            emit splineChanged();
        }
    }
    ElementSpline::mousePressEvent(e);
}

// With exactly two spline constraints, p must lie between the borders and the outline extended to
// p must not cross another plaque. In other cases every point is accepted.
bool ConstrainedSpline::isValidPoint(QPointF p)
{
    if (m_constraints.size() != 2)
        return true;
    ElementSpline *b0 = asSpline(m_constraints[0]);
    ElementSpline *b1 = asSpline(m_constraints[1]);
    if (!b0 || !b1)
        return true;
    QList<QPointF> ring;
    GeometryUtils::discretizeSpline(b0->polygon(), b0->isClosed(), ring);
    QList<QPointF> other;
    GeometryUtils::discretizeSpline(b1->polygon(), b1->isClosed(), other);
    if (ring.size() > 1 && other.size() > 1) {
        // If both borders run in the same direction, the second is reversed so that the ring goes
        // out along one and returns along the other instead of crossing itself.
        if (sqDist(other.first(), ring.first()) < sqDist(other.last(), ring.first()))
            std::reverse(other.begin(), other.end());
        ring.append(other);
    }
    if (!QPolygonF(ring).containsPoint(p, Qt::WindingFill))
        return false;
    if (!m_startBorder || m_points.isEmpty())
        return true;
    QPolygonF test = m_points;
    test.append(p);
    for (ConstrainedSpline *plaque : otherPlaques()) {
        const QList<QPointF> chain = sampledOpen(plaque->polygon());
        for (qsizetype i = 0; i + 1 < test.size(); ++i) {
            const float dx = float(test[i + 1].x() - test[i].x());
            const float dy = float(test[i + 1].y() - test[i].y());
            const float len = hypotf(dx, dy);
            // Repeated points have no direction and would divide by zero.
            if (len <= 1e-5f)
                continue;
            double t = 0.0;
            GeometryUtils::linePolyLineInters(test[i], QVector2D(dx / len, dy / len), chain, t);
            // The direction has length 1, so t is a distance along the segment; hits at its two
            // ends count as touching, not crossing.
            if (t > 1e-5 && t < len - 1e-5)
                return false;
        }
    }
    return true;
}

void ConstrainedSpline::paint(QPainter *painter)
{
    ElementSpline::paint(painter);
    if (m_startBorder && m_points.isEmpty()) {
        painter->setPen(QPen(QColor(QStringLiteral("#ffff00")), 2.5 * m_scaleFactor));
        painter->drawEllipse(m_snapPoint, 8 * m_scaleFactor, 8 * m_scaleFactor);
    }
    if (!m_areaPolygon.isEmpty() && m_editedPoint == -1) {
        const QColor c = currentColor();
        QColor fill = c;
        fill.setAlpha(128);
        painter->setPen(QPen(c, 2.5 * m_scaleFactor));
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->drawPolygon(m_areaPolygon, Qt::OddEvenFill);
        painter->setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    }
}

PlaqueData ConstrainedSpline::toPlaqueData() const
{
    PlaqueData r;
    r.t0 = m_t0;
    r.t1 = m_t1;
    r.polygon = m_points;
    r.border = m_startBorder ? m_startBorder->name() : QString();
    r.area = m_stats.area;
    r.perimeter = m_stats.perimeter;
    r.mean = m_stats.mean;
    r.stddev = m_stats.stddev;
    r.skewness = m_stats.skewness;
    r.kurtosis = m_stats.kurtosis;
    r.stenosi = m_stats.stenosi;
    r.stenosi_circ = m_stats.stenosi_circ;
    return r;
}

// Restores the ends and statistics but not the polygon or border held in r, and emits no signal,
// so the caller must set those and have buildArea run. The initialiser follows the field order of
// Stats.
void ConstrainedSpline::applyPlaqueData(const PlaqueData &r)
{
    m_t0 = r.t0;
    m_t1 = r.t1;
    m_stats = {r.area, r.perimeter, r.mean, r.stddev, r.skewness, r.kurtosis, r.stenosi, r.stenosi_circ};
}
