/*
 * Evaluates cubic Bezier segments and strings them into an open curve through given points. Each
 * segment is computed in Bernstein form, and its length is estimated by recursive halving.
 * Spline2D exposes its points but derives its control points in computeCPs, so that call has to
 * follow a change of the points before intersectsLine gives results for the new shape. The
 * intersection runs segment by segment and keeps the hit with the smallest parameter magnitude.
 */
#include "beziercurve.h"

#include "geometryutils.h"

#include <cmath>

BezierCurve::BezierCurve(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
    : p0(a), p1(b), p2(c), p3(d)
{}

QPointF BezierCurve::positionAt(double t) const
{
    const double s = 1.0 - t;
    return s * s * s * p0 + 3.0 * t * s * s * p1 + 3.0 * t * t * s * p2 + t * t * t * p3;
}

QPointF BezierCurve::tangentAt(double t) const
{
    const double s = 1.0 - t;
    return 3.0 * s * s * (p1 - p0) + 6.0 * s * t * (p2 - p1) + 3.0 * t * t * (p3 - p2);
}

void BezierCurve::bezierInterp(QList<QPointF> &out, int steps) const
{
    // Without steps the curve shrinks to its start point; returning here also keeps the division
    // below from dividing by zero.
    if (steps <= 0) {
        out.append(p0);
        return;
    }
    const double step = 1.0 / steps;
    double t = 0.0;
    do {
        out.append(positionAt(t));
        t += step;
    } while (t < 1.001);
}

namespace {
struct FP
{
    float x, y;
};
float dist(FP a, FP b)
{
    return hypotf(b.x - a.x, b.y - a.y);
}
FP mid(FP a, FP b)
{
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

float approx(FP a, FP b, FP c, FP d, int depth)
{
    // The chord a-d is never longer than the arc and the control polygon never shorter, so their
    // average is the estimate. Evenly spaced points on a straight line of length 3 give 0.5 * (3 +
    // 3) = 3.
    if (depth < 1)
        return 0.5f * (dist(a, b) + dist(b, c) + dist(c, d) + dist(a, d));
    // Repeated midpoints split the curve at t = 0.5; m lies on the curve and is shared by both
    // halves. Each extra depth doubles the work, so depth 3 measures 8 pieces.
    const FP q01 = mid(a, b), q12 = mid(b, c), q23 = mid(c, d);
    const FP q012 = mid(q01, q12), q123 = mid(q12, q23);
    const FP m = mid(q012, q123);
    return approx(a, q01, q012, m, depth - 1) + approx(m, q123, q23, d, depth - 1);
}
FP toF(const QPointF &p)
{
    return {float(p.x()), float(p.y())};
}
} // namespace

float BezierCurve::computeApproxLength(int depth) const
{
    return approx(toF(p0), toF(p1), toF(p2), toF(p3), depth);
}

Spline2D::Spline2D() = default;
Spline2D::Spline2D(const Spline2D &other) = default;
Spline2D::Spline2D(Spline2D &&other) noexcept = default;
Spline2D &Spline2D::operator=(const Spline2D &other) = default;
Spline2D &Spline2D::operator=(Spline2D &&other) noexcept = default;
Spline2D::~Spline2D() = default;

void Spline2D::computeCPs()
{
    cps.clear();
    GeometryUtils::computeCPs(points, false, cps);
}

bool Spline2D::intersectsLine(const QPointF &origin, const QVector2D &direction, double &t, double tolerance) const
{
    return vdx::intersectChain(points, cps, origin, direction, t, tolerance);
}

bool vdx::intersectChain(const QPolygonF &points, const std::vector<QPointF> &cps, const QPointF &origin,
                         const QVector2D &direction, double &t, double tolerance)
{
    // The start value lies far above the 10000 limit below, so a chain without a hit fails that
    // test.
    double best = 3.4028234663852886e38;
    // Stale control points (fewer than the points need) would be read past
    // their end; only the segments they cover are intersected.
    const qsizetype segments = qMin<qsizetype>(points.size() - 1, qsizetype(cps.size() / 2));
    for (qsizetype i = 0; i < segments; ++i) {
        // Segment i owns control points 2i and 2i + 1, so three points need four of them. An empty
        // point list gives a segment count of -1 and the loop does not run.
        const BezierCurve curve(points[i], cps[2 * i], cps[2 * i + 1], points[i + 1]);
        double ti = 0.0;
        if (GeometryUtils::lineBezierInters(curve, origin, direction, ti, tolerance) && std::abs(best) > std::abs(ti))
            best = ti;
    }
    // Hits are compared by magnitude but keep their sign: -3 wins over 5 and is returned as -3.
    // When no hit lies below the limit, t keeps the caller's value.
    if (std::abs(best) < 10000.0) {
        t = best;
        return true;
    }
    return false;
}
