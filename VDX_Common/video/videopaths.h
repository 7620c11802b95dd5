#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QString>

namespace vdx {

// A file URL ("file:///...") as a local path; any other text unchanged.
VDX_COMMON_EXPORT QString localPath(const QString &nameOrUrl);

// A file name or URL as FFmpeg must be given it: the absolute local path, so
// that no name is ever read as an option ("-x.mp4") or as a protocol
// ("concat:a|b", "pipe:1"). Empty for an empty name.
VDX_COMMON_EXPORT QString mediaFilePath(const QString &nameOrUrl);

// At least one picture of the video or image file decodes: the file plays.
VDX_COMMON_EXPORT bool holdsAPicture(const QString &path);

// The FFmpeg command-line program `name` beside the application, else the one
// found on PATH; empty when neither exists.
VDX_COMMON_EXPORT QString toolPath(const QString &name);

} // namespace vdx
