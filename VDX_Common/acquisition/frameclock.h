#pragma once

#include "vdxcommon_global.h"

#include <functional>

// The clock live probe frames are timed by. A driver stamps each frame with
// it when the probe has delivered the frame, and the frame processor places
// the frame on the recording's time line by that stamp, not by when the GUI
// thread got to it. Milliseconds of a monotonic clock.
namespace vdx::frameclock {

VDX_COMMON_EXPORT double nowMs();
// Tests time frames with a clock of their own; an empty one restores the
// monotonic clock.
VDX_COMMON_EXPORT void setSource(std::function<double()> source);

} // namespace vdx::frameclock
