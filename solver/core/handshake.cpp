#include "handshake.h"

#include "diagnostics.h"
#include "protocol.h"
#include "settings.h"

#include <QFile>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslKey>
#include <QtEndian>

#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace halvex {

void closeDescriptor(qintptr descriptor)
{
#ifdef Q_OS_WIN
    ::closesocket(SOCKET(descriptor));
#else
    ::close(int(descriptor));
#endif
}

namespace {

QByteArray resource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both ends are ours: TLS 1.3, or TLS 1.2 with forward secrecy and an AEAD
// cipher; nothing older or weaker is offered.
QList<QSslCipher> strongCiphers()
{
    QList<QSslCipher> out;
    for (const QSslCipher &c : QSslConfiguration::supportedCiphers()) {
        const QString name = c.name();
        const bool tls13 = c.protocol() == QSsl::TlsV1_3 || name.startsWith(QLatin1String("TLS_"));
        const bool ecdheAead = name.startsWith(QLatin1String("ECDHE-"))
                               && (name.contains(QLatin1String("-GCM-")) || name.contains(QLatin1String("CHACHA20")));
        if (tls13 || ecdheAead)
            out.append(c);
    }
    return out;
}

// True when the kernel already holds, unread, a whole TLS record carrying a
// whole ClientHello. A client writes its hello in one go the moment it is
// connected; a peer that drips one never gets this far before its deadline.
// Only looked at, never taken: TLS reads the same bytes afterwards.
bool wholeHelloBuffered(qintptr descriptor)
{
#ifdef Q_OS_WIN
    Q_UNUSED(descriptor);
    return false;
#else
    constexpr int kRecordHeader = 5, kMessageHeader = 4;
    unsigned char head[kRecordHeader + kMessageHeader];
    if (::recv(int(descriptor), head, sizeof head, MSG_PEEK | MSG_DONTWAIT) != ssize_t(sizeof head))
        return false;
    const int recordLength = (head[3] << 8) | head[4];
    const int messageLength = (head[6] << 16) | (head[7] << 8) | head[8];
    constexpr unsigned char kHandshakeRecord = 0x16, kClientHello = 0x01;
    if (head[0] != kHandshakeRecord || head[1] != 0x03 || head[5] != kClientHello
        || kMessageHeader + messageLength > recordLength)
        return false;
    int buffered = 0;
    return ::ioctl(int(descriptor), FIONREAD, &buffered) == 0 && buffered >= kRecordHeader + recordLength;
#endif
}

// Whether the peer has sent anything that waits unread, in the socket's
// buffers or still in the kernel's.
bool anythingWaiting(QSslSocket &socket)
{
    if (socket.bytesAvailable() > 0 || socket.encryptedBytesAvailable() > 0)
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    int buffered = 0;
    return ::ioctl(int(socket.socketDescriptor()), FIONREAD, &buffered) == 0 && buffered > 0;
#endif
}

} // namespace

PendingConnection::PendingConnection(QObject *parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &PendingConnection::onDeadline);
}

PendingConnection::~PendingConnection()
{
    m_firstBytes.reset();
    if (m_descriptor != -1)
        closeDescriptor(m_descriptor);
}

std::unique_ptr<QSslSocket> PendingConnection::takeSocket()
{
    m_socket->disconnect(this);
    // A served connection reads its requests whole, as it always did.
    m_socket->setReadBufferSize(0);
    return std::move(m_socket);
}

bool PendingConnection::configureTls()
{
    // Read once and kept: a handshake then needs no descriptor beyond its
    // socket, which matters most when the process is short of them. Only a
    // complete set is kept, so a failure is reported again on the next try.
    static std::optional<QSslConfiguration> material;
    if (!material) {
        const QList<QSslCertificate> client =
            QSslCertificate::fromData(resource(QStringLiteral(":/file/halvexclient.crt")), QSsl::Pem);
        if (client.size() != 1) {
            writeDiagnostic(QStringLiteral("can't load the client ssl certificate."));
            return false;
        }
        // The client's own certificate is the one and only authority trusted, so
        // no system authority can vouch for a peer; being a leaf, it vouches for
        // nothing but itself, and the peer is compared with it exactly as well.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(client);
        config.setProtocol(QSsl::TlsV1_2OrLater);
        config.setCiphers(strongCiphers());
        config.setLocalCertificate(QSslCertificate(resource(QStringLiteral(":/file/halvex.crt")), QSsl::Pem));

        // A key that cannot be read or unlocked would only fail the TLS handshake
        // with an obscure message; say what is wrong instead.
        QFile keyFile(settings::keyFile());
        const QSslKey key =
            keyFile.open(QIODevice::ReadOnly)
                ? QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, settings::keyPassPhrase().toUtf8())
                : QSslKey();
        if (key.isNull()) {
            writeDiagnostic(QStringLiteral("can't load the ssl private key."));
            return false;
        }
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        material = config;
    }
    m_socket->setSslConfiguration(*material);
    return true;
}

void PendingConnection::start(qintptr socketDescriptor)
{
    m_descriptor = socketDescriptor;
    m_deadline.start(kFirstBytesTimeoutMs);
    m_firstBytes = std::make_unique<QSocketNotifier>(socketDescriptor, QSocketNotifier::Read);
    // Readable also when the peer closed without a word: the socket then says so.
    connect(m_firstBytes.get(), &QSocketNotifier::activated, this, [this] {
        if (m_state == State::Waiting)
            QMetaObject::invokeMethod(this, &PendingConnection::beginTls, Qt::QueuedConnection);
        m_firstBytes->setEnabled(false);
    });
}

void PendingConnection::beginTls()
{
    if (m_state != State::Waiting)
        return;
    // One notifier per descriptor: the socket's own takes over.
    m_firstBytes.reset();
    m_state = State::Tls;
    m_deadline.start(kHandshakeTimeoutMs);
    m_socket = std::make_unique<QSslSocket>();
    const qintptr descriptor = std::exchange(m_descriptor, -1);
    if (!m_socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        closeDescriptor(descriptor);
        finish(m_socket->errorString());
        return;
    }
    m_socket->setReadBufferSize(kHandshakeReadBufferBytes);
    if (!configureTls()) {
        finish(QString());
        return;
    }
    // Only a whole hello gets an answer: a peer dripping one never does.
    connect(m_socket.get(), &QSslSocket::encryptedBytesWritten, this, [this] { m_heard = true; });
    connect(m_socket.get(), &QSslSocket::encrypted, this, &PendingConnection::onEncrypted);
    connect(m_socket.get(), &QSslSocket::readyRead, this, &PendingConnection::onReadyRead);
    connect(m_socket.get(), &QSslSocket::errorOccurred, this, &PendingConnection::onError);
    connect(m_socket.get(), &QSslSocket::disconnected, this,
            [this] { onError(QAbstractSocket::RemoteHostClosedError); });
    m_socket->startServerEncryption();
}

void PendingConnection::onEncrypted()
{
    if (m_state != State::Tls)
        return;
    const QList<QSslCertificate> pinned = m_socket->sslConfiguration().caCertificates();
    if (pinned.size() != 1 || m_socket->peerCertificate() != pinned.first()) {
        finish(QStringLiteral("the client certificate is not the one this solver trusts."));
        return;
    }
    m_state = State::Version;
    m_authenticated.start();
    onReadyRead(); // the version may have come with the end of the TLS handshake
}

void PendingConnection::onReadyRead()
{
    if (m_state == State::Lingering) {
        finish(QString());
        return;
    }
    if (m_state != State::Version || m_socket->bytesAvailable() < 2)
        return;
    char raw[2];
    if (m_socket->read(raw, 2) != 2) {
        finish(QString());
        return;
    }
    const qint16 version = qFromBigEndian<qint16>(raw);
    const char verdict =
        version == kProtocolVersion ? char(ServerError::NoError) : char(ServerError::WrongProtocolVersion);
    m_socket->write(&verdict, 1);
    // Out now: a write left queued would not follow the socket to its thread.
    m_socket->flush();
    if (version == kProtocolVersion) {
        // Bytes sent with the version stay buffered for the connection's thread.
        m_state = State::Done;
        m_deadline.stop();
        emit accepted(this);
        return;
    }
    writeDiagnostic(
        QStringLiteral("client sent streaming version %1, expected version is %2.").arg(version).arg(kProtocolVersion));
    // The verdict goes out; the connection ends at the client's next bytes or after a while.
    m_state = State::Lingering;
    m_deadline.start(kWrongVersionLingerMs);
}

void PendingConnection::onError(QAbstractSocket::SocketError error)
{
    switch (m_state) {
    case State::Tls:
        // As a failed TLS set-up always was: the socket's own words.
        finish(m_socket->errorString());
        break;
    case State::Version:
    case State::Lingering:
        finish(error == QAbstractSocket::RemoteHostClosedError ? QString() : m_socket->errorString());
        break;
    case State::Waiting: // no socket yet
    case State::Done: break;
    }
}

void PendingConnection::onDeadline()
{
    // A peer that never spoke is no client: dropped without a word.
    if (m_state == State::Waiting)
        finish(QString());
    else if (m_state == State::Tls || m_state == State::Version)
        finish(QStringLiteral("the client did not complete its handshake within %1 ms.").arg(kHandshakeTimeoutMs));
    else if (m_state == State::Lingering)
        finish(QString());
}

PendingConnection::Standing PendingConnection::standing()
{
    switch (m_state) {
    case State::Waiting:
        // Accepted in a burst, a client may not have written its hello yet;
        // by the time it would be turned out, it has.
        m_heard = m_heard || wholeHelloBuffered(m_descriptor);
        return m_heard ? Standing::Heard : Standing::Unheard;
    case State::Tls:
        // Until TLS reads the hello it waits in the system; once read, it is
        // answered at once (an answer still queued counts too).
        m_heard = m_heard || m_socket->encryptedBytesToWrite() > 0 || wholeHelloBuffered(m_socket->socketDescriptor());
        return m_heard ? Standing::Heard : Standing::Unheard;
    case State::Version:
        // Whatever it sent may be its version, which is read on the next turn.
        if (anythingWaiting(*m_socket) || m_authenticated.elapsed() < kVersionPromptMs)
            return Standing::Authenticated;
        return m_authenticated.elapsed() < kVersionGraceMs ? Standing::Quiet : Standing::Unheard;
    case State::Lingering:
    case State::Done: break;
    }
    return Standing::Over;
}

void PendingConnection::drop()
{
    finish(QString());
}

void PendingConnection::finish(const QString &diagnostic)
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_deadline.stop();
    if (!diagnostic.isEmpty())
        writeDiagnostic(diagnostic);
    m_firstBytes.reset();
    if (m_descriptor != -1)
        closeDescriptor(std::exchange(m_descriptor, -1));
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    emit ended(this);
}

} // namespace halvex
