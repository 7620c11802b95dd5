#pragma once

#include "vdxcommon_global.h"

#include <QtCore/QString>

namespace vdx {

// A file URL ("file:///...") as a local path; any other text unchanged.
VDX_COMMON_EXPORT QString localPath(const QString& nameOrUrl);

// The FFmpeg command-line program `name` beside the application, else the one
// found on PATH; empty when neither exists.
VDX_COMMON_EXPORT QString toolPath(const QString& name);

} // namespace vdx
