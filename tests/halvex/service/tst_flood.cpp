// The real halvex under a flood of connections that never finish their
// handshake: it neither gives them threads nor lets them crowd out the
// connections it serves, also when it runs out of descriptors.
#include "halvexlink.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace halvextest;

namespace {

// A field of /proc/<pid>/status, such as "Threads".
int procStatus(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toInt();
    return -1;
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;

// Opens `n` TCP connections; each then sends `bytes` (nothing when empty).
// Connections the solver closes at once count as well: they were offered.
void openIdle(Sockets &out, quint16 port, int n, const QByteArray &bytes = {})
{
    const size_t from = out.size();
    for (int i = 0; i < n; ++i) {
        out.push_back(std::make_unique<QTcpSocket>());
        out.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    QElapsedTimer t;
    t.start();
    for (size_t i = from; i < out.size() && t.elapsed() < 20000; ++i) {
        QTcpSocket &s = *out[i];
        while (s.state() == QAbstractSocket::ConnectingState || s.state() == QAbstractSocket::HostLookupState)
            if (!s.waitForConnected(100) && t.elapsed() > 20000)
                break;
        if (!bytes.isEmpty() && s.state() == QAbstractSocket::ConnectedState)
            s.write(bytes);
    }
    for (size_t i = from; i < out.size(); ++i)
        out[i]->flush();
}

// Retries, as the suite's client does, until a connection gets its answer.
bool servedWithin(quint16 port, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        HalvexLink c;
        Reply r;
        if (c.open(port) && c.request(1, R"({"format":"json"})", &r, 5000) && r.status == 0)
            return true;
        QTest::qWait(100);
    }
    return false;
}

// The opening of a TLS 1.2 ClientHello record, cut short.
const QByteArray halfHello = QByteArray::fromHex("16030100c8010000c40303") + QByteArray(20, '\x5a');

} // namespace

class TstFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The flood needs more descriptors than a default soft limit gives.
        if (allowDescriptors(4096) < 1200)
            QSKIP("the test process may not open 1,200 descriptors");
    }

    void idleAndHalfDoneConnectionsGetNoThreadAndCrowdNobodyOut()
    {
        HalvexProcess solver;
        QVERIFY2(solver.start(), solver.standardError().constData());
        const qint64 pid = solver.process().processId();
        HalvexLink steady;
        QVERIFY(steady.open(solver.port()));
        Reply r;
        // Answered by the connection's thread, which is therefore running.
        QVERIFY(steady.request(1, R"({"format":"json"})", &r));
        const int threads = procStatus(pid, "Threads");
        QVERIFY(threads > 0);

        Sockets flood;
        // Ten finish TLS but never send their version.
        std::vector<std::unique_ptr<HalvexLink>> silent;
        for (int i = 0; i < 10; ++i) {
            silent.push_back(std::make_unique<HalvexLink>());
            QVERIFY(silent.back()->connectTls(solver.port()));
        }
        openIdle(flood, solver.port(), 1000);
        openIdle(flood, solver.port(), 40, halfHello);
        QTest::qWait(300);

        QCOMPARE(solver.process().state(), QProcess::Running);
        // Not one thread for a connection that has not done its handshake.
        QVERIFY2(procStatus(pid, "Threads") <= threads,
                 qPrintable(QStringLiteral("%1 threads, %2 before").arg(procStatus(pid, "Threads")).arg(threads)));
        // The open connection is served at once, the flood still standing.
        QVERIFY(steady.request(1, R"({"format":"json"})", &r, 3000));
        QCOMPARE(r.status, qint8(0));
        // A new client gets in once the stalled handshakes have run out of time.
        QVERIFY2(servedWithin(solver.port(), 3 * 4000), solver.standardError().right(3000).constData());
        QCOMPARE(solver.process().state(), QProcess::Running);
    }

    void outOfDescriptorsItRefusesNewAndServesOpen()
    {
        // A solver with only a few descriptors to spare beyond what it needs.
        int base = 0;
        {
            HalvexProcess probe;
            QVERIFY(probe.start());
            HalvexLink one;
            QVERIFY2(one.open(probe.port()), probe.standardError().constData());
            base = openDescriptors(probe.process().processId());
        }
        QVERIFY(base > 3);
        const rlim_t limit = rlim_t(base + 6);
        HalvexProcess solver;
        solver.process().setChildProcessModifier([limit] {
            const rlimit l{limit, limit};
            setrlimit(RLIMIT_NOFILE, &l);
        });
        QVERIFY2(solver.start(), solver.standardError().constData());
        HalvexLink steady;
        QVERIFY(steady.open(solver.port()));

        Sockets flood;
        openIdle(flood, solver.port(), 200);
        openIdle(flood, solver.port(), 20, halfHello);
        QTest::qWait(300);
        QCOMPARE(solver.process().state(), QProcess::Running);
        Reply r;
        QVERIFY(steady.request(1, R"({"format":"json"})", &r, 3000));
        QCOMPARE(r.status, qint8(0));
        QVERIFY2(servedWithin(solver.port(), 3 * 4000), solver.standardError().right(3000).constData());
        QVERIFY(steady.request(1, R"({"format":"json"})", &r, 3000));
        QCOMPARE(solver.process().state(), QProcess::Running);
        QVERIFY2(solver.standardError().contains("out of descriptors"), solver.standardError().constData());
    }
};

QTEST_GUILESS_MAIN(TstFlood)
#include "tst_flood.moc"
