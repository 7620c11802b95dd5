#pragma once

#include "vdxcommon_global.h"

#include <QtGui/QImage>

namespace vdx {

// Whether writeArgb32() takes pictures of `format`: those for which the
// conversion to Format_ARGB32 is a copy with at most the alpha byte set.
VDX_COMMON_EXPORT bool writesArgb32(QImage::Format format);

// Writes `picture` as 32-bit rows (B, G, R, A in memory) `stride` bytes apart
// at `dst`, as convertToFormat(QImage::Format_ARGB32) would, but into memory
// the caller keeps; false, with nothing written, for a format writesArgb32()
// refuses.
VDX_COMMON_EXPORT bool writeArgb32(const QImage &picture, uchar *dst, qsizetype stride);

} // namespace vdx
