/*
 * Builds smooth Bezier chains through points, samples them into polylines and answers distance and
 * intersection questions on those polylines. Most spline queries follow one path: derive control
 * points, sample the segments, then run the polyline version of the query. Control points come in
 * an open or a closed layout, and the segment helper must match the layout that was built.
 * Conversions between OpenCV matrices and QImage and a histogram median complete the set. Nothing
 * is kept between calls.
 */
#include "geometryutils.h"

#include <QPainterPath>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {
constexpr int kSteps = 50;

float fdist(const QPointF &a, const QPointF &b)
{
    return hypotf(float(b.x() - a.x()), float(b.y() - a.y()));
}
float vlen(const QVector2D &v)
{
    return hypotf(v.x(), v.y());
}

// Segment i of a chain in open layout.
BezierCurve openSegment(const QPolygonF &p, const std::vector<QPointF> &cps, qsizetype i)
{
    return BezierCurve(p[i], cps[2 * i], cps[2 * i + 1], p[i + 1]);
}
// Point i owns entries 2i (incoming) and 2i+1 (outgoing), so a segment takes the outgoing entry of
// its start and the incoming one of its end. With n = 3 the last segment, i = 2, uses entries 5
// and 0 and ends at point 0.
BezierCurve closedSegment(const QPolygonF &p, const std::vector<QPointF> &cps, qsizetype i)
{
    const qsizetype n = p.size();
    return BezierCurve(p[i], cps[2 * i + 1], cps[(2 * i + 2) % (2 * n)], p[(i + 1) % n]);
}

QPainterPath edgePath(const QPointF &a, const QPointF &b)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}
} // namespace

void GeometryUtils::bezierInterp(QList<QPointF> &out, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                 const QPointF &p3, int steps)
{
    BezierCurve(p0, p1, p2, p3).bezierInterp(out, steps);
}

void GeometryUtils::computeCPs(const QPointF &prev, const QPointF &point, const QPointF &next, QPointF &c1, QPointF &c2,
                               double tension)
{
    const double d01 = std::sqrt(std::pow(point.x() - prev.x(), 2) + std::pow(point.y() - prev.y(), 2));
    const double d12 = std::sqrt(std::pow(next.x() - point.x(), 2) + std::pow(next.y() - point.y(), 2));
    const double sum = d01 + d12;
    // Coinciding neighbours leave the direction undefined; the point itself is
    // the only sound answer and keeps the chain free of NaNs.
    const double f1 = sum > 0.0 ? tension * d01 / sum : 0.0;
    const double f2 = sum > 0.0 ? tension * d12 / sum : 0.0;
    c1 = point - f1 * (next - prev);
    c2 = point + f2 * (next - prev);
}

// Fewer than two points leave cps empty.
void GeometryUtils::computeCPs(const QPolygonF &points, bool closed, std::vector<QPointF> &cps)
{
    cps.clear();
    const qsizetype n = points.size();
    if (n < 2)
        return;
    QPointF c1, c2;
    if (!closed) {
        cps.reserve(size_t(2 * (n - 1)));
        // The open layout holds 2(n - 1) entries, and the end points act as their own handles.
        // Three points A, B, C give A, the two handles of B, then C.
        cps.push_back(points[0]);
        for (qsizetype i = 1; i + 1 < n; ++i) {
            computeCPs(points[i - 1], points[i], points[i + 1], c1, c2, kTension);
            cps.push_back(c1);
            cps.push_back(c2);
        }
        cps.push_back(points[n - 1]);
        return;
    }
    cps.reserve(size_t(2 * n));
    for (qsizetype i = 0; i < n; ++i) {
        // Neighbours wrap around; adding n before the modulo keeps the index from going negative
        // at i = 0.
        computeCPs(points[(i + n - 1) % n], points[i], points[(i + 1) % n], c1, c2, kTension);
        cps.push_back(c1);
        cps.push_back(c2);
    }
}

double GeometryUtils::computeLength(const QList<QPointF> &points, bool closed)
{
    if (points.size() < 2)
        return 0.0;
    double len = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        len += fdist(points[i], points[i + 1]);
    if (closed)
        len += fdist(points.last(), points.first());
    return len;
}

void GeometryUtils::discretizeSpline(const QPolygonF &points, bool closed, QList<QPointF> &out)
{
    std::vector<int> starts;
    discretizeSpline(points, closed, out, starts);
}

// segmentStarts receives the index in out where each segment begins, plus a final entry equal to
// the size of out, so it has one entry more than there are segments.
void GeometryUtils::discretizeSpline(const QPolygonF &points, bool closed, QList<QPointF> &out,
                                     std::vector<int> &segmentStarts)
{
    // Leaves before clearing, so with fewer than two points the outputs keep their earlier
    // contents.
    if (points.size() < 2)
        return;
    out.clear();
    segmentStarts.clear();
    std::vector<QPointF> cps;
    computeCPs(points, closed, cps);
    segmentStarts.push_back(0);
    const qsizetype segments = closed ? points.size() : points.size() - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const BezierCurve c = closed ? closedSegment(points, cps, i) : openSegment(points, cps, i);
        c.bezierInterp(out, kSteps);
        segmentStarts.push_back(int(out.size()));
    }
}

// Extracts the part of an open chain between two arc lengths, measured along the samples from the
// first point. The cut ends are interpolated inside a sample step. If from lies beyond the end,
// out stays empty; if to does, the output runs to the last sample.
void GeometryUtils::discretizeSpline(const QPolygonF &points, const std::vector<QPointF> &cps, QList<QPointF> &out,
                                     float from, float to)
{
    if (points.size() < 2)
        return;
    out.clear();
    float acc = 0.0f;
    bool inside = false;
    QPointF prev = points[0];
    // Guards against control points that are fewer than the points require.
    const qsizetype segments = qMin<qsizetype>(points.size() - 1, qsizetype(cps.size() / 2));
    for (qsizetype i = 0; i < segments; ++i) {
        QList<QPointF> samples;
        openSegment(points, cps, i).bezierInterp(samples, kSteps);
        for (const QPointF &s : samples) {
            const float dx = float(s.x() - prev.x()), dy = float(s.y() - prev.y());
            const float len = hypotf(dx, dy);
            const float ux = len != 0.0f ? dx / len : 0.0f, uy = len != 0.0f ? dy / len : 0.0f;
            const float px = float(prev.x()), py = float(prev.y());
            if (!inside) {
                if (from < acc + len && len != 0.0f) {
                    // acc is the arc length at prev, so with acc = 10 and from = 12 the cut lies 2
                    // units past prev towards s.
                    out.append(QPointF(px + ux * (from - acc), py + uy * (from - acc)));
                    out.append(s);
                    inside = true;
                }
            } else if (to < acc + len && len != 0.0f) {
                out.append(QPointF(px + ux * (to - acc), py + uy * (to - acc)));
                // The break leaves just the sample loop. Adding len first makes acc exceed to, so
                // the check after that loop ends the function.
                acc += len;
                prev = s;
                break;
            } else {
                out.append(s);
            }
            acc += len;
            prev = s;
        }
        if (to < acc)
            return;
    }
}

// Returns the arc length from the start of the polyline to the closest point, not the distance to
// p, and -1 when there are fewer than two points. For (0,0), (10,0), (10,10) and p = (12,4) the
// closest point is (10,4), segment is 1 and the result is 14.
float GeometryUtils::getClosestPoint(const QVector2D &p, const QList<QPointF> &polyline, QPointF &closest, int &segment)
{
    segment = -1;
    if (polyline.size() < 2)
        return -1.0f;
    float best = 3.4028235e38f;
    float result = -1.0f;
    float arc = 0.0f;
    QVector2D a(polyline[0]);
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        const QVector2D b(polyline[i + 1]);
        const float len = vlen(b - a);
        QVector2D c = a;
        // A segment of almost no length keeps its start as the closest point, which avoids
        // dividing by nearly zero.
        if (len > 1e-5f) {
            const QVector2D u = (b - a) / len;
            const float proj = QVector2D::dotProduct(u, p - a);
            c = proj < 0.0f ? a : (proj > len ? b : a + u * proj);
        }
        const float d = vlen(p - c);
        // The strict comparison keeps the earlier segment on a tie, such as at a shared vertex.
        if (best > d) {
            closest = c.toPointF();
            segment = int(i);
            result = arc + vlen(c - a);
            best = d;
        }
        arc += len;
        a = b;
    }
    return result;
}

float GeometryUtils::getClosestPoint(const QVector2D &p, bool spline, bool closed, const QPolygonF &points,
                                     QPointF &closest, int &segment)
{
    if (!spline) {
        if (!closed)
            return getClosestPoint(p, QList<QPointF>(points), closest, segment);
        QList<QPointF> ring(points);
        // Repeating the first point adds the closing edge, which is then reported as segment n -
        // 1.
        if (!ring.isEmpty())
            ring.append(ring.first());
        return getClosestPoint(p, ring, closest, segment);
    }
    segment = 0;
    if (points.size() < 2)
        return -1.0f;
    QList<QPointF> samples;
    std::vector<int> starts;
    discretizeSpline(points, closed, samples, starts);
    // Joins the last sample to the first so that the search covers the whole ring.
    if (closed)
        samples.append(samples.first());
    int step = -1;
    const float result = getClosestPoint(p, samples, closest, step);
    int k = 0;
    const int segments = int(starts.size()) - 1;
    // Turns the sample step back into a spline segment by finding the last start not beyond it.
    // With starts 0, 50 and 100, step 60 belongs to segment 1 and step 49 to segment 0.
    while (k + 1 < segments && starts[size_t(k + 1)] <= step)
        ++k;
    segment = k;
    return result;
}

// Projects p onto the segment and clamps to its ends; a segment of almost no length yields a.
QVector2D GeometryUtils::closestPointOnSegment(const QVector2D &p, const QVector2D &a, const QVector2D &b)
{
    const float len = vlen(b - a);
    if (len <= 1e-5f)
        return a;
    const QVector2D u = (b - a) / len;
    const float proj = QVector2D::dotProduct(u, p - a);
    if (proj < 0.0f)
        return a;
    if (proj > len)
        return b;
    return a + u * proj;
}

// t is measured from o2 along d2, in multiples of d2, not along the first line. With o1 = (0,0),
// d1 = (1,0), o2 = (5,-3) and d2 = (0,1) it is 3, which is the point (5,0). Nearly parallel
// directions return false and leave t alone.
bool GeometryUtils::lineLineIntersDistance(const QPointF &o1, const QVector2D &d1, const QPointF &o2,
                                           const QVector2D &d2, double &t)
{
    const float den = d1.x() * d2.y() - d1.y() * d2.x();
    if (std::fabs(den) < 1e-5f)
        return false;
    const float dy = float(o1.y() - o2.y()), dx = float(o1.x() - o2.x());
    t = (d1.x() * dy - d1.y() * dx) / den;
    return true;
}

bool GeometryUtils::lineLineInters(const QPointF &o1, const QVector2D &d1, const QPointF &o2, const QVector2D &d2,
                                   QPointF &point)
{
    double t = 0.0;
    if (!lineLineIntersDistance(o1, d1, o2, d2, t))
        return false;
    point = o2 + (d2 * float(t)).toPointF();
    return true;
}

// Here t runs along the line from o and may be negative for a hit behind it. With o = (0,0), d =
// (1,0), a = (4,-2) and b = (4,6), t is 4 and m is 2.
bool GeometryUtils::lineSegmentIntersDistance(const QPointF &o, const QVector2D &d, const QPointF &a, const QPointF &b,
                                              double &t)
{
    const QVector2D ab(float(b.x() - a.x()), float(b.y() - a.y()));
    const float len = vlen(ab);
    if (len < 0.001f)
        return false;
    const QVector2D s = ab / len;
    const float den = s.x() * d.y() - s.y() * d.x();
    if (std::fabs(den) < 1e-5f)
        return false;
    const QVector2D ao(float(a.x() - o.x()), float(a.y() - o.y()));
    const float tt = (s.x() * ao.y() - s.y() * ao.x()) / den;
    // Distance of the hit from a along the segment. The small margin at both ends keeps a line
    // through a shared vertex from slipping between two segments.
    const float m = QVector2D::dotProduct(d, s) * tt - QVector2D::dotProduct(ao, s);
    if (m < -0.001f || m > len + 0.001f)
        return false;
    t = tt;
    return true;
}

bool GeometryUtils::linePolyLineInters(const QPointF &o, const QVector2D &d, const QList<QPointF> &polyline, double &t)
{
    double arc = 0.0;
    return linePolyLineInters(o, d, polyline, t, arc);
}

// Chooses the hit nearest to o in either direction. On success arcLength is the distance along the
// polyline to the hit; on a miss it holds the length of the whole polyline, or 0 with fewer than
// two points.
bool GeometryUtils::linePolyLineInters(const QPointF &o, const QVector2D &d, const QList<QPointF> &polyline, double &t,
                                       double &arcLength)
{
    arcLength = 0.0;
    if (polyline.size() < 2)
        return false;
    double best = kFloatMax;
    double hit = 0.0;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        double ti = 0.0;
        if (lineSegmentIntersDistance(o, d, polyline[i], polyline[i + 1], ti) && std::abs(best) > std::abs(ti)) {
            best = ti;
            const QPointF q = o + (d * float(ti)).toPointF();
            // arcLength does not yet include this segment, so a hit 3 units into the second
            // segment after a first one of 10 gives 13.
            hit = fdist(q, polyline[i]) + arcLength;
        }
        arcLength += fdist(polyline[i], polyline[i + 1]);
    }
    // Also fails when nothing was hit, because best then still has its huge starting value.
    if (std::abs(best) < kFar) {
        t = best;
        arcLength = hit;
        return true;
    }
    return false;
}

bool GeometryUtils::lineBezierInters(const BezierCurve &curve, const QPointF &o, const QVector2D &d, double &t,
                                     double tolerance)
{
    const float length = curve.computeApproxLength(0);
    // A non-positive tolerance would ask for unbounded sampling; one sample
    // step per pixel is then the densest sound choice.
    const double tol = tolerance > 0.0 ? tolerance : 1.0;
    // The tolerance acts as the sample spacing: a curve of length 120 with tolerance 0.5 gets 240
    // steps. The upper limit bounds time and memory.
    const int steps = int(qMin(double(length) / tol, 1.0e6));
    QList<QPointF> samples;
    curve.bezierInterp(samples, steps);
    float best = 3.4028235e38f;
    for (qsizetype i = 0; i + 1 < samples.size(); ++i) {
        double ti = 0.0;
        if (lineSegmentIntersDistance(o, d, samples[i], samples[i + 1], ti) && std::fabs(best) > std::fabs(float(ti)))
            best = float(ti);
    }
    if (std::fabs(best) < kFar) {
        t = best;
        return true;
    }
    return false;
}

bool GeometryUtils::lineBezierInters(const BezierCurve &curve, const QPointF &o, const QVector2D &d, QPointF &point,
                                     double tolerance)
{
    double t = 0.0;
    if (!lineBezierInters(curve, o, d, t, tolerance))
        return false;
    point = o + (d * float(t)).toPointF();
    return true;
}

bool GeometryUtils::selfIntersects(const QPolygonF &polygon)
{
    const qsizetype n = polygon.size();
    if (n < 3)
        return false;
    QList<QPainterPath> edges;
    edges.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        edges.append(edgePath(polygon[i], polygon[(i + 1) % n]));
    // Neighbouring edges share a vertex and would count as crossing, so k starts two further on,
    // and the first and last edges are skipped as a pair too. With four points just (0, 2) and (1,
    // 3) are compared.
    for (qsizetype j = 0; j < n; ++j)
        for (qsizetype k = j + 2; k < n; ++k) {
            if (j == 0 && k == n - 1)
                continue;
            if (edges[j].intersects(edges[k]))
                return true;
        }
    return false;
}

// Tests whether adding newPoint would make the outline cross itself; the existing edges are not
// checked against one another.
bool GeometryUtils::selfIntersects(const QPolygonF &polygon, const QPointF &newPoint, bool closing)
{
    const qsizetype n = polygon.size();
    if (n < 2)
        return false;
    const QPainterPath n0 = edgePath(polygon[n - 1], newPoint);
    // Stops before the edge that ends at the last point, since it touches the new edge there.
    for (qsizetype i = 0; i + 2 < n; ++i)
        if (n0.intersects(edgePath(polygon[i], polygon[i + 1])))
            return true;
    if (closing) {
        const QPainterPath n1 = edgePath(polygon[0], newPoint);
        // Starts at 1 because the first edge shares point 0 with the closing edge.
        for (qsizetype i = 1; i + 1 < n; ++i)
            if (n1.intersects(edgePath(polygon[i], polygon[i + 1])))
                return true;
    }
    return false;
}

QImage GeometryUtils::fromCvMat2QImage(const cv::Mat &mat)
{
    if (mat.empty() || mat.type() != CV_8UC3)
        return QImage();
    cv::Mat rgb;
    cv::cvtColor(mat, rgb, cv::COLOR_BGR2RGB);
    const QImage view(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888);
    // view merely points into rgb, which is released on return, so the pixels must be copied.
    return view.copy();
}

cv::Mat GeometryUtils::fromQImage2CvMat(const QImage &image)
{
    if (image.isNull())
        return cv::Mat();
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    // Borrows the pixels of rgb32, which must outlive the conversion. The const_cast is acceptable
    // because the view is just read, and cvtColor writes to separate memory.
    const cv::Mat view(rgb32.height(), rgb32.width(), CV_8UC4, const_cast<uchar *>(rgb32.constBits()),
                       size_t(rgb32.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// Median of the second channel under the mask, read from a cumulative histogram. Unsuitable input
// returns 0.0, which callers cannot tell from a real median of 0.
double GeometryUtils::medianMat(const cv::Mat &image, int nVals, const cv::Mat &mask)
{
    if (image.empty() || image.channels() < 2 || nVals < 1 || mask.size() != image.size() || mask.type() != CV_8UC1)
        return 0.0;
    std::vector<cv::Mat> channels;
    cv::split(image, channels);
    const int histSize[] = {nVals};
    const float range[] = {0.0f, float(nVals - 1)};
    const float *ranges[] = {range};
    const int chan[] = {0};
    cv::Mat hist;
    cv::calcHist(&channels[1], 1, chan, mask, hist, 1, histSize, ranges, true, false);
    // Turns counts into running totals: 2, 1, 5 become 2, 3, 8. Divided by a count of 8 they are
    // 0.25, 0.375 and 1.0, so bin 2 is the first to reach one half.
    for (int i = 1; i < nVals; ++i)
        hist.at<float>(i) += hist.at<float>(i - 1);
    const int count = cv::countNonZero(mask > 128);
    // An empty mask has no median; no bin reaches one half.
    if (count == 0)
        return 0.0;
    hist *= 1.0 / count;
    for (int i = 0; i < nVals; ++i)
        if (hist.at<float>(i) >= 0.5f)
            return double(i);
    return 0.0;
}
