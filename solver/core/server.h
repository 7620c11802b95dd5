#pragma once

#include <QAtomicInteger>
#include <QAtomicPointer>
#include <QElapsedTimer>
#include <QList>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace halvex {

class PendingConnection;

// A thread that can ask for the whole program to end.
class SignalThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
signals:
    void sig_quitApp();
};

// One connection's thread: runs the worker's set-up, then its event loop.
// `setupFailed` and `worker` report to an observer; the solver reads neither.
template<typename Worker, typename Argument>
class ThreadObject : public SignalThread
{
public:
    explicit ThreadObject(Argument arg, QObject *parent = nullptr) : SignalThread(parent), argument(std::move(arg)) {}
    ~ThreadObject() override
    {
        quit();
        wait();
    }

    QAtomicInteger<qint32> setupFailed{0};
    QAtomicPointer<Worker> worker{nullptr};
    Argument argument;

protected:
    void run() override
    {
        setupFailed.storeRelease(0);
        Worker w; // on this thread's stack, so it belongs here
        if (!w.setupConnection(std::move(argument))) {
            setupFailed.storeRelease(1);
            return;
        }
        worker.storeRelease(&w);
        connect(&w, &Worker::sig_quit, this, &QThread::quit);
        connect(&w, &Worker::sig_quitApp, this, &SignalThread::sig_quitApp);
        exec();
        worker.storeRelease(nullptr);
    }
};

// Accepts on the loopback address. Handshakes run in this (the main) thread
// with a deadline; only a connection whose handshake is done gets a thread.
// Both stages are capped. With every handshake place taken, a newcomer takes
// the place of the one that has come least far; a connection beyond the
// served cap, or one that comes when the process is out of descriptors, is
// closed at once, so the open connections keep being served whatever arrives.
class HalvexSslServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit HalvexSslServer(QObject *parent = nullptr);
    ~HalvexSslServer() override;

signals:
    void sig_quitApp();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    // A count of like events, written as one line now and then.
    struct FloodNote
    {
        qint64 count = 0;
        QElapsedTimer last;
    };

    // Frees a handshake place for a newcomer; false when none may go.
    bool makeRoom();
    // Called once the event loop has had its turn after a burst of accepts.
    void nextTurn();
    void startThread(PendingConnection *pending);
    void refuse(qintptr socketDescriptor, const char *why);
    // `text` takes the count as %1.
    void note(FloodNote &n, const QString &text);
    void onAcceptError(QAbstractSocket::SocketError error);
    void retryAccepting();

    // In the order they came.
    QList<PendingConnection *> m_pending;
    int m_live = 0;
    // Connections accepted since the event loop last had its turn.
    int m_acceptedInTurn = 0;
    // A descriptor held in reserve: given up when the process runs out, so
    // that a waiting connection can still be accepted, and closed.
    int m_spare = -1;
    bool m_draining = false;
    QTimer m_retry;
    FloodNote m_refused;
    FloodNote m_dropped;
};

class HalvexApp : public QObject
{
    Q_OBJECT
public:
    bool startListening(quint16 port);
    HalvexSslServer server;
signals:
    void sig_quitApp();
};

} // namespace halvex
