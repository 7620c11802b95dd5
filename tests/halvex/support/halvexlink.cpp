/*
 * Starts the real solver as a child process, speaks its binary protocol over TLS, and stands up
 * crowds of stubborn connections against it. A test normally starts HalvexProcess first, then
 * opens a HalvexLink on its port; open() runs the TLS and version handshakes that must precede
 * framed requests. Calls on process and link block and need no running event loop, with time
 * limits in milliseconds. LocalCrowd works differently: its sockets live on a thread of their own
 * and are driven by signals, and the counters it shares with the caller are atomic. Links and
 * crowds take their certificates through the same helper.
 */
#include "halvexlink.h"

#include <QDataStream>
#include <QFile>
#include <QJsonDocument>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

namespace halvextest {

namespace {
// A file that can't be opened gives an empty array, so a missing certificate becomes a null
// certificate or an empty authority list instead of an error here.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
const QString certDir = QStringLiteral(VDX_SOLVER_CERT_DIR);
} // namespace

// Binding to port 0 lets the system choose. The probe closes on return, so the port is free at
// that moment but not reserved; 0 means that listening failed.
quint16 freeLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

long allowDescriptors(long wanted)
{
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return -1;
    // A limit that is already high enough stays as it is. With soft 1024, hard 4096 and 10000
    // wanted, the result is 4096.
    if (lim.rlim_cur < rlim_t(wanted)) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, rlim_t(wanted));
        // When raising fails, lim holds a value that was never applied, so the limit in force is
        // read again before it is returned.
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0 && getrlimit(RLIMIT_NOFILE, &lim) != 0)
            return -1;
    }
    return long(lim.rlim_cur);
}

HalvexProcess::~HalvexProcess()
{
    kill();
}

// The first argument must be the port, since port() and the readiness probe rely on it. The 20 s
// limit is tested between attempts, so a slow handshake can run past it. The probe's link closes
// when it goes out of scope, leaving the solver without a connection from here.
bool HalvexProcess::start(const QStringList &arguments, bool waitReady)
{
    QStringList args = arguments;
    if (args.isEmpty()) {
        m_port = freeLocalPort();
        args << QString::number(m_port);
    } else {
        m_port = args.first().toUShort();
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(VDX_HALVEX_PROGRAM), args);
    if (!m_process.waitForStarted(10000))
        return false;
    if (!waitReady)
        return true;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        HalvexLink link;
        if (link.open(m_port))
            return true;
        if (m_process.state() != QProcess::Running)
            return false;
        QThread::msleep(50);
    }
    return false;
}

QByteArray HalvexProcess::standardError()
{
    // Reading drains QProcess's buffer, so the text is collected in m_stderr. It is not cleared by
    // start(), which keeps earlier byte offsets valid; take the current size as `from` to look at
    // new output alone.
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

// The text is checked before the clock, so output that is already there is found even with `ms` 0.
// `from` should fall on a line start, or the tail of a line is compared as if it were whole.
bool HalvexProcess::waitForLine(const QString &line, qsizetype from, int ms)
{
    const QByteArray wanted = line.toLocal8Bit() + '\n';
    QElapsedTimer t;
    t.start();
    for (;;) {
        const QByteArray text = standardError().mid(from);
        const QList<QByteArray> lines = text.split('\n');
        // The last piece of the split is an unfinished line and is left out: "a\nb" offers "a"
        // now, and "b" once its newline arrives.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines.at(i) + '\n' == wanted)
                return true;
        if (t.elapsed() > ms)
            return false;
        // The wait is tied to the current read channel, standard output by default, so error text
        // need not end it early; short slices keep the check frequent.
        m_process.waitForReadyRead(50);
    }
}

// An empty line and a time-out both come back as an empty string.
QString HalvexProcess::waitForAnyLine(qsizetype from, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        const QByteArray text = standardError().mid(from);
        const qsizetype nl = text.indexOf('\n');
        if (nl >= 0)
            return QString::fromLocal8Bit(text.left(nl));
        if (t.elapsed() > ms)
            return {};
        m_process.waitForReadyRead(50);
    }
}

// Waits for the exit after the signal, so the process has normally gone before the destructor or a
// restart goes on. Does nothing when no process runs.
void HalvexProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

namespace {

// The solver's certificate as the one authority, and `identity`'s pair as
// the socket's own.
void presentIdentity(QSslSocket &socket, Identity identity, QSslConfiguration config)
{
    config.setCaCertificates(QSslCertificate::fromData(readFile(certDir + QStringLiteral("/halvex.crt")), QSsl::Pem));
    // Set before the pair below, because a whole configuration replaces the certificate and key
    // the socket holds.
    socket.setSslConfiguration(config);
    if (identity != Identity::None) {
        struct Files
        {
            const char *crt;
            const char *key;
        };
        // A key has to match its certificate. The self-signed forgery was made with the client's
        // key, so it is paired with that key file and not one of its own.
        const Files f = identity == Identity::Client         ? Files{"halvexclient", "halvexclient"}
                        : identity == Identity::Foreign      ? Files{"foreign", "foreign"}
                        : identity == Identity::ForgedIssued ? Files{"forged_issued", "forged_issued"}
                                                             : Files{"forged_self", "halvexclient"};
        const QString dir = certDir + QLatin1Char('/');
        socket.setLocalCertificate(
            QSslCertificate(readFile(dir + QLatin1String(f.crt) + QStringLiteral(".crt")), QSsl::Pem));
        socket.setPrivateKey(QSslKey(readFile(dir + QLatin1String(f.key) + QStringLiteral(".key")), QSsl::Rsa,
                                     QSsl::Pem, QSsl::PrivateKey, QByteArrayLiteral(VDX_SOLVER_CLIENT_KEY_PASSPHRASE)));
    }
    socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

} // namespace

// An empty suite list leaves the configured suites alone. Under TLS 1.3 a client can finish its
// side before the server has judged its certificate, so true doesn't prove that the identity was
// accepted; a refusal may show up at the next read.
bool HalvexLink::connectTls(quint16 port, Identity identity, int ms)
{
    QSslConfiguration config = m_socket.sslConfiguration();
    config.setProtocol(m_protocol);
    if (!m_ciphers.isEmpty()) {
        QList<QSslCipher> ciphers;
        for (const QString &name : m_ciphers)
            ciphers.append(QSslCipher(name));
        config.setCiphers(ciphers);
    }
    presentIdentity(m_socket, identity, config);
    // The host given here is also the name that the solver's certificate is checked against.
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return m_socket.waitForEncrypted(ms);
}

void HalvexLink::limitTls(QSsl::SslProtocol protocol, const QStringList &ciphers)
{
    m_protocol = protocol;
    m_ciphers = ciphers;
}

bool HalvexLink::open(quint16 port)
{
    if (!connectTls(port) || !sendVersion(2))
        return false;
    const std::optional<qint8> verdict = readVerdict();
    return verdict && *verdict == 0;
}

// The version travels as two big-endian bytes without a frame: 2 is sent as 00 02.
bool HalvexLink::sendVersion(qint16 version)
{
    char raw[2];
    qToBigEndian(version, raw);
    return send(QByteArray(raw, 2));
}

// A time-out gives nothing as well, just like a closed connection.
std::optional<qint8> HalvexLink::readVerdict(int ms)
{
    QByteArray b;
    if (!readBytes(1, &b, ms))
        return std::nullopt;
    return qint8(b.at(0));
}

bool HalvexLink::send(const QByteArray &bytes)
{
    if (m_socket.write(bytes) != bytes.size())
        return false;
    // flush() returns false when it had nothing to write, which is fine if the buffer is already
    // empty. Success says nothing about the peer having read the bytes.
    return m_socket.flush() || m_socket.bytesToWrite() == 0;
}

// All waits share one deadline. On failure nothing is consumed and `out` is untouched; bytes
// beyond `n` stay buffered for the next call.
bool HalvexLink::readBytes(qint64 n, QByteArray *out, int ms)
{
    QElapsedTimer t;
    t.start();
    while (m_socket.bytesAvailable() < n) {
        const int left = ms - int(t.elapsed());
        if (left <= 0 || !m_socket.waitForReadyRead(left))
            return false;
    }
    *out = m_socket.read(n);
    return true;
}

// `ms` applies to each of up to three reads, not to their sum. After a failure the stream may
// stand in the middle of a reply, so the link can't be used for further requests.
bool HalvexLink::readReply(Reply *reply, int ms)
{
    QByteArray head;
    if (!readBytes(2, &head, ms))
        return false;
    reply->type = qint8(head.at(0));
    reply->status = qint8(head.at(1));
    reply->hasPayload = reply->type != 0 && (reply->status == 0 || reply->status == -1);
    reply->payload.clear();
    if (!reply->hasPayload)
        return true;
    QByteArray len;
    if (!readBytes(4, &len, ms))
        return false;
    const quint32 n = qFromBigEndian<quint32>(len.constData());
    // QDataStream writes a null byte array as this length with no bytes after it, so hasPayload
    // stays true with an empty payload.
    if (n == 0xFFFFFFFFu)
        return true;
    return readBytes(qint64(n), &reply->payload, ms);
}

// The reply is paired with the request by order alone; its type is left for the caller to compare.
bool HalvexLink::request(qint8 type, const QByteArray &body, Reply *reply, int ms)
{
    return send(frame(type, body)) && readReply(reply, ms);
}

bool HalvexLink::waitForClosed(int ms)
{
    QElapsedTimer t;
    t.start();
    while (m_socket.state() != QAbstractSocket::UnconnectedState) {
        const int left = ms - int(t.elapsed());
        if (left <= 0)
            return false;
        m_socket.waitForReadyRead(qMin(left, 200));
        // Incoming data is thrown away so that it can't pile up while waiting for the close;
        // replies not yet read are lost.
        m_socket.readAll();
    }
    return true;
}

// One type byte, a big-endian 32-bit length, then the body: type 2 with 300 bytes starts 02 00 00
// 01 2C.
QByteArray frame(qint8 type, const QByteArray &body)
{
    QByteArray out(5, char(0));
    out[0] = char(type);
    qToBigEndian<quint32>(quint32(body.size()), out.data() + 1);
    return out + body;
}

// `status` is written only when a payload arrived, so a value set beforehand survives a failed
// exchange.
QJsonObject HalvexLink::requestRecord(qint8 type, const QJsonObject &body, qint8 *status, int ms)
{
    Reply r;
    if (!request(type, QJsonDocument(body).toJson(QJsonDocument::Compact), &r, ms) || !r.hasPayload)
        return {};
    *status = r.status;
    return QJsonDocument::fromJson(r.payload).object();
}

QByteArray helloOpening()
{
    return QByteArray::fromHex("16030100c8010000c40303") + QByteArray(200, '\x5a');
}

// Runs on the crowd's thread once started. Callbacks name a peer by slot, because its socket is
// replaced on every reconnect while the vector keeps its size.
class LocalCrowd::Peers : public QObject
{
    Q_OBJECT
public:
    Peers(quint16 port, int size, const CrowdHabit &habit) : m_port(port), m_habit(habit), m_peers(size_t(size)) {}

    void start()
    {
        if (!m_habit.drip.isEmpty()) {
            auto *drip = new QTimer(this);
            connect(drip, &QTimer::timeout, this, &Peers::dripOne);
            drip->start(m_habit.dripMs);
        }
        for (size_t i = 0; i < m_peers.size(); ++i)
            open(i);
    }
    void stop()
    {
        // Set first, so that a reopen still pending finds the flag in open() and creates no new
        // socket.
        m_stopping = true;
        // Direct children only: a TLS socket's own plain socket goes with it.
        qDeleteAll(findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly));
        qDeleteAll(findChildren<QTimer *>());
    }
    QAtomicInt connectedOnce{0};
    QAtomicInt dropped{0};

private:
    struct Peer
    {
        QTcpSocket *socket = nullptr;
        qsizetype sent = 0;
        bool up = false;   // this socket got connected
        bool seen = false; // some socket of this peer got connected
    };

    void send(Peer &peer)
    {
        if (peer.sent < m_habit.drip.size() && peer.socket->state() == QAbstractSocket::ConnectedState)
            peer.socket->write(m_habit.drip.constData() + peer.sent++, 1);
    }
    // One timer serves the whole crowd, so the gap between a peer's first and second byte can be
    // shorter than dripMs. Peers waiting to reopen have no socket and are skipped.
    void dripOne()
    {
        for (Peer &peer : m_peers)
            if (peer.socket)
                send(peer);
    }
    void open(size_t slot)
    {
        if (m_stopping)
            return;
        const auto onUp = [this, slot] {
            Peer &peer = m_peers[slot];
            peer.up = true;
            if (!peer.seen) {
                peer.seen = true;
                connectedOnce.fetchAndAddRelease(1);
            }
            send(peer);
        };
        QTcpSocket *socket = nullptr;
        if (m_habit.authenticate) {
            auto *tls = new QSslSocket(this);
            presentIdentity(*tls, Identity::Client, tls->sslConfiguration());
            connect(tls, &QSslSocket::encrypted, this, onUp);
            socket = tls;
        } else {
            socket = new QTcpSocket(this);
            connect(socket, &QTcpSocket::connected, this, onUp);
        }
        // A new socket starts the drip from its first byte, but `seen` carries over so that
        // connectedOnce counts a peer once.
        m_peers[slot] = Peer{socket, 0, false, m_peers[slot].seen};
        const auto again = [this, socket, slot] {
            if (m_peers[slot].up)
                dropped.fetchAndAddRelease(1);
            // One failure can raise both errorOccurred and disconnected. Cutting the connections
            // makes this run once per socket; deletion is deferred because the socket is still
            // emitting.
            socket->disconnect(this);
            socket->deleteLater();
            m_peers[slot].socket = nullptr;
            QTimer::singleShot(m_habit.reopenMs, this, [this, slot] { open(slot); });
        };
        connect(socket, &QTcpSocket::disconnected, this, again);
        connect(socket, &QTcpSocket::errorOccurred, this, again);
        if (m_habit.authenticate)
            static_cast<QSslSocket *>(socket)->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
        else
            socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    CrowdHabit m_habit;
    std::vector<Peer> m_peers;
    bool m_stopping = false;
};

// start() is queued to the new thread, so sockets and timers are created where they live. The
// constructor returns without waiting for connections; poll connectedOnce() for them.
LocalCrowd::LocalCrowd(quint16 port, int size, const CrowdHabit &habit)
    : m_peers(std::make_unique<Peers>(port, size, habit)), m_thread(std::make_unique<QThread>())
{
    m_peers->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(m_peers.get(), [this] { m_peers->start(); });
}

// The sockets must be deleted on their own thread, so this blocks until stop() has run there, and
// the thread has to end before its QThread is destroyed.
LocalCrowd::~LocalCrowd()
{
    QMetaObject::invokeMethod(
        m_peers.get(), [this] { m_peers->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

int LocalCrowd::connectedOnce() const
{
    return m_peers->connectedOnce.loadAcquire();
}

int LocalCrowd::dropped() const
{
    return m_peers->dropped.loadAcquire();
}

} // namespace halvextest

#include "halvexlink.moc"
