#pragma once

#include "services/settingsmanager.h"
#include "storage/configmap.h"

#include <QVariant>

namespace vdx {

// A configuration switch, read at every use so that a change applies from the
// next frame. Only the value true counts as on. Before the settings singleton
// exists (tools, tests) the same configuration map is read directly.
inline bool configSwitchOn(const QString &key)
{
    const SettingsManager *settings = settingsManager();
    const QVariant value = settings ? settings->getConfigSettingValue(key) : configSettingValue(key);
    return value == QVariant(true);
}

} // namespace vdx
