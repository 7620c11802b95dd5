/*
 * Measures the distance between two nearly parallel wall lines in each frame and predicts where to
 * look for them in the next. process() checks region, calibration and frame, lets initialise() set
 * the two start lines if a restart is pending, and has refine() pull each line onto its wall. From
 * the two fits it derives the diameter segment, then updates the running buffers and the start
 * lines. Buffers and lines are kept in pixels; only the published diameters are divided by the
 * calibration. setCalibration() builds the kernels that refine() needs, so the constructor calls
 * it before any frame can arrive.
 */
#include "vdxalgodiameterbar.h"

#include "framepixels.h"

#include "graphics/vdxgraphvalues.h"
#include "model/vdxmodel.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Held as a float because results and samples are compared as floats; a double would not
// necessarily compare equal.
const float kMissing = float(VDXModel::kNullValue);

// A line fit through points as slope and intercept; false for a vertical fit.
template<class P>
bool fitSlope(const std::vector<P> &points, int distance, double &slope, double &intercept)
{
    cv::Vec4f l;
    cv::fitLine(points, l, distance, 1.0, 0.001, 0.001);
    // fitLine returns a direction (l[0], l[1]) and a point (l[2], l[3]) on the line. Direction
    // (0.8, 0.6) through (10, 20) gives slope 0.75 and intercept 20 - 7.5 = 12.5. On a vertical
    // direction the outputs are left untouched.
    if (l[0] == 0.0f)
        return false;
    slope = double(l[1]) / double(l[0]);
    intercept = double(l[3]) - double(l[2]) * slope;
    return true;
}

// 20 whole-pixel points evenly from (x1, y1) to (x2, y2).
std::vector<cv::Point> seed(double x1, double y1, double x2, double y2)
{
    std::vector<cv::Point> out;
    out.reserve(VDXAlgoDiameterBar::kPoints);
    const float fx1 = float(x1), fy1 = float(y1), fx2 = float(x2), fy2 = float(y2);
    for (int k = 0; k < VDXAlgoDiameterBar::kPoints; ++k) {
        // Twenty points span 19 steps, so the last lies on the end point: from 100 to 290 they are
        // 100, 110, ... 290. Adding 0.5 before truncating rounds positive coordinates to the
        // nearest pixel.
        const float x = fx1 + float(k) * (fx2 - fx1) / 19.0f + 0.5f;
        const float y = fy1 + float(k) * (fy2 - fy1) / 19.0f + 0.5f;
        out.emplace_back(int(std::trunc(x)), int(std::trunc(y)));
    }
    return out;
}

// Appends to a buffer of at most 100 values, dropping the oldest first.
void push(std::vector<float> &buffer, float value)
{
    if (buffer.size() >= size_t(VDXAlgoDiameterBar::kBufferLength))
        buffer.erase(buffer.begin());
    buffer.push_back(value);
}

double meanOf(const std::vector<float> &buffer)
{
    double sum = 0;
    for (float v : buffer)
        sum += v;
    return buffer.empty() ? 0 : sum / double(buffer.size());
}

QVariantList contour(const std::vector<cv::Point2f> &points)
{
    QVariantList out;
    out.reserve(qsizetype(points.size()));
    for (const cv::Point2f &p : points)
        out.append(QPointF(std::round(double(p.x)), std::round(double(p.y))));
    return out;
}

} // namespace

VDXAlgoDiameterBar::VDXAlgoDiameterBar(QObject *parent)
    : QObject(parent), m_meanDiameter(kMissing), m_currDiameter(kMissing)
{
    setCalibration(1.0f);
}

VDXAlgoDiameterBar::~VDXAlgoDiameterBar() = default;

std::vector<float> VDXAlgoDiameterBar::discKernel(int n, float sigma)
{
    std::vector<float> k(size_t(n) * size_t(n), 0.0f);
    // n must be odd so that the disc has a centre pixel. For n = 23 the radius is 11: offset (7,
    // 8) at 10.6 is kept, (8, 8) at 11.3 stays zero. The centre always weighs 1, so the sum to
    // divide by is never zero.
    const int h = (n - 1) / 2;
    float sum = 0;
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; ++i) {
            if (std::sqrt(float(i * i + j * j)) > float(h))
                continue;
            const float w = std::exp(-float(i * i + j * j) / (2 * sigma * sigma));
            k[size_t(j + h) * size_t(n) + size_t(i + h)] = w;
            sum += w;
        }
    for (float &w : k)
        w /= sum;
    return k;
}

void VDXAlgoDiameterBar::setCalibration(float pixelsPerMm)
{
    m_calibration = pixelsPerMm;
    m_init.setCalibration(pixelsPerMm);
    // An out-of-range value is stored but leaves the kernels as they were; process() refuses to
    // measure with it.
    if (pixelsPerMm < 0 || pixelsPerMm > 1000)
        return;
    // Up to 10 pixels per mm the radii stay at 5.5 and 3 pixels; above that they grow with the
    // scale, as 0.55 mm and 0.3 mm. At 20 pixels per mm they are 11 and 6, giving windows of 45
    // and 25 pixels; the minimum windows are 23 and 13.
    float r1 = 5.5f;
    float r2 = 3.0f;
    if (pixelsPerMm > 10) {
        r1 = pixelsPerMm * 5.5f / 10;
        r2 = pixelsPerMm * 3 / 10;
    }
    m_bigWindow = 2 * int(std::lroundf(2 * r1)) + 1;
    m_smallWindow = 2 * int(std::lroundf(2 * r2)) + 1;
    m_bigMeanKernel = discKernel(m_bigWindow, 0.63f * r1);
    m_bigWeightKernel = discKernel(m_bigWindow, r1);
    m_smallMeanKernel = discKernel(m_smallWindow, 0.63f * r2);
    m_smallWeightKernel = discKernel(m_smallWindow, r2);
}

// The region and the published results stay as they are; the new wall search happens in the next
// process() that accepts its frame.
void VDXAlgoDiameterBar::reinit()
{
    m_diameterBuffer.clear();
    m_farStartBuffer.clear();
    m_farEndBuffer.clear();
    m_initPending = true;
}

void VDXAlgoDiameterBar::recenterRoi()
{
    // With the ends at y = 80 and y = 140 and a height of 100, y becomes (220 - 100) / 2 = 60 and
    // the centre 110. It needs a measured segment: after clearResults() both ends are 0 and y
    // would turn negative.
    m_roi.y = int(std::trunc((m_fwCentral.y() + m_nwCentral.y() - m_roi.height) * 0.5));
}

// Converts with the calibration in force now, so setCalibration() has to come first. A buffer
// longer than 100 keeps its length, as push() removes one value for each it adds.
void VDXAlgoDiameterBar::setMeanBuffer(const QVariantList &valuesMm)
{
    m_diameterBuffer.clear();
    for (const QVariant &v : valuesMm)
        m_diameterBuffer.push_back(v.toFloat() * m_calibration);
}

double VDXAlgoDiameterBar::currentMeanDiameter(VDXGraphValues *series, double time)
{
    if (!series)
        return VDXModel::kNullValue;
    const int f = series->frameFromTime(time);
    const QList<double> &samples = *series->data();
    if (f < 0 || samples.isEmpty())
        return VDXModel::kNullValue;
    const int last = std::min(f, int(samples.size()) - 1);
    double sum = 0;
    int count = 0;
    // The window is counted back from the requested frame, not from the last sample. For frame 150
    // and 120 samples it covers 51 to 119; for frame 250 it is empty and the result is missing.
    for (int i = std::max(0, f - (kBufferLength - 1)); i <= last; ++i) {
        const float v = float(samples.at(i));
        if (v == kMissing)
            continue;
        sum += double(v);
        ++count;
    }
    return count ? sum / count : VDXModel::kNullValue;
}

void VDXAlgoDiameterBar::clearResults()
{
    m_contour1.clear();
    m_contour2.clear();
    m_nwCentral = QPointF(0, 0);
    m_fwCentral = QPointF(0, 0);
    m_meanDiameter = kMissing;
    m_currDiameter = kMissing;
}

QVariantMap VDXAlgoDiameterBar::resultsMap() const
{
    return {{QStringLiteral("contour1"), m_contour1},         {QStringLiteral("contour2"), m_contour2},
            {QStringLiteral("fwCentral"), m_fwCentral},       {QStringLiteral("nwCentral"), m_nwCentral},
            {QStringLiteral("meanDiameter"), m_meanDiameter}, {QStringLiteral("currDiameter"), m_currDiameter}};
}

// Each pixel pulls the centroid by its difference from the local mean, so the offset points to
// where the contrast is, whether brighter or darker. Both kernels must be side x side and are read
// row by row, in the order discKernel() writes them.
cv::Point2f VDXAlgoDiameterBar::localAbsoluteMoment(const ImageBGRA &image, const cv::Point &p, int side,
                                                    const std::vector<float> &meanKernel,
                                                    const std::vector<float> &weightKernel)
{
    const int h = (side - 1) / 2;
    // Scratch space kept between calls to spare an allocation per point; every element is
    // overwritten before it is read.
    thread_local std::vector<float> grey;
    grey.resize(size_t(side) * size_t(side));
    float mean = 0;
    size_t k = 0;
    for (int j = -h; j <= h; ++j) {
        const std::uint8_t *row = vdx::frame::row(image, p.y + j);
        for (int i = -h; i <= h; ++i, ++k) {
            // Byte 2 of a BGRA pixel is red, the channel the wall-pair initialisation reads too.
            grey[k] = float(row[std::ptrdiff_t(p.x + i) * 4 + 2]);
            mean += meanKernel[k] * grey[k];
        }
    }
    float total = 0, sx = 0, sy = 0;
    k = 0;
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; ++i, ++k) {
            const float w = std::abs(grey[k] - mean) * weightKernel[k];
            total += w;
            sx += float(i) * w;
            sy += float(j) * w;
        }
    if (total == 0)
        return cv::Point2f(0, 0);
    return cv::Point2f(sx / total, sy / total);
}

void VDXAlgoDiameterBar::initialise(const ImageBGRA &image)
{
    std::vector<cv::Point> nearPoints;
    std::vector<cv::Point> farPoints;
    m_init.collectWallPoints(image, nearPoints, farPoints, m_roi);
    const double x1 = m_roi.x;
    double s = 0, b = 0, u = 0, t = 0;
    if (nearPoints.size() < 5 || farPoints.size() < 5 || !fitSlope(nearPoints, cv::DIST_L1, s, b)
        || !fitSlope(farPoints, cv::DIST_L1, u, t)) {
        const double x2 = m_roi.x + m_roi.width;
        m_nearLine = {x1, double(m_roi.y + 10), x2, double(m_roi.y + 10)};
        m_farLine = {x1, double(m_roi.y + m_roi.height - 10), x2, double(m_roi.y + m_roi.height - 10)};
    } else {
        const double x2 = m_roi.x + m_roi.width - 1;
        m_nearLine = {x1, s * x1 + b, x2, s * x2 + b};
        m_farLine = {x1, u * x1 + t, x2, u * x2 + t};
    }
    // Cleared after the fallback as well, so later frames refine those lines and don't search
    // again until reinit().
    m_initPending = false;
}

VDXAlgoDiameterBar::WallFit VDXAlgoDiameterBar::refine(const ImageBGRA &image, const Line &line) const
{
    // Half the big window serves as margin for both sizes, since the small window is never larger.
    // With 23 pixels, points closer than 11 to the frame's edge get no offset, which keeps
    // localAbsoluteMoment() inside the image.
    const int margin = (m_bigWindow - 1) / 2;
    const double x1 = line[0];
    const double x2 = line[2];
    WallFit fit;
    fit.y1 = line[1];
    fit.y2 = line[3];
    std::vector<cv::Point> points = seed(x1, fit.y1, x2, fit.y2);
    fit.points.resize(points.size());
    for (int pass = 0; pass < 5; ++pass) {
        // Three passes with the big window catch a wall that has moved further; two with the small
        // one then settle the position.
        const bool big = pass < 3;
        const int side = big ? m_bigWindow : m_smallWindow;
        const std::vector<float> &mean = big ? m_bigMeanKernel : m_smallMeanKernel;
        const std::vector<float> &weight = big ? m_bigWeightKernel : m_smallWeightKernel;
        for (size_t k = 0; k < points.size(); ++k) {
            const cv::Point &p = points[k];
            cv::Point2f offset(0, 0);
            if (p.x >= margin && p.x < image.size.width - margin && p.y >= margin && p.y < image.size.height - margin)
                offset = localAbsoluteMoment(image, p, side, mean, weight);
            fit.points[k] = cv::Point2f(float(p.x) + offset.x, float(p.y) + offset.y);
        }
        double s = 0, b = 0;
        // If the fit turns out vertical, the line of the pass before remains in force.
        if (fitSlope(fit.points, cv::DIST_L2, s, b)) {
            fit.slope = s;
            fit.intercept = b;
            fit.y1 = s * x1 + b;
            fit.y2 = s * x2 + b;
        }
        // Fresh, evenly spaced points stop the centroids from bunching up along the wall. After
        // the last pass the centroids themselves remain as the contour.
        if (pass < 4)
            points = seed(x1, fit.y1, x2, fit.y2);
    }
    return fit;
}

namespace {

// A region reaching past the frame would measure the start lines instead of
// the walls (a diameter of roi.height - 20 with no vessel in view), so it
// counts as no region.
bool liesInside(const ROI_int &roi, const ImageBGRA &image)
{
    return roi.x >= 0 && roi.y >= 0 && roi.x + roi.width <= image.size.width && roi.y + roi.height <= image.size.height;
}

} // namespace

void VDXAlgoDiameterBar::process(const ImageBGRA &image)
{
    // A refused frame clears the results only. Buffers, start lines and a pending restart survive,
    // so tracking goes on with the next accepted frame.
    if (m_roi.width < 10 || m_roi.height < 10 || m_roi.width > 400 || m_roi.height > 400 || m_calibration < 1
        || m_calibration > 1000 || !vdx::frame::isUsable(image) || !liesInside(m_roi, image)) {
        clearResults();
        return;
    }
    if (m_initPending)
        initialise(image);

    const WallFit nearFit = refine(image, m_nearLine);
    const WallFit farFit = refine(image, m_farLine);
    const double x1 = m_nearLine[0];
    const double x2 = m_nearLine[2];
    const float nx = float((x1 + x2) / 2);
    const float ny = float((nearFit.y1 + nearFit.y2) / 2);
    const float u = float(farFit.slope);
    const float t = float(farFit.intercept);
    float fx = nx;
    float fy = t;
    // Drops a perpendicular from the middle of the near wall onto the far line y = u * x + t. For
    // u = 1, t = 100 and the point (50, 50) the foot is (0, 100) and the diameter 70.7. A level
    // line would divide by zero, and its foot lies straight below at y = t.
    if (u != 0) {
        fx = (ny + nx / u - t) / (u + 1 / u);
        fy = u * fx + t;
    }
    const float d = std::hypot(nx - fx, ny - fy);

    push(m_diameterBuffer, d);
    float sum = 0;
    for (float v : m_diameterBuffer)
        sum += v;
    // The push above guarantees at least one value to divide by.
    const float mean = sum / float(m_diameterBuffer.size());
    const double f1 = farFit.slope * m_farLine[0] + farFit.intercept;
    const double f2 = farFit.slope * m_farLine[2] + farFit.intercept;
    push(m_farStartBuffer, float(f1));
    push(m_farEndBuffer, float(f2));
    // Only the heights are averaged; the far line's x ends stay as initialise() set them.
    m_farLine[1] = meanOf(m_farStartBuffer);
    m_farLine[3] = meanOf(m_farEndBuffer);

    const double dx = m_farLine[2] - m_farLine[0];
    const double dy = f2 - f1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Places the next near line one mean diameter from the far line along its normal: a level far
    // line at 140 and a mean of 60 give 80. Starting from the far line's fixed x ends each time
    // keeps sideways shifts from adding up.
    if (length > 0)
        m_nearLine = {m_farLine[0] + dy / length * mean, m_farLine[1] - dx / length * mean,
                      m_farLine[2] + dy / length * mean, m_farLine[3] - dx / length * mean};

    m_contour1 = contour(nearFit.points);
    m_contour2 = contour(farFit.points);
    m_currDiameter = d / m_calibration;
    m_meanDiameter = mean / m_calibration;
    m_nwCentral = QPointF(nx, ny);
    m_fwCentral = QPointF(fx, fy);
}
