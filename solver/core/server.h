#pragma once

#include <QAtomicInteger>
#include <QAtomicPointer>
#include <QTcpServer>
#include <QThread>

namespace halvex {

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
    explicit ThreadObject(Argument arg, QObject *parent = nullptr)
        : SignalThread(parent), argument(arg)
    {
    }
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
        Worker w; // on this thread's stack, so it and its socket belong here
        if (!w.setupConnection(argument)) {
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

class HalvexSslServer : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
signals:
    void sig_quitApp();
protected:
    void incomingConnection(qintptr socketDescriptor) override;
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
