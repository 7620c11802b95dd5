#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Registers the measurement graphics with the meta-type system and QML: the
// value and enum meta-types, and the library's QML modules, which hold the
// "Velan" 1.0 graphics types and the "ROIs" 1.0 module (registerQmlModules).
// Safe to call more than once.
VDX_COMMON_EXPORT void registerGraphicsTypes();

} // namespace vdx
