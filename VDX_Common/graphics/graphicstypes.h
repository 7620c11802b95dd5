#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Registers the measurement graphics with the meta-type system and QML:
// the "Velan" 1.0 types and the "ROIs" 1.0 module, in the order the library's
// start-up needs them. Safe to call more than once.
VDX_COMMON_EXPORT void registerGraphicsTypes();

} // namespace vdx
