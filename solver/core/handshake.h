#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace halvex {

// The handshake of one accepted connection, driven by the main thread's event
// loop without a thread of its own: TLS with the pinned client certificate,
// then the version. Every step is bounded by one deadline, so a peer that
// stalls costs one descriptor for a few seconds and nothing else.
class PendingConnection : public QObject
{
    Q_OBJECT
public:
    explicit PendingConnection(QObject *parent = nullptr);
    ~PendingConnection() override;

    // Takes over the accepted descriptor and starts the handshake; the result
    // comes back as `accepted` or `ended` (never from within this call).
    void start(qintptr socketDescriptor);
    // After `accepted`: the encrypted socket, without parent, for the
    // connection's own thread.
    std::unique_ptr<QSslSocket> takeSocket();

signals:
    // The version was accepted; the socket is ready to be served.
    void accepted(halvex::PendingConnection *self);
    // The handshake ended without a connection to serve.
    void ended(halvex::PendingConnection *self);

private:
    enum class State { Tls, Version, Lingering, Done };

    bool configureTls();
    void onEncrypted();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onDeadline();
    void finish(const QString &diagnostic);

    std::unique_ptr<QSslSocket> m_socket;
    QTimer m_deadline;
    State m_state = State::Tls;
};

} // namespace halvex
