#include "edgeresponse.h"

#include "framepixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Sixteen samples side by side, which keeps several sums in flight at once.
// Only element-wise additions, subtractions and multiplications are used,
// which round each lane exactly as the same operation on a single float does.
constexpr int kLanes = 16;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
using LaneBits = std::int32_t __attribute__((vector_size(kLanes * sizeof(float))));
static_assert(sizeof(Lanes) == kLanes * sizeof(float) && sizeof(LaneBits) == sizeof(Lanes));

} // namespace

EdgeResponse::EdgeResponse(const std::vector<float> &meanWeights, const std::vector<float> &deviationWeights, int size,
                           int longestRun)
    : m_size(size), m_half((size - 1) / 2)
{
    const std::size_t n = std::size_t(size > 0 ? size : 0) * std::size_t(size > 0 ? size : 0);
    m_usable = size > 0 && size % 2 == 1 && meanWeights.size() >= n && deviationWeights.size() >= n;
    if (!m_usable)
        return;
    // Room below the last window of the longest run for the lanes of its last
    // group that hold no sample.
    m_longestRun = std::max(longestRun, 1);
    m_pitch = std::ptrdiff_t(m_longestRun) + 2 * m_half + kLanes - 1;
    m_mean = terms(meanWeights);
    m_deviation = terms(deviationWeights);
    m_strip.assign(std::size_t(size) * std::size_t(m_pitch), 0.f);
}

// Weights that are zero add nothing to either sum and are left out.
EdgeResponse::Terms EdgeResponse::terms(const std::vector<float> &weights) const
{
    Terms t;
    for (int i = 0; i < m_size; ++i) {
        for (int j = 0; j < m_size; ++j) {
            const float w = weights[std::size_t(i) * std::size_t(m_size) + std::size_t(j)];
            if (w != 0.f) {
                t.at.push_back(std::ptrdiff_t(j) * m_pitch + i);
                t.weight.push_back(w);
            }
        }
    }
    return t;
}

namespace {

// The responses of the windows whose top-left grey levels are at `window`,
// window + 1, ..., one per lane, into `out`. The sign bit cleared is what
// fabs does.
void respond(const float *window, const std::vector<std::ptrdiff_t> &meanAt, const std::vector<float> &meanWeight,
             const std::vector<std::ptrdiff_t> &deviationAt, const std::vector<float> &deviationWeight, Lanes &out)
{
    Lanes grey;
    Lanes mean{};
    for (std::size_t k = 0; k < meanAt.size(); ++k) {
        std::memcpy(&grey, window + meanAt[k], sizeof grey);
        mean += grey * meanWeight[k];
    }
    Lanes result{};
    for (std::size_t k = 0; k < deviationAt.size(); ++k) {
        std::memcpy(&grey, window + deviationAt[k], sizeof grey);
        const Lanes deviation = (Lanes)((LaneBits)(grey - mean) & 0x7fffffff);
        result += deviation * deviationWeight[k];
    }
    out = result;
}

} // namespace

void EdgeResponse::run(const ImageBGRA &image, int x, int y, int count, float *out)
{
    if (!m_usable) {
        std::fill(out, out + count, 0.f);
        return;
    }
    for (; count > m_longestRun; count -= m_longestRun, y += m_longestRun, out += m_longestRun)
        run(image, x, y, m_longestRun, out);
    const int rows = count + 2 * m_half;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t *line = vdx::frame::row(image, y - m_half + r) + std::ptrdiff_t(x - m_half) * 4 + 2;
        float *cell = m_strip.data() + r;
        for (int c = 0; c < m_size; ++c, line += 4, cell += m_pitch)
            *cell = float(*line);
    }
    int k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        Lanes r;
        respond(m_strip.data() + k, m_mean.at, m_mean.weight, m_deviation.at, m_deviation.weight, r);
        std::memcpy(out + k, &r, sizeof r);
    }
    if (k < count) {
        // The last few: lanes past the run read grey levels left from other
        // windows, and their results are dropped.
        Lanes r;
        respond(m_strip.data() + k, m_mean.at, m_mean.weight, m_deviation.at, m_deviation.weight, r);
        std::memcpy(out + k, &r, sizeof(float) * std::size_t(count - k));
    }
}
