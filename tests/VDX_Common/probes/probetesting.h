#pragma once

// Plugs the simulated scanner in (or leaves it out) through the installation
// switch, as an installation's "config.json" would.

#include "storage/configmap.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace probetest {

inline void setSimulator(bool on)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(on ? "{\"SIMULATED_PROBES\": true}" : "{}");
    f.close();
    vdx::loadConfigFile(path);
}

} // namespace probetest
