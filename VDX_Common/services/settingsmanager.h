#pragma once

#include "vdxcommon_global.h"

#include <QObject>
#include <QVariant>

class QQmlContext;

// The library's settings singleton. This cut holds the configuration map
// access; the user settings and recently used values are added beside it.
class VDX_COMMON_EXPORT SettingsManager : public QObject
{
    Q_OBJECT
public:
    // Creates the singleton under `parent`, loads "config.json" and publishes
    // the object as "settingsManager" on `context` (when given).
    static void init(QObject *parent, QQmlContext *context);
    static void uninit();
    static SettingsManager *instance();

    Q_INVOKABLE QVariant getConfigSettingValue(const QString &key) const;
    // Reads "<data root>/config.json" over the built-in defaults.
    void loadSettingsFromJson();

    // "<data root>/config.json".
    static QString configFilePath();

private:
    explicit SettingsManager(QObject *parent);
    ~SettingsManager() override;
};

// The singleton; null before init() and after uninit().
VDX_COMMON_EXPORT SettingsManager *settingsManager();
