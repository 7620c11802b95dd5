#pragma once

// Test and benchmark side of the solver link: starts the real halvex program on
// a free local port and talks to it over TLS with the generated certificates.

#include <QByteArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslSocket>
#include <QStringList>

#include <memory>
#include <optional>

class QThread;

namespace halvextest {

quint16 freeLocalPort();
// Raises this process's soft limit of open descriptors to `wanted`, as far as
// the hard limit lets it; returns the soft limit then (-1 when unknown).
long allowDescriptors(long wanted);

class HalvexProcess
{
public:
    ~HalvexProcess();
    // Starts halvex with the given arguments (by default a fresh free port)
    // and, when `waitReady`, waits until it completes a handshake.
    bool start(const QStringList &arguments = {}, bool waitReady = true);
    quint16 port() const { return m_port; }
    QProcess &process() { return m_process; }
    // Everything the program wrote to its standard error stream so far.
    QByteArray standardError();
    // Waits until the standard error holds `line` as a whole line, after `from` bytes.
    bool waitForLine(const QString &line, qsizetype from, int ms = 5000);
    // Waits for the first line written after `from` bytes; empty on time-out.
    QString waitForAnyLine(qsizetype from, int ms = 5000);
    void kill();

private:
    QProcess m_process;
    QByteArray m_stderr;
    quint16 m_port = 0;
};

// Client: the pinned client pair. Foreign: an unrelated pair. ForgedIssued: a
// certificate issued by the client's certificate. ForgedSelf: a certificate
// self-signed with the client's own key. None: no certificate at all.
enum class Identity { Client, Foreign, ForgedIssued, ForgedSelf, None };

struct Reply
{
    qint8 type = 0;
    qint8 status = 0;
    bool hasPayload = false;
    QByteArray payload;
};

class HalvexLink
{
public:
    // TLS connection to 127.0.0.1:port presenting `identity`.
    bool connectTls(quint16 port, Identity identity = Identity::Client, int ms = 10000);
    // Limits what the next connectTls offers: one protocol and, when given, these suites only.
    void limitTls(QSsl::SslProtocol protocol, const QStringList &ciphers = {});
    // TLS connection plus the version handshake; true when the verdict is 0.
    bool open(quint16 port);
    bool sendVersion(qint16 version);
    // The verdict byte, or nothing when the connection ended first.
    std::optional<qint8> readVerdict(int ms = 10000);
    bool send(const QByteArray &bytes);
    bool request(qint8 type, const QByteArray &body, Reply *reply, int ms = 10000);
    // Sends a JSON request and returns the record of its reply (empty when no
    // reply came) with the reply's status.
    QJsonObject requestRecord(qint8 type, const QJsonObject &body, qint8 *status, int ms = 60000);
    // Reads one reply; a payload follows statuses 0 and -1 of non-zero types.
    bool readReply(Reply *reply, int ms = 10000);
    bool readBytes(qint64 n, QByteArray *out, int ms);
    // True when the peer closed the connection within `ms`.
    bool waitForClosed(int ms = 10000);
    QSslSocket &socket() { return m_socket; }

private:
    QSslSocket m_socket;
    QSsl::SslProtocol m_protocol = QSsl::SecureProtocols;
    QStringList m_ciphers;
};

QByteArray frame(qint8 type, const QByteArray &body);

// The opening of a TLS ClientHello record (a handshake record of 200 bytes),
// for peers that never send it whole.
QByteArray helloOpening();

// How the peers of a crowd behave once connected.
struct CrowdHabit
{
    // Sent one byte at a time, the first at once and then one every `dripMs`;
    // nothing when empty.
    QByteArray drip;
    int dripMs = 1000;
    // The pause before a peer the solver dropped connects again.
    int reopenMs = 50;
    // Completes TLS with the client's own certificate, which every
    // installation holds, and then says nothing: no version, no request.
    bool authenticate = false;
};

// Local programs that connect to the solver and never finish a handshake, on
// a thread of their own: each one the solver drops connects again, so the
// crowd keeps standing until it is destroyed. By default they say nothing.
// A peer counts as connected once it is connected (or, authenticating, once
// its TLS handshake is done).
class LocalCrowd
{
public:
    LocalCrowd(quint16 port, int size, const CrowdHabit &habit = {});
    ~LocalCrowd();
    LocalCrowd(const LocalCrowd &) = delete;
    LocalCrowd &operator=(const LocalCrowd &) = delete;
    // How many of the crowd have been connected at least once.
    int connectedOnce() const;
    // How many times the solver has closed a connection of the crowd.
    int dropped() const;

private:
    class Peers;
    std::unique_ptr<Peers> m_peers;
    std::unique_ptr<QThread> m_thread;
};

} // namespace halvextest
