// Wall border search: an edge response from Gaussian-weighted local
// statistics, sampled along about 30 columns of a wall's band; per column the
// first strong edge seen from the lumen is the lumen-intima border and the next
// one the media-adventitia border. Both point sets are cleaned with straight
// line fits and their distance is the wall's intima-media thickness.

#include "vdxalgoimt.h"

#include "edgeresponse.h"
#include "framepixels.h"

#include "graphics/beziercurve.h"

#include <QDebug>
#include <QVector2D>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float kDegrees = 57.295826f;

// One sampled point of a column: its image position, edge response and the
// grey step across it (positive when brighter on the wall's side).
struct Sample
{
    int x;
    int y;
    float response;
    int step;
};

// The responses of a column's samples: each run of samples one below the
// other is worked out at once.
void respond(const ImageBGRA &image, std::vector<Sample> &column, EdgeResponse &response, std::vector<float> &values)
{
    values.resize(column.size());
    std::size_t first = 0;
    while (first < column.size()) {
        std::size_t end = first + 1;
        while (end < column.size() && column[end].x == column[first].x && column[end].y == column[end - 1].y + 1)
            ++end;
        response.run(image, column[first].x, column[first].y, int(end - first), values.data() + first);
        first = end;
    }
    for (std::size_t i = 0; i < column.size(); ++i)
        column[i].response = values[i];
}

bool fitLine(const std::vector<cv::Point> &points, int distanceType, WallLine &line)
{
    if (points.size() < 2)
        return false;
    try {
        cv::Vec4f l;
        cv::fitLine(points, l, distanceType, 1.0, 0.001, 0.001);
        line.slope = l[1] / l[0];
        line.intercept = l[3] - l[2] * l[1] / l[0];
        return true;
    } catch (const cv::Exception &e) {
        qWarning() << "Wall line fit failed:" << e.what();
        return false;
    }
}

// The robust fit is the costliest step of a wall search, and the cleaning
// often fits a set it has fitted before: a round that dropped nothing, a
// re-admission that took back the points of an earlier round. The fit of a
// set depends on nothing but its points in their order, so every set fitted
// in the search is kept with its line (a handful: a few trimming rounds and
// the re-admission).
struct LineFit
{
    struct Fitted
    {
        std::vector<cv::Point> points;
        WallLine line;
        bool ok;
    };
    int distanceType;
    std::vector<Fitted> fitted;

    bool operator()(const std::vector<cv::Point> &set, WallLine &out)
    {
        auto it = std::find_if(fitted.begin(), fitted.end(), [&set](const Fitted &f) { return f.points == set; });
        if (it == fitted.end()) {
            Fitted f{set, {}, false};
            f.ok = fitLine(set, distanceType, f.line);
            it = fitted.insert(fitted.end(), std::move(f));
        }
        out = it->line;
        return it->ok;
    }
};

float residual(const cv::Point &p, const WallLine &line)
{
    return float(p.y) - (line.slope * float(p.x) + line.intercept);
}

std::vector<cv::Point> within(const std::vector<cv::Point> &points, const WallLine &line, float tol)
{
    std::vector<cv::Point> kept;
    kept.reserve(points.size());
    for (const cv::Point &p : points) {
        const float r = residual(p, line);
        if (r > -tol && r < tol)
            kept.push_back(p);
    }
    return kept;
}

// Drops the points farthest from the set's own line, with a tolerance that
// shrinks by a pixel per round down to one pixel. False when fewer than two
// points survive.
bool trim(std::vector<cv::Point> &points, float tolerance, LineFit &fit)
{
    float tol = tolerance;
    for (;;) {
        if (points.size() < 2)
            break;
        WallLine line;
        if (!fit(points, line)) {
            points.clear();
            break;
        }
        points = within(points, line, tol);
        tol -= 1;
        if (tol > 0.4f && tol < 1)
            tol = 1;
        else if (!(tol >= 1))
            break;
    }
    return points.size() >= 2;
}

} // namespace

void VDXAlgoImt::setupEdgeKernels(WallSearchParams &params, float calibration)
{
    const float s = 0.1417f * calibration; // 0.1417 mm in pixels
    params.kernelSize = std::min(2 * int(std::roundf(2 * s)) + 1, 33);
    params.kernelHalfSize = (params.kernelSize - 1) / 2;
    buildGaussianKernel(params.meanKernel, unsigned(params.kernelSize), s / 2);
    buildGaussianKernel(params.deviationKernel, unsigned(params.kernelSize), s);
    params.trimTolerance = params.toleranceScale * 3.0f * calibration / 10;
    params.refitToleranceLI = params.toleranceScale * 2.4f * calibration / 10;
    params.refitToleranceMA = params.refitToleranceLI;
}

void VDXAlgoImt::buildGaussianKernel(std::vector<float> &weights, unsigned size, float sigma)
{
    weights.assign(std::size_t(size) * size, 0.f);
    const int h = (int(size) - 1) / 2;
    float sum = 0;
    std::size_t index = 0;
    for (int i = -h; i <= h; ++i) {
        for (int k = -h; k <= h; ++k, ++index) {
            if (std::sqrt(float(i * i + k * k)) <= float(h)) {
                weights[index] = std::exp(-float(i * i + k * k) / (2 * sigma * sigma));
                sum += weights[index];
            }
        }
    }
    if (sum > 0)
        for (float &w : weights)
            w /= sum;
}

float VDXAlgoImt::localAbsoluteMoment(const ImageBGRA &image, int x, int y, const std::vector<float> &meanWeights,
                                      const std::vector<float> &deviationWeights, int size)
{
    const int h = (size - 1) / 2;
    if (!vdx::frame::isUsable(image) || !vdx::frame::contains(image, x - h, y - h)
        || !vdx::frame::contains(image, x + h, y + h))
        return 0;
    EdgeResponse response(meanWeights, deviationWeights, size, 1);
    float result = 0;
    response.run(image, x, y, 1, &result);
    return result;
}

WallSearchResult VDXAlgoImt::measureImt(const ImageBGRA &image, WallBorders &borders)
{
    const WallSearchResult result = searchWall(image, m_farWall, true, borders);
    if (result == WallFound && m_staticAnalysis)
        farWallStatistics(borders);
    return result;
}

WallSearchResult VDXAlgoImt::measureDiameter(const ImageBGRA &image, WallBorders &borders)
{
    return searchWall(image, m_nearWall, false, borders);
}

WallSearchResult VDXAlgoImt::searchWall(const ImageBGRA &image, const WallSearchParams &params, bool isFarWall,
                                        WallBorders &borders) const
{
    const ROI_int &band = params.band;
    const int half = params.kernelHalfSize;
    const int imageWidth = image.size.width;
    const int imageHeight = image.size.height;
    if (!vdx::frame::isUsable(image) || band.width < 10 || band.width > 500 || band.height < 10 || band.height > 500
        || half > band.x || half > band.y || band.y + band.height >= imageHeight - half
        || band.x + band.width >= imageWidth - half || 3 * params.columnStep > band.width || params.columnStep < 1
        || !(m_rotation <= 60) || !(m_rotation >= -60) || params.kernelSize < 1)
        return WallInvalidGeometry;

    const double t = m_rotation * M_PI / 180.0;
    const double cosT = std::cos(t);
    const double tanT = std::tan(t);
    const int columns = int(band.width * cosT);
    const int rows = int(band.height * cosT);
    const double dx = tanT * (band.height * cosT) / int(band.height * cosT - 1);
    // Windows of rotated samples can leave the guarded rectangle; those
    // samples are skipped so that nothing outside the frame is read.
    const int margin = std::max(half, 1);
    const float expectedThickness = float(int(m_currentImt * m_calibration + 0.5f));

    std::vector<cv::Point> pointsLI;
    std::vector<cv::Point> pointsMA;
    pointsLI.reserve(30);
    pointsMA.reserve(30);
    std::vector<Sample> column;
    std::vector<char> peak;
    EdgeResponse response(params.meanKernel, params.deviationKernel, params.kernelSize, rows);
    std::vector<float> responses;
    for (int o = 0; o < columns; o += params.columnStep) {
        const int start = int(std::lround(tanT * o));
        column.clear();
        for (int k = 0; k < rows; ++k) {
            const int x = band.x + int(o - k * dx);
            const int y = band.y + start + k;
            if (x - half < 0 || x + half >= imageWidth || y - margin < 0 || y + margin >= imageHeight)
                continue;
            const int above = vdx::frame::red(image, x, y - 1);
            const int below = vdx::frame::red(image, x, y + 1);
            column.push_back(Sample{x, y, 0.f, isFarWall ? below - above : above - below});
        }
        const int n = int(column.size());
        if (n < 3)
            continue;
        respond(image, column, response, responses);
        float strongest = 0;
        for (const Sample &s : column)
            if (float(s.step) > params.gradientThreshold && s.response > strongest)
                strongest = s.response;
        peak.assign(std::size_t(n), 0);
        for (int j = 1; j < n - 1; ++j) {
            const Sample &s = column[std::size_t(j)];
            if (s.response > column[std::size_t(j - 1)].response && s.response > column[std::size_t(j + 1)].response)
                peak[std::size_t(j)] = !params.peakGradientCheck || float(s.step) > params.gradientThreshold;
        }
        // From the lumen outwards: upwards for the near wall, downwards for the far one.
        const int first = isFarWall ? 1 : n - 2;
        const int last = isFarWall ? n - 2 : 1;
        const int dir = isFarWall ? 1 : -1;
        int li = -1;
        for (int j = first; j * dir <= last * dir; j += dir) {
            if (peak[std::size_t(j)] && column[std::size_t(j)].response >= strongest * params.edgeThreshold) {
                li = j;
                break;
            }
        }
        if (li < 0)
            continue;
        int ma = -1;
        const float second = column[std::size_t(li)].response * params.secondEdgeRatio;
        for (int j = li + dir; j * dir <= last * dir; j += dir) {
            if (peak[std::size_t(j)] && column[std::size_t(j)].response >= second) {
                ma = j;
                break;
            }
        }
        const cv::Point pLI(column[std::size_t(li)].x, column[std::size_t(li)].y);
        if (ma < 0) {
            pointsMA.push_back(pLI);
            continue;
        }
        const cv::Point pMA(column[std::size_t(ma)].x, column[std::size_t(ma)].y);
        if (!isFarWall && params.thicknessCheck && std::fabs(expectedThickness - float(pLI.y - pMA.y)) > 2) {
            pointsMA.push_back(pLI);
            continue;
        }
        pointsLI.push_back(pLI);
        pointsMA.push_back(pMA);
    }

    // Cleaning: trim each set against its own line, then take back the
    // original points that lie close to the trimmed line.
    const std::vector<cv::Point> originalLI = pointsLI;
    const std::vector<cv::Point> originalMA = pointsMA;
    LineFit fitLI{params.fitDistanceType, {}};
    LineFit fitMA{params.fitDistanceType, {}};
    bool exhaustedLI = pointsLI.size() < 2;
    bool exhaustedMA = pointsMA.size() < 2;
    if (params.trimOutliers && params.trimTolerance >= 1) {
        if (!exhaustedLI)
            exhaustedLI = !trim(pointsLI, params.trimTolerance, fitLI);
        if (!exhaustedMA)
            exhaustedMA = !trim(pointsMA, params.trimTolerance, fitMA);
    }
    if (params.refitPoints) {
        WallLine line;
        if (!exhaustedLI && fitLI(pointsLI, line))
            pointsLI = within(originalLI, line, params.refitToleranceLI);
        if (!exhaustedMA && fitMA(pointsMA, line))
            pointsMA = within(originalMA, line, params.refitToleranceMA);
    }

    const bool lost = exhaustedMA || pointsMA.size() < 10;
    bool poor = pointsLI.size() < 10 || pointsMA.size() < 10;
    borders.pointsLI = pointsLI;
    borders.pointsMA = pointsMA;
    if (!poor) {
        WallLine ma;
        WallLine li;
        if (!fitMA(pointsMA, ma) || !fitLI(pointsLI, li))
            return WallLost;
        const float angleDifference = (std::atan(li.slope) - std::atan(ma.slope)) * kDegrees;
        if (angleDifference < -params.maxAngleDifference || angleDifference > params.maxAngleDifference)
            poor = true;
        const float xc = float(band.width / 2 + band.x);
        const float yMA = ma.slope * xc + ma.intercept;
        const float yLI = li.slope * xc + li.intercept;
        const float norm = std::sqrt(ma.slope * ma.slope + 1);
        const float pixels = (isFarWall ? yMA - yLI : yLI - yMA) / norm;
        borders.thickness = pixels / m_calibration;
        if (!isFarWall && params.thicknessCheck
            && (borders.thickness < 0.8f * m_currentImt || borders.thickness > 1.2f * m_currentImt))
            poor = true;
        if (isFarWall && params.minimumThicknessCheck && borders.thickness < 0.15f)
            poor = true;
        borders.lineLI = li;
        borders.lineMA = ma;
    } else if (!lost) {
        if (!fitMA(pointsMA, borders.lineMA))
            return WallLost;
    }
    if (lost)
        return WallLost;
    return poor ? WallPoor : WallFound;
}

// Point-wise thickness of a still image's far wall: from every LI point along
// the MA line's downward normal to the spline through the MA points.
void VDXAlgoImt::farWallStatistics(WallBorders &borders) const
{
    Spline2D spline;
    for (const cv::Point &p : borders.pointsMA)
        spline.points.append(QPointF(p.x, p.y));
    spline.computeCPs();
    QVector2D d(-borders.lineMA.slope, 1.f);
    const float length = d.length();
    if (std::fabs(length - 1.f) > 0.00001f && length > 0.00001f)
        d /= length;
    std::vector<double> samples;
    samples.reserve(borders.pointsLI.size());
    for (const cv::Point &p : borders.pointsLI) {
        double t = 0;
        if (spline.intersectsLine(QPointF(p.x, p.y), d, t, 0.5))
            samples.push_back(t / double(m_calibration));
    }
    if (samples.empty())
        return; // the statistics stay missing
    double smallest = samples.front();
    double largest = samples.front();
    double sum = 0;
    for (double s : samples) {
        if (std::fabs(s) < std::fabs(smallest))
            smallest = s;
        if (std::fabs(s) > std::fabs(largest))
            largest = s;
        sum += s;
    }
    const double mean = sum / double(samples.size());
    double squares = 0;
    for (double s : samples)
        squares += (s - mean) * (s - mean);
    borders.thicknessMin = float(smallest);
    borders.thicknessMax = float(largest);
    borders.thicknessStd = float(std::sqrt(squares / double(samples.size())));
}
