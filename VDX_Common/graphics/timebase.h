#pragma once

#include <cmath>

namespace vdx::timebase {

// Frame of a time: the product rounded to single precision first, then to the
// nearest integer with halves away from zero. Every per-frame series uses it.
inline int frameFromTime(double secs, double fps)
{
    return int(lroundf(float(secs * fps)));
}
inline double timeFromFrame(int frame, double fps)
{
    return frame / fps;
}
inline double length(long long count, double fps)
{
    return double(count) / fps;
}
inline double actualLength(long long count, double fps)
{
    return count >= 2 ? double(count - 1) / fps : 0.0;
}

} // namespace vdx::timebase
