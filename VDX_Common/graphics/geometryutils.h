/*
 * Declares stateless functions that report through reference parameters, with the return value
 * giving success or an arc length. Spline functions that take a closed flag derive the control
 * points themselves, while the one that takes cps expects them in the open layout. Intersection
 * functions express a hit as t, a multiple of the direction vector, so t is a distance only when
 * that vector has unit length.
 */
#pragma once

#include "vdxcommon_global.h"

#include "beziercurve.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QVector2D>

#include <opencv2/core.hpp>

#include <vector>

// Static geometry helpers shared by the borders, plaque outlines, polygon
// regions and the border processing. Distances are single precision; points
// are doubles; a hit 10000 or more along a line counts as none.
class VDX_COMMON_EXPORT GeometryUtils
{
public:
    static void bezierInterp(QList<QPointF> &out, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                             const QPointF &p3, int steps);
    // Handles for one point from its two neighbours; the list version below calls it for points
    // that have both.
    static void computeCPs(const QPointF &prev, const QPointF &point, const QPointF &next, QPointF &c1, QPointF &c2,
                           double tension);
    static void computeCPs(const QPolygonF &points, bool closed, std::vector<QPointF> &cps);
    static double computeLength(const QList<QPointF> &points, bool closed);
    static void discretizeSpline(const QPolygonF &points, bool closed, QList<QPointF> &out);
    static void discretizeSpline(const QPolygonF &points, bool closed, QList<QPointF> &out,
                                 std::vector<int> &segmentStarts);
    // from and to are arc lengths, with from expected to be the smaller.
    static void discretizeSpline(const QPolygonF &points, const std::vector<QPointF> &cps, QList<QPointF> &out,
                                 float from, float to);
    static float getClosestPoint(const QVector2D &p, const QList<QPointF> &polyline, QPointF &closest, int &segment);
    // segment refers to the given points, not to the samples used internally.
    static float getClosestPoint(const QVector2D &p, bool spline, bool closed, const QPolygonF &points,
                                 QPointF &closest, int &segment);
    static QVector2D closestPointOnSegment(const QVector2D &p, const QVector2D &a, const QVector2D &b);
    static bool lineLineIntersDistance(const QPointF &o1, const QVector2D &d1, const QPointF &o2, const QVector2D &d2,
                                       double &t);
    static bool lineLineInters(const QPointF &o1, const QVector2D &d1, const QPointF &o2, const QVector2D &d2,
                               QPointF &point);
    static bool lineSegmentIntersDistance(const QPointF &o, const QVector2D &d, const QPointF &a, const QPointF &b,
                                          double &t);
    static bool linePolyLineInters(const QPointF &o, const QVector2D &d, const QList<QPointF> &polyline, double &t);
    static bool linePolyLineInters(const QPointF &o, const QVector2D &d, const QList<QPointF> &polyline, double &t,
                                   double &arcLength);
    // tolerance is the approximate sample spacing along the curve; smaller values find the hit
    // more precisely but cost more steps.
    static bool lineBezierInters(const BezierCurve &curve, const QPointF &o, const QVector2D &d, double &t,
                                 double tolerance);
    static bool lineBezierInters(const BezierCurve &curve, const QPointF &o, const QVector2D &d, QPointF &point,
                                 double tolerance);
    static bool selfIntersects(const QPolygonF &polygon);
    static bool selfIntersects(const QPolygonF &polygon, const QPointF &newPoint, bool closing);
    static QImage fromCvMat2QImage(const cv::Mat &mat);
    static cv::Mat fromQImage2CvMat(const QImage &image);
    static double medianMat(const cv::Mat &image, int nVals, const cv::Mat &mask);

    // The two handles of a point together span this fraction of the chord between its neighbours.
    static constexpr double kTension = 0.4;
    static constexpr double kFar = 10000.0;
    // Starting value for a nearest-hit search; being far above kFar, it also marks that nothing
    // was found.
    static constexpr double kFloatMax = 3.4028234663852886e38;
};
