#pragma once

#include "vdxcommon_global.h"

class QQmlContext;

namespace vdx {

// Registers the player item "MdkPlayer" and the probe frame processor
// "ProbeProcessor", the probe manager "ProbeManager", the probe panel's root
// "ProbeContainer" and the wireless probe's network join "WifiManager" in
// module Velan 1.0, "Probe*" for queued signals, and the
// grabber types ("GrabberDevice*" for QML and queued signals). Called once by
// the library's start-up.
VDX_COMMON_EXPORT void registerAcquisitionTypes();

// Publishes the library's grabber manager as the context property
// "GrabberManager".
VDX_COMMON_EXPORT void publishAcquisitionObjects(QQmlContext* context);

} // namespace vdx
