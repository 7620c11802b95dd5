/*
 * Checks ProbeManager from the list of connected probes to the frames it hands to the screens.
 * Discovery is fed with made-up device texts and a temporary USB tree, while the driver tests run
 * on the simulated Telemed probe. After initialize() has picked a driver, calls go through the
 * manager to it, and its signals and frames come back on the GUI thread. init() leaves the
 * simulator off, so a test that needs a probe turns it on before initialize(); cleanup() then
 * requires that the simulated SDK has no objects left.
 */
#include "acquisition/clariusprobe.h"
#include "acquisition/probemanager.h"
#include "acquisition/telemedprobe.h"

#include "../acquisition/logcapture.h"
#include "probetesting.h"
#include "telemed/telemedsim.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace sim = telemed::sim;

namespace {

// The simulated Telemed probe scanning, its frames delivered only when the
// test calls for them.
bool scanSimulatedTelemed(ProbeManager &m)
{
    // The simulator and its profile have to be set before initialize(), which looks for the probe
    // straight away. False means that no driver was made, and the caller should stop there.
    probetest::setSimulator(true);
    telemed::sim::Profile profile;
    profile.streaming = false;
    telemed::sim::setProfile(profile);
    m.initialize(QStringLiteral("TELEMED"));
    if (!m.currentProbe())
        return false;
    m.scan();
    return true;
}

// A sysfs-like folder of USB devices, each with its maker text.
void addDevice(const QString &root, const QString &name, const QByteArray &maker)
{
    QDir().mkpath(root + QLatin1Char('/') + name);
    QFile f(root + QLatin1Char('/') + name + QStringLiteral("/manufacturer"));
    // QVERIFY in a helper returns from the helper alone: the test is marked as failed, but its
    // caller carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(maker);
}

} // namespace

class TestProbeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { logcapture::install(false); }

    void init()
    {
        sim::reset();
        probetest::setSimulator(false);
        logcapture::clear();
    }

    // Runs after the test function has returned and its local manager is gone, so an object still
    // alive here was not released by the driver.
    void cleanup() { QCOMPARE(sim::liveObjects(), 0); }

    // The rules the rows pin down: CLARIUS comes first, whatever the text; the label must start
    // the line in exactly this case, while the maker is found in any case and with blanks around
    // it. A line gives at most one family, Interson winning over Telemed, and two devices of one
    // maker are listed twice.
    void deviceListNamesFamilies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("probes");
        const QStringList clarius{"CLARIUS"};
        QTest::newRow("nothing") << QString() << clarius;
        QTest::newRow("no maker line") << "Instance ID: USB\\1\nDevice Description: Hub\n" << clarius;
        QTest::newRow("telemed any case and blanks") << "Manufacturer Name:   tElEmEd Ltd  \n"
                                                     << QStringList{"CLARIUS", "TELEMED"};
        QTest::newRow("both makers in one text") << "Manufacturer Name: Telemed for Interson\n"
                                                 << QStringList{"CLARIUS", "INTERSON"};
        QTest::newRow("leading blanks") << "  Manufacturer Name: Telemed\n" << clarius;
        QTest::newRow("label in another case") << "manufacturer name: Telemed\n" << clarius;
        QTest::newRow("two devices of one maker") << "Manufacturer Name: Telemed\r\nManufacturer Name: Telemed\r\n"
                                                  << QStringList{"CLARIUS", "TELEMED", "TELEMED"};
        // The order follows the text, and a maker that is not known, such as the second line here,
        // adds nothing.
        QTest::newRow("one of each")
            << "Manufacturer Name: Interson Corp\nManufacturer Name: Logitech\nManufacturer Name: Telemed\n"
            << QStringList{"CLARIUS", "INTERSON", "TELEMED"};
    }

    void deviceListNamesFamilies()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, probes);
        QCOMPARE(ProbeManager::probesFromDeviceList(text), probes);
    }

    void discoveryReadsTheUsbTree_data()
    {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QStringList>("probes");
        QTest::newRow("real devices") << false << QStringList{"CLARIUS", "INTERSON", "TELEMED"};
        // The simulated probes are appended to what the tree gave, without removing duplicates,
        // hence TELEMED and INTERSON twice.
        QTest::newRow("with the simulator")
            << true << QStringList{"CLARIUS", "INTERSON", "TELEMED", "TELEMED", "INTERSON"};
    }

    void discoveryReadsTheUsbTree()
    {
        QFETCH(bool, simulator);
        QFETCH(QStringList, probes);
        QTemporaryDir dir;
        const QString root = dir.path();
        addDevice(root, "1-1", "Interson\n");
        addDevice(root, "1-2", "Logitech");
        addDevice(root, "2-1", "TELEMED UAB\n");
        QDir().mkpath(root + "/usb1"); // a hub without a maker file
        // The root is set for the class, not for one manager, so it has to be in place before the
        // listing starts and is put back at the end for the tests that follow.
        ProbeManager::setUsbDevicesRoot(root);
        probetest::setSimulator(simulator);

        ProbeManager manager;
        QSignalSpy ready(&manager, &ProbeManager::probesReady);
        manager.listConnectedProbes();
        manager.listConnectedProbes(); // ignored while the first runs
        // wait() looks for a signal emitted from now on, so the listing has to answer later
        // through the event loop and not from within listConnectedProbes().
        QVERIFY(ready.wait(5000));
        // Extra time in which a second listing, had the repeated call started one, would raise the
        // count to 2.
        QTest::qWait(50);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().first().toStringList(), probes);
        QVERIFY(logcapture::logged("Finished processing all probes"));
        ProbeManager::setUsbDevicesRoot("/sys/bus/usb/devices");
    }

    void discoveryWithoutDevicesListsClarius()
    {
        QTemporaryDir dir;
        // A path inside the temporary folder that was never created: a tree that cannot be read
        // counts as one without devices, not as an error.
        ProbeManager::setUsbDevicesRoot(dir.filePath("missing"));
        ProbeManager manager;
        QSignalSpy ready(&manager, &ProbeManager::probesReady);
        manager.listConnectedProbes();
        QVERIFY(ready.wait(5000));
        QCOMPARE(ready.first().first().toStringList(), QStringList{"CLARIUS"});
        ProbeManager::setUsbDevicesRoot("/sys/bus/usb/devices");
    }

    // Without a driver each getter has a fixed answer that callers can tell apart or use as it is:
    // 1 for the focus point counts, -1 for the zero of the scale and the colour-flow values, 0 for
    // gain and depth, and empty lists, maps, texts and images.
    void noProbeAnswers()
    {
        ProbeManager m;
        QCOMPARE(m.videoFps(), 0u);
        QVERIFY(!m.isScanOn());
        QCOMPARE(m.getNumFocusPoints(), 1);
        QCOMPARE(m.getMaxActiveFocusPoints(), 1);
        QCOMPARE(m.getNumActiveFocusPoints(), 1);
        QCOMPARE(m.getZeroOfYScale(), -1);
        QCOMPARE(m.getCfmPowerValue(), -1);
        QCOMPARE(m.getCfmGainValue(), -1);
        QCOMPARE(m.getGainValue(), 0);
        QCOMPARE(m.getRealDepthValue(), 0.0);
        QVERIFY(m.getGainRange().isEmpty());
        QVERIFY(m.getDepthValues().isEmpty());
        QVERIFY(m.getSweepSpeedValues().isEmpty());
        QVERIFY(m.toPixel(1, 2).isEmpty());
        QVERIFY(m.getFocalZoneInfo(0).isEmpty());
        QVERIFY(m.getCurrentImage().isNull());
        QVERIFY(m.getProbeInfos().isEmpty());
        QVERIFY(m.getProbeModel().isEmpty());
        QVERIFY(m.getProbeName().isEmpty());
        QSignalSpy setting(&m, &ProbeManager::probeSettingChanged);
        // A setter with no probe behind it answers false and must not announce a change, which the
        // spy confirms below.
        QVERIFY(!m.setGainValue(50));
        m.scan();
        m.freeze();
        QVERIFY(logcapture::logged("ProbeManager::scan()"));
        QVERIFY(logcapture::logged("ProbeManager::freeze()"));
        QCOMPARE(setting.count(), 0);
    }

    void initializeFindsTheTelemedProbe()
    {
        probetest::setSimulator(true);
        ProbeManager m;
        QSignalSpy loaded(&m, &ProbeManager::probeLoaded);
        QSignalSpy status(&m, &ProbeManager::connectionStatusChanged);
        // Without a name the manager searches by itself, and with the simulator on it settles on
        // the Telemed driver. It is announced by probeLoaded, with no connection status.
        m.initialize();
        QVERIFY(qobject_cast<TelemedProbe *>(m.currentProbe()));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(status.count(), 0);
        QCOMPARE(m.getProbeName(), QStringLiteral("TELEMED"));
        QCOMPARE(m.getProbeModel(), QStringLiteral("SIML12-540mm"));
        QVERIFY(m.getProbeInfos().startsWith("Version: \n"));
        QVERIFY(m.getProbeInfos().contains("\nProbe ID = "));
        QVERIFY(!m.getCurrentImage().isNull());

        // Forms QML can use.
        const QVariantMap gain = m.getGainRange();
        QCOMPARE(gain.value("min").toInt(), 0);
        QCOMPARE(gain.value("max").toInt(), 100);
        QCOMPARE(gain.value("step").toInt(), 5);
        QCOMPARE(m.getFrequencyValues(), QStringList({"5000000", "6000000", "7500000", "10000000", "12000000"}));
        QCOMPARE(m.getSweepSpeedValues(), QVariantList({25, 50, 75, 100}));
        // QVariantMap keeps its keys sorted, so this is alphabetical order and not the order in
        // which the fields were filled in.
        QCOMPARE(m.getFocalZoneInfo(0).keys(), QStringList({"end", "focusPoint", "start"}));
        QCOMPARE(m.getLineSelectorPosition().keys(), QStringList({"size", "x", "y"}));

        // The setting signal follows the probe's answer.
        QSignalSpy setting(&m, &ProbeManager::probeSettingChanged);
        // Writing back the current gain changes nothing, so the answer is false and no signal
        // follows; 50 differs from it and gives exactly one.
        QVERIFY(!m.setGainValue(m.getGainValue()));
        QCOMPARE(setting.count(), 0);
        QVERIFY(m.setGainValue(50));
        QCOMPARE(setting.count(), 1);
        QCOMPARE(m.getGainValue(), 50);
        m.release();
        QVERIFY(!m.currentProbe());
    }

    void driverSignalsArriveOnTheGuiThread()
    {
        probetest::setSimulator(true);
        ProbeManager m;
        m.initialize(QStringLiteral("TELEMED"));
        QVERIFY(m.currentProbe());
        QThread *seen = nullptr;
        int images = 0;
        // A direct connection runs the lambda in whichever thread the manager emits from, so
        // "seen" records that thread. A queued one would always show the GUI thread and prove
        // nothing.
        connect(
            &m, &ProbeManager::imageChanged, this,
            [&] {
                seen = QThread::currentThread();
                ++images;
            },
            Qt::DirectConnection);
        QSignalSpy scanState(&m, &ProbeManager::scanStateChanged);
        m.scan();
        QVERIFY(m.isScanOn());
        QTRY_VERIFY_WITH_TIMEOUT(images >= 2, 5000);
        QCOMPARE(seen, QThread::currentThread());
        // After release nothing of the deleted driver reaches the manager.
        m.release();
        // The count is taken after release(), and the wait then lets the event loop deliver
        // whatever might still be queued from the deleted driver.
        const int before = images;
        QTest::qWait(200);
        QCOMPARE(images, before);
        QVERIFY(!m.isScanOn());
    }

    // Every frame goes on once, in order: the frames delivered while the
    // screen is busy all wait for it (not only the newest), each with the
    // time it arrived, and none is handed out twice (it would be recorded
    // and analysed again under a later time).
    void eachFrameIsTakenOnce()
    {
        ProbeManager m;
        QVERIFY(scanSimulatedTelemed(m));
        // Empties the queue, so that the count of 5 below is made up of delivered frames alone.
        m.takeNewFrames(); // the probe's picture before scanning
        // No event loop runs between these deliveries, which is what a busy screen looks like to
        // the manager. The argument is the frame's time in seconds at 30 frames per second.
        for (int i = 0; i < 5; ++i)
            QVERIFY(telemed::sim::deliverFrames(i / 30.0));
        const QVariantList taken = m.takeNewFrames();
        QCOMPARE(taken.size(), 5);
        double before = -1;
        for (const QVariant &v : taken) {
            const QVariantMap f = v.toMap();
            QVERIFY(!f.value("image").value<QImage>().isNull());
            // Equal arrival times are allowed, since several frames can arrive within one tick;
            // going backwards is not. lostBefore at 0 shows that no frame was dropped to make
            // room.
            QVERIFY(f.value("arrivalMs").toDouble() >= before);
            before = f.value("arrivalMs").toDouble();
            QCOMPARE(f.value("lostBefore").toInt(), 0);
        }
        QVERIFY2(m.takeNewFrames().isEmpty(), "the same frames handed out twice");
        // Taking the frames empties the queue but leaves the current image, which is still the
        // last one delivered.
        QCOMPARE(m.getCurrentImage().size(), taken.last().toMap().value("image").value<QImage>().size());
        m.release();
        QVERIFY(m.takeNewFrames().isEmpty());
    }

    // Frames that cost the GUI thread more than the probe's frame period keep
    // it busy without a pause; the screens' own timers (the ROI and the
    // calibration handed to the analysis) must still run while the probe
    // streams, not only once it stops.
    void timersRunWhileFramesKeepTheGuiBusy()
    {
        ProbeManager m;
        QVERIFY(scanSimulatedTelemed(m));
        int presented = 0;
        connect(&m, &ProbeManager::imageChanged, this, [&] {
            const int frames = int(m.takeNewFrames().size());
            QElapsedTimer busy;
            busy.start();
            // Spins for 15 ms per frame while the scanner thread delivers about every 10 ms, so
            // the work grows faster than it is done: 4 frames take 60 ms, in which some 6 more
            // arrive.
            while (busy.elapsed() < 15 * frames) {
            }
            presented += frames;
        });
        std::atomic<bool> stop{false};
        std::thread scanner([&] {
            for (int i = 0; !stop; ++i) {
                sim::deliverFrames(i / 100.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // Waits until the backlog has built up before starting the timer, so that the timer has to
        // compete with a steady flow of frames.
        QTRY_VERIFY_WITH_TIMEOUT(presented > 20, 10000);
        bool fired = false;
        QTimer::singleShot(50, this, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 10000);
        // The delivering thread is stopped and joined before release(), so that no frame is handed
        // to a driver being taken down.
        stop = true;
        scanner.join();
        m.release();
    }

    // Three ways to end up without a driver: a known family whose device is missing, a name no
    // driver has, and a known name in lower case, as names are matched exactly.
    void failedOrUnknownFamiliesLeaveNoProbe_data()
    {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QString>("name");
        QTest::newRow("telemed absent") << false << "TELEMED";
        QTest::newRow("unknown family") << true << "PHILIPS";
        QTest::newRow("lower-case name") << true << "telemed";
    }

    void failedOrUnknownFamiliesLeaveNoProbe()
    {
        QFETCH(bool, simulator);
        QFETCH(QString, name);
        probetest::setSimulator(simulator);
        ProbeManager m;
        QSignalSpy loaded(&m, &ProbeManager::probeLoaded);
        QSignalSpy images(&m, &ProbeManager::imageChanged);
        m.initialize(name);
        QVERIFY(!m.currentProbe());
        // Lets queued signals come in before the counts are checked, so that a late one would
        // still be caught.
        QTest::qWait(50);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(images.count(), 0);
    }

    void withoutUsbProbesTheWirelessDriverIsMade()
    {
        ProbeManager m;
        QSignalSpy loaded(&m, &ProbeManager::probeLoaded);
        QSignalSpy status(&m, &ProbeManager::connectionStatusChanged);
        // With the simulator off and no name given, the search ends at the wireless driver, which
        // is made without any scanner having answered. This is why probeLoaded is not sent yet.
        m.initialize();
        QVERIFY(qobject_cast<ClariusProbe *>(m.currentProbe()));
        QCOMPARE(m.getProbeName(), QStringLiteral("CLARIUS"));
        // The panel announces the probe once the wireless connection works.
        QCOMPARE(loaded.count(), 0);
        m.connectProbe("127.0.0.1", "5828"); // the scanner is not switched on
        // The failed connection is reported through the event loop, as a single status signal
        // carrying false.
        QTRY_COMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toBool(), false);
    }

    void nextInitializeReleasesTheProbe()
    {
        probetest::setSimulator(true);
        ProbeManager m;
        m.initialize("TELEMED");
        // QPointer turns null when its object is deleted, so it shows that the second initialize()
        // really destroyed the first driver, even in the middle of a scan.
        QPointer<Probe> first = m.currentProbe();
        QVERIFY(first);
        first->scan();
        m.initialize("TELEMED");
        QVERIFY(!first);
        QVERIFY(m.currentProbe());
        // The scan state belongs to the driver and is not carried over: the new probe waits for
        // its own scan().
        QVERIFY(!m.isScanOn());
    }
};

// As the test class is defined in this source file, its moc output has to be included here for the
// Q_OBJECT parts to link.
QTEST_MAIN(TestProbeManager)
#include "tst_probes_manager.moc"
