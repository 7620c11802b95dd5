#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

// Named sets of screen values, one file per preset under
// "<data root>/presets/<owner>/<name>.<modality>", with the preset used last
// per modality in "presets/last_used_preset.json".
class VDX_COMMON_EXPORT PresetManager : public QObject
{
    Q_OBJECT
public:
    explicit PresetManager(QObject *parent = nullptr);

    // The object the screens read as `PresetManager` (module VDXCommon): the
    // one VDXCommon::init made, or a test's own, set before an engine first
    // reads it. Not owned; null once that object is gone.
    static void setQmlInstance(PresetManager *presets);
    static PresetManager *qmlInstance();

    Q_INVOKABLE void loadPresets();
    Q_INVOKABLE void refresh() { loadPresets(); }
    // False also when the owner, name or modality would not make a plain file
    // name inside the presets folder.
    Q_INVOKABLE bool savePreset(QVariantMap preset, QString presetName, QString plugin);
    Q_INVOKABLE bool deletePreset(QString plugin, QString modality, QString presetName);
    Q_INVOKABLE QVariantMap getModalityPreset(QString modality, QString presetName) const;
    Q_INVOKABLE QVariant getModalityPresets(QString modality) const;
    Q_INVOKABLE bool isPresetPresent(QString modality, QString presetName);
    Q_INVOKABLE QString getLastUsedPreset(QString modality);
    Q_INVOKABLE void updateLastUsedPreset(QString modality, QString presetName);

    static QString presetsDirPath();

private:
    QVariantMap readLastUsed() const;

    QList<QVariantMap> m_presets;
};
