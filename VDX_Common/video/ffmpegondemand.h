#pragma once

// FFmpeg's libraries are not among the library's own dependencies: with the
// codecs, formats and capture devices they bring in over two hundred shared
// libraries, which would be loaded and started before the program's first
// line, for a login that plays no video. The library opens them when one of
// their functions is called first (ffmpegondemand.cpp), or earlier, at a
// moment of the host's choosing, through loadLibraries().

#include "vdxcommon_global.h"

#include <QtCore/QString>

namespace vdx::ffmpeg {

// Opens FFmpeg's libraries (formats, codecs, scaling, utilities, capture
// devices) unless that is done already; may be called from any thread, and
// opens them once however many threads ask. False, with the loader's reason
// in `error`, when one of them is missing; a call into FFmpeg then ends the
// program with that reason in the log.
VDX_COMMON_EXPORT bool loadLibraries(QString *error = nullptr);

} // namespace vdx::ffmpeg
