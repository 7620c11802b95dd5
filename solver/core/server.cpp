#include "server.h"

#include "connection.h"
#include "diagnostics.h"
#include "handshake.h"
#include "protocol.h"

#include <QSslSocket>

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
    if (m_pending.size() >= kMaxHandshakes) {
        refuse(socketDescriptor, "too many handshakes under way");
        return;
    }
    // Connections still in their handshake do not count here: idle peers
    // must not keep a client out.
    if (m_live >= kMaxConnections) {
        refuse(socketDescriptor, "too many connections open");
        return;
    }
    auto *pending = new PendingConnection(this);
    m_pending.insert(pending);
    connect(pending, &PendingConnection::accepted, this, &HalvexSslServer::startThread);
    connect(pending, &PendingConnection::ended, this, [this](PendingConnection *p) {
        m_pending.remove(p);
        p->deleteLater();
    });
    pending->start(socketDescriptor);
}

void HalvexSslServer::startThread(PendingConnection *pending)
{
    m_pending.remove(pending);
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

void HalvexSslServer::refuse(qintptr socketDescriptor, const char *why)
{
    if (socketDescriptor != -1)
        closeDescriptor(socketDescriptor);
    ++m_refused;
    // One line now and then, not one per connection of a flood.
    if (!m_lastRefusalNote.isValid() || m_lastRefusalNote.elapsed() >= kRefusalNoteMs) {
        writeDiagnostic(QStringLiteral("refused %1 connection(s): %2.").arg(m_refused).arg(QLatin1String(why)));
        m_refused = 0;
        m_lastRefusalNote.start();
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
