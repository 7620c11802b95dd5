#include "plugin/pluginsettings.h"

#include "storage/datadirs.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vdx {

QString pluginSettingsPath(const QString &fileName)
{
    return storage::getDataDirPath() + QDir::separator() + fileName;
}

QVariantMap readPluginSettings(const QString &path, const QVariantMap &defaults, const QString &version)
{
    QVariantMap settings;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream in(&file);
        in >> settings;
        if (in.status() != QDataStream::Ok)
            settings.clear();
    }
    bool added = false;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!settings.contains(it.key())) {
            settings.insert(it.key(), it.value());
            added = true;
        }
    }
    if (added)
        settings.insert(QStringLiteral("version"), version);
    return settings;
}

bool writePluginSettings(const QString &path, const QVariantMap &settings)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << settings;
    return out.status() == QDataStream::Ok && file.commit();
}

} // namespace vdx
