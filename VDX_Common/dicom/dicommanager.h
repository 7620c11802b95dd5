#pragma once

// The client of one DICOM archive server speaking the Orthanc REST API: its
// stored address and credentials, the connection check, the instance search
// and the download of one instance into the data root's "dicom" folder.
// GUI thread only.

#include "dicom/dicommodels.h"
#include "vdxcommon_global.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

class QJsonArray;
class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class VDX_COMMON_EXPORT DicomManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIpAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    // Write-only in effect: the stored password never goes back to the
    // screens; it reads empty and `hasPassword` tells that one is stored.
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasConfiguration READ hasConfiguration NOTIFY hasConfigurationChanged)
    Q_PROPERTY(bool checkConnection READ checkConnection WRITE setCheckConnection NOTIFY checkConnectionChanged)
    Q_PROPERTY(bool hasPendingReplies READ hasPendingReplies NOTIFY hasPendingRepliesChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending WRITE setSortAscending NOTIFY sortAscendingChanged)
    Q_PROPERTY(bool usOnly READ usOnly WRITE setUsOnly NOTIFY usOnlyChanged)
    Q_PROPERTY(int studyDateFrom READ studyDateFrom WRITE setStudyDateFrom NOTIFY studyDateFromChanged)
    Q_PROPERTY(int studyDateTo READ studyDateTo WRITE setStudyDateTo NOTIFY studyDateToChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString patientFilter READ patientFilter WRITE setPatientFilter NOTIFY patientFilterChanged)
    Q_PROPERTY(DicomInstanceModel *model READ model CONSTANT)
    Q_PROPERTY(DicomPatientModel *patientModel READ patientModel CONSTANT)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY hasPasswordChanged)
    // Why the last connection attempt, check, search or download failed, in
    // words the popups show; empty after a success.
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    explicit DicomManager(QObject *parent = nullptr);
    ~DicomManager() override;

    // The object the screens read as `DicomManager` (module VDXCommon): the
    // one VDXCommon::init made, or a test's own, set before an engine first
    // reads it. Not owned; null once that object is gone.
    static void setQmlInstance(DicomManager *manager);
    static DicomManager *qmlInstance();

    QString ipAddress() const { return m_ipAddress; }
    void setIpAddress(const QString &v);
    int port() const { return m_port; }
    void setPort(int v);
    QString username() const { return m_username; }
    void setUsername(const QString &v);
    QString password() const { return {}; }
    void setPassword(const QString &v);
    bool connected() const { return m_connected; }
    void setConnected(bool v);
    bool loading() const { return m_loading; }
    void setLoading(bool v);
    bool hasConfiguration() const { return m_hasConfiguration; }
    bool checkConnection() const { return m_checkConnection; }
    void setCheckConnection(bool v);
    bool hasPendingReplies() const { return m_pendingReplies > 0; }
    bool sortAscending() const { return m_sortAscending; }
    void setSortAscending(bool v);
    bool usOnly() const { return m_usOnly; }
    void setUsOnly(bool v);
    int studyDateFrom() const { return m_studyDateFrom; }
    void setStudyDateFrom(int v);
    int studyDateTo() const { return m_studyDateTo; }
    void setStudyDateTo(int v);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &v);
    QString patientFilter() const { return m_patientFilter; }
    void setPatientFilter(const QString &v);
    DicomInstanceModel *model() const { return m_model; }
    DicomPatientModel *patientModel() const { return m_patientModel; }
    bool hasPassword() const { return !m_storedPassword.isEmpty(); }
    QString lastError() const { return m_lastError; }

    // Longest silence of the server on one request before it is abandoned.
    int transferTimeout() const { return m_transferTimeout; }
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    // Longest a whole search may take, however steadily the server sends.
    int searchDeadline() const { return m_searchDeadline; }
    void setSearchDeadline(int ms) { m_searchDeadline = ms; }
    // Longest a download may take before its bytes count: to it is added
    // the time the instance's size needs at kMinDownloadRate.
    int downloadDeadline() const { return m_downloadDeadline; }
    void setDownloadDeadline(int ms) { m_downloadDeadline = ms; }
    // Bytes per second a download must at least keep up, on average.
    static constexpr qint64 kMinDownloadRate = 256 * 1024;

    Q_INVOKABLE void refresh();
    // False when nothing was written (no right to change the settings, or
    // the statement failed); `lastError` then tells a refusal.
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool deleteConfiguration();
    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void fetchInstances();
    Q_INVOKABLE void downloadFile(int index);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void selectPatient(const QString &key);
    Q_INVOKABLE void deselectPatient(const QString &key);

    // A DICOM UID: digits and dots, 1 to 64 characters.
    static bool isDicomUid(const QString &uid);
    // The server's identifier form: five groups of eight hex digits.
    static bool isServerId(const QString &id);
    // At least 132 bytes with "DICM" at offset 128.
    static bool looksLikeDicom(const QByteArray &head);

signals:
    void ipAddressChanged();
    void portChanged();
    void usernameChanged();
    void passwordChanged();
    void connectedChanged();
    void loadingChanged();
    void hasConfigurationChanged();
    void checkConnectionChanged();
    void hasPendingRepliesChanged();
    void sortAscendingChanged();
    void usOnlyChanged();
    void studyDateFromChanged();
    void studyDateToChanged();
    void searchTextChanged();
    void patientFilterChanged();
    void authenticationRequired();
    void connectionSuccessful();
    void connectionFailed();
    void authenticationFailed();
    void hostNotFound();
    void connectionLost();
    void connectionRestored();
    void instanceReady(QString fileUrl, bool ready);
    void hasPasswordChanged();
    void lastErrorChanged();

private slots:
    QNetworkRequest createRequest(const QString &path);
    QString instanceFileUrl(const QString &studyInstanceUID, const QString &sopInstanceUID) const;
    void checkConnectionStatus();

private:
    // The password a request carries: one typed since the last refresh, or
    // the stored one, but that only toward the stored address and port with
    // the stored user name.
    QString effectivePassword() const;
    bool pointsAtStoredServer() const;
    bool hasCredentials() const;
    // Settings and configuration are written only with the right to change
    // the settings; a refusal is logged and told in `lastError`.
    bool mayChangeConfiguration(const char *what);
    void setLastError(const QString &text);
    // What went wrong with a finished reply, in words.
    QString failureOf(QNetworkReply *reply) const;
    // Ends `reply` early; `failureOf` then tells the deadline `ms`.
    static void abortAtDeadline(QNetworkReply *reply, int ms);
    // Notes on `reply` that its server's certificate was refused.
    static void watchTls(QNetworkReply *reply);
    // Sets `m_scheme`; true when the address names its scheme.
    bool applySchemeRule();
    // The HTTPS-to-HTTP retry: only without credentials and never after a
    // certificate problem.
    bool mayFallBack(QNetworkReply *reply, bool explicitScheme, bool firstAttempt) const;
    QNetworkReply *get(const QString &path);
    void sendConnectionAttempt(bool explicitScheme, bool firstAttempt);
    void sendCheck(bool explicitScheme, bool firstAttempt);
    void reapplyInstanceFilter();
    void addPending();
    void releasePending();
    // Search and download (dicommanager_search.cpp).
    QNetworkReply *postFind(const char *level, bool requestedTags);
    void fetchParents(const QJsonArray &instances);
    DicomInstance makeInstance(const QJsonObject &instance, const QJsonObject &tags);
    void finishSearch(const QList<DicomInstance> &batch);
    void failSearch(const QString &error);
    QString instancePath(const DicomInstance &r, QString *why) const;
    // An earlier download at `path` that is whole (of the server's size when
    // known, and readable as DICOM); `why` tells what is wrong when not.
    bool isWholeCopy(const QString &path, qint64 fileSize, QString *why) const;

    QTimer *m_timer = nullptr;
    DicomInstanceModel *m_model = nullptr;
    DicomPatientModel *m_patientModel = nullptr;
    QNetworkAccessManager *m_http = nullptr;
    QString m_scheme;
    bool m_checkRunning = false;
    QSet<QString> m_runningDownloads;

    QString m_ipAddress;
    int m_port = 0;
    QString m_username;
    QString m_password;       // as typed since the last refresh; empty keeps the stored one
    QString m_storedPassword; // the archive's
    // The stored server the stored password belongs to.
    QString m_storedAddress;
    int m_storedPort = 0;
    QString m_storedUsername;
    QString m_lastError;
    // The replies of the search under way, ended together at its deadline.
    QList<QNetworkReply *> m_searchReplies;
    QTimer *m_searchTimer = nullptr;
    bool m_connected = false;
    bool m_loading = false;
    bool m_hasConfiguration = false;
    bool m_checkConnection = false;
    int m_pendingReplies = 0;
    bool m_sortAscending = false;
    bool m_usOnly = false;
    int m_studyDateFrom = 0;
    int m_studyDateTo = 0;
    QString m_searchText;
    QString m_patientFilter;
    int m_transferTimeout = 10000;
    int m_searchDeadline = 60000;
    int m_downloadDeadline = 60000;
};
