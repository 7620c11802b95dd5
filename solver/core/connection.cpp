#include "connection.h"

#include "diagnostics.h"
#include "requests.h"

namespace halvex {

HalvexThread::HalvexThread() = default;

HalvexThread::~HalvexThread() = default;

bool HalvexThread::setupConnection(std::unique_ptr<QSslSocket> connected)
{
    socket = std::move(connected);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    QSslSocket *s = socket.get();
    connect(s, &QSslSocket::errorOccurred, this, &HalvexThread::slot_errorOccurred, Qt::UniqueConnection);
    connect(s, &QSslSocket::errorOccurred, this, &HalvexThread::sig_quit, Qt::UniqueConnection);
    connect(s, &QSslSocket::disconnected, this, &HalvexThread::sig_quit, Qt::UniqueConnection);
    connect(s, &QSslSocket::readyRead, this, &HalvexThread::handleNewData, Qt::UniqueConnection);
    // What came with the version or after it, before the socket came to this
    // thread, was read already and announces itself no more: it is framed
    // as soon as this thread's loop runs, instead of when more data comes.
    if (s->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HalvexThread::handleNewData, Qt::QueuedConnection);
    return true;
}

void HalvexThread::slot_errorOccurred(QAbstractSocket::SocketError error)
{
    if (error != QAbstractSocket::RemoteHostClosedError)
        writeDiagnostic(socket->errorString());
}

void HalvexThread::handleNewData()
{
    if (framer.quitSeen())
        return;
    buffered.append(socket->readAll());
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
            socket->write(buildReply(e.type, ServerError::NoValidJson));
            break;
        case FrameEvent::Unknown:
            // Whatever arrived with the unknown type is dropped with it.
            socket->readAll();
            socket->write(buildReply(0, ServerError::BadRequest));
            writeDiagnostic(QStringLiteral("received the unkown request number %1.").arg(int(e.type)));
            break;
        case FrameEvent::Quit:
            buffered.clear();
            socket->disconnectFromHost();
            emit sig_quitApp();
            return;
        }
    }
}

void HalvexThread::handleRequest(qint8 type, const QJsonDocument &doc)
{
    const QByteArray reply = replyToRequest(type, doc);
    if (!reply.isEmpty())
        socket->write(reply);
}

} // namespace halvex
