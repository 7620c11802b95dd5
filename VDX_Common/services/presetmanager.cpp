/*
 * Keeps presets as one binary file each, in a subfolder per plugin under the data folder, and
 * remembers the last preset used per modality in a JSON file beside those subfolders.
 * loadPresets() reads the files into m_presets, and the lookups answer from that list alone.
 * savePreset() and deletePreset() change only the disk, so loadPresets() has to run again before a
 * lookup sees their effect.
 */
#include "services/presetmanager.h"

#include "model/safename.h"
#include "storage/datadirs.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>

namespace {
const QString kModality = QStringLiteral("modalityType");
const QString kName = QStringLiteral("preset_name");
const QString kLastUsed = QStringLiteral("last_used_preset.json");

// Holds no ownership and turns null by itself when the instance is destroyed.
QPointer<PresetManager> g_qmlPresets;
} // namespace

PresetManager::PresetManager(QObject *parent) : QObject(parent) {}

void PresetManager::setQmlInstance(PresetManager *presets)
{
    g_qmlPresets = presets;
}

PresetManager *PresetManager::qmlInstance()
{
    return g_qmlPresets;
}

QString PresetManager::presetsDirPath()
{
    return storage::getDataDirPath() + QDir::separator() + QStringLiteral("presets");
}

// Rebuilds the list from the subfolders, by plugin name and then file name. The last-used file
// lies in the root and is therefore not taken for a preset. A file that cannot be read still adds
// an empty map.
void PresetManager::loadPresets()
{
    m_presets.clear();
    const QDir root(presetsDirPath());
    if (!root.exists())
        return;
    const QFileInfoList owners = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &owner : owners) {
        qDebug().noquote() << "plugin name = " + owner.baseName();
        const QDir dir(owner.absoluteFilePath());
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            QVariantMap preset;
            QFile file(info.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) {
                QDataStream in(&file);
                in >> preset;
                // A cut or foreign file must not pass for a preset.
                if (in.status() != QDataStream::Ok) {
                    qDebug().noquote() << "preset NOT loaded: " + info.fileName();
                    preset.clear();
                }
            } else {
                qDebug() << "preset NOT loaded";
            }
            m_presets.append(preset);
        }
    }
}

bool PresetManager::savePreset(QVariantMap preset, QString presetName, QString plugin)
{
    // On a fresh installation nothing may have made the data folder yet; a
    // preset stored then must not be lost.
    QDir dir(storage::getDataDirPath());
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return false;
    const QString owner = plugin.toLower();
    // A preset "chest" whose map holds modality "CT" becomes chest.CT in the plugin's lower-case
    // folder. Lookups go by the preset_name inside the map, not by the file name, so the caller
    // must put it there.
    const QString name = presetName + QLatin1Char('.') + preset.value(kModality).toString();
    if (!vdx::isSafeFileName(owner) || !vdx::isSafeFileName(presetName))
        return false;
    if ((!dir.exists(QStringLiteral("presets")) && !dir.mkdir(QStringLiteral("presets")))
        || !dir.cd(QStringLiteral("presets")))
        return false;
    if ((!dir.exists(owner) && !dir.mkdir(owner)) || !dir.cd(owner))
        return false;
    const QString path = vdx::childPath(dir, name);
    if (path.isEmpty())
        return false;
    // QSaveFile replaces the target only in commit(), so a failed write leaves an earlier preset
    // of that name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << preset;
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Builds folder and file name the way savePreset() does; the two must change together, or stored
// presets can no longer be deleted.
bool PresetManager::deletePreset(QString plugin, QString modality, QString presetName)
{
    QDir dir(presetsDirPath());
    const QString owner = plugin.toLower();
    if (!dir.exists() || !vdx::isSafeFileName(owner) || !vdx::isSafeFileName(presetName) || !dir.cd(owner))
        return false;
    const QString path = vdx::childPath(dir, presetName + QLatin1Char('.') + modality);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    return QFile::remove(path);
}

// Compares variants, so a map without these keys does not match even an empty string. Among equal
// entries the first in load order wins; no match gives an empty map.
QVariantMap PresetManager::getModalityPreset(QString modality, QString presetName) const
{
    for (const QVariantMap &p : m_presets)
        if (p.value(kModality) == QVariant(modality) && p.value(kName) == QVariant(presetName))
            return p;
    return QVariantMap();
}

QVariant PresetManager::getModalityPresets(QString modality) const
{
    QStringList names;
    // The preset named "default" is left out of the list, though getModalityPreset() still finds
    // it.
    for (const QVariantMap &p : m_presets)
        if (p.value(kModality) == QVariant(modality) && p.value(kName) != QVariant(QStringLiteral("default")))
            names << p.value(kName).toString();
    return names;
}

bool PresetManager::isPresetPresent(QString modality, QString presetName)
{
    for (const QVariantMap &p : m_presets)
        if (p.value(kModality).toString() == modality && p.value(kName).toString() == presetName)
            return true;
    return false;
}

// Creates the folder and an empty JSON object on first use, so even a mere query may write to
// disk. Content that does not parse gives an empty map.
QVariantMap PresetManager::readLastUsed() const
{
    QDir().mkpath(presetsDirPath());
    QFile file(QDir(presetsDirPath()).filePath(kLastUsed));
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject()).toJson(QJsonDocument::Indented));
        file.close();
    }
    if (!file.open(QIODevice::ReadOnly))
        return QVariantMap();
    return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

QString PresetManager::getLastUsedPreset(QString modality)
{
    const QVariantMap map = readLastUsed();
    if (!map.contains(modality))
        return QString();
    const QString name = map.value(modality).toString();
    // The remembered preset may have been deleted since, so its name is returned only if the
    // loaded list still has it; before loadPresets() the answer is an empty string.
    return isPresetPresent(modality, name) ? name : QString();
}

void PresetManager::updateLastUsedPreset(QString modality, QString presetName)
{
    // This read also makes the presets folder, which QSaveFile needs below, and brings in the
    // entries of the other modalities so that the rewrite keeps them.
    QVariantMap map = readLastUsed();
    if (map.contains(modality) && map.value(modality).toString() == presetName)
        return;
    map.insert(modality, presetName);
    QSaveFile file(QDir(presetsDirPath()).filePath(kLastUsed));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
    if (!file.commit())
        qDebug() << "PresetManager: unable to write" << kLastUsed;
}
