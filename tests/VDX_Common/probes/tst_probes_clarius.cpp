/*
 * Checks the Clarius probe at two levels: hand-made spectrum and image events go straight into a
 * ClariusCast object, and a whole ClariusProbe runs against the simulated scanner. The cast tests
 * read the strip, picture, calibration and depth from the signals that come back before the send
 * returns. The probe tests go through initialize, connect and scan in that order, then count the
 * user function calls the simulator received and look for lines in the captured log. The
 * simulator's profile, the installation switch and the log are shared by the whole process, so
 * they are put back before each test. Several tests wait in real time for the probe's watchdogs,
 * so their timeouts depend on the intervals set there.
 */
#include "acquisition/clariuscast.h"
#include "acquisition/clariusprobe.h"

#include "../acquisition/logcapture.h"
#include "clarius/castsim.h"
#include "probetesting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace sim = clarius::sim;

namespace {

// Fills the whole packet with one value, so that any pixel of the strip tells which packet painted
// it. The defaults, 9 lines of 128 samples at 8 bits, make 1152 bytes and are the shape the cast
// accepts. The caller owns the event.
event::Spectrum *packet(uchar value, int lines = 9, int samples = 128, int bits = 8, bool pw = true)
{
    return new event::Spectrum(QByteArray(lines * samples * (bits / 8), char(value)), lines, samples, bits, pw);
}

// A packet whose sample j of every line is j: row j of the strip holds j.
event::Spectrum *rampPacket()
{
    // The bytes lie line after line, so sample j of line i is at i * 128 + j. The samples end at
    // 127, which fits a char whether or not it is signed.
    QByteArray bytes(9 * 128, 0);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 128; ++j)
            bytes[i * 128 + j] = char(j);
    return new event::Spectrum(bytes, 9, 128, 8, true);
}

// Every byte of the picture is 0x40, so a 32-bit pixel reads 0x40404040 whatever the byte order.
// The buffer size follows the given bit depth, so a picture in an odd format is still complete.
event::Image *image(int width, int height, int bits, double micronsPerPixel, double originY, int fps)
{
    const int size = width * height * (bits / 8);
    return new event::Image(QByteArray(size, char(0x40)), 0, width, height, bits, size, originY, micronsPerPixel, fps);
}

// Delivers the event at once in the calling thread, so the handler has finished when this returns.
// sendEvent does not take ownership, unlike postEvent, hence the owning pointer. The handler's
// answer is dropped; a test that needs it calls event() itself.
void send(QObject *to, QEvent *e)
{
    std::unique_ptr<QEvent> owned(e);
    QCoreApplication::sendEvent(to, owned.get());
}

} // namespace

// The probe is a member so that cleanup can destroy it even when a check ends a test early. Qt
// Test runs the private slots as tests, and a slot ending in _data supplies the rows of its
// namesake.
class TestClariusProbe : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClariusProbe> m_probe;

    // Gives a probe connected to the simulated scanner, or null when initialize or the connection
    // fails. The simulator's profile must be set before this call if the connection is to see it.
    // The result belongs to m_probe, so a caller must not delete it.
    ClariusProbe *connected()
    {
        probetest::setSimulator(true);
        m_probe = std::make_unique<ClariusProbe>();
        if (!m_probe->initialize())
            return nullptr;
        QSignalSpy status(m_probe.get(), &Probe::connectionStatusChanged);
        m_probe->connectProbe("127.0.0.1", "5828");
        // wait() counts signals emitted after it starts, so the answer has to come through the
        // event loop and not from within connectProbe.
        if (!status.wait(3000) || !status.first().first().toBool())
            return nullptr;
        return m_probe.get();
    }

private slots:
    void initTestCase() { logcapture::install(false); }

    // Leaves the simulated scanner switched off, so a test that needs it turns it on itself,
    // mostly through connected(). The log is cleared last, so that lines written by the two steps
    // before it cannot satisfy a later check.
    void init()
    {
        sim::reset();
        probetest::setSimulator(false);
        logcapture::clear();
    }

    void cleanup() { m_probe.reset(); }

    // Each packet paints 9 columns of a strip 512 wide, so 56 packets fill columns 0 to 503. The 8
    // columns left are too few for another packet, so they stay black and the next one starts
    // again at column 0.
    void stripColumnsWrapAfterTheLastPacket()
    {
        ClariusCast cast;
        QImage last;
        connect(&cast, &ClariusCast::spectrumImageAvailable, this, [&](QImage img, bool) { last = img; });
        // The values start at 1 so that 0 marks a column no packet has painted. The packet with
        // value 56 covers columns 495 to 503.
        for (int p = 0; p < 56; ++p)
            send(&cast, packet(uchar(p + 1)));
        QCOMPARE(last.size(), QSize(512, 128));
        QCOMPARE(qGray(last.pixel(0, 0)), 1);
        QCOMPARE(qGray(last.pixel(8, 127)), 1);
        QCOMPARE(qGray(last.pixel(9, 5)), 2);
        QCOMPARE(qGray(last.pixel(495, 64)), 56);
        QCOMPARE(qGray(last.pixel(503, 64)), 56);
        QCOMPARE(qGray(last.pixel(504, 64)), 0);
        QCOMPARE(qGray(last.pixel(511, 0)), 0);
        send(&cast, packet(200)); // the 57th overwrites the oldest columns
        QCOMPARE(qGray(last.pixel(0, 10)), 200);
        QCOMPARE(qGray(last.pixel(8, 10)), 200);
        QCOMPARE(qGray(last.pixel(9, 10)), 2);
    }

    void oddPacketsAreRefused_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bits");
        QTest::newRow("10 lines") << 10 << 128 << 8;
        QTest::newRow("64 samples") << 9 << 64 << 8;
        QTest::newRow("16 bits") << 9 << 128 << 16;
    }

    // Each row differs from the accepted 9 lines, 128 samples and 8 bits in one respect, so each
    // condition is tested by itself.
    void oddPacketsAreRefused()
    {
        QFETCH(int, lines);
        QFETCH(int, samples);
        QFETCH(int, bits);
        ClariusCast cast;
        QSignalSpy strips(&cast, &ClariusCast::spectrumImageAvailable);
        std::unique_ptr<QEvent> e(packet(9, lines, samples, bits));
        // Calls event() directly because the refusal shows in its return value, which send() does
        // not pass on.
        QVERIFY(!cast.event(e.get()));
        QCOMPARE(strips.count(), 0);
        QVERIFY(logcapture::logged("Unexpected packet dimensions or bit depth"));
        send(&cast, packet(7)); // the strip starts at column 0 still
        QCOMPARE(qGray(strips.last().first().value<QImage>().pixel(0, 0)), 7);
    }

    // The calibration is 1000 / microns per pixel: 2000 gives 0.5 pixels per mm. The depth is the
    // picture height in mm, 480 * 2000 / 1000 = 960. At 100 microns the height is 48 mm; an origin
    // of 500 makes it 48.5 and one of -500 makes it 47.0, so the two shifts are not mirror images.
    void imagesGiveCalibrationAndDepth_data()
    {
        QTest::addColumn<double>("micronsPerPixel");
        QTest::addColumn<double>("origin");
        QTest::addColumn<double>("calibration");
        QTest::addColumn<double>("depth");
        QTest::newRow("2000 um per pixel") << 2000.0 << 0.0 << 0.5 << 960.0;
        QTest::newRow("origin above") << 100.0 << -500.0 << 10.0 << 47.0;
        QTest::newRow("origin below") << 100.0 << 500.0 << 10.0 << 48.5;
    }

    void imagesGiveCalibrationAndDepth()
    {
        QFETCH(double, micronsPerPixel);
        QFETCH(double, origin);
        QFETCH(double, calibration);
        QFETCH(double, depth);
        ClariusCast cast;
        QSignalSpy images(&cast, &ClariusCast::loadedImageAvailable);
        QSignalSpy cal(&cast, &ClariusCast::calibrationChanged);
        QSignalSpy dep(&cast, &ClariusCast::depthChanged);
        QSignalSpy fps(&cast, &ClariusCast::fpsChanged);
        send(&cast, image(640, 480, 32, micronsPerPixel, origin, 25));
        // The same picture again: it is handed on a second time, but calibration, depth and frame
        // rate are announced just once, since they did not change.
        send(&cast, image(640, 480, 32, micronsPerPixel, origin, 25));
        QCOMPARE(images.count(), 2);
        QCOMPARE(images.first().first().value<QImage>().pixel(3, 3), 0x40404040u);
        QCOMPARE(cal.count(), 1);
        QCOMPARE(cal.first().first().toDouble(), calibration);
        QCOMPARE(dep.count(), 1);
        QCOMPARE(dep.first().first().toDouble(), depth);
        QCOMPARE(fps.count(), 1);
        QCOMPARE(fps.first().first().toInt(), 25);
    }

    void unreadableImagesAreNotShown_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bits");
        QTest::newRow("64-bit pixels") << 640 << 64;
        QTest::newRow("16-bit pixels") << 640 << 16;
        QTest::newRow("other size") << 320 << 32;
    }

    // The buffers match their stated size and depth, so a refusal comes from the format or the
    // width and not from missing bytes.
    void unreadableImagesAreNotShown()
    {
        QFETCH(int, width);
        QFETCH(int, bits);
        ClariusCast cast;
        QSignalSpy images(&cast, &ClariusCast::loadedImageAvailable);
        QSignalSpy dep(&cast, &ClariusCast::depthChanged);
        send(&cast, image(width, 480, bits, 100.0, 0.0, 20));
        QCOMPARE(images.count(), 0);
        QCOMPARE(dep.count(), 1); // the geometry still follows
    }

    // The rows column is the shift expected for a baseline in percent, 127 * baseline / 100 with
    // the fraction dropped: 50 gives 63.
    void baselineRotatesTheShownStrip_data()
    {
        QTest::addColumn<int>("baseline");
        QTest::addColumn<int>("rows");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("50") << 50 << 63;
        QTest::newRow("100") << 100 << 127;
    }

    // The scanner stays switched off here, yet initialize succeeds and supplies a 640 x 480
    // picture; the packet is then given directly to the cast object the probe created.
    void baselineRotatesTheShownStrip()
    {
        QFETCH(int, baseline);
        QFETCH(int, rows);
        m_probe = std::make_unique<ClariusProbe>();
        QVERIFY(!m_probe->setBaseline(baseline)); // no image yet
        QVERIFY(m_probe->initialize());
        QCOMPARE(m_probe->getCurrentImage().size(), QSize(640, 480));
        QCOMPARE(m_probe->getBaseline(), 50);
        QVERIFY(m_probe->setBaseline(baseline));
        QCOMPARE(m_probe->getBaseline(), baseline);
        QSignalSpy mode(m_probe.get(), &Probe::modeChanged);
        send(ClariusCast::current(), rampPacket());
        const QImage shown = m_probe->spectrumImage();
        // Row r should show sample r - rows, wrapped into 0 to 127. With a shift of 63, row 0
        // shows 65, row 63 shows 0 and row 127 shows 64. Adding 128 first keeps the left side of %
        // from going negative. Column 4 lies within the 9 columns the packet painted.
        for (int r : {0, 1, 63, 64, 127})
            QCOMPARE(qGray(shown.pixel(4, r)), (r - rows + 128) % 128);
        QVERIFY(m_probe->isPWMode());
        QCOMPARE(mode.count(), 1);
    }

    void connection_data()
    {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("log");
        QTest::newRow("the scanner") << true << "127.0.0.1"
                                     << "5828" << true << "Connection successful";
        QTest::newRow("other address") << true << "192.168.1.1"
                                       << "5828" << false << "Could not connect to the specified device";
        QTest::newRow("other port") << true << "127.0.0.1"
                                    << "5829" << false << "Could not connect to the specified device";
        QTest::newRow("scanner off") << false << "127.0.0.1"
                                     << "5828" << false << "Could not connect to the specified device";
        // A port that is not a number also ends in one status signal with false, but with a log
        // line of its own, so the two kinds of failure can be told apart.
        QTest::newRow("port not a number") << true << "127.0.0.1"
                                           << "58x" << false << "Connection attempt failed";
    }

    void connection()
    {
        QFETCH(bool, simulator);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(bool, ok);
        QFETCH(QString, log);
        probetest::setSimulator(simulator);
        m_probe = std::make_unique<ClariusProbe>();
        m_probe->connectProbe(ip, port); // before initialize: nothing
        QVERIFY(m_probe->initialize());
        // The spy is made after the early connectProbe call and before the real one, so it cannot
        // miss the answer that counts.
        QSignalSpy status(m_probe.get(), &Probe::connectionStatusChanged);
        m_probe->connectProbe(ip, port);
        QTRY_COMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toBool(), ok);
        QVERIFY(logcapture::logged(log));
        QVERIFY(!logcapture::logged("quindlet"));
        // The version text is empty exactly when the connection failed.
        QCOMPARE(m_probe->getProbeVersion().isEmpty(), !ok);
        if (ok)
            QVERIFY(m_probe->getProbeInfos().startsWith("Probe name: Clarius\nNumber of elements: 128"));
    }

    void probeVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "Clarius 1st generation";
        QTest::newRow("2") << 2 << "Clarius 2nd generation HD";
        QTest::newRow("3") << 3 << "Clarius 3th generation HD3";
        QTest::newRow("9") << 9 << "Unknown Probe Version";
    }

    void probeVersions()
    {
        QFETCH(int, version);
        QFETCH(QString, text);
        // A fresh profile with one field changed, set before connecting so that the version the
        // probe reads is this row's.
        sim::Profile p;
        p.version = version;
        sim::setProfile(p);
        QVERIFY(connected());
        QCOMPARE(m_probe->getProbeVersion(), text);
    }

    // When the listener cannot start, the current picture stays null, whereas a successful
    // initialize already supplies one.
    void initializeFailsWithoutTheLibrary()
    {
        sim::Profile p;
        p.initFails = true;
        sim::setProfile(p);
        ClariusProbe probe;
        QVERIFY(!probe.initialize());
        QVERIFY(logcapture::logged("error initializing listener"));
        QVERIFY(probe.getCurrentImage().isNull());
    }

    // Follows gain, dynamic range and depth from the setter to the code and value the scanner
    // receives. The order matters: later steps go up or down from the values set earlier, and the
    // call counts run on from the start of the test.
    void settingsSendUserFunctions()
    {
        QVERIFY(connected());
        ClariusProbe &p = *m_probe;
        QVERIFY(!p.setGainValue(1));
        QVERIFY(logcapture::logged("Invalid requested gain for probe"));
        QVERIFY(!p.setDynamicValue(5));
        QVERIFY(logcapture::logged("Invalid requested dynamic range for probe"));
        QVERIFY(p.setGainValue(0));
        QCOMPARE(sim::userFunctionCalls(7), 1);
        QVERIFY(p.setGainValue(-1));
        QCOMPARE(sim::userFunctionCalls(6), 1);
        QVERIFY(p.setDynamicValue(0));
        QCOMPARE(sim::userFunctionCalls(27), 1);
        // The depth goes out as whole tenths of the value given: 45 is sent as 4, 110 as 11.
        QVERIFY(p.setDepthValue(45));
        QCOMPARE(sim::lastUserFunctionValue(21), 4.0);
        QVERIFY(p.setDepthValue(110));
        QCOMPARE(sim::lastUserFunctionValue(21), 11.0);
        QVERIFY(logcapture::logged("Depth changed"));
        // A step the scanner refuses is a failure.
        sim::setRefused(7, true);
        // The gain stands at -1 by now, so 0 is a step up and needs code 7, which is refused. The
        // check further down that the gain is still -1 shows that a refused step does not change
        // the stored value.
        QVERIFY(!p.setGainValue(0));
        QVERIFY(logcapture::logged("Could not increase the image gain"));
        sim::setRefused(26, true);
        QVERIFY(!p.setDynamicValue(-1));
        QVERIFY(logcapture::logged("Could not decrease the image dynamic range"));
        sim::setRefused(21, true);
        // The depth was last set to 110, so 30 is a decrease and the message says so.
        QVERIFY(!p.setDepthValue(30));
        QVERIFY(logcapture::logged("Could not decrease the image depth"));
        QCOMPARE(p.getDepthValues().size(), 11);
        QCOMPARE(p.getGainValue(), -1);
        QVERIFY(!p.setPowerValue(3));
    }

    // Code 1 goes out both to start and to stop scanning, so the calls are counted: a needless one
    // could turn the scanner the wrong way. One call comes from the first scan, and the second
    // from the probe freezing itself when no picture arrives.
    void scanFreezeAndTheFirewallCheck()
    {
        sim::Profile prof;
        prof.streaming = false; // images never arrive
        sim::setProfile(prof);
        QVERIFY(connected());
        ClariusProbe &p = *m_probe;
        QSignalSpy firewall(&p, &Probe::checkFirewallSettings);
        QVERIFY(p.scan());
        QVERIFY(!p.scan()); // twice: the library is not asked again
        QCOMPARE(sim::userFunctionCalls(1), 1);
        QVERIFY(p.isScanOn());
        QVERIFY(firewall.wait(4000));
        QCOMPARE(sim::userFunctionCalls(1), 2);
        QVERIFY(!p.isScanOn());
        QVERIFY(!p.freeze()); // already frozen
        QCOMPARE(sim::userFunctionCalls(1), 2);
    }

    // Takes one probe through scanning, the switch to B with PW, the return to B when the spectra
    // stop, and the freeze. The frame rate may be announced once in all that time, and the
    // firewall signal not at all, since pictures keep arriving.
    void liveImagesAndTheSpectrumWatchdog()
    {
        QVERIFY(connected());
        ClariusProbe &p = *m_probe;
        QSignalSpy fps(&p, &Probe::videoFpsChanged);
        QSignalSpy scanState(&p, &Probe::scanStateChanged);
        QSignalSpy firewall(&p, &Probe::checkFirewallSettings);
        int images = 0;
        connect(&p, &Probe::imageChanged, this, [&] { ++images; });
        QVERIFY(p.scan());
        QTRY_VERIFY_WITH_TIMEOUT(images >= 5, 5000);
        QVERIFY(p.isScanOn());
        QCOMPARE(p.getCurrentImage().size(), QSize(640, 480));
        // The two values agree with each other: 480 rows at 12 pixels per mm are 40 mm.
        QCOMPARE(p.getRealDepthValue(), 40.0);
        QCOMPARE(p.getRealCalibrationValue(), 12.0);
        QCOMPARE(p.videoFps(), 20u);

        // The recorder is connected once pictures are flowing, so the first entries come from the
        // mode switch and not from the first picture.
        QStringList order;
        connect(&p, &Probe::modeChanged, this, [&] { order << "mode"; });
        connect(&p, &Probe::depthChanged, this, [&] { order << "depth"; });
        connect(&p, &Probe::calibrationChanged, this, [&] { order << "calibration"; });
        p.setBPWDMode();
        QTRY_VERIFY_WITH_TIMEOUT(p.isPWMode(), 3000);
        // With the strip shown, the picture grows from 480 rows to 608 by the strip's 128.
        QTRY_COMPARE_WITH_TIMEOUT(p.getCurrentImage().size(), QSize(640, 608), 3000);
        QTest::qWait(1500); // a sweep across part of the strip
        const QImage shot = p.getCurrentImage();
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/../tests/shots");
        shot.save(QCoreApplication::applicationDirPath() + "/../tests/shots/clarius_b_pw.png");
        // The strip lies under the B image, centred: black at its sides.
        QCOMPARE(qGray(shot.pixel(10, 560)), 0);
        int bright = 0;
        // The strip is 512 wide in a picture of 640, so it starts at (640 - 512) / 2 = 64 and ends
        // before 576; its rows are 480 to 607. Of these 65536 pixels more than 500 must be bright,
        // which proves that a trace was drawn without fixing its shape.
        for (int x = 64; x < 576; ++x)
            for (int y = 480; y < 608; ++y)
                bright += qGray(shot.pixel(x, y)) > 120;
        QVERIFY2(bright > 500, qPrintable(QString::number(bright)));

        p.setBMode(); // spectra stop while scanning
        QTRY_VERIFY_WITH_TIMEOUT(!p.isPWMode(), 3000);
        // Depth and calibration must follow the mode signal in this order, both on entering the PW
        // mode and, in the next check, on the last change out of it.
        QCOMPARE(order.mid(0, 3), QStringList({"mode", "depth", "calibration"}));
        QCOMPARE(order.mid(order.lastIndexOf("mode"), 3), QStringList({"mode", "depth", "calibration"}));
        QTRY_COMPARE_WITH_TIMEOUT(p.getCurrentImage().size(), QSize(640, 480), 3000);
        QCOMPARE(fps.count(), 1);
        QCOMPARE(firewall.count(), 0);

        QVERIFY(p.freeze());
        QTRY_VERIFY(scanState.count() >= 2);
        QVERIFY(!p.isScanOn());
    }

    // The packet alone switches the probe to PW mode, without a scan. The wait has to be longer
    // than the spectrum watchdog's interval; if that interval is raised beyond 1.3 s, this test
    // still passes but proves nothing.
    void spectrumWatchdogWaitsWhileFrozen()
    {
        QVERIFY(connected());
        ClariusProbe &p = *m_probe;
        send(ClariusCast::current(), packet(5));
        QVERIFY(p.isPWMode());
        QVERIFY(!p.isScanOn());
        QTest::qWait(1300);
        QVERIFY(p.isPWMode()); // frozen: the mode stays
    }

    void imageWatchdogFreezesTheScanner()
    {
        QVERIFY(connected());
        ClariusProbe &p = *m_probe;
        QVERIFY(p.scan());
        // The picture is not null even after initialize, so the frame rate above 0 is what shows
        // that live pictures have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!p.getCurrentImage().isNull() && p.videoFps() > 0, 3000);
        sim::Profile prof = sim::profile();
        prof.streaming = false;
        sim::setProfile(prof);
        // Counted after the stream is stopped, so that the one further call is the probe's own
        // freeze and not the scan above.
        const int before = sim::userFunctionCalls(1);
        QTRY_VERIFY_WITH_TIMEOUT(sim::userFunctionCalls(1) == before + 1, 7000);
        QVERIFY(!p.isScanOn());
    }

    // A closed port is reported as a lost connection, once. Another error text is logged but must
    // not raise the signal again.
    void droppedConnectionIsReported()
    {
        QVERIFY(connected());
        QSignalSpy lost(m_probe.get(), &Probe::connectionLost);
        sim::dropConnection();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(logcapture::logged("Error: \"user function error: Port is closed\""));
        sim::deliverError("something else");
        QTRY_VERIFY(logcapture::logged("something else"));
        QCOMPARE(lost.count(), 1);
    }

    void deletedWhileStreaming()
    {
        QVERIFY(connected());
        QVERIFY(m_probe->scan());
        QTRY_VERIFY_WITH_TIMEOUT(!m_probe->getCurrentImage().isNull() && m_probe->videoFps() > 0, 3000);
        m_probe->setBPWDMode();
        QTest::qWait(200);
        m_probe.reset(); // frames still being posted
        // Destroying the probe must also take away the current cast object, so that late frames
        // find no receiver. The waits that follow let such frames and queued events run; a mistake
        // here would show as a crash and not as a failed check.
        QVERIFY(!ClariusCast::current());
        QTest::qWait(200);
        QCoreApplication::processEvents();
    }
};

// Supplies the application object whose event loop the signal waits and the probe's timers depend
// on.
QTEST_MAIN(TestClariusProbe)
#include "tst_probes_clarius.moc"
