#include "acquisition/probesimulator.h"

#include "storage/configmap.h"

#include "probesim/probesim.h"

namespace vdx {

void applyProbeSimulatorSetting()
{
    probesim::setPresent(configSettingValue(QStringLiteral("SIMULATED_PROBES")) == QVariant(true));
}

} // namespace vdx
