/*
 * Finds the two vessel walls in each frame and turns the fitted lines into an inclination, a
 * far-wall thickness and a wall-to-wall diameter in millimetres. processFrame() runs
 * measureWalls(), which clears the published values and fills the m_current fields, and then
 * publish(), which copies them out directly for a still image or through the smoothing filter and
 * the distension detector while tracking. The near wall is searched only after a far wall was
 * found, since the diameter is taken along the far wall's normal. A valid ROI and calibration must
 * be set first; changing the calibration drops the time history.
 */
#include "vdxalgoimt.h"

#include "graphics/abstractroi.h"
#include "model/vdxmodel.h"

#include <cmath>

namespace {

// Marks a published length as not measured; the angle uses NaN for the same purpose.
const float kMissing = float(VDXModel::nullValue());
// Radians to degrees as the tracker has always converted its angles.
const float kDegrees = 57.295826f;

void appendPoints(QVariantList &list, const std::vector<cv::Point> &points)
{
    for (const cv::Point &p : points)
        list.append(QPointF(p.x, p.y));
}

bool inRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi; // false for NaN
}

} // namespace

// The published floats have no initialisers in the class, so clearResults() gives them their first
// defined values.
VDXAlgoImt::VDXAlgoImt(QObject *parent) : QObject(parent)
{
    m_distension.reset(m_fps);
    clearResults();
}

VDXAlgoImt::~VDXAlgoImt() = default;

void VDXAlgoImt::initialize()
{
    restart();
    auto defaults = [](WallSearchParams &p, float edge, float secondEdge, bool thickness, bool minimumThickness) {
        p.gradientThreshold = 0;
        p.edgeThreshold = edge;
        p.secondEdgeRatio = secondEdge;
        p.toleranceScale = 1.0f;
        p.maxAngleDifference = 5.0f;
        p.fitDistanceType = 1;
        p.trimOutliers = true;
        p.refitPoints = true;
        p.peakGradientCheck = true;
        p.thicknessCheck = thickness;
        p.minimumThicknessCheck = minimumThickness;
    };
    defaults(m_nearWall, 0.95f, 0.2f, true, false);
    defaults(m_farWall, 0.4f, 0.35f, false, true);
    // A working scale of 10 pixels per millimetre until setCalibration() is called; the edge
    // kernels depend on it, so both walls' kernels are built right after.
    m_calibration = 10;
    setupEdgeKernels(m_nearWall, m_calibration);
    setupEdgeKernels(m_farWall, m_calibration);
    restart();
}

// Accepts a region of 10 to 500 pixels each way with finite position and rotation. A refused item,
// null included, also discards the previous region, while the rotation and the bands keep their
// old values.
bool VDXAlgoImt::setRoi(AbstractROI *item)
{
    if (!item || !inRange(item->roiWidth(), 10, 500) || !inRange(item->roiHeight(), 10, 500)
        || !std::isfinite(item->roiRotation()) || !std::isfinite(item->topLeft().x())
        || !std::isfinite(item->topLeft().y())) {
        m_roi = ROI_int();
        return false;
    }
    const QPointF topLeft = item->topLeft();
    m_roi = ROI_int{int(std::lround(topLeft.x())), int(std::lround(topLeft.y())), int(std::lround(item->roiWidth())),
                    int(std::lround(item->roiHeight()))};
    m_rotation = item->roiRotation();

    // The ROI turns about its centre, so its corners move even though x and y stay. With w = 200,
    // h = 100 and 90 degrees, c = 0 and s = 1, and the near band starts at x + 100 + 50 and y + 50
    // - 100, that is (x + 150, y - 50).
    const double t = m_rotation * M_PI / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const int x = m_roi.x;
    const int y = m_roi.y;
    const double w = m_roi.width;
    const double h = m_roi.height;
    const int halfHeight = m_roi.height / 2;
    // Near band: the rotated ROI's top-left corner; far band: the midpoint of
    // its left edge. Both are the upper and lower half of the rotated ROI.
    m_nearWall.band = ROI_int{x + int(std::lround(w / 2 * (1 - c) + h / 2 * s)),
                              y + int(std::lround(h / 2 * (1 - c) - w / 2 * s)), m_roi.width, halfHeight};
    m_farWall.band = ROI_int{x + int(std::lround(w / 2 * (1 - c))), y + int(std::lround(h / 2 - w / 2 * s)),
                             m_roi.width, halfHeight};
    // Integer division lets the step grow with the width: 59 pixels give 1, 100 give 3 and 500
    // give 16. Up to 30 pixels it is 1, so it cannot become zero.
    const int step = m_roi.width > 30 ? m_roi.width / 30 : 1;
    m_nearWall.columnStep = step;
    m_farWall.columnStep = step;
    return true;
}

bool VDXAlgoImt::setCalibration(float pixelsPerMm)
{
    // Storing 0 makes canProcess() fail, so a refused calibration stops the processing instead of
    // leaving the old scale in use.
    if (!inRange(pixelsPerMm, 1, 100)) {
        m_calibration = 0;
        return false;
    }
    m_calibration = pixelsPerMm;
    setupEdgeKernels(m_nearWall, m_calibration);
    setupEdgeKernels(m_farWall, m_calibration);
    // The history holds millimetres measured with the old scale; mixing them with new ones would
    // show up as a jump in diameter.
    restart();
    return true;
}

// Picks the smoothing filter at once; the detector takes over the new rate at the next restart().
void VDXAlgoImt::setFps(double fps)
{
    m_fps = fps;
    m_filterCoefficients = buildSmoothingFilters(fps);
}

// Clamps to 1..100 and returns true only if the stored value changed. A higher threshold lowers
// both edge thresholds: 50 gives x = 0.5, hence 0.9 for the near and 0.4 for the far wall, and 100
// gives 0.8 and 0.2.
bool VDXAlgoImt::setImtThreshold(int threshold)
{
    const int t = threshold < 1 ? 1 : (threshold > 100 ? 100 : threshold);
    if (t == m_imtThreshold)
        return false;
    m_imtThreshold = t;
    const float x = float(100 - t) / 100.0f;
    m_nearWall.edgeThreshold = 0.8f + 0.2f * x;
    m_farWall.edgeThreshold = 0.2f + 0.4f * x;
    return true;
}

// Forgets what links one frame to the next but keeps the ROI, the calibration and the published
// results. With m_diameterHeld false, publish() feeds neither the filter nor the detector until a
// diameter is measured again.
void VDXAlgoImt::restart()
{
    m_lastFrameTime = -1;
    m_currentDiameter = 0;
    m_currentDiameterValid = false;
    m_diameterHeld = false;
    m_currentImt = 0;
    m_currentImtValid = false;
    m_diameterHistory.clear();
    m_distension.reset(m_fps);
}

// Runs before each search so that a failed frame cannot show the previous frame's values. It
// leaves m_currentDiameter alone, because tracking may still need it as the held value.
void VDXAlgoImt::clearResults()
{
    m_contourLI.clear();
    m_contourMA.clear();
    m_distensibilityAvailable = false;
    m_nwCentral = QPointF(0, 0);
    m_fwCentral = QPointF(0, 0);
    m_angle = std::nan("");
    m_diameter = kMissing;
    m_unfilteredDiameter = kMissing;
    m_imt = kMissing;
    m_imtMax = kMissing;
    m_imtMin = kMissing;
    m_imtStd = kMissing;
}

bool VDXAlgoImt::canProcess() const
{
    return inRange(m_roi.width, 10, 500) && inRange(m_roi.height, 10, 500) && inRange(m_calibration, 1, 100);
}

// Returns true once the frame was searched, even if no wall was found; callers must look at the
// values themselves. On false the earlier results stay published.
bool VDXAlgoImt::processFrame(const ImageBGRA &image, double time)
{
    if (!canProcess())
        return false;
    WallBorders far;
    const WallSearchResult farResult = measureWalls(image, far);
    publish(farResult, far, time);
    return true;
}

// The wall searches and the geometry of one frame; publishes contours, angle
// and centre points, and updates the measured IMT and diameter.
WallSearchResult VDXAlgoImt::measureWalls(const ImageBGRA &image, WallBorders &far)
{
    clearResults();
    // Only the flag is dropped: the old m_currentDiameter stays so that smoothDiameter() can
    // repeat it when this frame fails.
    m_currentDiameterValid = false;
    m_currentImtValid = false;

    const WallSearchResult farResult = measureImt(image, far);
    if (farResult == WallFound) {
        m_currentImt = far.thickness;
        m_currentImtValid = true;
        appendPoints(m_contourLI, far.pointsLI);
        appendPoints(m_contourMA, far.pointsMA);
    } else if (farResult == WallPoor) {
        // A poor far wall still supplies its MA line for the angle and the diameter, but no LI
        // contour and no thickness.
        appendPoints(m_contourMA, far.pointsMA);
    } else {
        return farResult;
    }
    m_angle = double(std::atan(far.lineMA.slope) * kDegrees);

    WallBorders near;
    const WallSearchResult nearResult = measureDiameter(image, near);
    if (nearResult == WallFound) {
        appendPoints(m_contourLI, near.pointsLI);
        appendPoints(m_contourMA, near.pointsMA);
    } else if (nearResult == WallPoor) {
        appendPoints(m_contourMA, near.pointsMA);
    }

    QPointF fw;
    if (!farWallCentre(far.lineMA, fw))
        return farResult;
    // Must be stored before nearWallCentre(), which starts the normal from m_fwCentral.
    m_fwCentral = fw;
    if (nearResult != WallFound && nearResult != WallPoor)
        return farResult;
    QPointF nw;
    if (!nearWallCentre(far.lineMA, near.lineMA, nw))
        return farResult;
    m_nwCentral = nw;
    const float dx = float(nw.x() - fw.x());
    const float dy = float(nw.y() - fw.y());
    // Pixels divided by pixels per millimetre: 60 pixels at a calibration of 10 are 6 mm.
    m_currentDiameter = std::sqrt(dx * dx + dy * dy) / m_calibration;
    m_currentDiameterValid = true;
    m_diameterHeld = true;
    return farResult;
}

void VDXAlgoImt::publish(WallSearchResult farResult, const WallBorders &far, double time)
{
    // A still image has no time axis, so its values go out unsmoothed, and only here are the
    // thickness maximum, minimum and deviation published.
    if (m_staticAnalysis) {
        if (m_currentImtValid) {
            m_imt = m_currentImt;
            m_imtMax = far.thicknessMax;
            m_imtMin = far.thicknessMin;
            m_imtStd = far.thicknessStd;
        }
        if (m_currentDiameterValid)
            m_diameter = m_currentDiameter;
        return;
    }
    if (m_currentDiameterValid)
        m_unfilteredDiameter = m_currentDiameter;
    // Until a first diameter is measured there is nothing to hold: such frames
    // stay missing instead of feeding zeros to the filter and the detector.
    if (m_diameterHeld)
        smoothDiameter(time);
    if (farResult == WallFound)
        m_imt = m_currentImt;
    // Comes after smoothDiameter(), which has set m_diameter for this frame. Held values are
    // passed on too, so the detector keeps receiving samples while the walls are briefly lost.
    if (m_diameterHeld) {
        m_distension.addSample(m_diameter, time);
        m_distensibilityAvailable = m_distension.available();
    }
}

// Midpoint of the far MA line between the left and right edge of the rotated
// far band.
bool VDXAlgoImt::farWallCentre(const WallLine &ma, QPointF &centre) const
{
    const double t = m_rotation * M_PI / 180.0;
    const float s = float(std::sin(t));
    const float c = float(std::cos(t));
    const ROI_int &band = m_farWall.band;
    const float x0 = float(band.x);
    const float y0 = float(band.y);
    const float w = float(band.width);
    const float h = float(band.height);
    const float m = ma.slope;
    const float b = ma.intercept;
    QPointF left;
    QPointF right;
    // Without rotation the band's edges are vertical and have no finite slope, so the line is
    // evaluated at both x positions directly. For x0 = 100, w = 200, slope 0.1 and intercept 50
    // the ends are (100, 60) and (300, 80), and the centre is (200, 70).
    if (s == 0.f) {
        left = QPointF(x0, m * x0 + b);
        right = QPointF(x0 + w, m * (x0 + w) + b);
    } else {
        auto cross = [&](float px, float py, float qx, float qy, QPointF &out) {
            const float edgeSlope = (qy - py) / (qx - px);
            const float edgeIntercept = py - edgeSlope * px;
            if (edgeSlope == m)
                return false;
            // Equates the edge line with the wall line and solves for x; parallel lines were
            // turned away above, and a result that is not finite counts as no crossing.
            const float x = (edgeIntercept - b) / (m - edgeSlope);
            const float y = m * x + b;
            out = QPointF(x, y);
            return std::isfinite(x) && std::isfinite(y);
        };
        const float rx = x0 + w * c;
        const float ry = y0 + w * s;
        if (!cross(x0, y0, x0 - h * s, y0 + h * c, left) || !cross(rx, ry, rx - h * s, ry + h * c, right))
            return false;
    }
    centre = (left + right) / 2;
    return true;
}

// Foot of the far MA line's normal through the far centre point on the near
// MA line (straight up when the far wall is horizontal).
bool VDXAlgoImt::nearWallCentre(const WallLine &farMA, const WallLine &nearMA, QPointF &centre) const
{
    const float m = farMA.slope;
    const float fx = float(m_fwCentral.x());
    const float fy = float(m_fwCentral.y());
    float x = fx;
    // A nearly flat wall would give a normal of almost infinite slope, so x is then simply kept.
    if (std::fabs(m) > 0.001f) {
        const float normalSlope = -1.f / m;
        const float normalIntercept = fy - normalSlope * fx;
        if (std::fabs(normalSlope - nearMA.slope) <= 0.001f)
            return false;
        // Crossing of normal and near line. With far slope 0.1, far centre (200, 300) and a near
        // line of slope 0.1 and intercept 180, the normal has slope -10 and intercept 2300, so x =
        // -2120 / -10.1, about 209.9, and y is about 201.
        x = (nearMA.intercept - normalIntercept) / (normalSlope - nearMA.slope);
    }
    const float y = nearMA.slope * x + nearMA.intercept;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    centre = QPointF(x, y);
    return true;
}

// Shifts m_roi vertically and takes over the wall's angle as m_rotation; both stay changed after
// the call.
void VDXAlgoImt::autoCenterRoi(const ImageBGRA &image, QPointF &centre, double &angle)
{
    for (int pass = 0; pass < 3 && canProcess(); ++pass) {
        // Only the searches: a tracking step at time 0 would restart the
        // smoothing history and feed the detector a false frame.
        WallBorders far;
        measureWalls(image, far);
        const double a = m_nwCentral.y();
        const double b = m_fwCentral.y();
        const double h = m_roi.height;
        // A centre at 0 means not found, as left by clearResults(). Walls at 100 and 160 with h =
        // 120 give y = 130 - 60 = 70. With the far wall alone, y = b - 0.9 h places it nine tenths
        // down the region. With neither, the region moves down by a fifth of its height, on the
        // first pass only.
        if (a > 0 && b > 0)
            m_roi.y = int((a + b) * 0.5 - h * 0.5);
        else if (a <= 0 && b > 0)
            m_roi.y = int(b - 0.4 * h - 0.5 * h);
        else if (pass == 0)
            m_roi.y = int(0.2 * h + m_roi.y);
        // Without a far wall there is no inclination: the rotation stays.
        if (std::isfinite(m_angle))
            m_rotation = m_angle;
    }
    centre = QPointF(m_roi.x + m_roi.width / 2, m_roi.y + m_roi.height / 2);
    // If the last pass found no far wall, the rotation in force is returned, so the caller does
    // not receive NaN from a failed search.
    angle = std::isfinite(m_angle) ? m_angle : m_rotation;
}

// Copies the results under the names of the class's properties. The last four entries come from
// the detector and are not cleared per frame, so they should be read together with
// distensibilityAvailable.
QVariantMap VDXAlgoImt::resultsMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("contourLI"), m_contourLI);
    map.insert(QStringLiteral("contourMA"), m_contourMA);
    map.insert(QStringLiteral("fwCentral"), m_fwCentral);
    map.insert(QStringLiteral("nwCentral"), m_nwCentral);
    map.insert(QStringLiteral("diameter"), m_diameter);
    map.insert(QStringLiteral("unfilteredDiameter"), m_unfilteredDiameter);
    map.insert(QStringLiteral("imt"), m_imt);
    map.insert(QStringLiteral("imtMax"), m_imtMax);
    map.insert(QStringLiteral("imtMin"), m_imtMin);
    map.insert(QStringLiteral("imtStd"), m_imtStd);
    map.insert(QStringLiteral("angle"), m_angle);
    map.insert(QStringLiteral("distensibilityAvailable"), m_distensibilityAvailable);
    map.insert(QStringLiteral("timeLocalMin"), timeLocalMin());
    map.insert(QStringLiteral("localMin"), localMin());
    map.insert(QStringLiteral("timeLocalMax"), timeLocalMax());
    map.insert(QStringLiteral("localMax"), localMax());
    return map;
}
