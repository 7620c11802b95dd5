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

// The cell of `v` on a grid `scale` cells a millimetre: floor(v * scale),
// without a call into the maths library per pixel.
inline int cell(double v, double scale)
{
    const double c = v * scale;
    const int i = int(c);
    return c < i ? i - 1 : i;
}

// Gain and dynamic range as one table from echo strength to grey; the last
// one built on this thread is kept, since they rarely change between frames.
const std::array<std::uint8_t, 1024>& greyTable(int gain, int dynamicRange)
{
    struct Table
    {
        int gain = -1;
        int dynamicRange = -1;
        std::array<std::uint8_t, 1024> lut{};
    };
    thread_local Table t;
    if (t.gain != gain || t.dynamicRange != dynamicRange) {
        const double g = std::clamp(gain, 0, 100) / 100.0;
        const double gamma = 60.0 / std::clamp(dynamicRange, 10, 120);
        for (int i = 0; i < 1024; ++i) {
            const double v = std::clamp((i / 512.0) * (0.35 + 0.75 * g), 0.0, 1.0);
            t.lut[i] = std::uint8_t(std::lround(255.0 * std::pow(v, gamma)));
        }
        t.gain = gain;
        t.dynamicRange = dynamicRange;
    }
    return t.lut;
}

std::uint32_t lcg(std::uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

} // namespace

// A frame must cost the scanner's thread little, or a busy machine makes it
// miss its rate: every term that depends on the row or the column alone is
// computed once per frame, and the pixel loop does no transcendental maths.
// The tissue's echo ripple sin(1.7 z + 0.06 x) splits into row and column
// sines and cosines; the push of the tissue by the widening artery,
// exp(-(|z - axis| - r) / 4), into a row and a column exponential on each
// side of the axis.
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
    const std::array<std::uint8_t, 1024>& lut = greyTable(scene.gain, scene.dynamicRange);
    const float* const tex = speckle().data();

    struct Column
    {
        double axis;      // depth of the artery's axis, mm
        double sinX;      // of the ripple's column phase
        double cosX;
        double expAxis;   // exp(axis / 4)
        double expAxisN;  // exp(-axis / 4)
        int tissue;       // speckle column fixed to the tissue
        int blood;        // and the one moving with the blood
    };
    std::vector<Column> cols(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double xMm = x / ppm;
        Column& c = cols[std::size_t(x)];
        c.axis = scene.centreDepthMm + 0.04 * (xMm - widthMm / 2.0);
        c.sinX = std::sin(xMm * 0.06);
        c.cosX = std::cos(xMm * 0.06);
        c.expAxis = std::exp(c.axis / 4.0);
        c.expAxisN = std::exp(-c.axis / 4.0);
        c.tissue = cell(xMm, 9.0) & (kTex - 1);
        c.blood = cell(xMm + seconds * 3.0, 9.0) & (kTex - 1);
    }
    // The tissue around the artery is pushed away as it widens, by
    // swell * exp(-(d - r) / 4) at a distance d > r from the axis.
    const double push = (r - rRest) * std::exp(r / 4.0);
    for (int y = 0; y < height; ++y) {
        const double z = (y + 0.5) / ppm;
        const double attenuation = std::exp(-z * 0.012);
        const double sinZ = std::sin(z * 1.7);
        const double cosZ = std::cos(z * 1.7);
        const double pushAbove = push * std::exp(z / 4.0);   // times exp(-axis / 4)
        const double pushBelow = push * std::exp(-z / 4.0);  // times exp(axis / 4)
        const bool skin = z < 1.2;
        const float* const bloodRow = tex + std::size_t(cell(z, 11.0) & (kTex - 1)) * kTex;
        std::uint8_t* row = dst + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const Column& c = cols[std::size_t(x)];
            const double a = z - c.axis;
            const double d = std::abs(a);
            float e;
            float sp;
            if (d < r) {
                e = 0.035f;
                sp = bloodRow[c.blood];
            } else {
                const double w = d - r;
                if (w < 0.12)
                    e = 0.8f;   // intima
                else if (w < 0.62)
                    e = 0.22f;  // media
                else if (w < 1.4)
                    e = 1.0f;   // adventitia
                else if (skin)
                    e = 0.9f;
                else
                    e = float(0.33 + 0.12 * (sinZ * c.cosX + cosZ * c.sinX));
                const double shift = d > r ? (a < 0 ? pushAbove * c.expAxisN : pushBelow * c.expAxis) : 0.0;
                const double zt = a < 0 ? z + shift : z - shift;
                sp = tex[std::size_t(cell(zt, 11.0) & (kTex - 1)) * kTex + std::size_t(c.tissue)];
            }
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
