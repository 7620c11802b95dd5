/*
 * Talks to the solver over one TLS socket and blocks the caller while it waits. HalvexServer
 * brings the process up, and its ready signal leads to connectToServer, which encrypts the link,
 * checks the peer, settles the protocol version and asks for the solver's identity before the
 * state becomes Running. After that a request is a type byte, a length and a payload, and the
 * reply is awaited before the call returns. A reply that stays away or has the wrong type closes
 * the link, because the byte stream can no longer be matched to requests.
 */
#include "solverclient/halvexclient.h"

#include "solverclient/halvexserver.h"
#include "storage/configmap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QPointer>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslKey>

#include <optional>

namespace {

// Sent as a 16-bit big-endian number, so 2 goes out as the bytes 00 02.
constexpr qint16 kProtocolVersion = 2;
constexpr int kVersionAnswerWaitMs = 1500;
// How long a start waits for a solver that refused the link to finish ending.
constexpr int kEndingSolverWaitMs = 1000;

// Reading and writing need the same settings, or lengths come out wrong: a payload of 300 bytes is
// announced as 00 00 01 2C.
void setupStream(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::BigEndian);
}

// A file that cannot be opened gives the same empty result as an empty one; connectToServer
// notices both as a missing certificate or a null key.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// An empty configured value counts as not set, so a key cannot be used to blank out a default.
QString configuredText(const char *key, const QString &fallback)
{
    const QVariant v = vdx::configSettingValue(QLatin1String(key));
    return v.isValid() && !v.toString().isEmpty() ? v.toString() : fallback;
}

QPointer<HalvexClient> g_qmlClient;

} // namespace

HalvexClient::TlsSettings HalvexClient::configuredTlsSettings()
{
    TlsSettings s;
    s.serverCertificate = configuredText("HALVEX_SERVER_CERTIFICATE", s.serverCertificate);
    s.clientCertificate = configuredText("HALVEX_CLIENT_CERTIFICATE", s.clientCertificate);
    s.clientKey = configuredText("HALVEX_CLIENT_KEY", s.clientKey);
    const QSettings deployed(
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("halvexclient.ini")),
        QSettings::IniFormat);
    s.keyPassPhrase =
        configuredText("HALVEX_CLIENT_KEY_PASSPHRASE", deployed.value(QStringLiteral("tls/keyPassPhrase")).toString());
    return s;
}

void HalvexClient::setQmlInstance(HalvexClient *client)
{
    g_qmlClient = client;
}

HalvexClient *HalvexClient::qmlInstance()
{
    return g_qmlClient;
}

// The TLS settings are read once, here; a later change reaches the next connection only through
// setTlsSettings.
HalvexClient::HalvexClient(QObject *parent)
    : QObject(parent), m_server(new HalvexServer(this)), m_tls(configuredTlsSettings())
{
    connect(m_server, &HalvexServer::halvexReady, this, &HalvexClient::connectToServer);
    connect(m_server, &HalvexServer::halvexStarted, this, [this] { setState(Starting); });
    connect(m_server, &HalvexServer::halvexFailed, this, [this] { setState(Failed); });
    // The link is closed first: the abort can run onLinkLost, which sets Failed, so Idle has to be
    // set last.
    connect(m_server, &HalvexServer::halvexFinished, this, [this] {
        closeLink();
        setState(Idle);
    });
    // An exit counts as a failure unless the client is already Idle, as it is after
    // halvexFinished.
    connect(m_server, &HalvexServer::halvexExited, this, [this] {
        closeLink();
        if (m_state != Idle)
            setState(Failed);
    });
    connect(&m_socket, &QSslSocket::disconnected, this, &HalvexClient::onLinkLost);
}

HalvexClient::~HalvexClient()
{
    // Keeps the close below from running onLinkLost on an object that is being destroyed. The call
    // is qualified because HalvexClient::disconnect hides the one of QObject.
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(m_waitMs);
    }
    m_lastError = 0;
    // Stopping the solver reports back through signals; nobody is left to hear them.
    m_server->disconnect(this);
    // As a child the server would be deleted by ~QObject, after m_socket and the other members are
    // gone; deleting it here ends it while they still exist.
    delete m_server;
}

void HalvexClient::setPort(quint16 port)
{
    m_port = port;
    m_server->setPort(port);
}

// Leaves a solver that is starting or connected alone, reconnects to one that runs without a link,
// and otherwise launches a process. After a launch the link comes later, when halvexReady calls
// connectToServer.
void HalvexClient::start()
{
    // A solver killed a moment ago must not pass for a live one: then only a
    // new process brings the link back.
    m_server->noticeEnd();
    if (m_server->isProcessRunning()) {
        if (m_server->isStarting() || isConnected())
            return;
        // The solver is up but the link is gone (dropped, or refused earlier): connect again.
        if (connectToServer())
            return;
        // A refusal from a solver on its way out: start a new one once it has gone.
        m_server->noticeEnd(kEndingSolverWaitMs);
        if (m_server->isProcessRunning())
            return;
    }
    m_server->startHalvex();
}

void HalvexClient::stop()
{
    m_server->stopHalvex();
}

void HalvexClient::setState(ServerState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void HalvexClient::onLinkLost()
{
    if (m_state == Running || m_state == Connecting) {
        qDebug() << "the link to Halvex was closed.";
        setState(Failed);
    }
}

// The abort drops the connection at once, without sending what is still queued; disconnect() lets
// that go out first.
void HalvexClient::closeLink()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

// Returns true only when this call has opened a new link and reached Running. With a link already
// open it sets Running and returns false.
bool HalvexClient::connectToServer()
{
    if (m_socket.isEncrypted()) {
        setState(Running);
        return false;
    }
    // Comes before the state change: an abort while Connecting would pass through onLinkLost and
    // report Failed in the middle of the attempt.
    closeLink();
    setState(Connecting);

    // The files are read at each attempt, so replaced ones count from the next connection. Only
    // the first certificate in a file is used.
    const QList<QSslCertificate> trusted = QSslCertificate::fromData(readAll(m_tls.serverCertificate), QSsl::Pem);
    if (trusted.isEmpty()) {
        qDebug() << "can't load the server ssl certificate" << m_tls.serverCertificate;
        setState(Failed);
        return false;
    }
    const QList<QSslCertificate> own = QSslCertificate::fromData(readAll(m_tls.clientCertificate), QSsl::Pem);
    // A wrong pass phrase or a key that is not RSA in PEM form gives a null key and ends in the
    // same branch as a missing file.
    const QSslKey key(readAll(m_tls.clientKey), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, m_tls.keyPassPhrase.toUtf8());
    if (own.isEmpty() || key.isNull()) {
        qDebug() << "can't load the client ssl certificate or key" << m_tls.clientCertificate << m_tls.clientKey;
        setState(Failed);
        return false;
    }

    QSslConfiguration config = m_socket.sslConfiguration();
    // Replaces the default list of authorities, so a certificate issued by a public one does not
    // verify here.
    config.setCaCertificates({trusted.first()});
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setLocalCertificate(own.first());
    config.setPrivateKey(key);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    m_socket.setSslConfiguration(config);

    // With VerifyPeer, Qt also compares the certificate with the host name given here, so the
    // solver's certificate has to name 127.0.0.1.
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port, QIODevice::ReadWrite,
                                    QAbstractSocket::AnyIPProtocol);
    if (!m_socket.waitForEncrypted(m_waitMs)) {
        qDebug() << "TLS connection to Halvex failed:" << m_socket.errorString();
        closeLink();
        setState(Failed);
        return false;
    }
    // The chain check accepts any certificate the trusted one vouches for; only that one is the solver.
    if (m_socket.peerCertificate() != trusted.first()) {
        qDebug() << "the peer certificate is not the solver's certificate.";
        closeLink();
        setState(Failed);
        return false;
    }

    // The version travels bare, without the type byte and length that sendData puts before later
    // requests; its answer is a single bare byte.
    QByteArray hello;
    {
        QDataStream out(&hello, QIODevice::WriteOnly);
        setupStream(out);
        out << kProtocolVersion;
    }
    m_socket.write(hello);

    std::optional<qint8> answer;
    // Looks at the buffer before waiting, because waitForReadyRead waits for new data and would
    // miss a byte that is already there. The optional tells silence from the answer 0.
    for (;;) {
        if (m_socket.bytesAvailable() >= 1) {
            char byte = 0;
            m_socket.getChar(&byte);
            answer = qint8(byte);
            break;
        }
        if (!m_socket.waitForReadyRead(kVersionAnswerWaitMs))
            break;
    }
    if (!answer) {
        qDebug() << "did not receive response for protocol version.";
        closeLink();
        setState(Failed);
        return false;
    }
    // Here -1 is a refusal as well, while readResponseHeader lets that status pass.
    if (*answer != 0) {
        qDebug().noquote() << "while checking the protocol version " + errorMessage(*answer);
        closeLink();
        setState(Failed);
        return false;
    }
    const QJsonDocument info = getVersionJson();
    if (info.isObject())
        setHalvexVersion(info.object());
    // A timeout or a wrong reply type in the info request has closed the link by now. An error
    // status or a reply that is no JSON object leaves it open, and the client still goes to
    // Running.
    if (!m_socket.isEncrypted()) {
        setState(Failed);
        return false;
    }
    setState(Running);
    return true;
}

// Ends the link but not the solver process, so a later start() finds it running and connects
// again.
void HalvexClient::disconnect()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(m_waitMs);
    }
    m_lastError = 0;
}

bool HalvexClient::isConnected() const
{
    return m_socket.isEncrypted();
}

QAbstractSocket::SocketError HalvexClient::getConnectionError() const
{
    return m_socket.error();
}

// Builds the whole frame before writing it: type 3 with the payload {} becomes 03 00 00 00 02 7B
// 7D. The write only queues the bytes; the wait for the reply sends them.
void HalvexClient::sendData(qint8 type, const QByteArray &payload)
{
    QByteArray buffer;
    QDataStream out(&buffer, QIODevice::WriteOnly);
    setupStream(out);
    // Written by hand: a data stream writes an empty byte array as 0xFFFFFFFF, the solver expects 0.
    out << type << quint32(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
    m_socket.write(buffer);
}

bool HalvexClient::readResponseHeader(qint8 type, int &error)
{
    for (;;) {
        if (m_socket.bytesAvailable() >= 2) {
            QDataStream in(m_socket.read(2));
            setupStream(in);
            qint8 received = 0;
            qint8 status = 0;
            in >> received >> status;
            if (received != type) {
                qDebug().noquote()
                    << QStringLiteral("Halvex sent the wrong response: %1, expected: %2").arg(received).arg(type);
                closeLink();
                return false;
            }
            // The statuses 0 and -1 lead on to the payload. A lower one, such as -4, is stored in
            // error and no payload is read; the link stays open for the next request.
            if (status < -1) {
                qDebug().noquote() << errorMessage(status);
                error = status;
                return false;
            }
            return true;
        }
        if (!m_socket.waitForReadyRead(m_waitMs)) {
            qDebug().noquote() << QStringLiteral("did not receive response for request %1").arg(type);
            closeLink();
            return false;
        }
    }
}

bool HalvexClient::readData(QByteArray *out)
{
    // The limit holds for one wait, not for the sum: each arrival of data starts a new one, so a
    // long payload may take longer than m_waitMs. A length of 0 returns at once.
    auto waitFor = [this](qint64 n) {
        while (m_socket.bytesAvailable() < n)
            if (!m_socket.waitForReadyRead(m_waitMs))
                return false;
        return true;
    };
    if (!waitFor(4)) {
        qDebug() << "did not receive data";
        closeLink();
        return false;
    }
    QDataStream in(m_socket.read(4));
    setupStream(in);
    quint32 length = 0;
    in >> length;
    if (!waitFor(qint64(length))) {
        qDebug() << "did not receive data";
        closeLink();
        return false;
    }
    *out = m_socket.read(qint64(length));
    return true;
}

QByteArray HalvexClient::readDataForResponse(qint8 type, int &error)
{
    QByteArray payload;
    if (readResponseHeader(type, error))
        readData(&payload);
    return payload;
}

// Gives a null document when there is no link, the exchange fails or the payload is not JSON. It
// leaves m_lastReply alone, so an info request does not replace the result that the export reads.
QJsonDocument HalvexClient::calculate(qint8 type, const QByteArray &payload)
{
    if (!m_socket.isEncrypted())
        return {};
    sendData(type, payload);
    return QJsonDocument::fromJson(readDataForResponse(type, m_lastError));
}

QJsonDocument HalvexClient::getVersionJson()
{
    const QByteArray request = QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("json")}}).toJson();
    return calculate(qint8(SolverRequestType::Info), request);
}

// A key that is absent keeps its old text; one whose value is not a string sets an empty text.
void HalvexClient::setHalvexVersion(const QJsonObject &object)
{
    using Setter = void (HalvexClient::*)(const QString &);
    const std::pair<const char *, Setter> keys[] = {{"Date_of_manufacture", &HalvexClient::setDateOfManufacture},
                                                    {"Manufacturer", &HalvexClient::setManufacturer},
                                                    {"Notes", &HalvexClient::setNotes},
                                                    {"Revision", &HalvexClient::setRevision},
                                                    {"Serial_number", &HalvexClient::setSerialNumber},
                                                    {"Use-by_date", &HalvexClient::setUseByDate},
                                                    {"eIFU", &HalvexClient::setEIFU}};
    for (const auto &[key, setter] : keys) {
        const QString name = QLatin1String(key);
        if (object.contains(name))
            (this->*setter)(object.value(name).toString());
    }
}

// A script object can arrive wrapped in a QJSValue, which the JSON conversion needs unwrapped
// first. Anything that is not an object becomes an empty object.
QByteArray HalvexClient::requestText(const QVariant &jsonVariant) const
{
    QVariant plain = jsonVariant;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    return QJsonDocument(QJsonValue::fromVariant(plain).toObject()).toJson(QJsonDocument::Indented);
}

// Callers check the link first. The last reply is replaced on failure too, so an export after a
// failed exchange cannot show the figures of an earlier one.
QJsonDocument HalvexClient::exchangeDiameter(const QByteArray &text)
{
    sendData(qint8(SolverRequestType::Diameter), text);
    const QByteArray payload = readDataForResponse(qint8(SolverRequestType::Diameter), m_lastError);
    m_lastReply = QJsonDocument::fromJson(payload);
    return m_lastReply;
}

QVariant HalvexClient::calculateDiameterResults(const QVariant &jsonVariant)
{
    if (!m_socket.isEncrypted()) {
        qDebug() << "The Halvex is not running!";
        return {};
    }
    if (exchangeDiameter(requestText(jsonVariant)).isEmpty()) {
        qDebug() << "Calculate error:" << m_lastError;
        return {};
    }
    return m_lastReply.toVariant();
}

// Local time to the millisecond as 15 digits with a two-digit year; without an am/pm mark hh runs
// from 00 to 23.
QString HalvexClient::getCurrentTimestamp() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
}

QString HalvexClient::errorCodeToString(int code)
{
    switch (code) {
    case NoError: return QStringLiteral("no error");
    case AlgorithmError: return QStringLiteral("algorithm error");
    case GeneralError: return QStringLiteral("general error");
    case WrongProtocolVersion: return QStringLiteral("wrong client protocol version");
    case NoValidJson: return QStringLiteral("no valid json received");
    case BadRequest: return QStringLiteral("bad request");
    case EncryptionKeyError: return QStringLiteral("the encryption key is not setup correctly");
    default: return QStringLiteral("unknown error");
    }
}

QString HalvexClient::errorMessage(int code)
{
    return QStringLiteral("Halvex sent the error (%1): %2").arg(code).arg(errorCodeToString(code));
}

// The member is set before the signal goes out, so a handler reads the new text; an equal text
// emits nothing.
#define VDX_HALVEX_SETTER(Name, member, signal) \
    void HalvexClient::Name(const QString &v)   \
    {                                           \
        if (member == v)                        \
            return;                             \
        member = v;                             \
        emit signal();                          \
    }
VDX_HALVEX_SETTER(setDateOfManufacture, m_dateOfManufacture, dateOfManufactureChanged)
VDX_HALVEX_SETTER(setManufacturer, m_manufacturer, manufacturerChanged)
VDX_HALVEX_SETTER(setNotes, m_notes, notesChanged)
VDX_HALVEX_SETTER(setRevision, m_revision, revisionChanged)
VDX_HALVEX_SETTER(setSerialNumber, m_serialNumber, serialNumberChanged)
VDX_HALVEX_SETTER(setUseByDate, m_useByDate, useByDateChanged)
VDX_HALVEX_SETTER(setEIFU, m_eIFU, eIFUChanged)
VDX_HALVEX_SETTER(setStudyDocumentData, m_studyDocumentData, studyDocumentDataChanged)
#undef VDX_HALVEX_SETTER
