// The plug-in's settings file: a QDataStream of one QVariantMap, no header,
// directly in the data root.

#include "vdxtamsel.h"

#include "plugin/pluginsettings.h"

#include <QFile>

QString VDXTamsel::settingsFilePath()
{
    return vdx::pluginSettingsPath(QStringLiteral("Tamsel_5.cfg"));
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
    return vdx::readPluginSettings(settingsFilePath(), defaults, defaults.value(QStringLiteral("version")).toString());
}

bool VDXTamsel::setPluginSettings(const QVariantMap &settings)
{
    if (!vdx::writePluginSettings(settingsFilePath(), settings))
        return false;
    emit settingsChanged();
    return true;
}

void VDXTamsel::resetPluginSettings()
{
    QFile::remove(settingsFilePath());
}
