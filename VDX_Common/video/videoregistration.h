#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Registers the recording and video-utility types with QML and the meta-type
// system: "MdkEncoder" in module Velan 1.0, "VideoUtilities" in its own module
// VideoUtilities 1.0, and the meta-types "cv::Mat" and "Encoder*". Called once
// by the library's start-up.
VDX_COMMON_EXPORT void registerVideoTypes();

} // namespace vdx
