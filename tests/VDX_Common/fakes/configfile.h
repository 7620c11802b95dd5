#pragma once

// The installation's switches for a test whose screens read them through the
// real settings object: "config.json" in the data root replaced and read
// again, as a start of the program would read it.

#include "services/settingsmanager.h"
#include "storage/configmap.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace vdxtest {

// Only `values` over the built-in defaults; false when the file could not be
// written (the defaults then hold).
inline bool replaceConfig(const QVariantMap &values)
{
    QFile f(SettingsManager::configFilePath());
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                         && f.write(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson()) >= 0;
    f.close();
    vdx::loadConfigFile(SettingsManager::configFilePath());
    return written;
}

} // namespace vdxtest
