/*
 * Traces the envelope of a spectral Doppler image and derives peak and mean velocities from it.
 * For each frame computeDoppler() has traceEnvelope() fill the contour and m_profile, one signed
 * height per region column; findPeaks() then reads m_profile, and updateRollingMeans() averages
 * the height sums over recent frames. Region, zero line, threshold and calibration are set
 * beforehand and kept between frames, the zero line as a row within the region. resultsMap() packs
 * the latest state for the reader. Without a usable calibration the contour is still traced, but
 * velocities are reported as missing.
 */
#include "vdxalgodoppler.h"

#include "configswitch.h"
#include "framepixels.h"

#include "graphics/vdxgraphvalues.h"

#include <cmath>

namespace {

// Marks a velocity as not measured, unlike 0, which findPeaks() gives when it could measure but
// has no peak.
const float kMissing = float(VDXGraphValues::nullValue());

// An empty list gives 0 instead of dividing by zero, so a trace without peaks yields velocity 0.
double meanOf(const std::vector<float> &values)
{
    double sum = 0;
    for (float v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

void pushBounded(std::vector<float> &history, float value)
{
    // The oldest value is dropped before the new one goes in, so the mean covers at most the last
    // kHistoryLength frames.
    if (history.size() >= std::size_t(VDXAlgoDoppler::kHistoryLength))
        history.erase(history.begin());
    history.push_back(value);
}

// A spectral display carries speckle in its background: a lone pixel a level
// over the threshold, taken for the envelope, becomes a systolic spike that
// the peak search prefers to the real peak. A hit at ROI column c and row
// counts only as part of the spectrum: the next pixel towards the zero line
// (`inward` rows away) is spectrum too, or a pixel of a neighbouring column
// beside it is, so that a thin envelope line still counts. Neighbours outside
// the region belong to other parts of the display and do not count. Called
// once per hit, away from the row scan.
bool partOfSpectrum(const ImageBGRA &image, const ROI_int &r, int threshold, int c, int row, int inward)
{
    auto spectrum = [&](int rc, int rr) {
        const int px = r.x + rc;
        const int py = r.y + rr;
        return vdx::frame::contains(image, px, py) && vdx::frame::red(image, px, py) > threshold;
    };
    if (spectrum(c, row + inward))
        return true;
    // The step of 2 visits the left and right neighbour columns and passes over column c itself.
    for (int nc = c - 1; nc <= c + 1; nc += 2) {
        if (nc < 0 || nc >= r.width)
            continue;
        for (int nr = row - 1; nr <= row + 1; ++nr)
            if (nr >= 0 && nr < r.height && spectrum(nc, nr))
                return true;
    }
    return false;
}

} // namespace

VDXAlgoDoppler::VDXAlgoDoppler(QObject *parent) : QObject(parent)
{
    m_positiveHistory.reserve(kHistoryLength);
    m_negativeHistory.reserve(kHistoryLength);
    reset();
}

VDXAlgoDoppler::~VDXAlgoDoppler() = default;

void VDXAlgoDoppler::reset()
{
    clearResults();
    m_automaticThreshold = true;
    m_threshold = 0;
    m_timeCalibration = 0;
    m_velocityCalibration = 0;
    m_zeroLine = -1;
    restartPwVelocityBuffer();
    m_pwdBuffer.clear();
    m_pwdExtraBuffer.clear();
    clearRoi();
}

void VDXAlgoDoppler::clearResults()
{
    m_pwdContour.clear();
    m_profile.clear();
    m_peakPos.clear();
    m_peakNeg.clear();
    m_peakED.clear();
    m_zeroLineEnds.clear();
    m_updateLineEnds.clear();
    m_meanVelPos = kMissing;
    m_meanVelNeg = kMissing;
    m_maxVel = kMissing;
    m_minVel = kMissing;
    m_edVel = kMissing;
}

// The histories hold the per-frame means from updateRollingMeans(), not peaks; after clearing,
// averaging starts anew with the next measurable frame.
void VDXAlgoDoppler::clearPeakBuffers()
{
    m_positiveHistory.clear();
    m_negativeHistory.clear();
    m_positiveHistory.reserve(kHistoryLength);
    m_negativeHistory.reserve(kHistoryLength);
}

void VDXAlgoDoppler::restartPwVelocityBuffer()
{
    // -1 means no sweep position yet, and resultsMap() gives an update line only from 0 on. The
    // velocity buffers themselves are kept here; reset() clears them separately.
    m_updatePosition = -1;
    m_previousUpdatePosition = -1;
    m_firstUpdatePosition = -1;
    m_rightHalfPending = true;
    m_leftHalfPending = true;
}

void VDXAlgoDoppler::clearRoi()
{
    m_roi = ROI_int();
}

void VDXAlgoDoppler::setRoi(const ROI_int &roi)
{
    m_roi = roi;
}

// x is the number of columns per unit of time and y the number of rows per unit of velocity, so
// dividing a height in pixels by y gives a velocity.
void VDXAlgoDoppler::setCalibration(const QPointF &calibration)
{
    m_timeCalibration = calibration.x();
    m_velocityCalibration = calibration.y();
}

int VDXAlgoDoppler::setThreshold(int threshold)
{
    // Keeps the threshold within 1 to 100 and returns the value in force: 0 becomes 1, 250 becomes
    // 100. The comparison is strict, so a pixel has to be brighter than the threshold.
    m_threshold = threshold <= 0 ? 1 : (threshold > 100 ? 100 : threshold);
    m_automaticThreshold = false;
    return m_threshold;
}

void VDXAlgoDoppler::setZeroLine(float row)
{
    // The row counts from the region's top, so the region must be set first. A row outside it is
    // ignored and the earlier line stays.
    if (row >= 0 && row <= float(m_roi.height))
        m_zeroLine = row;
}

void VDXAlgoDoppler::resetZeroLine()
{
    m_zeroLine = -1;
}

void VDXAlgoDoppler::moveZeroLineUp()
{
    // Moves by half a row and stops at 0. An unset line (-1) fails the test and stays unset.
    if (m_zeroLine >= 0.5f)
        m_zeroLine -= 0.5f;
}

void VDXAlgoDoppler::moveZeroLineDown()
{
    // Keeps the line above the last row: with a height of 100, 98 moves to 98.5 and the next call
    // does nothing. An unset line is not moved.
    if (m_zeroLine >= 0 && m_zeroLine < float(m_roi.height) - 1.5f)
        m_zeroLine += 0.5f;
}

// A velocity needs both calibration factors; with either of them zero (the
// owner's way of saying "not calibrated") the divisions below would turn into
// inf or NaN and be taken for measurements.
bool VDXAlgoDoppler::calibrationUsable() const
{
    return std::isfinite(m_timeCalibration) && std::isfinite(m_velocityCalibration) && m_timeCalibration > 0
           && m_velocityCalibration > 0;
}

void VDXAlgoDoppler::computeDoppler(const ImageBGRA &image)
{
    const int width = m_roi.width > 0 ? m_roi.width : 0;
    // The lists are emptied before anything can return early, so no contour or peak of the last
    // frame outlives a region that is too small.
    m_pwdContour.clear();
    m_pwdContour.reserve(width);
    m_profile.clear();
    m_profile.reserve(std::size_t(width));
    m_peakPos.clear();
    m_peakNeg.clear();
    m_peakED.clear();

    // Velocities need a calibration and a region that shows part of a frame;
    // without them they are missing rather than zero, inf or NaN.
    const bool measurable = calibrationUsable() && m_roi.width > 0 && m_roi.height > 0 && vdx::frame::isUsable(image)
                            && m_roi.x < image.size.width && m_roi.y < image.size.height && m_roi.x + m_roi.width > 0
                            && m_roi.y + m_roi.height > 0;
    const TraceSums sums = traceEnvelope(image);
    findPeaks(measurable);
    if (vdx::configSwitchOn(QStringLiteral("DOPPLER_UPDATE_POSITION")))
        locateSweepLine(image);
    if (vdx::configSwitchOn(QStringLiteral("COMPUTE_DOPPLER_ENVELOPE")))
        fillHalfScreenBuffers();
    updateRollingMeans(sums, measurable);
}

VDXAlgoDoppler::TraceSums VDXAlgoDoppler::traceEnvelope(const ImageBGRA &image)
{
    TraceSums sums;
    const ROI_int &r = m_roi;
    // A region under 10 pixels either way gives an empty profile and zero sums, and so no peaks.
    if (r.width < 10 || r.height < 10 || image.size.width <= 0)
        return sums;
    // With an unusable image each column counts as empty, and the contour runs flat along the zero
    // line.
    const bool usable = vdx::frame::isUsable(image);
    const float g = m_zeroLine;
    auto isSpectrum = [&](int px, int py) {
        return usable && vdx::frame::contains(image, px, py) && vdx::frame::red(image, px, py) > m_threshold;
    };
    for (int c = 0; c < r.width; ++c) {
        const int px = r.x + c;
        bool above = false;
        bool below = false;
        int upperRow = 0;
        int lowerRow = 0;
        int b = 0;
        int d = 0;
        // Scans from the region's top edge downwards, so the first accepted pixel is the outermost
        // one, and stops two rows short of the zero line. With the line at 50 and a hit at row 20,
        // b is 30; half rows are cut off.
        if (g - 2 >= 0) {
            int row = 0;
            do {
                if (isSpectrum(px, r.y + row) && partOfSpectrum(image, r, m_threshold, c, row, 1)) {
                    above = true;
                    upperRow = r.y + row;
                    b = int(g - float(row));
                }
                ++row;
            } while (!above && float(row) <= g - 2);
        }
        // The mirror image: from the bottom edge upwards, with -1 as the direction to the zero
        // line. With the line at 50 and a hit at row 65, d is 15.
        if (float(r.height) >= g + 2) {
            int row = r.height - 1;
            do {
                if (isSpectrum(px, r.y + row) && partOfSpectrum(image, r, m_threshold, c, row, -1)) {
                    below = true;
                    lowerRow = r.y + row;
                    d = int(float(row) - g);
                }
                --row;
            } while (!below && float(row) >= g + 2);
        }
        // 0 nothing, 1 positive, -1 negative.
        int sign = 0;
        // With spectrum on both sides the taller one wins: b = 30 and d = 15 give positive. A tie
        // is positive too, except 2 against 2, which counts as nothing.
        if (above && below)
            sign = b < d ? -1 : ((b == 2 && d == 2) ? 0 : 1);
        else if (above)
            sign = 1;
        else if (below)
            sign = -1;
        // Every branch appends exactly one contour point and one profile value, so the profile
        // index equals the region column. findPeaks() relies on this when it turns an index into
        // an x position. Only the winning side enters the sums.
        if (sign > 0) {
            sums.positive += b;
            m_pwdContour.append(QPointF(px, upperRow));
            m_profile.push_back(float(b));
        } else if (sign < 0) {
            sums.negative += d;
            m_pwdContour.append(QPointF(px, lowerRow));
            m_profile.push_back(-float(d));
        } else {
            m_pwdContour.append(QPointF(px, double(r.y) + double(g)));
            m_profile.push_back(0.f);
        }
    }
    return sums;
}

void VDXAlgoDoppler::findPeaks(bool measurable)
{
    if (!measurable) {
        m_maxVel = m_minVel = m_edVel = kMissing;
        return;
    }
    // Zero and not missing from here on: with the peak switch off, or with no peak found, the
    // velocities are reported as 0.
    m_maxVel = 0;
    m_minVel = 0;
    m_edVel = 0;
    if (!vdx::configSwitchOn(QStringLiteral("DOPPLER_PEAKS")))
        return;
    const double cx = m_timeCalibration;
    // The peak window spans 1.2 time units and is made odd so that it reaches equally far to both
    // sides: a calibration of 100 columns gives 120, then 121, with 60 on each side.
    int window = int(1.2 * cx);
    if (window % 2 == 0)
        ++window;
    // The foot of the upstroke is sought from 0.05 up to 0.2 time units before the peak; with 100
    // columns per unit that is 5 to 19 columns back.
    const int edFrom = int(0.05 * cx);
    const int edTo = int(0.2 * cx);
    const int count = int(m_profile.size());
    const double baseY = double(m_roi.y) + double(m_zeroLine);
    std::vector<float> systolic;
    std::vector<float> negative;
    std::vector<float> endDiastolic;
    // A trace no longer than the window gives no peaks.
    if (window < count) {
        const int half = (window - 1) / 2;
        bool positiveMark = false;
        bool negativeMark = false;
        for (int i = 0; i < count; ++i) {
            // The start values lie on the far side of zero, so a window without any positive or
            // negative height fails the matching test below.
            float wmax = -1;
            float wmin = 1;
            const int lo = std::max(0, i - half);
            // The last column never counts: its trace is the one most often cut.
            const int hi = std::min(count - 2, i + half);
            for (int j = lo; j <= hi; ++j) {
                if (m_profile[j] > wmax)
                    wmax = m_profile[j];
                if (m_profile[j] < wmin)
                    wmin = m_profile[j];
            }
            const float value = m_profile[i];
            if (wmax > 0 && value == wmax) {
                // The mark keeps a flat top from counting several times: in 38, 40, 40, 37 only
                // the first 40 becomes a peak.
                if (!positiveMark) {
                    m_peakPos.append(QPointF(m_roi.x + i, baseY - wmax));
                    systolic.push_back(wmax);
                    bool found = false;
                    const float e = endDiastolicSearch(i, edFrom, edTo, found);
                    if (found)
                        endDiastolic.push_back(e);
                    positiveMark = true;
                }
            } else {
                positiveMark = false;
            }
            if (wmin < 0 && value == wmin) {
                if (!negativeMark) {
                    // wmin is negative, so the point falls below the zero line: a base of 150 and
                    // a height of -20 give y = 170.
                    m_peakNeg.append(QPointF(m_roi.x + i, baseY - wmin));
                    negative.push_back(wmin);
                    negativeMark = true;
                }
            } else {
                negativeMark = false;
            }
        }
    }
    const double cy = m_velocityCalibration;
    // Mean heights in pixels become velocities here: peaks of 40 and 44 average 42, and with 50
    // rows per unit that is 0.84. The divisor is above zero because `measurable` includes
    // calibrationUsable().
    m_maxVel = float(meanOf(systolic) / cy);
    m_minVel = float(meanOf(negative) / cy);
    m_edVel = float(meanOf(endDiastolic) / cy);
}

// The foot of the systolic upstroke: looking back from the peak, the first
// column where the trace stops falling (or reaches the zero line).
float VDXAlgoDoppler::endDiastolicSearch(int peakColumn, int from, int to, bool &found)
{
    const int count = int(m_profile.size());
    for (int l = from; l < to; ++l) {
        const int k = peakColumn - l;
        // Columns at either end are passed over, which also keeps k - 1 within the profile.
        if (k <= 1 || k >= count - 1)
            continue;
        // Going back over heights 20, 12, 9, 11, the search stops at 9, since the column before it
        // is higher again. A height below zero also stops it and is returned as 0.
        if (m_profile[k - 1] > m_profile[k] || m_profile[k] <= 0) {
            const float e = std::max(m_profile[k], 0.f);
            m_peakED.append(QPointF(m_roi.x + k, double(m_roi.y) + double(m_zeroLine) - e));
            found = true;
            return e;
        }
    }
    // This 0 is no measurement; the caller has to look at `found`, or it would pull the mean down.
    return 0;
}

void VDXAlgoDoppler::updateRollingMeans(const TraceSums &sums, bool measurable)
{
    // The histories are left as they are, so averaging goes on from them once frames can be
    // measured again.
    if (!measurable) {
        m_meanVelPos = kMissing;
        m_meanVelNeg = kMissing;
        return;
    }
    const double cx = m_timeCalibration;
    const double cy = m_velocityCalibration;
    // The quotient is the time the region spans, so the time factor cancels out below and the mean
    // height over all columns remains. With width 200, factors 100 and 50 and a sum of 4000: 4000
    // / 5000 / 2 = 0.4, the same as 4000 / (50 * 200).
    const double columnsPerSecond = double(m_roi.width) / cx;
    pushBounded(m_positiveHistory, float(double(sums.positive) / (cx * cy) / columnsPerSecond));
    pushBounded(m_negativeHistory, float(double(sums.negative) / (cx * cy) / columnsPerSecond));
    m_meanVelPos = float(meanOf(m_positiveHistory));
    // The negative sum adds up distances as positive numbers; the sign is put back only here.
    m_meanVelNeg = float(-meanOf(m_negativeHistory));
}

QVariantMap VDXAlgoDoppler::resultsMap()
{
    // Both lines are rebuilt from the current region and positions at each call, so a moved zero
    // line shows without a new frame. An unset position leaves an empty list.
    m_zeroLineEnds.clear();
    if (m_zeroLine >= 0) {
        const double y = double(m_roi.y) + double(m_zeroLine);
        m_zeroLineEnds << QPointF(m_roi.x, y) << QPointF(m_roi.x + m_roi.width, y);
    }
    m_updateLineEnds.clear();
    if (m_updatePosition >= 0) {
        const double x = double(m_roi.x) + double(m_updatePosition);
        m_updateLineEnds << QPointF(x, m_roi.y) << QPointF(x, m_roi.y + m_roi.height);
    }
    // Every key is present in each map; a velocity that was not measured carries kMissing and is
    // not left out.
    QVariantMap map;
    map.insert(QStringLiteral("pwdContour"), m_pwdContour);
    map.insert(QStringLiteral("pwdBuffer"), m_pwdBuffer);
    map.insert(QStringLiteral("pwdExtraBuffer"), m_pwdExtraBuffer);
    map.insert(QStringLiteral("peakPos"), m_peakPos);
    map.insert(QStringLiteral("peakNeg"), m_peakNeg);
    map.insert(QStringLiteral("peakED"), m_peakED);
    map.insert(QStringLiteral("meanVelPos"), m_meanVelPos);
    map.insert(QStringLiteral("meanVelNeg"), m_meanVelNeg);
    map.insert(QStringLiteral("maxVel"), m_maxVel);
    map.insert(QStringLiteral("minVel"), m_minVel);
    map.insert(QStringLiteral("edVel"), m_edVel);
    map.insert(QStringLiteral("zeroLine"), m_zeroLineEnds);
    map.insert(QStringLiteral("updateLine"), m_updateLineEnds);
    return map;
}
