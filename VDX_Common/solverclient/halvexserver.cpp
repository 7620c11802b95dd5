#include "solverclient/halvexserver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

HalvexServer::HalvexServer(QObject *parent)
    : QObject(parent), m_process(new QProcess(this)),
      m_program(QCoreApplication::applicationDirPath() + QStringLiteral("/Halvex/halvex")),
      m_pollTimer(new QTimer(this))
{
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    // The solver's diagnostics go to its standard error; an unread pipe would
    // stall it once full, so both channels are merged and read into the log.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::started, this, &HalvexServer::onProcessStarted);
    connect(m_process, &QProcess::errorOccurred, this, &HalvexServer::onProcessError);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &HalvexServer::onProcessOutput);
    connect(m_process, &QProcess::finished, this, &HalvexServer::onProcessFinished);
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, &HalvexServer::onPollTimedOut);
}

HalvexServer::~HalvexServer()
{
    // The process is stopped here, while this object's slots can still run; m_process itself is
    // deleted later by the QObject base.
    endPoll();
    m_stopping = true;
    terminateAndWait();
}

bool HalvexServer::isProcessRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

void HalvexServer::noticeEnd(int waitMs)
{
    if (!m_starting && m_process->state() == QProcess::Running)
        m_process->waitForFinished(waitMs);
}

qint64 HalvexServer::processId() const
{
    return m_process->processId();
}

void HalvexServer::startHalvex()
{
    if (m_process->state() != QProcess::NotRunning)
        return;
    emit halvexStarted();
    // Set before start(): onProcessError ignores errors while this is false, so a failure to
    // launch would go unreported.
    m_starting = true;
    m_tries = 0;
    m_process->start(m_program, QStringList(), QIODevice::ReadWrite);
}

void HalvexServer::stopHalvex()
{
    endPoll();
    // Keeps a pause timer that is still pending from probing again, and the coming end from
    // counting as a failed start.
    m_starting = false;
    m_stopping = true;
    terminateAndWait();
}

void HalvexServer::terminateAndWait()
{
    // Only asks the process to end; kill() follows after stopWaitMs. The caller can be blocked for
    // both waits, 3000 + 3000 ms.
    m_process->terminate();
    if (m_process->waitForFinished(stopWaitMs))
        return; // onProcessFinished has reported the stop
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // Reaps the process; its finished signal reports the stop.
        if (m_process->waitForFinished(stopWaitMs))
            return;
    }
    // Still set when no finished signal came, for instance because nothing was running, so a stop
    // is reported in that case too.
    if (m_stopping) {
        m_stopping = false;
        emit halvexFinished();
    }
}

void HalvexServer::onProcessStarted()
{
    if (m_starting)
        pollOnce();
}

void HalvexServer::pollOnce()
{
    delete m_probe;
    m_probe = new QTcpSocket(this);
    connect(m_probe, &QTcpSocket::connected, this, &HalvexServer::onPollConnected);
    m_pollTimer->start(pollWaitMs);
    m_probe->connectToHost(QStringLiteral("127.0.0.1"), m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void HalvexServer::onPollConnected()
{
    endPoll();
    m_starting = false;
    qDebug() << "Halvex is running!";
    emit halvexReady();
}

void HalvexServer::onPollTimedOut()
{
    if (m_probe) {
        m_probe->abort();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
    // Counts the try just ended: after the 50th, 50 < 50 is false. That makes 50 waits and 49
    // pauses of 100 ms, about 9.9 s in all.
    if (++m_tries < pollTries) {
        QTimer::singleShot(pollPauseMs, this, [this] {
            // A stop or failure during the pause has cleared the flag, and the poll ends here.
            if (m_starting)
                pollOnce();
        });
        return;
    }
    // Cleared before the kill, so that the handlers it triggers do not report halvexFailed as
    // well.
    m_starting = false;
    qDebug() << "Halvex is not running!" << false;
    // A process that never listens is of no use and would block every later start.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(stopWaitMs);
    }
    emit halvexFailed();
}

void HalvexServer::endPoll()
{
    m_pollTimer->stop();
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->abort();
        // Not a plain delete: onPollConnected gets here from inside the probe's own signal.
        m_probe->deleteLater();
        m_probe = nullptr;
    }
}

void HalvexServer::onProcessError(QProcess::ProcessError error)
{
    // A program that cannot be launched sends no finished signal, so this is where that failure is
    // reported.
    if (!m_starting)
        return;
    qDebug() << "Halvex process error:" << error << m_process->errorString();
    endPoll();
    m_starting = false;
    emit halvexFailed();
}

void HalvexServer::onProcessOutput()
{
    const QList<QByteArray> lines = m_process->readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines)
        if (!line.trimmed().isEmpty())
            qDebug().noquote() << "halvex:" << QString::fromLocal8Bit(line.trimmed());
}

void HalvexServer::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    // Tested first: after a requested stop the exit code and status do not matter.
    if (m_stopping) {
        m_stopping = false;
        emit halvexFinished();
        return;
    }
    qDebug() << "Halvex ended by itself, exit code" << exitCode << "status" << status;
    if (m_starting) {
        endPoll();
        m_starting = false;
        emit halvexFailed();
        return;
    }
    emit halvexExited();
}
