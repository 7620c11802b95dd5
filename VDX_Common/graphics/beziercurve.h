#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QVector2D>

#include <vector>

// One cubic Bezier segment; every smooth curve of the measuring graphics is a
// chain of these.
class VDX_COMMON_EXPORT BezierCurve
{
public:
    BezierCurve(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3);

    // Appends steps + 1 samples from p0 to p3 (the bound 1.001 keeps the end
    // point despite the accumulated step).
    void bezierInterp(QList<QPointF> &out, int steps) const;
    float computeApproxLength(int depth) const;
    QPointF positionAt(double t) const;
    QPointF tangentAt(double t) const;

    QPointF p0, p1, p2, p3;
};

// Smooth open curve through a list of points. Callers append to `points`,
// call computeCPs(), then intersect as often as they need.
class VDX_COMMON_EXPORT Spline2D
{
public:
    Spline2D();
    Spline2D(const Spline2D &other);
    Spline2D(Spline2D &&other) noexcept;
    Spline2D &operator=(const Spline2D &other);
    Spline2D &operator=(Spline2D &&other) noexcept;
    ~Spline2D();

    void computeCPs();
    QPolygonF polygon() const { return points; }
    const std::vector<QPointF> &CPs() const { return cps; }
    bool intersectsLine(const QPointF &origin, const QVector2D &direction, double &t, double tolerance) const;

    QPolygonF points;

private:
    std::vector<QPointF> cps;
};

namespace vdx {
// Nearest line-chain hit over a chain of segments in open layout; shared by
// Spline2D and the editable spline.
bool intersectChain(const QPolygonF &points, const std::vector<QPointF> &cps, const QPointF &origin,
                    const QVector2D &direction, double &t, double tolerance);
} // namespace vdx
