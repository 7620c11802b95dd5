#include "carotidphantom.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace phantom {

namespace {

constexpr double kRise = 0.2; // fraction of the beat from diastole to systole

double shape(double phase)
{
    if (phase < kRise)
        return 0.5 * (1 - std::cos(M_PI * phase / kRise));
    return 0.5 * (1 + std::cos(M_PI * (phase - kRise) / (1 - kRise)));
}

Line lineAt(const CarotidClip &c, double u)
{
    // Points p with (p - axis) . n = u, n = (-sin, cos).
    const double a = c.tilt * M_PI / 180;
    const double slope = std::tan(a);
    const double intercept = c.axis.y() - slope * c.axis.x() + u / std::cos(a);
    return Line{slope, intercept};
}

} // namespace

double diameterAt(const CarotidClip &c, double t)
{
    const double beats = (t - c.firstDiastole) * c.heartRate / 60;
    const double phase = beats - std::floor(beats);
    return c.diastolic + (c.systolic - c.diastolic) * shape(phase);
}

Line farMA(const CarotidClip &c, double t)
{
    return lineAt(c, diameterAt(c, t) / 2 * c.pixelsPerMm);
}

Line farLI(const CarotidClip &c, double t)
{
    return lineAt(c, (diameterAt(c, t) / 2 - c.imtFar) * c.pixelsPerMm);
}

Line nearMA(const CarotidClip &c, double t)
{
    return lineAt(c, -diameterAt(c, t) / 2 * c.pixelsPerMm);
}

cv::Mat renderCarotid(const CarotidClip &c, double t)
{
    const double k = c.pixelsPerMm;
    const double half = diameterAt(c, t) / 2 * k;
    const double adv = c.adventitia * k;
    // Layer boundaries along u, top to bottom, and the grey level below each.
    const std::array<double, 6> edges{-half - adv, -half, -half + c.imtNear * k, half - c.imtFar * k, half, half + adv};
    const std::array<double, 7> levels{c.tissueGrey, c.adventitiaGrey, c.intimaGrey, c.lumenGrey,
                                       c.intimaGrey, c.adventitiaGrey, c.tissueGrey};
    // Mean grey of the profile over [u - 0.5, u + 0.5]: the pixel's footprint
    // across the layers, which keeps every border where it is.
    auto pixelGrey = [&](double u) {
        double lo = u - 0.5;
        const double hi = u + 0.5;
        double sum = 0;
        std::size_t i = 0;
        while (i < edges.size() && edges[i] <= lo)
            ++i;
        while (lo < hi) {
            const double next = i < edges.size() ? std::min(edges[i], hi) : hi;
            sum += (next - lo) * levels[i];
            lo = next;
            ++i;
        }
        return sum;
    };

    const cv::Rect all(0, 0, c.width, c.height);
    const cv::Rect drawn = c.focus.empty() ? all : (c.focus & all);
    cv::Mat noise;
    if (c.speckle > 0) {
        // Speckle grains of a fixed physical size (0.12 mm across the beam,
        // 0.07 mm along it), scaled back to unit variance after the blur.
        cv::RNG rng(c.seed * 7919 + std::uint64_t(std::llround(t * 1000)));
        cv::Mat white(drawn.height, drawn.width, CV_32F);
        rng.fill(white, cv::RNG::NORMAL, 0.0, 1.0);
        cv::GaussianBlur(white, noise, cv::Size(0, 0), 0.12 * k, 0.07 * k);
        cv::Scalar mean;
        cv::Scalar sd;
        cv::meanStdDev(noise, mean, sd);
        noise = (noise - mean[0]) / sd[0];
    }
    const double a = c.tilt * M_PI / 180;
    const double ns = -std::sin(a);
    const double nc = std::cos(a);
    const auto tissue = std::uint8_t(std::lround(c.tissueGrey));
    cv::Mat frame(c.height, c.width, CV_8UC4, cv::Scalar(tissue, tissue, tissue, 255));
    for (int y = drawn.y; y < drawn.y + drawn.height; ++y) {
        cv::Vec4b *row = frame.ptr<cv::Vec4b>(y);
        const float *n = noise.empty() ? nullptr : noise.ptr<float>(y - drawn.y);
        for (int x = drawn.x; x < drawn.x + drawn.width; ++x) {
            const double u = (x - c.axis.x()) * ns + (y - c.axis.y()) * nc;
            double v = pixelGrey(u);
            if (n)
                v *= std::max(0.0, 1 + c.speckle * n[x - drawn.x]);
            const auto g = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
            row[x] = cv::Vec4b(g, g, g, 255);
        }
    }
    return frame;
}

} // namespace phantom
