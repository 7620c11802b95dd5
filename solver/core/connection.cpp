#include "connection.h"

#include "diagnostics.h"
#include "requests.h"
#include "settings.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QtEndian>

namespace halvex {

HalvexThread::HalvexThread() = default;

bool HalvexThread::loadTlsMaterial()
{
    QFile clientCert(QStringLiteral(":/file/halvexclient.crt"));
    if (!clientCert.open(QIODevice::ReadOnly)) {
        writeDiagnostic(QStringLiteral("can't load the client ssl certificate."));
        return false;
    }
    // The client's own certificate is the one and only authority trusted, so
    // no system authority can vouch for a peer.
    QSslConfiguration config = socket.sslConfiguration();
    config.setCaCertificates(QSslCertificate::fromData(clientCert.readAll(), QSsl::Pem));
    socket.setSslConfiguration(config);

    QFile ownCert(QStringLiteral(":/file/halvex.crt"));
    if (ownCert.open(QIODevice::ReadOnly))
        socket.setLocalCertificate(QSslCertificate(ownCert.readAll(), QSsl::Pem));

    // A key that cannot be read or unlocked would only fail the TLS handshake
    // with an obscure message; say what is wrong instead.
    QFile keyFile(settings::keyFile());
    const QSslKey key = keyFile.open(QIODevice::ReadOnly)
        ? QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, settings::keyPassPhrase().toUtf8())
        : QSslKey();
    if (key.isNull()) {
        writeDiagnostic(QStringLiteral("can't load the ssl private key."));
        return false;
    }
    socket.setPrivateKey(key);
    socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return true;
}

bool HalvexThread::setupConnection(qint64 socketDescriptor)
{
    if (!socket.setSocketDescriptor(qintptr(socketDescriptor), QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        writeDiagnostic(socket.errorString());
        return false;
    }
    if (!loadTlsMaterial())
        return false;

    socket.startServerEncryption();
    if (!socket.waitForEncrypted(kTlsTimeoutMs)) {
        writeDiagnostic(socket.errorString());
        return false;
    }
    while (socket.bytesAvailable() < 2) {
        if (!socket.waitForReadyRead(kTlsTimeoutMs))
            return false;
    }
    char raw[2];
    if (socket.read(raw, 2) != 2)
        return false;
    const qint16 version = qFromBigEndian<qint16>(raw);
    const char verdict = version == kProtocolVersion ? char(ServerError::NoError) : char(ServerError::WrongProtocolVersion);
    socket.write(&verdict, 1);

    if (version != kProtocolVersion) {
        writeDiagnostic(QStringLiteral("client sent streaming version %1, expected version is %2.")
                            .arg(version).arg(kProtocolVersion));
        socket.flush();
        socket.waitForReadyRead(kWrongVersionLingerMs);
        return false;
    }
    connect(&socket, &QSslSocket::errorOccurred, this, &HalvexThread::slot_errorOccurred, Qt::UniqueConnection);
    connect(&socket, &QSslSocket::errorOccurred, this, &HalvexThread::sig_quit, Qt::UniqueConnection);
    connect(&socket, &QSslSocket::disconnected, this, &HalvexThread::sig_quit, Qt::UniqueConnection);
    connect(&socket, &QSslSocket::readyRead, this, &HalvexThread::handleNewData, Qt::UniqueConnection);
    return true;
}

void HalvexThread::slot_errorOccurred(QAbstractSocket::SocketError error)
{
    if (error != QAbstractSocket::RemoteHostClosedError)
        writeDiagnostic(socket.errorString());
}

void HalvexThread::handleNewData()
{
    if (framer.quitSeen())
        return;
    buffered.append(socket.readAll());
    QList<FrameEvent> events;
    framer.feed(buffered, events);
    for (const FrameEvent &e : events) {
        switch (e.kind) {
        case FrameEvent::Request:
            // Text that is not JSON parses to a null document; the handlers answer it.
            handleRequest(e.type, QJsonDocument::fromJson(e.body));
            break;
        case FrameEvent::Oversized:
            writeDiagnostic(QStringLiteral("received an ill formed json."));
            socket.write(buildReply(e.type, ServerError::NoValidJson));
            break;
        case FrameEvent::Unknown:
            // Whatever arrived with the unknown type is dropped with it.
            socket.readAll();
            socket.write(buildReply(0, ServerError::BadRequest));
            writeDiagnostic(QStringLiteral("received the unkown request number %1.").arg(int(e.type)));
            break;
        case FrameEvent::Quit:
            buffered.clear();
            socket.disconnectFromHost();
            emit sig_quitApp();
            return;
        }
    }
}

void HalvexThread::handleRequest(qint8 type, const QJsonDocument &doc)
{
    const QByteArray reply = replyToRequest(type, doc);
    if (!reply.isEmpty())
        socket.write(reply);
}

} // namespace halvex
