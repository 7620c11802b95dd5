#pragma once

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace halvex {

// Closes a native socket descriptor that no socket object owns.
void closeDescriptor(qintptr descriptor);

// The handshake of one accepted connection, driven by the main thread's event
// loop without a thread of its own: the first bytes, TLS with the pinned
// client certificate, then the version. Until its first bytes arrive the
// connection is a descriptor under watch, nothing more; from then on what it
// may hold is bounded. Every step has a deadline, so a peer that stalls costs
// one descriptor for a few seconds.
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

    // How far the peer has shown itself to be a client, least first: what a
    // full server turns out to make room for a newcomer.
    enum class Standing {
        Over,          // refused; only its verdict is still on its way
        Unheard,       // has sent nothing, or part of a TLS hello; or presented
                       // the pinned certificate and then kept silent
        Quiet,         // presented the pinned certificate a while ago and has
                       // sent nothing since
        Heard,         // sent its whole hello at once, or had it answered
        Authenticated, // presented the pinned certificate; its version is awaited
    };
    // Looks at the bytes waiting for a peer not heard from yet, without
    // taking them.
    Standing standing();
    // Ends the handshake at once, without a word; `ended` comes before this
    // returns. Everything runs in this thread, so no step of the handshake
    // can be under way meanwhile.
    void drop();

signals:
    // The version was accepted; the socket is ready to be served.
    void accepted(halvex::PendingConnection *self);
    // The handshake ended without a connection to serve.
    void ended(halvex::PendingConnection *self);

private:
    enum class State { Waiting, Tls, Version, Lingering, Done };

    bool configureTls();
    void beginTls();
    void onEncrypted();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onDeadline();
    void finish(const QString &diagnostic);

    qintptr m_descriptor = -1; // owned until the socket takes it
    std::unique_ptr<QSocketNotifier> m_firstBytes;
    std::unique_ptr<QSslSocket> m_socket;
    QTimer m_deadline;
    // Since the pinned certificate was shown.
    QElapsedTimer m_authenticated;
    State m_state = State::Waiting;
    // The peer's whole hello was seen waiting unread, or was answered.
    bool m_heard = false;
};

} // namespace halvex
