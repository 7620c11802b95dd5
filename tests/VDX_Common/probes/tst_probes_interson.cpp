/*
 * Checks the Interson driver against a simulated SDK: what it sends, what it reports back and
 * which signals it emits. A test shapes a sim::Profile, hands it over before the probe starts and
 * then drives the probe through its setters, reading the outcome from the driver as well as from
 * the simulator's record of the last call. With streaming off, deliverFrame() takes the place of
 * the read-out, so image counts can be exact. The simulator and the captured log are shared by the
 * tests, and init() resets both before each test row.
 */
#include "acquisition/intersonprobe.h"
#include "acquisition/probemanager.h"

#include "../acquisition/logcapture.h"
#include "interson/intersonsim.h"
#include "probetesting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <memory>

namespace sim = interson::sim;

namespace {

// The scanner on, the SDK's own deliveries off unless asked for: frames come
// when a test hands them over.
sim::Profile quiet()
{
    sim::Profile p;
    p.streaming = false;
    return p;
}

// Gives back a started probe, or null when initialize() refuses, so callers check the pointer
// before using it. The profile goes in first because initialize() already talks to the simulator;
// a test that wants to change the SDK's behaviour after a good start calls sim::setProfile() again
// itself.
std::unique_ptr<IntersonProbe> ready(const sim::Profile &profile = quiet())
{
    sim::setProfile(profile);
    auto probe = std::make_unique<IntersonProbe>();
    if (!probe->initialize())
        return nullptr;
    return probe;
}

// Counts imageChanged wherever it is sent from.
struct ImageCount
{
    // The direct connection runs the lambda in the emitting thread, so a frame counts at once,
    // without an event loop; this is also why the counter is atomic. The lambda holds this, so the
    // object has to stay where it is for as long as the probe can emit.
    explicit ImageCount(Probe *p)
    {
        QObject::connect(
            p, &Probe::imageChanged, p, [this] { ++count; }, Qt::DirectConnection);
    }
    std::atomic<int> count{0};
};

} // namespace

class TestProbesInterson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { logcapture::install(false); }

    // Runs before each test function and again for each data row. The quiet profile is set after
    // the reset, and clearing the log last keeps messages of an earlier row from satisfying a
    // logged() check.
    void init()
    {
        sim::reset();
        sim::setProfile(quiet());
        probetest::setSimulator(true);
        logcapture::clear();
    }

    void depthTablesById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<int>>("depths");
        QTest::addColumn<int>("start");
        // Probe ids share three depth tables: 256 has its own, 768, 1024 and 1280 use the short
        // one, 512 and 1536 the deep one. The start depth is a member of the table but not always
        // its last entry, such as 120 in a table that reaches 200.
        const QList<int> b{10, 20, 40, 80, 120, 160, 200};
        const QList<int> c{15, 20, 25, 30, 35, 40};
        QTest::newRow("256") << 256 << QList<int>{20, 40, 60, 80, 100} << 100;
        QTest::newRow("768") << 768 << c << 35;
        QTest::newRow("1024") << 1024 << c << 35;
        QTest::newRow("1280") << 1280 << c << 35;
        QTest::newRow("512") << 512 << b << 120;
        QTest::newRow("1536") << 1536 << b << 120;
    }
    void depthTablesById()
    {
        QFETCH(int, id);
        QFETCH(QList<int>, depths);
        QFETCH(int, start);
        sim::Profile p = quiet();
        p.probeId = static_cast<quint16>(id);
        auto probe = ready(p);
        QVERIFY(probe);
        QCOMPARE(probe->getDepthValues(), depths);
        QCOMPARE(probe->getDepthValue(), start);
        QCOMPARE(probe->getProbeId(), quint16(id));
        int min = 0, max = 0, step = 0;
        probe->getDepthRange(min, max, step);
        QCOMPARE(min, depths.first());
        QCOMPARE(max, depths.last());
        // The step is the gap between the first two depths, whatever the later gaps are: for id
        // 512 it is 20 - 10 = 10, although the table goes on in steps of 20 and 40.
        QCOMPARE(step, depths.at(1) - depths.at(0));
        // One or two blanks before the id both pass.
        QVERIFY(logcapture::logged(QStringLiteral("ProbeID after FindMyProbe:  %1").arg(id))
                || logcapture::logged(QStringLiteral("ProbeID after FindMyProbe: %1").arg(id)));
    }

    // What initialize leaves behind: the probe powered, the placeholder shown
    // and the four signals in order.
    void initializeSetsUpTheProbe()
    {
        sim::setProfile(quiet());
        // Built here and not through ready(), since the signals have to be connected before
        // initialize() runs.
        IntersonProbe probe;
        QStringList order;
        // The list holds pointers to member functions, which works because the four signals have
        // the same signature; the lambda compares its copy of the pointer to find the name to note
        // down.
        for (auto signal :
             {&Probe::imageChanged, &Probe::videoFpsChanged, &Probe::depthChanged, &Probe::calibrationChanged}) {
            connect(&probe, signal, this, [&order, signal] {
                order << (signal == &Probe::imageChanged      ? "image"
                          : signal == &Probe::videoFpsChanged ? "fps"
                          : signal == &Probe::depthChanged    ? "depth"
                                                              : "calibration");
            });
        }
        QVERIFY(probe.initialize());
        // Compared straight after initialize() with no event loop in between, so the signals have
        // to be emitted before it returns, in exactly this order.
        QCOMPARE(order, (QStringList{"image", "fps", "depth", "calibration"}));
        // The pair is the B power followed by the colour-flow power; getCfmPowerValue() below
        // reports the same 25.
        QCOMPARE(sim::lastHighVoltage(), (std::pair<int, int>{50, 25}));
        QCOMPARE(sim::lastDynamic(), 65);
        QCOMPARE(sim::lastGain(), 0);
        QCOMPARE(probe.getCurrentImage().size(), QSize(512, 512)); // the placeholder
        QCOMPARE(probe.getProbeModel(), QStringLiteral("GP-3.5 MHz"));
        QCOMPARE(probe.videoFps(), 30u);
        QCOMPARE(
            probe.getProbeInfos(),
            QStringLiteral("Probe name: GP-3.5 MHz\nFrame rate: 30\nSerial number: SIM512-0042\nFPGA Version: 3.1"));
        QCOMPARE(probe.getFrequencyValue(), 3500000);
        QCOMPARE(probe.getFocusPointIndex(), 1);
        QCOMPARE(probe.getCfmGainValue(), 5);
        QCOMPARE(probe.getCfmPowerValue(), 25);
        QVERIFY(logcapture::logged("scan converter initialized"));
    }

    // Each row switches on one failure and names the message it must leave in the log. "what" is a
    // key that the test turns into profile fields, so a new row also needs its line there.
    void initializeRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no scanner") << "absent"
                                    << "Could not find the probe.";
        QTest::newRow("no probe on the bus") << "none"
                                             << "Could not find the probe.";
        QTest::newRow("high voltage") << "hv"
                                      << "Could not set the high voltage.";
        QTest::newRow("enabling high voltage") << "enable"
                                               << "Could not enable high voltage.";
        QTest::newRow("dynamic range") << "dynamic"
                                       << "Could not set dynamic gain.";
        QTest::newRow("start depth") << "depth"
                                     << "Invalid requested depth for probe.";
    }
    void initializeRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        sim::Profile p = quiet();
        p.probeCount = what == "none" ? 0 : 1;
        p.highVoltageRefused = what == "hv";
        p.enableHighVoltageRefused = what == "enable";
        p.dynamicRefused = what == "dynamic";
        // The default probe starts at a depth of 120, so a limit of 100 makes the start depth
        // itself the refused step, while 200 lets it pass.
        p.maxDepthMm = what == "depth" ? 100 : 200;
        // Undoes the setting made in init() for the row without a scanner; the other rows keep the
        // simulator.
        probetest::setSimulator(what != "absent");
        sim::setProfile(p);
        IntersonProbe probe;
        QSignalSpy images(&probe, &Probe::imageChanged);
        QVERIFY(!probe.initialize());
        QVERIFY2(logcapture::logged(message), qPrintable(logcapture::all()));
        // A refused start must not even show the placeholder. The spy is attached before
        // initialize() so that an early image would be counted.
        QCOMPARE(images.count(), 0);
    }

    // Through the manager: one probeLoaded for a probe that starts, nothing
    // at all from one that does not.
    void managerDrivesIt_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("starts") << false;
        QTest::newRow("refuses") << true;
    }
    void managerDrivesIt()
    {
        QFETCH(bool, refused);
        sim::Profile p = quiet();
        p.highVoltageRefused = refused;
        sim::setProfile(p);
        ProbeManager m;
        QSignalSpy loaded(&m, &ProbeManager::probeLoaded);
        QSignalSpy images(&m, &ProbeManager::imageChanged);
        m.initialize(QStringLiteral("INTERSON"));
        QCOMPARE(bool(qobject_cast<IntersonProbe *>(m.currentProbe())), !refused);
        // Gives queued signals time to arrive, which matters most for the refused row: a count of
        // 0 means little before the event loop has run.
        QTest::qWait(50);
        QCOMPARE(loaded.count(), refused ? 0 : 1);
        // The one image is the placeholder from initialize(); the frame delivered further down
        // makes it 2.
        QCOMPARE(images.count(), refused ? 0 : 1);
        if (refused)
            return;
        QCOMPARE(m.getProbeName(), QStringLiteral("INTERSON"));
        // The manager gives the model without the blank that the driver's own getProbeModel() has
        // in "GP-3.5 MHz".
        QCOMPARE(m.getProbeModel(), QStringLiteral("GP-3.5MHz"));
        QVERIFY(m.setGainValue(40));
        // Setting the value already in force answers false, so the return value means "changed"
        // and not just "valid".
        QVERIFY(!m.setGainValue(40));
        m.scan();
        QVERIFY(m.isScanOn());
        QVERIFY(sim::deliverFrame());
        // Waits with the event loop running, as the manager's signal need not have come by the
        // time deliverFrame() returns.
        QTRY_COMPARE(images.count(), 2);
        QCOMPARE(m.getCurrentImage().size(), QSize(512, 512));
        m.release();
        // With the driver released there is no read-out left to take a frame, which deliverFrame()
        // reports as false.
        QVERIFY(!sim::deliverFrame());
    }

    // Values beyond either end are pulled to -127 or 127 and still count as accepted.
    void gainClamps_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("sent");
        QTest::newRow("above") << 200 << 127;
        QTest::newRow("below") << -200 << -127;
        QTest::newRow("inside") << 64 << 64;
    }
    void gainClamps()
    {
        QFETCH(int, value);
        QFETCH(int, sent);
        auto probe = ready();
        QVERIFY(probe);
        // Read after start-up, so that the comparison at the end covers this test's own calls and
        // nothing initialize() sent.
        const int sends = sim::gainSends();
        QVERIFY(probe->setGainValue(value));
        QCOMPARE(sim::lastGain(), sent);
        QCOMPARE(probe->getGainValue(), sent);
        // The comparison with the current gain works on the clamped value: a second 200 becomes
        // 127 again, equals what is set, answers false and causes no further send.
        QVERIFY(!probe->setGainValue(value));
        QCOMPARE(sim::gainSends(), sends + 1);
    }

    void colourFlowGainAndPower()
    {
        auto probe = ready();
        QVERIFY(probe);
        QVERIFY(probe->enableCFM(true));
        QVERIFY(probe->setCfmGainValue(15));
        QCOMPARE(probe->getCfmGainValue(), 10);
        QCOMPARE(sim::lastCfmGain(), 10);
        // 12 is clamped to 10 just as 15 was, so nothing changes and the answer is false.
        QVERIFY(!probe->setCfmGainValue(12));

        QVERIFY(probe->setPowerValue(40));
        // The B power limits the colour-flow power: 45 is refused while B stands at 40 and
        // accepted once B is at 50. The order of these calls therefore matters.
        QVERIFY(!probe->setCfmPowerValue(45));
        QVERIFY(!probe->setCfmPowerValue(42)); // not offered
        QVERIFY(probe->setPowerValue(50));
        QVERIFY(probe->setCfmPowerValue(45));
        QCOMPARE(sim::lastHighVoltage(), (std::pair<int, int>{50, 45}));
        QCOMPARE(probe->getCfmPowerValue(), 45);
    }

    // The range 0 to 100 is spread over -127 to 127, so 50 lands on 0. For 25 the exact result is
    // 63.5 - 127 = -63.5, sent as -63; on the way back (-63 + 127) / 254 * 100 is about 25.2,
    // which reads as 25 again.
    void tgcMapping_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("sdk");
        QTest::addColumn<int>("readBack");
        QTest::newRow("0") << 0 << -127 << 0;
        QTest::newRow("100") << 100 << 127 << 100;
        QTest::newRow("50") << 50 << 0 << 50;
        QTest::newRow("25") << 25 << -63 << 25;
    }
    void tgcMapping()
    {
        QFETCH(int, value);
        QFETCH(int, sdk);
        QFETCH(int, readBack);
        auto probe = ready();
        QVERIFY(probe);
        QVERIFY(probe->setTgcValue(2, value));
        QCOMPARE(sim::tgcValue(2), sdk);
        QCOMPARE(probe->getTgcValue(2), readBack);
    }

    // Geometry read from the converter: the guards for a converter without
    // geometry, and the focal zones.
    void geometry()
    {
        auto probe = ready();
        QVERIFY(probe);
        double px = 0, py = 0;
        probe->toPixel(12.0, 24.0, px, py);
        // 120 mm over 512 pixels makes one pixel 0.234375 mm, so 12 mm lie at pixel 51.2. The
        // calibration value is the inverse, about 4.27 pixels per mm.
        QCOMPARE(px, 12.0 / (120.0 / 512.0));
        QCOMPARE(probe->getRealDepthValue(), 120.0);
        QCOMPARE(probe->getRealCalibrationValue(), 512.0 / 120.0);
        const FocalZoneInfo zone = probe->getFocalZoneInfo(1);
        QCOMPARE(zone.focusPoint, 0.25f);
        QCOMPARE(zone.end, 0.25f);
        // An index outside the zones gives a zone of zeros instead of reading past the end.
        const FocalZoneInfo outside = probe->getFocalZoneInfo(4);
        QCOMPARE(outside.focusPoint, 0.0f);
        QCOMPARE(outside.start, 0.0f);

        sim::Profile p = quiet();
        p.noGeometry = true;
        // Swapped under the running probe: the geometry is asked for on each call, so the change
        // shows at once. Without geometry the scale falls back to 1, and positions come back
        // unchanged.
        sim::setProfile(p);
        probe->toPixel(12.0, 24.0, px, py);
        QCOMPARE(px, 12.0);
        QCOMPARE(py, 24.0);
        QCOMPARE(probe->getRealCalibrationValue(), 1.0);
    }

    // Depth: a depth the probe accepts but the table lacks is refused
    // quietly; one the probe refuses says so. A resolution change rebuilds
    // the image without announcing a new frame rate.
    void depthAndResolution()
    {
        sim::Profile p = quiet();
        // 150 lies between two entries of the table, which separates the two refusals: 50 is
        // within the limit but not in the table, 160 is in the table but over the limit.
        p.maxDepthMm = 150;
        auto probe = ready(p);
        QVERIFY(probe);
        // Drops the messages from start-up, so the checks below see just what setDepthValue()
        // logs.
        logcapture::clear();
        QVERIFY(!probe->setDepthValue(50));
        QVERIFY(!logcapture::logged("Invalid requested depth for probe."));
        QVERIFY(!probe->setDepthValue(160));
        QVERIFY(logcapture::logged("Invalid requested depth for probe."));
        QVERIFY(!probe->setDepthValue(120)); // the current one

        QSignalSpy fps(probe.get(), &Probe::videoFpsChanged);
        QSignalSpy depth(probe.get(), &Probe::depthChanged);
        QSignalSpy calibration(probe.get(), &Probe::calibrationChanged);
        QVERIFY(probe->setDepthValue(80));
        QCOMPARE(probe->getRealDepthValue(), 80.0);
        // The depth change accounts for one signal of each kind. The resolution change adds one to
        // depth and calibration, giving 2 each, and leaves the frame rate count at 1.
        QCOMPARE(fps.count(), 1);
        QVERIFY(probe->setImageResolution(1));
        const QImage image = probe->getCurrentImage();
        QCOMPARE(image.size(), QSize(640, 480));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(fps.count(), 1);
        QCOMPARE(depth.count(), 2);
        QCOMPARE(calibration.count(), 2);
        QVERIFY(!probe->setImageResolution(1));
        // Index 5 is refused as out of range, whereas the false before it comes from asking for
        // the resolution already in use.
        QVERIFY(!probe->setImageResolution(5));
    }

    // A refused SDK call leaves the driver reporting what the probe runs.
    void refusedSettingsRollBack()
    {
        auto probe = ready();
        QVERIFY(probe);
        sim::Profile p = quiet();
        p.frequencyFocusRefused = true;
        p.highVoltageRefused = true;
        p.dynamicRefused = true;
        // The refusals are switched on after a good start, so each getter has a known value to
        // return to: the request for 5000000 fails and 3500000 is still reported.
        sim::setProfile(p);
        QVERIFY(!probe->setFrequencyValue(5000000));
        QCOMPARE(probe->getFrequencyValue(), 3500000);
        QVERIFY(!probe->setFocusPointIndex(2));
        QCOMPARE(probe->getFocusPointIndex(), 1);
        QVERIFY(!probe->setAngleValue(10));
        QCOMPARE(probe->getAngleValue(), 0);
        QVERIFY(!probe->setPowerValue(30));
        QCOMPARE(probe->getPowerValue(), 50);
        QVERIFY(!probe->setDynamicValue(40));
        QCOMPARE(probe->getDynamicValue(), 65);
        QVERIFY(logcapture::logged("Could not set the focus."));
        QVERIFY(logcapture::logged("Could not set the frequency."));
    }

    // Frames: pasted into an image of the converter's size once scanning;
    // one arriving while the converter is rebuilt is dropped unannounced.
    void framesAndRebuild()
    {
        auto probe = ready();
        QVERIFY(probe);
        ImageCount images(probe.get());
        QVERIFY(probe->scan());
        QVERIFY(probe->isScanOn());
        QVERIFY(sim::deliverFrame());
        QCOMPARE(images.count.load(), 1);
        const QImage frame = probe->getCurrentImage();
        QCOMPARE(frame.size(), QSize(512, 512));
        // Either of two points in the middle column being other than black is enough to show that
        // picture data was pasted.
        QVERIFY(frame.pixel(256, 300) != qRgb(0, 0, 0) || frame.pixel(256, 100) != qRgb(0, 0, 0));

        // A frame the read-out still sends while the converter is rebuilt.
        bool droppedDuringRebuild = false;
        // The hook runs inside setDepthValue(), at the moment the converter is being set up. The
        // flag proves that the late frame was really attempted; without it an unchanged image
        // count would prove nothing.
        sim::setDuringHardInit([&] { droppedDuringRebuild = sim::deliverLateFrame(); });
        QVERIFY(probe->setDepthValue(80));
        sim::setDuringHardInit(nullptr);
        QVERIFY(droppedDuringRebuild);
        QCOMPARE(images.count.load(), 1);
        QVERIFY(probe->isScanOn()); // restarted after the rebuild
        QVERIFY(sim::deliverFrame());
        QCOMPARE(images.count.load(), 2);
    }

    // Freezing stops every read-out, colour flow and RF included.
    void freezeStopsEveryReadOut_data()
    {
        QTest::addColumn<bool>("cfm");
        QTest::addColumn<bool>("rf");
        QTest::newRow("B") << false << false;
        QTest::newRow("colour flow") << true << false;
        QTest::newRow("RF") << false << true;
    }
    void freezeStopsEveryReadOut()
    {
        QFETCH(bool, cfm);
        QFETCH(bool, rf);
        sim::Profile p = quiet();
        // RF is a property of the simulated probe and has to be in the profile before the start,
        // while colour flow is switched on afterwards through the driver.
        p.rfData = rf;
        auto probe = ready(p);
        QVERIFY(probe);
        if (cfm)
            QVERIFY(probe->enableCFM(true));
        ImageCount images(probe.get());
        QVERIFY(probe->scan());
        // A frame has to get through first; otherwise the refused delivery after freeze() could
        // just as well come from a read-out that never ran.
        QVERIFY(sim::deliverFrame());
        QCOMPARE(images.count.load(), 1);
        QVERIFY(probe->freeze());
        QVERIFY(!probe->isScanOn());
        QVERIFY(!sim::deliverFrame());
        QCOMPARE(images.count.load(), 1);
    }

    void buttonTogglesTheScan()
    {
        auto probe = ready();
        QVERIFY(probe);
        QSignalSpy state(probe.get(), &Probe::scanStateChanged);
        QVERIFY(probe->scan());
        sim::pressButton();
        QTRY_VERIFY(!probe->isScanOn());
        sim::pressButton();
        QTRY_VERIFY(probe->isScanOn());
        // The spy is in place before scan(), so a total of 2 allows one signal per button press
        // and none for the explicit scan().
        QCOMPARE(state.count(), 2);
    }

    // Live at the probe's rate: B and colour-flow pictures of the carotid;
    // deleting the driver mid-stream is safe.
    void liveImages()
    {
        // A plain profile, not quiet(): here the simulator sends the frames by itself, so the
        // checks wait for a minimum count instead of an exact one.
        sim::Profile p;
        p.frameRate = 60.0;
        auto probe = ready(p);
        QVERIFY(probe);
        QVERIFY(probe->setImageResolution(4));
        QVERIFY(probe->setDepthValue(40));
        ImageCount images(probe.get());
        QVERIFY(probe->scan());
        QTRY_VERIFY(images.count.load() >= 5);
        const QImage b = probe->getCurrentImage();
        QCOMPARE(b.size(), QSize(1000, 800));
        QVERIFY(probe->enableCFM(true));
        QTRY_VERIFY(images.count.load() >= 10);
        const QImage colour = probe->getCurrentImage();
        // The pictures are written next to the build for a person to look at; the test does not
        // compare them, nor does it fail when saving does.
        const QString shots = QCoreApplication::applicationDirPath() + "/../tests/shots";
        QDir().mkpath(shots);
        b.save(shots + "/interson_b.png");
        colour.save(shots + "/interson_cfm.png");
        // Deletes the driver while frames are still coming, with the counter still alive. The wait
        // gives late deliveries a chance to show up before the test ends.
        probe.reset();
        QTest::qWait(50);
    }
};

// Supplies main() and the application whose event loop the waits rely on. The include after it is
// needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestProbesInterson)
#include "tst_probes_interson.moc"
