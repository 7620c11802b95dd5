#include "server.h"

#include "connection.h"
#include "diagnostics.h"

namespace halvex {

void HalvexSslServer::incomingConnection(qintptr socketDescriptor)
{
    // No pending-connection list: every accepted connection gets its own thread at once.
    auto *thread = new ThreadObject<HalvexThread, qint64>(qint64(socketDescriptor), this);
    thread->setObjectName(QStringLiteral("HalvexClientConnection"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(this, &HalvexSslServer::sig_quitApp, thread, &QThread::quit);
    connect(thread, &SignalThread::sig_quitApp, this, &HalvexSslServer::sig_quitApp);
    thread->start(QThread::InheritPriority);
}

bool HalvexApp::startListening(quint16 port)
{
    connect(&server, &HalvexSslServer::sig_quitApp, this, &HalvexApp::sig_quitApp, Qt::UniqueConnection);
    if (server.listen(QHostAddress::LocalHost, port))
        return true;
    writeDiagnostic(QStringLiteral("Cricital Error: Halvex cannot listen on local host port %1. The port might already be in use.").arg(port), false);
    return false;
}

} // namespace halvex
