#pragma once

#include "protocol.h"

#include <QAbstractSocket>
#include <QJsonDocument>
#include <QObject>
#include <QSslSocket>

namespace halvex {

// The worker of one connection. It lives entirely in its connection thread:
// TLS set-up, version handshake, framing and the requests' handling.
class HalvexThread : public QObject
{
    Q_OBJECT
public:
    HalvexThread();

    // TLS set-up and version handshake, blocking; false ends the connection.
    bool setupConnection(qint64 socketDescriptor);
    // Handles one complete request and writes its reply.
    void handleRequest(qint8 type, const QJsonDocument &doc);

signals:
    void sig_quit();
    void sig_quitApp();

public slots:
    void slot_errorOccurred(QAbstractSocket::SocketError error);
    void handleNewData();

private:
    bool loadTlsMaterial();

    QSslSocket socket;
    RequestFramer framer;
    QByteArray buffered;
};

} // namespace halvex
