#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Plugs the simulated scanner in or out as the installation's switch
// "SIMULATED_PROBES" says (on only when it is true). The probe drivers call it
// before they look for a probe.
VDX_COMMON_EXPORT void applyProbeSimulatorSetting();

} // namespace vdx
