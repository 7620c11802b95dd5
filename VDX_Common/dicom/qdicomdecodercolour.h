#pragma once

// Colour rule of the decoder, apart so that it can be checked on its own.

#include <QtGui/QRgb>

#include <algorithm>

namespace vdx::dicom {

// One full-range YCbCr triple as opaque RGB: each channel truncated towards
// zero, then clamped to 0..255.
inline QRgb ybrToRgb(int y, int cb, int cr)
{
    const double fy = y;
    const double fcb = cb - 128;
    const double fcr = cr - 128;
    const auto channel = [](double v) { return std::clamp(static_cast<int>(v), 0, 255); };
    return qRgb(channel(fy + 1.402 * fcr), channel(fy - 0.34414 * fcb - 0.71414 * fcr), channel(fy + 1.772 * fcb));
}

} // namespace vdx::dicom
