#include "probesim/probesim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace probesim {

namespace {

constexpr int kTex = 512;

// Fully developed speckle: amplitudes with a Rayleigh spread around 1, fixed
// to the tissue so that it moves with it.
const std::vector<float>& speckle()
{
    static const std::vector<float> tex = [] {
        std::vector<float> t(std::size_t(kTex) * kTex);
        std::uint32_t state = 0x9E3779B9u;
        for (float& v : t) {
            state = state * 1664525u + 1013904223u;
            const double u = (double(state >> 8) + 0.5) / double(1u << 24);
            v = float(std::sqrt(-std::log(u)) * 0.886);
        }
        return t;
    }();
    return tex;
}

inline float speckleAt(double xMm, double zMm)
{
    const int xi = int(std::floor(xMm * 9.0)) & (kTex - 1);
    const int zi = int(std::floor(zMm * 11.0)) & (kTex - 1);
    return speckle()[std::size_t(zi) * kTex + xi];
}

// Echo strength of the tissue at signed distance `a` mm from the artery's
// axis, for a lumen of radius `r` mm.
inline float echo(double a, double r, double z, double xMm)
{
    const double d = std::abs(a);
    if (d < r)
        return 0.035f;
    const double w = d - r;
    if (w < 0.12)
        return 0.8f;   // intima
    if (w < 0.62)
        return 0.22f;  // media
    if (w < 1.4)
        return 1.0f;   // adventitia
    if (z < 1.2)
        return 0.9f;   // skin
    return float(0.33 + 0.12 * std::sin(z * 1.7 + xMm * 0.06));
}

std::uint32_t lcg(std::uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

} // namespace

void renderB(std::uint8_t* dst, int width, int height, int stride, double seconds,
             const Heart& heart, const BScene& scene)
{
    if (!dst || width <= 0 || height <= 0 || stride < width)
        return;
    const double depth = scene.depthMm > 1.0 ? scene.depthMm : 1.0;
    const double ppm = height / depth;                 // square pixels
    const ArteryState s = heart.at(seconds);
    const double r = s.diameterMm / 2.0;
    const double rRest = (heart.meanDiameterMm - heart.distensionMm / 2.0) / 2.0;
    const double widthMm = width / ppm;

    // Gain and dynamic range as one table from echo strength to grey.
    std::array<std::uint8_t, 1024> lut{};
    const double g = std::clamp(scene.gain, 0, 100) / 100.0;
    const double gamma = 60.0 / std::clamp(scene.dynamicRange, 10, 120);
    for (int i = 0; i < 1024; ++i) {
        const double v = std::clamp((i / 512.0) * (0.35 + 0.75 * g), 0.0, 1.0);
        lut[i] = std::uint8_t(std::lround(255.0 * std::pow(v, gamma)));
    }

    std::vector<double> axis(width);
    std::vector<double> xMm(width);
    for (int x = 0; x < width; ++x) {
        xMm[x] = x / ppm;
        axis[x] = scene.centreDepthMm + 0.04 * (xMm[x] - widthMm / 2.0);
    }
    const double swell = r - rRest;
    for (int y = 0; y < height; ++y) {
        const double z = (y + 0.5) / ppm;
        const double attenuation = std::exp(-z * 0.012);
        std::uint8_t* row = dst + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const double a = z - axis[x];
            // The tissue around the artery is pushed away as it widens.
            const double shift = std::abs(a) > r ? swell * std::exp(-(std::abs(a) - r) / 4.0) : 0.0;
            const double zt = a < 0 ? z + shift : z - shift;
            float e = echo(a, r, z, xMm[x]);
            const float sp = std::abs(a) < r ? speckleAt(xMm[x] + seconds * 3.0, zt) : speckleAt(xMm[x], zt);
            const double v = e * sp * attenuation;
            row[x] = lut[std::min(1023, int(v * 512.0))];
        }
        std::fill(row + width, row + stride, std::uint8_t(0));
    }
}

void PwSweep::resize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels.assign(std::size_t(m_width) * m_height, 0xFF000000u);
    m_cursor = 0.0;
    m_lastSeconds = -1.0;
}

void PwSweep::advance(double seconds, const Heart& heart, const PwScene& scene)
{
    if (m_width <= 0 || m_height <= 0)
        return;
    if (m_lastSeconds < 0.0 || seconds < m_lastSeconds) {
        m_lastSeconds = seconds;
        return;
    }
    const double colsPerSecond = m_width / 4.0 * std::max(1, scene.sweepSpeed) / 50.0;
    const double next = m_cursor + (seconds - m_lastSeconds) * colsPerSecond;
    const long first = long(std::floor(m_cursor)) + 1;
    const long last = std::min(long(std::floor(next)), first + m_width - 1);
    for (long c = first; c <= last; ++c) {
        const double t = m_lastSeconds + (c - m_cursor) / colsPerSecond;
        renderColumn(int(c % m_width), t, heart, scene);
    }
    // The gap ahead of the cursor shows where the sweep is writing.
    const int gap = std::max(2, m_width / 40);
    for (int i = 1; i <= gap; ++i) {
        const int x = int((last + i) % m_width);
        for (int y = 0; y < m_height; ++y)
            m_pixels[std::size_t(y) * m_width + x] = 0xFF000000u;
    }
    m_cursor = std::fmod(next, double(m_width));
    m_lastSeconds = seconds;
}

void PwSweep::renderColumn(int x, double seconds, const Heart& heart, const PwScene& scene)
{
    const ArteryState s = heart.at(seconds);
    const int zero = std::clamp(int(std::lround(m_height * (0.8 - 0.1 * scene.baseline))), 1, m_height - 1);
    const double vmax = std::max(100, scene.prfHz) * 0.06;   // cm/s at the top row
    const double perRow = vmax / zero;
    const double g = std::clamp(scene.gain, 0, 100) / 100.0;
    std::uint32_t rnd = std::uint32_t(seconds * 1000003.0) ^ std::uint32_t(x * 2654435761u);
    for (int y = 0; y < m_height; ++y) {
        const int rowFromZero = scene.invert ? (y - zero) : (zero - y);
        const double v = rowFromZero * perRow;
        const double noise = (lcg(rnd) & 0xFFFF) / 65535.0;
        double value = 0.03 + 0.05 * noise;
        if (v > 2.0 && v <= s.velocityCmS) {
            const double mode = std::exp(-std::pow((v - 0.8 * s.velocityCmS) / (0.35 * s.velocityCmS), 2.0));
            value = (0.45 + 0.5 * mode) * (0.6 + 0.4 * noise);
        }
        int grey = int(std::lround(255.0 * std::clamp(value * (0.3 + 0.9 * g), 0.0, 1.0)));
        if (y == zero)
            grey = 150;
        const std::uint32_t c = std::uint32_t(grey);
        m_pixels[std::size_t(y) * m_width + x] = 0xFF000000u | (c << 16) | (c << 8) | c;
    }
}

} // namespace probesim
