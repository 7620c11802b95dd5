#pragma once

#include "vdxcommon_global.h"

#include <QObject>
#include <QProcess>
#include <QString>

class QTcpSocket;
class QTimer;

// Runs the solver program as a child process and reports when its port takes
// connections. The readiness poll runs from timers so the window keeps
// painting while the solver comes up.
class VDX_COMMON_EXPORT HalvexServer : public QObject
{
    Q_OBJECT
public:
    explicit HalvexServer(QObject *parent = nullptr);
    ~HalvexServer() override;

    void startHalvex();
    void stopHalvex();

    QString program() const { return m_program; }
    void setProgram(const QString &program) { m_program = program; }
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    bool isProcessRunning() const;
    // A solver that has just died still reads as running until the event
    // loop has handled its end; this handles an end already signalled now
    // (its finished signal comes from here), waiting up to `waitMs` for one.
    void noticeEnd(int waitMs = 0);
    bool isStarting() const { return m_starting; }
    qint64 processId() const;

    static constexpr int pollTries = 50;
    static constexpr int pollWaitMs = 100;
    static constexpr int pollPauseMs = 100;
    static constexpr int stopWaitMs = 3000;

signals:
    void halvexReady();
    void halvexStarted();
    void halvexFailed();
    void halvexFinished();
    // The process ended without a stop being asked for (crash, kill, exit).
    void halvexExited();

private slots:
    void onProcessStarted();
    void onProcessError(QProcess::ProcessError error);
    void onProcessOutput();
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);

private:
    void pollOnce();
    void onPollConnected();
    void onPollTimedOut();
    void endPoll();
    void terminateAndWait();

    QProcess *m_process = nullptr;
    QString m_program;
    bool m_starting = false;
    bool m_stopping = false;
    quint16 m_port = 10255;
    int m_tries = 0;
    QTcpSocket *m_probe = nullptr;
    QTimer *m_pollTimer = nullptr;
};
