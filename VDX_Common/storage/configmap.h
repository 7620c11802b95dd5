#pragma once

#include "vdxcommon_global.h"

#include <QMap>
#include <QString>
#include <QVariant>

// The installation's feature switches and grabber settings: built-in defaults,
// overridden key by key by "config.json" in the data root. Written only while
// the settings singleton starts, read-only (and so lock-free) afterwards.
namespace vdx {

// A copy of the key's value; an invalid variant for an unknown key.
VDX_COMMON_EXPORT QVariant configSettingValue(const QString &key);

// The built-in defaults.
VDX_COMMON_EXPORT QMap<QString, QVariant> defaultConfigMap();

// Rebuilds the map from the defaults and merges the JSON object of `path`
// into it, logging each change. A missing, unreadable or malformed file
// leaves the defaults in force.
VDX_COMMON_EXPORT void loadConfigFile(const QString &path);

} // namespace vdx
