#pragma once

#include "carotidphantom.h"
#include "dopplerphantom.h"

#include <cstdint>

namespace phantom {

// Frame `i` of a duplex clip at 25 fps as a scanner shows it: the B-mode
// view above and, from a little above its ROI down, the Doppler strip (each
// frame with speckle of its own).
inline cv::Mat duplexFrame(const CarotidClip &clip, DopplerStrip &strip, int i)
{
    cv::Mat frame = renderCarotid(clip, i / 25.0);
    strip.seed = std::uint64_t(i + 1);
    const cv::Mat doppler = renderDoppler(strip, i / 25.0);
    const int top = strip.roi.y - 10;
    doppler.rowRange(top, frame.rows).copyTo(frame.rowRange(top, frame.rows));
    return frame;
}

} // namespace phantom
