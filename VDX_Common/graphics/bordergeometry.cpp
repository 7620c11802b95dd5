/*
 * Turns border splines and plaque splines into the point lists, masks and centre line used for
 * further measuring. The splines are first sampled into point chains by GeometryUtils, and the
 * calculations then work on those samples rather than on the curves. The centre line is found by
 * casting lines across both borders, while the composite outline splices plaque samples between
 * stretches of wall. The band mask is built on walkLine, which supplies evenly spaced points with
 * their normals.
 */
#include "bordergeometry.h"

#include "constrainedspline.h"
#include "geometryutils.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace vdx::border {

namespace {
QList<QPointF> samples(const ElementSpline &s)
{
    QList<QPointF> out;
    GeometryUtils::discretizeSpline(s.polygon(), s.isClosed(), out);
    return out;
}

QVector2D unit(float x, float y)
{
    const double len = std::sqrt(double(x) * x + double(y) * y);
    // A zero vector has no direction and comes back as a null vector instead of a division by
    // zero.
    return len > 0.0 ? QVector2D(float(x / len), float(y / len)) : QVector2D();
}

// Signed coordinate of p along axis a, measured from c; it is a true distance only when a has unit
// length.
float proj(const QPointF &p, const cv::Point2f &c, const QVector2D &a)
{
    return (float(p.x()) - c.x) * a.x() + (float(p.y()) - c.y) * a.y();
}

float extent(const QList<QPointF> &s, const cv::Point2f &c, const QVector2D &a)
{
    float lo = 1e8f, hi = -1e8f;
    for (const QPointF &p : s) {
        const float v = proj(p, c, a);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

// Shoots a line from origin along B and returns the midpoint between origin and the hit on target.
// Without a hit, the partner passed in serves as the opposite point.
QPointF endPoint(const QPointF &origin, QPointF partner, const QList<QPointF> &target, const QVector2D &B)
{
    double t = 0.0;
    if (GeometryUtils::linePolyLineInters(origin, B, target, t))
        partner = origin + (B * float(t)).toPointF();
    return (origin + partner) / 2.0;
}
} // namespace

bool centerLinePoints(const ElementSpline &b0, const ElementSpline &b1, QPolygonF &out)
{
    const QList<QPointF> S0 = samples(b0), S1 = samples(b1);
    if (S0.size() < 2 || S1.size() < 2)
        return false;
    std::vector<cv::Point2f> all;
    all.reserve(size_t(S0.size() + S1.size()));
    for (const QPointF &p : S0)
        all.emplace_back(float(p.x()), float(p.y()));
    for (const QPointF &p : S1)
        all.emplace_back(float(p.x()), float(p.y()));
    // The rectangle's sides supply two perpendicular directions that follow the borders even when
    // they run obliquely through the image.
    const cv::RotatedRect rect = cv::minAreaRect(all);
    cv::Point2f c4[4];
    rect.points(c4);
    const cv::Point2f C = rect.center;
    const QVector2D u = unit(c4[1].x - c4[0].x, c4[1].y - c4[0].y);
    const QVector2D v = unit(c4[2].x - c4[1].x, c4[2].y - c4[1].y);
    // Extents are summed per border so that the gap between the borders does not count. Two flat
    // borders 100 long, 5 high and 150 apart would look taller than long as a whole, but the sums
    // are 200 against 10, so A still runs along them.
    const float eu = extent(S0, C, u) + extent(S1, C, u);
    const float ev = extent(S0, C, v) + extent(S1, C, v);
    const QVector2D A = eu > ev ? u : v;
    const QVector2D B = eu > ev ? v : u;

    QPointF a0 = S0.first(), a1 = S0.last(), bb0 = S1.first(), bb1 = S1.last();
    // A border may have been drawn in either direction; after the swaps, a0 and bb0 are the ends
    // with the smaller coordinate along A.
    if (proj(a0, C, A) > proj(a1, C, A))
        std::swap(a0, a1);
    if (proj(bb0, C, A) > proj(bb1, C, A))
        std::swap(bb0, bb1);

    // The centre line covers just the part where the borders face each other. With starts at 10
    // and 25 it begins at 25 and looks across to the other border; at the far end the smaller
    // coordinate is used in the same way.
    const QPointF start = proj(bb0, C, A) > proj(a0, C, A) ? endPoint(bb0, a0, S0, B) : endPoint(a0, bb0, S1, B);
    const QPointF end = proj(a1, C, A) > proj(bb1, C, A) ? endPoint(bb1, a1, S0, B) : endPoint(a1, bb1, S1, B);
    out.clear();
    out.append(start);
    for (double f : {0.25, 0.5, 0.75}) {
        const QPointF q = start + f * (end - start);
        double t0 = 0.0, t1 = 0.0;
        // Both borders must be hit to form a midpoint; otherwise the point on the straight line
        // from start to end is kept, so five points come out either way.
        if (GeometryUtils::linePolyLineInters(q, B, S0, t0) && GeometryUtils::linePolyLineInters(q, B, S1, t1))
            out.append(((q + (B * float(t0)).toPointF()) + (q + (B * float(t1)).toPointF())) / 2.0);
        else
            out.append(q);
    }
    out.append(end);
    return true;
}

void compositeOutline(const ElementSpline &border, const QList<ConstrainedSpline *> &plaques, const QList<int> &which,
                      QList<QPointF> &outline, QList<Interval> &intervals)
{
    // Plaques may overlap, so they are ordered by where they start: a
    // comparison on start and end together would not be a strict ordering.
    QList<int> order = which;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return plaques[a]->t0() < plaques[b]->t0(); });
    // pos counts along the bare wall, arc along the finished outline. A plaque from 20 to 40 whose
    // own outline is 35 long gets the interval 20 to 55, and the wall resumes at 40.
    float pos = 0.0f;
    double arc = 0.0;
    outline.clear();
    intervals.clear();
    for (int i : order) {
        const ConstrainedSpline *p = plaques[i];
        // A plaque that starts at or before pos, as with an overlap, follows directly without a
        // piece of wall between.
        if (pos < p->t0()) {
            QList<QPointF> stretch;
            GeometryUtils::discretizeSpline(border.polygon(), border.controlPoints(), stretch, pos, p->t0());
            outline.append(stretch);
            arc += p->t0() - pos;
        }
        QList<QPointF> own;
        GeometryUtils::discretizeSpline(p->polygon(), false, own);
        const double len = GeometryUtils::computeLength(own, false);
        outline.append(own);
        intervals.append({float(arc), float(arc + len), i});
        arc += len;
        pos = p->t1();
    }
    const double total = border.computeLength();
    // The remaining wall is not added to arc, because no interval follows that would need it.
    if (pos < total) {
        QList<QPointF> stretch;
        GeometryUtils::discretizeSpline(border.polygon(), border.controlPoints(), stretch, pos, float(total));
        outline.append(stretch);
    }
}

void walkLine(const ElementSpline &line, double step, bool interpolate,
              const std::function<void(const QPointF &, QVector2D)> &visit)
{
    QList<QPointF> chain;
    GeometryUtils::discretizeSpline(line.polygon(), false, chain);
    // A step of zero would keep the inner loop below from ever advancing; the negated test also
    // catches NaN.
    if (!(step > 0.0))
        return; // a line without length has nothing to walk
    double s = 0.0;
    float covered = 0.0f;
    for (qsizetype j = 0; j + 1 < chain.size(); ++j) {
        const float dx = float(chain[j + 1].x() - chain[j].x());
        const float dy = float(chain[j + 1].y() - chain[j].y());
        const float m = hypotf(dx, dy);
        const float start = covered;
        covered += m;
        // Such a short segment gives no reliable direction for a normal, but its length has
        // already been counted in covered.
        if (m <= 0.001f)
            continue;
        const QVector2D N = unit(-dy, dx);
        // s runs on across segment borders, which keeps the spacing even. With step 10 and
        // segments of 4 and 12, the second visit falls at (10 - 4) / 12 = 0.5 of the second
        // segment.
        while (s < covered) {
            const float f = interpolate ? float((s - start) / m) : 0.0f;
            visit(chain[j] + QPointF(f * dx, f * dy), N);
            s += step;
        }
    }
}

cv::Mat bandMask(const ElementSpline &line, double up, double down, cv::Size size)
{
    QList<QPointF> upper, lower;
    walkLine(line, line.computeLength() / 100.0, false, [&](const QPointF &p, QVector2D n) {
        // Image y grows downwards, so a normal with positive y is turned round. This makes upper
        // the side with smaller y whichever way the line was drawn.
        if (n.y() > 0)
            n = -n;
        upper.append(p + (n * float(up)).toPointF());
        lower.append(p - (n * float(down)).toPointF());
    });
    std::vector<cv::Point> pts;
    for (const QPointF &p : std::as_const(upper))
        pts.emplace_back(int(p.x()), int(p.y()));
    // The lower side is added backwards so that the contour runs out along one side and back along
    // the other instead of crossing itself.
    for (qsizetype i = lower.size() - 1; i >= 0; --i)
        pts.emplace_back(int(lower[i].x()), int(lower[i].y()));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    // A line without length yields no points, and the mask then stays all zero.
    if (!pts.empty()) {
        const cv::Point *polys[] = {pts.data()};
        const int counts[] = {int(pts.size())};
        cv::fillPoly(mask, polys, counts, 1, cv::Scalar(255), cv::LINE_8, 0);
    }
    return mask;
}

const ElementSpline &whiterBorder(const ElementSpline &b0, const ElementSpline &b1)
{
    auto sumY = [](const QList<QPointF> &s) {
        long long sum = 0;
        // The running sum is cut to a whole number after each addition: 10.6 twice gives 10, then
        // 20. On equal sums b0 is returned; the result refers to one of the arguments and must not
        // outlive it.
        for (const QPointF &p : s)
            sum = (long long)(double(sum) + p.y());
        return sum;
    };
    return sumY(samples(b0)) <= sumY(samples(b1)) ? b0 : b1;
}

} // namespace vdx::border
