#pragma once

#include "vdxcommon_global.h"

#include <QString>

namespace vdx {

// The software's identity text; its first character is the major digit of the
// data root folder name.
VDX_COMMON_EXPORT QString softwareVersion();

} // namespace vdx
