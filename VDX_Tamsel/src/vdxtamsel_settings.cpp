// The plug-in's settings file: a QDataStream of one QVariantMap, no header,
// directly in the data root.

#include "vdxtamsel.h"

#include "storage/datadirs.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString VDXTamsel::settingsFilePath()
{
    return storage::getDataDirPath() + QDir::separator() + QStringLiteral("Tamsel_5.cfg");
}

QVariantMap VDXTamsel::defaultSettings()
{
    return {{QStringLiteral("version"), QStringLiteral("5.0")},
            {QStringLiteral("plugin"), QStringLiteral("Tamsel_5")},
            {QStringLiteral("grayLevelNormalization"), true},
            {QStringLiteral("bmodeRoiWidth"), 10},
            {QStringLiteral("bmodeRoiHeight"), 10},
            {QStringLiteral("recordingTime"), 10}};
}

QVariantMap VDXTamsel::getPluginSettings() const
{
    const QVariantMap defaults = defaultSettings();
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return defaults;

    QVariantMap settings;
    QDataStream in(&file);
    in >> settings;
    if (in.status() != QDataStream::Ok)
        settings.clear();
    file.close();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!settings.contains(it.key())) {
            settings.insert(it.key(), it.value());
            settings.insert(QStringLiteral("version"), defaults.value(QStringLiteral("version")));
        }
    }
    return settings;
}

bool VDXTamsel::setPluginSettings(const QVariantMap &settings)
{
    // Written beside the old file and renamed over it, so a failed write
    // never leaves a truncated file behind.
    const QString path = settingsFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << settings;
    if (out.status() != QDataStream::Ok || !file.commit())
        return false;
    emit settingsChanged();
    return true;
}

void VDXTamsel::resetPluginSettings()
{
    QFile::remove(settingsFilePath());
}
