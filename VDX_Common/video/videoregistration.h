#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Registers the recording and video-utility types with the meta-type system,
// "cv::Mat" and "Encoder*", and the library's QML modules, which hold
// "MdkEncoder" in module Velan 1.0 and "VideoUtilities" in its own module
// VideoUtilities 1.0 (registerQmlModules). Called once by the library's
// start-up.
VDX_COMMON_EXPORT void registerVideoTypes();

} // namespace vdx
