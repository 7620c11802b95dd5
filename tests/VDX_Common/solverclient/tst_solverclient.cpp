// The solver client against the real halvex: process control, the TLS link,
// diameter requests and the saved request and reply files.
#include "solverclientfixture.h"

#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <csignal>
#include <memory>

using namespace solverclienttest;


class TstSolverClient : public QObject
{
    Q_OBJECT

    static constexpr int kUp = 20000;

    // True once the process has died and waits to be reaped: until the event
    // loop handles its end, the process object still reports it running.
    static bool waitForUnreaped(qint64 pid, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray text = stat.readAll();
                const qsizetype close = text.lastIndexOf(')');
                if (close > 0 && text.mid(close + 2, 1) == "Z")
                    return true;
            }
            QThread::msleep(10);
        }
        return false;
    }

    static void startRunning(ClientFixture &f)
    {
        f.client->start();
        QTRY_COMPARE_WITH_TIMEOUT(int(f.client->state()), int(HalvexClient::Running), kUp);
    }

private slots:
    void startsConnectsAndReadsDeviceInfo()
    {
        // Every device text set, so each of the seven changes once.
        ClientFixture f(
            QStringLiteral("export XDG_CONFIG_HOME=\"$(dirname \"$0\")/../config\"\nexec \"$HALVEX\" \"$PORT\""));
        QVERIFY(QDir().mkpath(f.dir.filePath("config/Vendrix")));
        QFile ini(f.dir.filePath("config/Vendrix/Halvex.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[deviceInfo]\nUse-by_date=2031-12-31\neIFU=https://eifu.example/halvex\n");
        ini.close();
        const char *signalNames[] = {SIGNAL(dateOfManufactureChanged()),
                                     SIGNAL(manufacturerChanged()),
                                     SIGNAL(notesChanged()),
                                     SIGNAL(revisionChanged()),
                                     SIGNAL(serialNumberChanged()),
                                     SIGNAL(useByDateChanged()),
                                     SIGNAL(eIFUChanged())};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const char *s : signalNames)
            spies.push_back(std::make_unique<QSignalSpy>(f.client.get(), s));
        startRunning(f);
        QCOMPARE(f.states, (QList<int>{HalvexClient::Starting, HalvexClient::Connecting, HalvexClient::Running}));
        for (size_t i = 0; i < spies.size(); ++i)
            QVERIFY2(spies[i]->count() == 1, signalNames[i]);
        QVERIFY(!f.client->serialNumber().isEmpty());
        QVERIFY(!f.client->manufacturer().isEmpty());
        QCOMPARE(f.client->useByDate(), QStringLiteral("2031-12-31"));
        QCOMPARE(f.client->eIFU(), QStringLiteral("https://eifu.example/halvex"));

        // Connecting again on a live link sends nothing and stays Running.
        QVERIFY(!f.client->connectToServer());
        QCOMPARE(f.client->state(), HalvexClient::Running);

        QSignalSpy finished(f.client->server(), &HalvexServer::halvexFinished);
        f.client->stop();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(f.client->state(), HalvexClient::Idle);
        QVERIFY(!f.client->server()->isProcessRunning());
    }

    void diameterRequests_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<int>("sex");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("resultError");
        QTest::addColumn<int>("lastError");
        QTest::newRow("30 s wave") << QString() << 2 << true << false << 0;
        QTest::newRow("no age") << QStringLiteral("age") << 2 << false << false << -4;
        QTest::newRow("sex 0") << QString() << 0 << true << true << 0;
    }
    void diameterRequests()
    {
        QFETCH(QString, drop);
        QFETCH(int, sex);
        QFETCH(bool, answered);
        QFETCH(bool, resultError);
        QFETCH(int, lastError);
        ClientFixture f;
        startRunning(f);
        QJsonObject request = diameterRequest();
        request.insert(QStringLiteral("sex"), sex);
        if (!drop.isEmpty())
            request.remove(drop);
        const QVariant reply = f.client->calculateDiameterResults(request.toVariantMap());
        QCOMPARE(reply.isValid(), answered);
        QCOMPARE(f.client->lastErrorCode(), lastError);
        QCOMPARE(f.client->lastReply().isEmpty(), !answered);
        if (answered) {
            const QVariantMap map = reply.toMap();
            QCOMPARE(map.value(QStringLiteral("errorCode")).toInt() != 0, resultError);
            QCOMPARE(map.value(QStringLiteral("cCurve")).toList().size(), 150);
            if (!resultError)
                QVERIFY(qAbs(map.value(QStringLiteral("hr")).toDouble() - 72.0) < 3.0);
        }
        // The link stays usable after a refusal or an error result.
        QVERIFY(f.client->calculateDiameterResults(diameterRequest().toVariantMap()).isValid());
        QCOMPARE(f.client->lastErrorCode(), lastError);
    }

    void requestWithoutLinkIsRefused()
    {
        ClientFixture f;
        QVERIFY(!f.client->calculateDiameterResults(diameterRequest().toVariantMap()).isValid());
        QVERIFY(
            !f.client
                 ->calculateAndSaveDiameterResults(diameterRequest().toVariantMap(), QUrl::fromLocalFile(f.dir.path()))
                 .isValid());
        QVERIFY(QDir(f.dir.path()).entryList({QStringLiteral("*.json")}).isEmpty());
    }

    void savesRequestAndReply()
    {
        ClientFixture f;
        startRunning(f);
        QSignalSpy saved(f.client.get(), &HalvexClient::filesSaved);
        QJsonObject request = diameterRequest(20.0);
        const QVariant reply =
            f.client->calculateAndSaveDiameterResults(request.toVariantMap(), QUrl::fromLocalFile(f.dir.path()));
        QVERIFY(reply.isValid());
        QCOMPARE(saved.count(), 1);
        const QStringList in = QDir(f.dir.path()).entryList({QStringLiteral("_*_in.json")});
        const QStringList out = QDir(f.dir.path()).entryList({QStringLiteral("_*_out.json")});
        QCOMPARE(in.size(), 1);
        QCOMPARE(out.size(), 1);
        QCOMPARE(in.first().size(), 1 + 15 + 8);
        QCOMPARE(in.first().left(16), out.first().left(16));
        QFile inFile(f.dir.filePath(in.first()));
        QVERIFY(inFile.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(inFile.readAll()).object(),
                 QJsonObject::fromVariantMap(request.toVariantMap()));
        QFile outFile(f.dir.filePath(out.first()));
        QVERIFY(outFile.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(outFile.readAll()), f.client->lastReply());

        // A folder that cannot be written: nothing is sent, the last reply stays.
        const QJsonDocument before = f.client->lastReply();
        QVERIFY(!f.client
                     ->calculateAndSaveDiameterResults(request.toVariantMap(),
                                                       QUrl::fromLocalFile(f.dir.filePath("missing/folder")))
                     .isValid());
        QCOMPARE(f.client->lastReply(), before);
        QCOMPARE(saved.count(), 1);

        // A refused request leaves only its request file.
        request.remove(QStringLiteral("age"));
        QDir().mkpath(f.dir.filePath("refused"));
        QVERIFY(!f.client
                     ->calculateAndSaveDiameterResults(request.toVariantMap(),
                                                       QUrl::fromLocalFile(f.dir.filePath("refused")))
                     .isValid());
        QCOMPARE(QDir(f.dir.filePath("refused")).entryList(QDir::Files).size(), 1);
        QCOMPARE(saved.count(), 1);
    }

    void missingProgramFails()
    {
        ClientFixture f;
        f.client->server()->setProgram(f.dir.filePath("Halvex/none"));
        QSignalSpy started(f.client->server(), &HalvexServer::halvexStarted);
        QSignalSpy failed(f.client->server(), &HalvexServer::halvexFailed);
        f.client->start();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(f.states, (QList<int>{HalvexClient::Starting, HalvexClient::Failed}));
    }

    void programThatNeverListensIsEnded()
    {
        ClientFixture f(QStringLiteral("exec sleep 60"));
        QSignalSpy failed(f.client->server(), &HalvexServer::halvexFailed);
        QElapsedTimer t;
        t.start();
        f.client->start();
        QVERIFY(f.client->server()->isProcessRunning());
        // The poll runs from timers: the event loop keeps turning meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QVERIFY(t.elapsed() >= 50 * 100);
        QCOMPARE(f.client->state(), HalvexClient::Failed);
        QVERIFY(!f.client->server()->isProcessRunning());
        // A later start launches the program again.
        QSignalSpy started(f.client->server(), &HalvexServer::halvexStarted);
        f.client->start();
        QCOMPARE(started.count(), 1);
        f.client->stop();
    }

    void solverIgnoringTerminateIsKilled()
    {
        ClientFixture f(QStringLiteral("trap '' TERM\nexec \"$HALVEX\" \"$PORT\""));
        startRunning(f);
        QSignalSpy finished(f.client->server(), &HalvexServer::halvexFinished);
        QElapsedTimer t;
        t.start();
        f.client->stop();
        const qint64 took = t.elapsed();
        QVERIFY2(took >= 2900 && took < 8000, qPrintable(QString::number(took)));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(f.client->state(), HalvexClient::Idle);
        QVERIFY(!f.client->server()->isProcessRunning());
    }

    void solverKilledWhileRunningCanBeStartedAgain()
    {
        ClientFixture f;
        startRunning(f);
        ::kill(pid_t(f.client->server()->processId()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(int(f.client->state()), int(HalvexClient::Failed), 10000);
        QVERIFY(!f.client->calculateDiameterResults(diameterRequest().toVariantMap()).isValid());
        startRunning(f);
        QVERIFY(f.client->calculateDiameterResults(diameterRequest(20.0).toVariantMap()).isValid());
    }

    // A start after the link to a killed solver is gone but before the
    // solver's end is handled starts a new solver instead of knocking at the
    // dead one's port for good.
    void startRightAfterTheSolverDiedStartsANewOne()
    {
        ClientFixture f;
        startRunning(f);
        const qint64 pid = f.client->server()->processId();
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(waitForUnreaped(pid, 10000));
        f.client->disconnect();
        QVERIFY(!f.client->isConnected());
        QVERIFY(f.client->server()->isProcessRunning());
        QSignalSpy started(f.client->server(), &HalvexServer::halvexStarted);
        f.client->start();
        QCOMPARE(started.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(int(f.client->state()), int(HalvexClient::Running), kUp);
        QVERIFY(f.client->server()->processId() != pid);
        QVERIFY(f.client->calculateDiameterResults(diameterRequest(20.0).toVariantMap()).isValid());
    }

    void idleLocalConnectionsDoNotKeepTheClientOut()
    {
        halvextest::HalvexProcess solver;
        QVERIFY2(solver.start(), solver.standardError().constData());
        auto crowd = std::make_unique<halvextest::LocalCrowd>(solver.port(), 50);
        QTRY_VERIFY_WITH_TIMEOUT(crowd->connectedOnce() == 50, kUp);
        // The suite's own client connects once, the crowd still standing.
        ClientFixture f;
        f.client->setPort(solver.port());
        const bool connected = f.client->connectToServer();
        crowd.reset();
        QVERIFY2(connected, solver.standardError().right(2000).constData());
        QCOMPARE(f.client->state(), HalvexClient::Running);
        QVERIFY(!f.client->serialNumber().isEmpty());
        QCOMPARE(solver.process().state(), QProcess::Running);
    }

    void lostLinkReconnectsOnStart()
    {
        ClientFixture f;
        startRunning(f);
        f.client->disconnect();
        QVERIFY(!f.client->isConnected());
        QVERIFY(f.client->state() != HalvexClient::Running);
        QSignalSpy started(f.client->server(), &HalvexServer::halvexStarted);
        startRunning(f);
        QCOMPARE(started.count(), 0); // the same process, a new link
        QVERIFY(f.client->calculateDiameterResults(diameterRequest(20.0).toVariantMap()).isValid());
    }
};

QTEST_GUILESS_MAIN(TstSolverClient)
#include "tst_solverclient.moc"
