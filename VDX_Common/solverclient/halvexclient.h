#pragma once

#include "vdxcommon_global.h"

#include <QAbstractSocket>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QUrl>
#include <QVariant>

class HalvexServer;

enum class SolverRequestType : qint8 { Quit = 0, Info = 1, Pressure = 2, Diameter = 3, PressureEncrypted = 5 };

// The library's one link to the waveform solver: starts it, opens the mutually
// authenticated TLS connection, sends diameter calculations and writes the
// result CSV from the last reply. Every call runs on the GUI thread.
class VDX_COMMON_EXPORT HalvexClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QString dateOfManufacture READ dateOfManufacture WRITE setDateOfManufacture NOTIFY dateOfManufactureChanged)
    Q_PROPERTY(QString manufacturer READ manufacturer WRITE setManufacturer NOTIFY manufacturerChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QString revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber WRITE setSerialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(QString useByDate READ useByDate WRITE setUseByDate NOTIFY useByDateChanged)
    Q_PROPERTY(QString eIFU READ eIFU WRITE setEIFU NOTIFY eIFUChanged)
    Q_PROPERTY(
        QString studyDocumentData READ studyDocumentData WRITE setStudyDocumentData NOTIFY studyDocumentDataChanged)
    Q_PROPERTY(ServerState state READ state NOTIFY stateChanged)
public:
    enum ServerState { Idle = 0, Starting = 1, Connecting = 2, Running = 3, Failed = 4 };
    Q_ENUM(ServerState)
    enum ServerError {
        NoError = 0,
        AlgorithmError = -1,
        GeneralError = -2,
        WrongProtocolVersion = -3,
        NoValidJson = -4,
        BadRequest = -5,
        EncryptionKeyError = -7
    };
    Q_ENUM(ServerError)

    // Where the TLS material comes from; each has a configuration key
    // ("config.json") that overrides the default below.
    struct TlsSettings
    {
        QString serverCertificate = QStringLiteral(":/VDX_Common/certs/halvex.crt");
        QString clientCertificate = QStringLiteral(":/VDX_Common/certs/halvexclient.crt");
        QString clientKey = QStringLiteral(":/VDX_Common/certs/halvexclient.key");
        QString keyPassPhrase;
    };
    // The configured settings: keys HALVEX_SERVER_CERTIFICATE, HALVEX_CLIENT_CERTIFICATE,
    // HALVEX_CLIENT_KEY and HALVEX_CLIENT_KEY_PASSPHRASE; without the last, the
    // pass phrase deployed in "halvexclient.ini" ([tls] keyPassPhrase) beside the program.
    static TlsSettings configuredTlsSettings();

    explicit HalvexClient(QObject *parent = nullptr);
    ~HalvexClient() override;

    // The object the screens read as `Halvex` (module VDXCommon): the one
    // VDXCommon::init made, or a test's own, set before an engine first reads
    // it. Not owned; null once that object is gone.
    static void setQmlInstance(HalvexClient *client);
    static HalvexClient *qmlInstance();

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE QString getCurrentTimestamp() const;
    Q_INVOKABLE QVariant calculateDiameterResults(const QVariant &jsonVariant);
    Q_INVOKABLE QVariant calculateAndSaveDiameterResults(const QVariant &jsonVariant, const QUrl &fileUrl);
    Q_INVOKABLE bool exportResults(const QUrl &fileUrl);

    bool connectToServer();
    QJsonDocument calculate(qint8 type, const QByteArray &payload);
    QJsonDocument getVersionJson();
    void setHalvexVersion(const QJsonObject &object);
    void disconnect();
    bool isConnected() const;
    QAbstractSocket::SocketError getConnectionError() const;
    ServerError getResponseError() const { return ServerError(m_lastError); }
    int lastErrorCode() const { return m_lastError; }
    QJsonDocument lastReply() const { return m_lastReply; }
    void setState(ServerState state);

    quint16 port() const { return m_port; }
    // The solver's port, used by the readiness poll and the connection alike.
    void setPort(quint16 port);
    HalvexServer *server() const { return m_server; }
    TlsSettings tlsSettings() const { return m_tls; }
    void setTlsSettings(const TlsSettings &settings) { m_tls = settings; }
    // Upper bound of every single wait for the solver (TLS, header, payload).
    int waitTimeoutMs() const { return m_waitMs; }
    void setWaitTimeoutMs(int ms) { m_waitMs = ms; }

    QString dateOfManufacture() const { return m_dateOfManufacture; }
    QString manufacturer() const { return m_manufacturer; }
    QString notes() const { return m_notes; }
    QString revision() const { return m_revision; }
    QString serialNumber() const { return m_serialNumber; }
    QString useByDate() const { return m_useByDate; }
    QString eIFU() const { return m_eIFU; }
    QString studyDocumentData() const { return m_studyDocumentData; }
    ServerState state() const { return m_state; }
    void setDateOfManufacture(const QString &v);
    void setManufacturer(const QString &v);
    void setNotes(const QString &v);
    void setRevision(const QString &v);
    void setSerialNumber(const QString &v);
    void setUseByDate(const QString &v);
    void setEIFU(const QString &v);
    void setStudyDocumentData(const QString &v);

    // The sections of the result CSV.
    QString exportGetHeader(char separator) const;
    QString exportGetHeaderData(const QString &blankRow, char separator) const;
    QString exportGetDocument(const QString &blankRow, char separator) const;
    QString exportGetDocumentData(const QString &blankRow, char separator) const;
    QString exportGetFooter(const QString &blankRow) const;

    static QString errorCodeToString(int code);
    static QString errorMessage(int code);

signals:
    void dateOfManufactureChanged();
    void manufacturerChanged();
    void notesChanged();
    void revisionChanged();
    void serialNumberChanged();
    void useByDateChanged();
    void eIFUChanged();
    void studyDocumentDataChanged();
    void stateChanged();
    void filesSaved();

private:
    void sendData(qint8 type, const QByteArray &payload);
    bool readResponseHeader(qint8 type, int &error);
    bool readData(QByteArray *out);
    QByteArray readDataForResponse(qint8 type, int &error);
    // Drops the link after a failed exchange so no later request reads its leftovers.
    void closeLink();
    QByteArray requestText(const QVariant &jsonVariant) const;
    QJsonDocument exchangeDiameter(const QByteArray &text);
    void onLinkLost();

    quint16 m_port = 10255;
    QSslSocket m_socket;
    int m_lastError = 0;
    HalvexServer *m_server = nullptr;
    QJsonDocument m_lastReply;
    QString m_dateOfManufacture, m_manufacturer, m_notes, m_revision, m_serialNumber, m_useByDate, m_eIFU;
    QString m_studyDocumentData;
    ServerState m_state = Idle;
    TlsSettings m_tls;
    int m_waitMs = 30000;
};
