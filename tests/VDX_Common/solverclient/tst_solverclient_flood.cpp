// The suite's own client against the real halvex while local programs hold
// every handshake the solver keeps room for, and take each one back as soon
// as the solver lets it go: the client must still get its answer, every time.
#include "solverclientfixture.h"

#include <QtTest>

#include <memory>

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
        // Each peer sends a byte of its hello a second and is back at once when dropped.
        QTest::newRow("hellos dripped") << kHandshakeRoom + 44 << 0;
        // Twice the room in peers that say nothing, back at once when dropped.
        QTest::newRow("idle, reopened") << 0 << 2 * kHandshakeRoom;
        QTest::newRow("both") << kHandshakeRoom + 44 << 2 * kHandshakeRoom;
    }

    void everyAttemptIsAnsweredBesideAFlood()
    {
        QFETCH(int, drippers);
        QFETCH(int, idlers);
        halvextest::HalvexProcess solver;
        QVERIFY2(solver.start(), solver.standardError().constData());

        std::unique_ptr<LocalCrowd> dripping, idle;
        if (drippers > 0)
            dripping =
                std::make_unique<LocalCrowd>(solver.port(), drippers, CrowdHabit{halvextest::helloOpening(), 1000, 0});
        if (idlers > 0)
            idle = std::make_unique<LocalCrowd>(solver.port(), idlers, CrowdHabit{{}, 1000, 0});
        // The flood stands once every peer got in once and more peers than the
        // solver has room for have been turned out: its room is full.
        const auto standing = [&] {
            int connected = 0, dropped = 0;
            for (const LocalCrowd *c : {dripping.get(), idle.get()})
                if (c) {
                    connected += c->connectedOnce();
                    dropped += c->dropped();
                }
            return connected == drippers + idlers && dropped > drippers + idlers - kHandshakeRoom;
        };
        QTRY_VERIFY_WITH_TIMEOUT(standing(), 30000);

        // The client as the suite uses it, with its own time-outs.
        ClientFixture f;
        f.client->setPort(solver.port());
        constexpr int kAttempts = 10;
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
        const int droppedMeanwhile = (dripping ? dripping->dropped() : 0) + (idle ? idle->dropped() : 0);
        dripping.reset();
        idle.reset();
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
