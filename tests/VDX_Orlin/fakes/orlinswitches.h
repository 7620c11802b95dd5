#pragma once

#include "storage/configmap.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace orlintest {

// Replaces the configuration switches with these, through a file in `dir`.
inline void setSwitches(const QTemporaryDir &dir, const QJsonObject &switches)
{
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(switches).toJson());
    f.close();
    vdx::loadConfigFile(path);
}

} // namespace orlintest
