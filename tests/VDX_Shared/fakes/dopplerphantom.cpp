#include "dopplerphantom.h"

#include <algorithm>
#include <cmath>

namespace phantom {

namespace {

constexpr double kUpstroke = 0.10;         // end of the systolic rise, s after the foot
constexpr double kLobe = 0.25;             // bottom of the negative lobe
constexpr double kRecovered = 0.35;        // early-diastolic forward flow reached
constexpr double kEarlyDiastolicGain = 12; // cm/s above the end-diastolic value

std::uint8_t clampGrey(double v)
{
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

double envelopeVelocity(const DopplerStrip &s, double t)
{
    const double period = 60.0 / s.heartRate;
    double tau = std::fmod(t - s.beatOffset, period);
    if (tau < 0)
        tau += period;
    const double early = s.edv + kEarlyDiastolicGain;
    if (tau < kUpstroke) {
        const double q = std::sin(M_PI / 2 * tau / kUpstroke);
        return s.edv + (s.psv - s.edv) * q * q;
    }
    if (tau < kLobe) {
        const double q = (tau - kUpstroke) / (kLobe - kUpstroke);
        return s.negative + (s.psv - s.negative) * 0.5 * (1 + std::cos(M_PI * q));
    }
    if (tau < kRecovered) {
        const double q = (tau - kLobe) / (kRecovered - kLobe);
        return s.negative + (early - s.negative) * 0.5 * (1 - std::cos(M_PI * q));
    }
    const double q = (tau - kRecovered) / (period - kRecovered);
    return early + (s.edv - early) * q;
}

double columnTime(const DopplerStrip &s, int c, double now)
{
    if (s.sweepColumn < 0)
        return c / s.pixelsPerSecond;
    const int w = s.roi.width;
    const int age = ((s.sweepColumn - c) % w + w) % w;
    return now - age / s.pixelsPerSecond;
}

cv::Mat renderDoppler(const DopplerStrip &s, double now)
{
    cv::RNG rng(s.seed + std::uint64_t(std::llround(now * 1000)));
    cv::Mat grey(s.frameHeight, s.frameWidth, CV_64F);
    rng.fill(grey, cv::RNG::NORMAL, 5.0, s.noise);
    grey = cv::abs(grey);
    cv::Mat speckle(s.frameHeight, s.frameWidth, CV_64F);
    rng.fill(speckle, cv::RNG::NORMAL, 0.0, 1.0);

    const ROI_int &r = s.roi;
    const double g = s.zeroLine;
    const bool twoRows = g != std::floor(g);
    const int baseTop = int(std::floor(g));
    const int baseBottom = twoRows ? baseTop + 1 : baseTop;
    for (int c = 0; c < r.width; ++c) {
        const int x = r.x + c;
        if (x < 0 || x >= s.frameWidth)
            continue;
        const double extent = envelopeVelocity(s, columnTime(s, c, now)) * s.pixelsPerCmS;
        for (int row = 0; row < r.height; ++row) {
            const int y = r.y + row;
            if (y < 0 || y >= s.frameHeight)
                continue;
            double &px = grey.at<double>(y, x);
            if (row >= baseTop && row <= baseBottom) {
                px = 255;
                continue;
            }
            // Coverage of the pixel [row - 0.5, row + 0.5] by the spectrum,
            // which fills the rows between the baseline and the envelope.
            double cover = 0;
            if (extent > 0 && row < baseTop)
                cover = std::clamp(row + 0.5 - (g - extent), 0.0, 1.0);
            else if (extent < 0 && row > baseBottom)
                cover = std::clamp((g - extent) - (row - 0.5), 0.0, 1.0);
            if (cover > 0)
                px += 150 * std::max(0.0, 1 + s.speckle * speckle.at<double>(y, x)) * cover;
        }
    }
    cv::Mat frame(s.frameHeight, s.frameWidth, CV_8UC4);
    for (int y = 0; y < s.frameHeight; ++y) {
        for (int x = 0; x < s.frameWidth; ++x) {
            const std::uint8_t v = clampGrey(grey.at<double>(y, x));
            frame.at<cv::Vec4b>(y, x) = cv::Vec4b(v, v, v, 255);
        }
    }
    if (s.sweepColumn >= 0) {
        const int left = r.x + s.sweepColumn - s.gapWidth / 2;
        for (int x = std::max(left, 0); x < std::min(left + s.gapWidth, s.frameWidth); ++x)
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, s.frameHeight); ++y)
                frame.at<cv::Vec4b>(y, x) = cv::Vec4b(0, 0, 0, 255);
    }
    return frame;
}

} // namespace phantom
