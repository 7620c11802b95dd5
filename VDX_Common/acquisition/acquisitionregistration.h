#pragma once

#include "vdxcommon_global.h"


namespace vdx {

// Registers "Probe*" and "GrabberDevice*" for queued signals and QML, and
// the library's QML modules, which hold the player item "MdkPlayer", the
// probe frame processor "ProbeProcessor", the probe manager "ProbeManager",
// the probe panel's root "ProbeContainer", the wireless probe's network join
// "WifiManager" and the grabber types in module Velan 1.0
// (registerQmlModules). Called once by the library's start-up.
VDX_COMMON_EXPORT void registerAcquisitionTypes();

// Makes the library's grabber manager, which the screens read as the
// singleton `GrabberManager` (module VDXCommon).
VDX_COMMON_EXPORT void publishAcquisitionObjects();

} // namespace vdx
