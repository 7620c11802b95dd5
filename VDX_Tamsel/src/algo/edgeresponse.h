#pragma once

#include "plugin/framebgra.h"

#include <cstddef>
#include <vector>

// The edge response of the wall searches for whole runs of samples: for each
// sample the Gaussian-weighted mean of the grey levels in its window, then
// the weighted mean absolute deviation from that mean, over the window's
// non-zero weights in row-major order.
//
// The weights differ from row to row of a window, so a window moved down by a
// row shares its grey levels with the one above but none of its products;
// and each response is a sum in single precision whose value depends on the
// order of its terms. What the samples of a run do share is the order of
// their operations: a run of samples one below the other is worked out side
// by side, one sample per vector lane, every lane adding the same terms in
// the same order as the sample alone, so each response is the very float the
// sample alone gives. The run's grey levels are read from the frame once.
class EdgeResponse
{
public:
    // Weights of size x size, row-major; runs of up to `longestRun` samples
    // are worked out in one pass (longer ones in several).
    EdgeResponse(const std::vector<float> &meanWeights, const std::vector<float> &deviationWeights, int size,
                 int longestRun);

    // The responses of `count` samples at column x, rows y, y + 1, ... into
    // `out`. Every sample's window must lie inside the image. With weights
    // that do not form an odd square kernel every response is 0.
    void run(const ImageBGRA &image, int x, int y, int count, float *out);

private:
    struct Terms
    {
        std::vector<std::ptrdiff_t> at; // where in a window's grey levels
        std::vector<float> weight;
    };
    Terms terms(const std::vector<float> &weights) const;

    int m_size = 0;
    int m_half = 0;
    bool m_usable = false;
    int m_longestRun = 1;
    std::ptrdiff_t m_pitch = 0; // grey levels per window column in the strip
    Terms m_mean;
    Terms m_deviation;
    // The grey levels of a run, one window column after the other, each
    // holding the rows of all windows of the run.
    std::vector<float> m_strip;
};
