#include "server.h"

#include "connection.h"
#include "diagnostics.h"
#include "handshake.h"
#include "protocol.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace halvex {

namespace {

using ConnectionThread = ThreadObject<HalvexThread, std::unique_ptr<QSslSocket>>;

int openSpare()
{
#ifdef Q_OS_WIN
    return -1;
#else
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
#endif
}

// Descriptors kept free for what a served connection needs besides its
// socket (its thread's wake-up descriptor, files the TLS set-up reads).
constexpr qintptr kDescriptorReserve = 4;

// Descriptors are handed out lowest first, so an accepted one this close to
// the limit means the process has hardly any left.
bool nearDescriptorLimit(qintptr d)
{
#ifdef Q_OS_WIN
    Q_UNUSED(d);
    return false;
#else
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return false;
    return d >= qintptr(lim.rlim_cur) - kDescriptorReserve;
#endif
}

constexpr int kAcceptRetryMs = 200;
constexpr qint64 kRefusalNoteMs = 1000;

} // namespace

HalvexSslServer::HalvexSslServer(QObject *parent) : QTcpServer(parent), m_spare(openSpare())
{
    setListenBacklogSize(kListenBacklog);
    // Accepting holds while a connection waits on the pending list, which
    // this server otherwise leaves empty: a burst is cut short with a marker.
    setMaxPendingConnections(1);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &HalvexSslServer::retryAccepting);
    connect(this, &QTcpServer::acceptError, this, &HalvexSslServer::onAcceptError);
}

HalvexSslServer::~HalvexSslServer()
{
    qDeleteAll(m_pending);
    m_pending.clear();
    if (m_spare >= 0)
        closeDescriptor(m_spare);
}

void HalvexSslServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_acceptedInTurn++ == 0)
        QMetaObject::invokeMethod(this, &HalvexSslServer::nextTurn, Qt::QueuedConnection);
    else if (m_acceptedInTurn == kAcceptsPerTurn)
        addPendingConnection(new QTcpSocket(this)); // this one is still handled
    if (m_draining) {
        // Accepted on the spare descriptor only to be closed; take the spare back.
        refuse(socketDescriptor, "the solver is out of descriptors");
        m_draining = false;
        if (m_spare < 0)
            m_spare = openSpare();
        return;
    }
    if (nearDescriptorLimit(socketDescriptor)) {
        refuse(socketDescriptor, "the solver is out of descriptors");
        return;
    }
    // Connections still in their handshake do not count here: idle peers
    // must not keep a client out.
    if (m_live >= kMaxConnections) {
        refuse(socketDescriptor, "too many connections open");
        return;
    }
    if (m_pending.size() >= kMaxHandshakes && !makeRoom()) {
        refuse(socketDescriptor, "too many handshakes under way");
        return;
    }
    auto *pending = new PendingConnection(this);
    m_pending.append(pending);
    // Queued: the verdict is given from within the socket's own reading,
    // which goes on with the socket after the slot returns; moved to its
    // thread there, the socket would be read by two threads at once, and a
    // request the client sent on the verdict could be taken in by this one
    // and never answered.
    connect(pending, &PendingConnection::accepted, this, &HalvexSslServer::startThread, Qt::QueuedConnection);
    connect(pending, &PendingConnection::ended, this, [this](PendingConnection *p) {
        m_pending.removeOne(p);
        p->deleteLater();
    });
    pending->start(socketDescriptor);
}

bool HalvexSslServer::makeRoom()
{
    // Any local program may fill every place and take each one back the
    // moment it is let go; turning the newcomer away would then keep the
    // suite's client out for good. So the newcomer takes the place of the
    // oldest peer not heard from (one that says nothing or drips its hello),
    // else of the oldest whose hello was heard. A peer that has shown the
    // client's certificate and sends its version is never turned out for an
    // unknown one; that certificate ships with every installation, so one
    // that shows it and then keeps silent counts as not heard from. Peers
    // that show it faster than they are turned out would otherwise leave
    // only peers in their TLS handshake to turn out, the client among them
    // when the machine is busy: one that has kept silent for a while since
    // goes before those.
    PendingConnection *victim = nullptr;
    PendingConnection *oldestQuiet = nullptr;
    PendingConnection *oldestHeard = nullptr;
    for (PendingConnection *p : std::as_const(m_pending)) { // oldest first
        const PendingConnection::Standing s = p->standing();
        if (s <= PendingConnection::Standing::Unheard) {
            victim = p;
            break;
        }
        if (s == PendingConnection::Standing::Quiet && !oldestQuiet)
            oldestQuiet = p;
        if (s == PendingConnection::Standing::Heard && !oldestHeard)
            oldestHeard = p;
    }
    if (!victim)
        victim = oldestQuiet ? oldestQuiet : oldestHeard;
    if (!victim)
        return false;
    victim->drop(); // leaves m_pending through `ended`
    note(m_dropped, QStringLiteral("dropped %1 handshake(s) for newer connections."));
    return true;
}

void HalvexSslServer::startThread(PendingConnection *pending)
{
    m_pending.removeOne(pending);
    std::unique_ptr<QSslSocket> socket = pending->takeSocket();
    pending->deleteLater();
    if (m_live >= kMaxConnections) {
        socket->abort();
        refuse(-1, "too many connections open");
        return;
    }
    QSslSocket *raw = socket.get();
    auto *thread = new ConnectionThread(std::move(socket), this);
    // The socket goes with its connection: from here on only that thread touches it.
    raw->moveToThread(thread);
    thread->setObjectName(QStringLiteral("HalvexClientConnection"));
    ++m_live;
    connect(thread, &QThread::finished, this, [this] { --m_live; });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(this, &HalvexSslServer::sig_quitApp, thread, &QThread::quit);
    connect(thread, &SignalThread::sig_quitApp, this, &HalvexSslServer::sig_quitApp);
    thread->start(QThread::InheritPriority);
}

void HalvexSslServer::nextTurn()
{
    m_acceptedInTurn = 0;
    // Taking the marker lets accepting go on.
    delete nextPendingConnection();
}

void HalvexSslServer::refuse(qintptr socketDescriptor, const char *why)
{
    if (socketDescriptor != -1)
        closeDescriptor(socketDescriptor);
    note(m_refused, QStringLiteral("refused %1 connection(s): ") + QLatin1String(why) + QLatin1Char('.'));
}

void HalvexSslServer::note(FloodNote &n, const QString &text)
{
    ++n.count;
    // One line now and then, not one per connection of a flood.
    if (!n.last.isValid() || n.last.elapsed() >= kRefusalNoteMs) {
        writeDiagnostic(text.arg(n.count));
        n.count = 0;
        n.last.start();
    }
}

void HalvexSslServer::onAcceptError(QAbstractSocket::SocketError error)
{
    // The server stops accepting on any error; it must never stay stopped.
    if (error == QAbstractSocket::SocketResourceError && m_spare >= 0) {
        closeDescriptor(m_spare);
        m_spare = -1;
        m_draining = true;
        resumeAccepting();
        return;
    }
    if (!m_retry.isActive())
        m_retry.start(kAcceptRetryMs);
}

void HalvexSslServer::retryAccepting()
{
    if (m_spare < 0)
        m_spare = openSpare();
    m_draining = false;
    resumeAccepting();
}

bool HalvexApp::startListening(quint16 port)
{
    connect(&server, &HalvexSslServer::sig_quitApp, this, &HalvexApp::sig_quitApp, Qt::UniqueConnection);
    if (server.listen(QHostAddress::LocalHost, port))
        return true;
    writeDiagnostic(
        QStringLiteral("Cricital Error: Halvex cannot listen on local host port %1. The port might already be in use.")
            .arg(port),
        false);
    return false;
}

} // namespace halvex
