/*
 * Keeps the installation's settings in files under the data root and supplies the software's
 * version and release texts. The general and advanced maps are not held in memory: each read opens
 * the file and fills in missing defaults, and each write replaces the whole file. The
 * configuration map is different, being loaded by init() and then looked up through the storage
 * functions. Changes to the advanced settings first pass a check for an administrator, while the
 * counts of failed resets go to the same file through static functions that need no singleton.
 */
#include "services/settingsmanager.h"

#include "services/authenticationmanager.h"

#include "model/resettries.h"
#include "storage/configmap.h"
#include "storage/datadirs.h"
#include "storage/version.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QQmlContext>

namespace {

SettingsManager *g_settings = nullptr;

// Has to stay in ISO form, year-month-day, or softwareReleaseDate() yields an invalid date.
const char *const kReleaseDate = "2026-07-09";

QString dataRootFile(const QString &name)
{
    return storage::getDataDirPath() + QDir::separator() + name;
}

// The stored map completed with every default; `stampVersion` sets the
// version text when a default had to be added.
QVariantMap readSettings(const QString &path, const QVariantMap &defaults, bool stampVersion)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaults;
    QMap<QString, QVariant> stored;
    QDataStream in(&file);
    in >> stored;
    // A map from a damaged stream is not used in part: once it is emptied, the loop below puts in
    // the full defaults.
    if (in.status() != QDataStream::Ok)
        stored.clear();
    bool added = false;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!stored.contains(it.key())) {
            stored.insert(it.key(), it.value());
            added = true;
        }
    }
    // A file that lacks a newer setting gains its default and the current version text; a complete
    // file keeps the version it was saved with. The result is only returned, not written back.
    if (added && stampVersion)
        stored.insert(QStringLiteral("version"), vdx::softwareVersion());
    return stored;
}

// Written to a temporary file that replaces the old one only when whole, so
// a kill or a full disk never leaves a cut settings file.
bool writeSettings(const QString &path, const QVariantMap &settings)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << settings;
    // A failed stream must not reach commit(), which would put the incomplete map in place of the
    // old file.
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Entry of the advanced map that holds a map of its own, from the operator id as text to the
// number of tries.
const char kResetFailuresKey[] = "password_reset_failures";

} // namespace

// The model counts failed support resets through these.
const bool kResetTriesStoreSet =
    (vdx::setFailedResetTriesStore(&SettingsManager::failedResetTries, &SettingsManager::setFailedResetTries), true);

SettingsManager::SettingsManager(QObject *parent) : QObject(parent) {}

SettingsManager::~SettingsManager()
{
    // Covers deletion by the parent, after which uninit() would otherwise delete the object a
    // second time.
    if (g_settings == this)
        g_settings = nullptr;
}

void SettingsManager::init(QObject *parent)
{
    // Removes an earlier instance, so a second init() starts with an empty serial number, plug-in
    // id and manual.
    uninit();
    g_settings = new SettingsManager(parent);
    g_settings->loadSettingsFromJson();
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

QString SettingsManager::generalSettingsPath()
{
    return dataRootFile(QStringLiteral("general.cfg"));
}
QString SettingsManager::advancedSettingsPath()
{
    return dataRootFile(QStringLiteral("advanced.cfg"));
}

QVariantMap SettingsManager::generalDefaults()
{
    return {
        {QStringLiteral("version"), vdx::softwareVersion()},    {QStringLiteral("video_transcode_checked"), true},
        {QStringLiteral("remember_last_used_protocol"), false}, {QStringLiteral("use_dicom_patient_data"), true},
        {QStringLiteral("use_dicom_bmode_calibration"), true},  {QStringLiteral("use_dicom_doppler_calibration"), true},
        {QStringLiteral("enable_accessibility"), false},        {QStringLiteral("enable_keyboard_navigation"), false}};
}

QVariantMap SettingsManager::advancedDefaults()
{
    return {{QStringLiteral("require_login_password"), true}};
}

QVariant SettingsManager::getConfigSettingValue(const QString &key) const
{
    return vdx::configSettingValue(key);
}

void SettingsManager::loadSettingsFromJson()
{
    vdx::loadConfigFile(configFilePath());
}

QVariantMap SettingsManager::getGeneralSettings() const
{
    return readSettings(generalSettingsPath(), generalDefaults(), true);
}

bool SettingsManager::setGeneralSettings(const QVariantMap &settings)
{
    return writeSettings(generalSettingsPath(), settings);
}

void SettingsManager::resetGeneralSettings()
{
    QFile::remove(generalSettingsPath());
}

QVariant SettingsManager::getGeneralSettingValue(const QString &key) const
{
    // Reads the file anew on each call; an unknown key gives an invalid QVariant.
    return getGeneralSettings().value(key);
}

QVariantMap SettingsManager::getAdvancedSettings() const
{
    return readSettings(advancedSettingsPath(), advancedDefaults(), false);
}

namespace {

// The advanced settings decide whether operators need a password at all;
// only an administrator may change them, whatever a screen offers.
bool mayChangeAdvanced(const char *what)
{
    const AuthenticationManager *auth = AuthenticationManager::instance();
    // Without an authentication manager the change is refused as well.
    if (auth && auth->isAdmin())
        return true;
    qWarning() << what << "refused: the logged operator is no administrator";
    return false;
}

} // namespace

bool SettingsManager::setAdvancedSettings(const QVariantMap &settings)
{
    if (!mayChangeAdvanced("Writing the advanced settings"))
        return false;
    // Replaces the file whole: a key missing from `settings` is gone afterwards, the reset counts
    // included, unless it has a default that the next read puts back.
    return writeSettings(advancedSettingsPath(), settings);
}

void SettingsManager::resetAdvancedSettings()
{
    if (!mayChangeAdvanced("Restoring the advanced settings"))
        return;
    // With the file gone, the next read gives advancedDefaults(), where a login password is
    // required.
    QFile::remove(advancedSettingsPath());
}

QVariant SettingsManager::getAdvancedSettingValue(const QString &key) const
{
    return getAdvancedSettings().value(key);
}

QStringList SettingsManager::getFilesList(const QUrl &filePath, const QStringList &extensions) const
{
    // The extensions are name patterns such as *.dcm; the result holds bare names without the
    // folder, in no set order.
    return QDir(filePath.toLocalFile()).entryList(extensions, QDir::NoFilter, QDir::Unsorted);
}

QString SettingsManager::generateId_data(const QDateTime &dateTime, const QString &prefix) const
{
    // UTC keeps time zone and daylight saving shifts out of the id. The digits run down to the
    // milliseconds, so 08:05:09.042 ends the id in 080509042; the same time and prefix give the
    // same id again.
    return prefix + dateTime.toUTC().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

QString SettingsManager::getSupportedVideoFileExts()
{
    return QStringLiteral("*.webm *.mkv *.avi *.mov *.qt *.wmv *.mp4 *.m4p *.m4v *.mpg *.mp2 *.mpeg *.mpe *.m2v *.3gp "
                          "*.3g2 *.ogg *.ogv *.ogm *.ts");
}

QString SettingsManager::getSupportedImageFileExts()
{
    return QStringLiteral("*.jpg *.jpeg *.tif *.gif *.bmp *.png");
}

QString SettingsManager::getDicomFileExts()
{
    return QStringLiteral("*.dcm");
}

QString SettingsManager::softwareVersion()
{
    const QStringList parts = vdx::softwareVersion().split(QLatin1Char('.'));
    if (parts.size() < 4)
        return vdx::softwareVersion();
    return parts.at(0) + QLatin1Char('.') + parts.at(1) + QLatin1Char('.') + parts.at(2) + QStringLiteral(" (build ")
           + parts.at(3) + QLatin1Char(')');
}

QString SettingsManager::softwareVersionUDI()
{
    const QStringList parts = vdx::softwareVersion().split(QLatin1Char('.'));
    QString udi;
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        udi += QStringLiteral("%1").arg(parts.at(i).toInt(), 2, 10, QLatin1Char('0'));
    return udi;
}

QDate SettingsManager::softwareReleaseDate()
{
    return QDate::fromString(QString::fromLatin1(kReleaseDate), Qt::ISODate);
}

QString SettingsManager::fabricationDateUDI()
{
    return softwareReleaseDate().toString(QStringLiteral("yyyy-MM"));
}

QString SettingsManager::copyrightStatement()
{
    return QStringLiteral("Copyright (C) 2026 Vendrix. All rights reserved.");
}

void SettingsManager::setSerialNumber(const QString &serial)
{
    if (m_serialNumber == serial)
        return;
    m_serialNumber = serial;
    emit serialNumberChanged();
}

void SettingsManager::setPluginUuid(const QString &uuid)
{
    m_pluginUuid = uuid;
    emit pluginUuidChanged();
}

void SettingsManager::setHtmlManual(const QUrl &manual)
{
    if (m_htmlManual == manual)
        return;
    m_htmlManual = manual;
    emit htmlManualChanged();
}

SettingsManager *settingsManager()
{
    return g_settings;
}

int SettingsManager::failedResetTries(int operatorId)
{
    const QVariantMap stored = readSettings(advancedSettingsPath(), advancedDefaults(), false);
    // A missing file, entry or operator ends in toInt() of an empty value, which is 0.
    return stored.value(QLatin1String(kResetFailuresKey)).toMap().value(QString::number(operatorId)).toInt();
}

bool SettingsManager::setFailedResetTries(int operatorId, int tries)
{
    // The whole map is read first because the write replaces the file and the other advanced
    // settings have to survive. No administrator is asked for here, unlike in
    // setAdvancedSettings().
    QVariantMap stored = readSettings(advancedSettingsPath(), advancedDefaults(), false);
    QVariantMap failures = stored.value(QLatin1String(kResetFailuresKey)).toMap();
    if (tries > 0)
        failures.insert(QString::number(operatorId), tries);
    else
        failures.remove(QString::number(operatorId));
    // With operator 7 as the only entry, a count of 0 empties the inner map, and then the key goes
    // too.
    if (failures.isEmpty())
        stored.remove(QLatin1String(kResetFailuresKey));
    else
        stored.insert(QLatin1String(kResetFailuresKey), failures);
    return writeSettings(advancedSettingsPath(), stored);
}
