#pragma once

#include "protocol.h"

#include <QAbstractSocket>
#include <QJsonDocument>
#include <QObject>
#include <QSslSocket>

#include <memory>

namespace halvex {

// The worker of one connection. It lives entirely in its connection thread and
// takes over a socket whose TLS and version handshake are done: framing and
// the requests' handling.
class HalvexThread : public QObject
{
    Q_OBJECT
public:
    HalvexThread();
    ~HalvexThread() override;

    // Takes over the socket (already in this thread); false when it is no
    // longer connected, which ends the connection.
    bool setupConnection(std::unique_ptr<QSslSocket> connected);
    // Handles one complete request and writes its reply.
    void handleRequest(qint8 type, const QJsonDocument &doc);

signals:
    void sig_quit();
    void sig_quitApp();

public slots:
    void slot_errorOccurred(QAbstractSocket::SocketError error);
    void handleNewData();

private:
    std::unique_ptr<QSslSocket> socket;
    RequestFramer framer;
    QByteArray buffered;
};

} // namespace halvex
