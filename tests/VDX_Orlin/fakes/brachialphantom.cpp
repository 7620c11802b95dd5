/*
 * Paints a synthetic ultrasound image of a vessel and supplies the true diameter the vessel has at
 * a given time. diameterAt() turns a time into millimetres, and render() turns millimetres into
 * pixels, so a test can hold a measured diameter against a known one. Pixel edges are blended by
 * coverage, which lets changes far smaller than a pixel show in the grey levels. The speckle is
 * drawn once and kept in m_tissue, so the background is the same from frame to frame.
 */
#include "brachialphantom.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace orlintest {

cv::Mat BrachialPhantom::frame(double diameterMm) const
{
    cv::Mat out;
    render(diameterMm, out);
    return out;
}

void BrachialPhantom::render(double diameterMm, cv::Mat &out) const
{
    // The texture is redrawn only when the pixel count differs from the stored one. Changing seed,
    // speckle or tissueGrey after the first frame therefore has no effect on that object.
    if (m_tissue.size() != size_t(width) * size_t(height)) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> noise(-speckle, speckle);
        m_tissue.resize(size_t(width) * size_t(height));
        for (auto &v : m_tissue)
            v = static_cast<unsigned char>(std::clamp(tissueGrey + noise(rng), 0, 255));
    }
    if (out.rows != height || out.cols != width || out.type() != CV_8UC4)
        out.create(height, width, CV_8UC4);
    const double half = diameterMm * pxPerMm / 2;
    const double wall = wallMm * pxPerMm;
    const double slope = std::tan(tiltDeg * M_PI / 180);
    // Tissue everywhere, then only the rows the vessel may touch.
    for (int y = 0; y < height; ++y) {
        auto *row = out.ptr<unsigned char>(y);
        const unsigned char *t = &m_tissue[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = t[x];
            row[x * 4 + 3] = 255;
        }
    }
    // The tilt shifts the centre by up to |slope| * width / 2 at the sides. Untilted, 4 mm at 10
    // px/mm gives 20 + 8 + 2 = 30, so rows 210 to 270 are repainted.
    const double reach = std::abs(slope) * width / 2 + half + wall + 2;
    const int firstRow = std::max(0, int(std::floor(centreY - reach)));
    const int lastRow = std::min(height - 1, int(std::ceil(centreY + reach)));
    for (int y = firstRow; y <= lastRow; ++y) {
        auto *row = out.ptr<unsigned char>(y);
        for (int x = 0; x < width; ++x) {
            const double yc = centreY + slope * (x - width / 2.0);
            // Signed distance of the pixel's span from the lumen edges;
            // coverage blends the grey levels for sub-pixel edges.
            const double top = y, bottom = y + 1.0;
            // Length of the overlap between this pixel's row and the span a..b, from 0 to 1. At
            // 4.1 mm and 10 px/mm the lumen starts at 219.5, so row 219 is half lumen and half
            // wall: 0.5 * 12 + 0.5 * 210 = 111.
            const auto cover = [&](double a, double b) {
                return std::clamp(std::min(bottom, b) - std::max(top, a), 0.0, 1.0);
            };
            const double lumen = cover(yc - half, yc + half);
            const double walls = cover(yc - half - wall, yc - half) + cover(yc + half, yc + half + wall);
            const double tissue = 1.0 - lumen - walls;
            const double grey =
                lumen * lumenGrey + walls * wallGrey + tissue * m_tissue[size_t(y) * size_t(width) + size_t(x)];
            const auto g = static_cast<unsigned char>(std::clamp(int(std::lround(grey)), 0, 255));
            row[x * 4 + 0] = g;
            row[x * 4 + 1] = g;
            row[x * 4 + 2] = g;
            row[x * 4 + 3] = 255;
        }
    }
}

double FmdProtocol::diameterAt(double t) const
{
    double d = baseMm;
    const double start = baseline + ischemia;
    if (t > start) {
        // Both branches give 1 at s = peakAt, so the curve has no jump. With the defaults, s = 30
        // gives 0.5 and 4.14 mm, s = 60 gives 4.28 mm.
        const double s = t - start;
        // A smooth rise to the peak, then a slow exponential recovery.
        const double rise = s < peakAt ? 0.5 - 0.5 * std::cos(M_PI * s / peakAt) : std::exp(-(s - peakAt) / 120);
        d = baseMm * (1 + peakGain * rise);
    }
    if (pulseMm > 0)
        d += pulseMm * std::sin(2 * M_PI * 1.1 * t);
    return d;
}

} // namespace orlintest
