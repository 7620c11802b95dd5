#pragma once

#include "vdxcommon_global.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// The library's settings singleton: the configuration map, the operator's
// general and advanced settings files, the recently used values kept in the
// archive and the software's identity texts.
class VDX_COMMON_EXPORT SettingsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString softwareVersion READ softwareVersion CONSTANT)
    Q_PROPERTY(QDateTime softwareReleaseDate READ releaseDayStart CONSTANT)
    Q_PROPERTY(QString fabricationDateUDI READ fabricationDateUDI CONSTANT)
    Q_PROPERTY(QString copyrightStatement READ copyrightStatement CONSTANT)
    Q_PROPERTY(QString serialNumber READ getSerialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(QString pluginUuid READ pluginUuid WRITE setPluginUuid NOTIFY pluginUuidChanged)
    Q_PROPERTY(QUrl htmlManual READ htmlManual NOTIFY htmlManualChanged)

public:
    // Creates the singleton under `parent` and loads "config.json"; the
    // screens read it as `SettingsManager` (module VDXCommon).
    static void init(QObject *parent);
    static void uninit();
    static SettingsManager *instance();

    Q_INVOKABLE QVariant retrieveLastInstitute() const;
    Q_INVOKABLE void saveLastInstitute(const QString &id);
    Q_INVOKABLE void deleteLastInstitute(const QString &id);
    Q_INVOKABLE QVariantMap retrieveLastImageCropInfos() const;
    Q_INVOKABLE void saveLastImageCropInfos(QSize img_size, QRect crop_rect);
    Q_INVOKABLE void deleteLastImageCropInfos();
    Q_INVOKABLE QVariant retrieveLastProtocols() const;
    Q_INVOKABLE void clearLastProtocols();
    Q_INVOKABLE void insertLastProtocol(const QString &id);
    Q_INVOKABLE QStringList getFilesList(const QUrl &filePath, const QStringList &extensions) const;
    Q_INVOKABLE QString generateId_data(const QDateTime &dateTime, const QString &prefix) const;
    Q_INVOKABLE QVariant retrieveOperator(const QString &id) const;
    Q_INVOKABLE QVariant retrieveInstitute(const QString &id) const;
    Q_INVOKABLE QVariant retrieveStudyType(const QString &id) const;
    Q_INVOKABLE QVariantMap getGeneralSettings() const;
    Q_INVOKABLE bool setGeneralSettings(const QVariantMap &settings);
    Q_INVOKABLE void resetGeneralSettings();
    Q_INVOKABLE QVariant getGeneralSettingValue(const QString &key) const;
    Q_INVOKABLE QVariantMap getAdvancedSettings() const;
    Q_INVOKABLE bool setAdvancedSettings(const QVariantMap &settings);
    Q_INVOKABLE void resetAdvancedSettings();
    Q_INVOKABLE QVariant getAdvancedSettingValue(const QString &key) const;
    Q_INVOKABLE QVariant getConfigSettingValue(const QString &key) const;
    Q_INVOKABLE QString getStartingFile() const { return QStringLiteral("/Path/file.mp4"); }
    Q_INVOKABLE static QString getSupportedVideoFileExts();
    Q_INVOKABLE static QString getSupportedImageFileExts();
    Q_INVOKABLE static QString getDicomFileExts();
    Q_INVOKABLE static QString softwareVersion();
    Q_INVOKABLE static QDate softwareReleaseDate();
    // The release day as the screens read it: its start in UTC, the value a
    // QDate becomes in QML, in a type the QML tools know.
    static QDateTime releaseDayStart() { return softwareReleaseDate().startOfDay(Qt::UTC); }
    static QString softwareVersionUDI();
    Q_INVOKABLE static QString fabricationDateUDI();
    Q_INVOKABLE static QString copyrightStatement();

    QString getSerialNumber() const { return m_serialNumber; }
    // The host supplies the device's serial number at start-up.
    void setSerialNumber(const QString &serial);
    QString pluginUuid() const { return m_pluginUuid; }
    // Emits on every assignment: each one asks for the settings screen.
    void setPluginUuid(const QString &uuid);
    // The operator's manual in the installation's language, which the host
    // finds at start-up; the screens' help entries open it.
    QUrl htmlManual() const { return m_htmlManual; }
    void setHtmlManual(const QUrl &manual);

    // Reads "<data root>/config.json" over the built-in defaults.
    void loadSettingsFromJson();
    // "<data root>/config.json", "general.cfg" and "advanced.cfg".
    static QString configFilePath();
    static QString generalSettingsPath();
    static QString advancedSettingsPath();
    static QVariantMap generalDefaults();
    static QVariantMap advancedDefaults();

    // Wrong support-reset codes entered per operator, kept in "advanced.cfg"
    // so that a restart gives no new tries; 0 removes the operator's entry.
    static int failedResetTries(int operatorId);
    static bool setFailedResetTries(int operatorId, int tries);

signals:
    void serialNumberChanged();
    void pluginUuidChanged();
    void htmlManualChanged();

private:
    explicit SettingsManager(QObject *parent);
    ~SettingsManager() override;

    QString m_serialNumber;
    QString m_pluginUuid;
    QUrl m_htmlManual;
};

// The singleton; null before init() and after uninit().
VDX_COMMON_EXPORT SettingsManager *settingsManager();
