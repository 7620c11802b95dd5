/*
 * Turns region outlines into 8-bit masks and computes grey-level and shape figures from them. A
 * caller gets a mapping from maskMapping(), a blank mask from emptyMask(), has the shape filled
 * in, and passes the mask on with the image. The shape figures follow a second path: radial
 * lengths are taken from the mask's edge and then reduced to one number. The functions keep no
 * state between calls.
 */
#include "roistatistics.h"

#include "geometryutils.h"

#include "model/vdxmodel.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace vdx::roi {

MaskMapping maskMapping(const QSize &size, const QRect &rect)
{
    MaskMapping m;
    m.offsetX = rect.x();
    m.offsetY = rect.y();
    // An image 200 wide over a rect 100 wide gives 2, so with offset 10 the point x = 30 maps to
    // column 40. A rect without width gives 0 instead of a division by zero.
    m.scaleX = rect.width() > 0 ? float(size.width()) / float(rect.width()) : 0.0f;
    m.scaleY = rect.height() > 0 ? float(size.height()) / float(rect.height()) : 0.0f;
    qDebug() << "offsetX:" << m.offsetX << ", offsetY:" << m.offsetY << ", scaleX:" << m.scaleX
             << ", scaleY:" << m.scaleY;
    return m;
}

cv::Mat emptyMask(const QSize &size)
{
    // OpenCV takes rows before columns. A default QSize is -1 x -1, which the clamp turns into an
    // empty mask that fillOutline() skips.
    return cv::Mat::zeros(qMax(0, size.height()), qMax(0, size.width()), CV_8UC1);
}

void fillOutline(cv::Mat &mask, const QPolygonF &outline, const MaskMapping &m)
{
    if (outline.isEmpty() || mask.empty())
        return;
    std::vector<cv::Point> pts;
    pts.reserve(size_t(outline.size()));
    // Coordinates are truncated, not rounded. The outline need not repeat its first point, since
    // fillPoly() closes it.
    for (const QPointF &p : outline)
        pts.emplace_back(int((p.x() - m.offsetX) * m.scaleX), int((p.y() - m.offsetY) * m.scaleY));
    const cv::Point *polys[] = {pts.data()};
    const int counts[] = {int(pts.size())};
    cv::fillPoly(mask, polys, counts, 1, cv::Scalar(255), cv::LINE_8, 0);
}

namespace {
// OpenCV raises an error for a mask of the wrong size or type, and a mask without set pixels would
// yield a mean of 0 that looks like a measurement.
bool usable(const cv::Mat &img, const cv::Mat &mask)
{
    return !img.empty() && mask.size() == img.size() && mask.type() == CV_8UC1 && cv::countNonZero(mask) > 0;
}
} // namespace

double meanValue(const QImage &image, const cv::Mat &mask)
{
    const cv::Mat img = GeometryUtils::fromQImage2CvMat(image);
    if (!usable(img, mask))
        return VDXModel::nullValue();
    return cv::mean(img, mask)[0];
}

double medianValue(const QImage &image, const cv::Mat &mask)
{
    qDebug() << "AbstractROI::computeMedianValue";
    const cv::Mat img = GeometryUtils::fromQImage2CvMat(image);
    qDebug() << "mask computed";
    if (!usable(img, mask))
        return VDXModel::nullValue();
    const double median = GeometryUtils::medianMat(img, 256, mask);
    qDebug() << "median value computed";
    return median;
}

double stdDeviation(const QImage &image, const cv::Mat &mask)
{
    qDebug() << "AbstractROI::computeStdDeviation";
    const cv::Mat img = GeometryUtils::fromQImage2CvMat(image);
    if (!usable(img, mask))
        return VDXModel::nullValue();
    cv::Scalar mean, stddev;
    cv::meanStdDev(img, mean, stddev, mask);
    // The spread is divided by the number of pixels, not by that number less one.
    return stddev[0];
}

void normalisedRadialLengths(const cv::Mat &mask, std::vector<float> &out)
{
    out.clear();
    if (mask.empty())
        return;
    cv::Mat edges;
    // The mask holds 0 and 255, so its border is a step far above both thresholds.
    cv::Canny(mask, edges, 10, 30, 3, false);
    if (cv::countNonZero(edges) == 0)
        return;
    std::vector<cv::Point> pts;
    cv::findNonZero(edges, pts);
    const int n = int(pts.size());
    // Wide sums keep the coordinates of many edge pixels from overflowing.
    long long sx = 0, sy = 0;
    for (const cv::Point &p : pts) {
        sx += p.x;
        sy += p.y;
    }
    // Integer division puts the centroid on a whole pixel.
    const int cx = int(sx / n), cy = int(sy / n);
    float largest = 0.0f;
    out.reserve(pts.size());
    for (const cv::Point &p : pts) {
        const float dx = float(p.x - cx), dy = float(p.y - cy);
        const float d = float(std::sqrt(double(dx) * dx + double(dy) * dy));
        out.push_back(d);
        largest = std::max(largest, d);
    }
    // A single edge pixel has distance 0; it stays 0, and radialFigure() then returns 0 as well.
    if (largest > 0.0f)
        for (float &d : out)
            d /= largest;
}

// Lengths 0.6 and 1.0 have mean 0.8 and deviation 0.2, which gives 0.25. Equal lengths, as on a
// perfect circle, give 0.
double radialFigure(const std::vector<float> &lengths)
{
    if (lengths.empty())
        return 0.0;
    double mean = 0.0;
    for (float v : lengths)
        mean += v;
    mean /= double(lengths.size());
    if (std::abs(mean) <= 1e-5)
        return 0.0;
    double var = 0.0;
    for (float v : lengths)
        var += (v - mean) * (v - mean);
    return std::sqrt(var / double(lengths.size())) / mean;
}

// The factor is 4 * pi, so a circle of any size gives 1 and other shapes less: a square of side 2
// gives 12.566 * 4 / 64 = 0.785.
double circularity(double area, double perimeter)
{
    return perimeter != 0.0 ? 12.566370614359172 * area / (perimeter * perimeter) : 0.0;
}

} // namespace vdx::roi
