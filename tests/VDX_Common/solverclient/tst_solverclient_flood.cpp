// The suite's own client against the real halvex while local programs hold
// every handshake the solver keeps room for, and take each one back as soon
// as the solver lets it go: the client must still get its answer, every time.
#include "solverclientfixture.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace solverclienttest;
using halvextest::CrowdHabit;
using halvextest::LocalCrowd;

namespace {

// The solver keeps room for this many handshakes at once.
constexpr int kHandshakeRoom = 256;

} // namespace

class TstSolverClientFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Up to 800 peers and the client: more than a default soft limit.
        if (halvextest::allowDescriptors(4096) < 2000)
            QSKIP("the test process may not open 2,000 descriptors");
    }

    void everyAttemptIsAnsweredBesideAFlood_data()
    {
        QTest::addColumn<int>("drippers");
        QTest::addColumn<int>("idlers");
        QTest::addColumn<int>("silent");
        // Each peer sends a byte of its hello a second and is back at once when dropped.
        QTest::newRow("hellos dripped") << kHandshakeRoom + 44 << 0 << 0;
        // Twice the room in peers that say nothing, back at once when dropped.
        QTest::newRow("idle, reopened") << 0 << 2 * kHandshakeRoom << 0;
        QTest::newRow("both") << kHandshakeRoom + 44 << 2 * kHandshakeRoom << 0;
        // More than the room in peers that show the client's certificate,
        // which every installation holds, and never send their version, back
        // at once when dropped.
        QTest::newRow("authenticated, silent") << 0 << 0 << kHandshakeRoom + 44;
    }

    void everyAttemptIsAnsweredBesideAFlood()
    {
        QFETCH(int, drippers);
        QFETCH(int, idlers);
        QFETCH(int, silent);
        halvextest::HalvexProcess solver;
        QVERIFY2(solver.start(), solver.standardError().constData());

        std::unique_ptr<LocalCrowd> dripping, idle;
        // Several threads of them, as one thread's TLS alone would let the
        // first ones run out of time before the last got in.
        std::vector<std::unique_ptr<LocalCrowd>> quiet;
        if (drippers > 0)
            dripping =
                std::make_unique<LocalCrowd>(solver.port(), drippers, CrowdHabit{halvextest::helloOpening(), 1000, 0});
        if (idlers > 0)
            idle = std::make_unique<LocalCrowd>(solver.port(), idlers, CrowdHabit{{}, 1000, 0});
        constexpr int kSilentPerThread = 40;
        for (int from = 0; from < silent; from += kSilentPerThread)
            quiet.push_back(std::make_unique<LocalCrowd>(solver.port(), std::min(kSilentPerThread, silent - from),
                                                         CrowdHabit{{}, 1000, 0, true}));
        std::vector<const LocalCrowd *> crowds{dripping.get(), idle.get()};
        for (const auto &c : quiet)
            crowds.push_back(c.get());
        // The flood stands once every peer got in once and more peers than the
        // solver has room for have been turned out: its room is full.
        const auto standing = [&] {
            int connected = 0, dropped = 0;
            for (const LocalCrowd *c : crowds)
                if (c) {
                    connected += c->connectedOnce();
                    dropped += c->dropped();
                }
            return connected == drippers + idlers + silent && dropped > drippers + idlers + silent - kHandshakeRoom;
        };
        QTRY_VERIFY_WITH_TIMEOUT(standing(), 30000);

        // The client as the suite uses it, with its own time-outs.
        ClientFixture f;
        f.client->setPort(solver.port());
        constexpr int kAttempts = 20;
        int answered = 0;
        for (int i = 0; i < kAttempts; ++i) {
            f.client->setSerialNumber(QString());
            // Its device information comes in the first answer of the link.
            if (f.client->connectToServer() && !f.client->serialNumber().isEmpty())
                ++answered;
            f.client->disconnect();
            // The solver notes each handshake that ran out of time: its pipe must not fill up.
            QCoreApplication::processEvents();
            solver.standardError();
        }
        int droppedMeanwhile = 0;
        for (const LocalCrowd *c : crowds)
            droppedMeanwhile += c ? c->dropped() : 0;
        dripping.reset();
        idle.reset();
        quiet.clear();
        QVERIFY2(answered == kAttempts,
                 qPrintable(QStringLiteral("%1 of %2 attempts answered, %3 peers dropped\n%4")
                                .arg(answered)
                                .arg(kAttempts)
                                .arg(droppedMeanwhile)
                                .arg(QString::fromLocal8Bit(solver.standardError().right(2000)))));
        QCOMPARE(solver.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TstSolverClientFlood)
#include "tst_solverclient_flood.moc"
