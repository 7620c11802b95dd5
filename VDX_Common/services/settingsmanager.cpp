#include "services/settingsmanager.h"

#include "services/configmap.h"
#include "storage/datadirs.h"

#include <QQmlContext>

namespace {
SettingsManager *g_settings = nullptr;
}

SettingsManager::SettingsManager(QObject *parent) : QObject(parent) {}

SettingsManager::~SettingsManager()
{
    if (g_settings == this)
        g_settings = nullptr;
}

void SettingsManager::init(QObject *parent, QQmlContext *context)
{
    uninit();
    g_settings = new SettingsManager(parent);
    g_settings->loadSettingsFromJson();
    if (context)
        context->setContextProperty(QStringLiteral("settingsManager"), g_settings);
}

void SettingsManager::uninit()
{
    delete g_settings;
    g_settings = nullptr;
}

SettingsManager *SettingsManager::instance()
{
    return g_settings;
}

QString SettingsManager::configFilePath()
{
    return storage::getDataDirPath() + QStringLiteral("/config.json");
}

QVariant SettingsManager::getConfigSettingValue(const QString &key) const
{
    return vdx::configSettingValue(key);
}

void SettingsManager::loadSettingsFromJson()
{
    vdx::loadConfigFile(configFilePath());
}

SettingsManager *settingsManager()
{
    return g_settings;
}
