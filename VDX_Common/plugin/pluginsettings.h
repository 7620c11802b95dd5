#pragma once

#include "vdxcommon_global.h"

#include <QString>
#include <QVariantMap>

// A plug-in's settings file: a QDataStream of one QVariantMap, no header,
// directly in the data root. Both analysis plug-ins keep theirs this way.
namespace vdx {

// The file `fileName` in the data root.
VDX_COMMON_EXPORT QString pluginSettingsPath(const QString &fileName);

// The stored map completed with every entry of `defaults` it lacks; when one
// had to be added, its "version" entry becomes `version`. A missing file or a
// stream that cannot be read gives the defaults.
VDX_COMMON_EXPORT QVariantMap readPluginSettings(const QString &path, const QVariantMap &defaults,
                                                 const QString &version);

// Written beside the old file and renamed over it, so a failed write never
// leaves a truncated file behind; false when nothing was written.
VDX_COMMON_EXPORT bool writePluginSettings(const QString &path, const QVariantMap &settings);

} // namespace vdx
