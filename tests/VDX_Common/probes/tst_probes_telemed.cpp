// The probe driver interface's defaults and the Telemed driver on the SDK
// stand-in: connection, scanning and frame rate, the frame path with its
// Doppler overlay, and the imaging parameters.

#include "acquisition/probe.h"
#include "acquisition/telemedprobe.h"
#include "../acquisition/logcapture.h"
#include "probetesting.h"

#include "telemed/telemedsim.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace telemed;

namespace {

// A driver that implements only what every driver must.
class BareProbe : public Probe
{
public:
    // The answers below are fixed and hold no state. What bareDriverAnswersTheDefaults checks
    // beyond them, such as the TGC, focus set and PW getters, comes from Probe itself.
    QString getProbeName() override { return QStringLiteral("BARE"); }
    QString getProbeVersion() override { return {}; }
    QString getProbeInfos() override { return {}; }
    QString getProbeModel() override { return {}; }
    bool initialize() override { return true; }
    bool scan() override { return true; }
    bool freeze() override { return true; }
    bool isScanOn() override { return false; }
    void connectProbe(QString, QString) override {}
    void toPixel(double, double, double &, double &) override {}
    void toMM(double, double, double &, double &) override {}
    bool getPowerRange(int &, int &, int &) override { return false; }
    bool getGainRange(int &, int &, int &) override { return false; }
    bool getDepthRange(int &, int &, int &) override { return false; }
    bool getAngleRange(int &, int &, int &) override { return false; }
    QList<int> getDepthValues() override { return {}; }
    QList<int> getPowerValues() override { return {}; }
    QList<int> getGainValues() override { return {}; }
    QList<int> getDynamicValues() override { return {}; }
    QList<int> getFrequencyValues() override { return {}; }
    QList<int> getFrameAveragingValues() override { return {}; }
    QStringList getFocusValues() override { return {}; }
    QStringList getImageResolutions() override { return {}; }
    int getPowerValue() override { return 0; }
    int getGainValue() override { return 0; }
    int getDepthValue() override { return 0; }
    int getDynamicValue() override { return 0; }
    int getFrequencyValue() override { return 0; }
    int getFocusPointIndex() override { return 0; }
    int getFrameAveragingValue() override { return 0; }
    int getAngleValue() override { return 0; }
    int getImageResolutionIdx() override { return -1; }
    double getRealDepthValue() override { return 0; }
    double getRealCalibrationValue() override { return 0; }
    int getNumFocusPoints() override { return 0; }
    FocalZoneInfo getFocalZoneInfo(int) override { return {}; }
    bool setPowerValue(int) override { return false; }
    bool setGainValue(int) override { return false; }
    bool setDepthValue(int) override { return false; }
    bool setDynamicValue(int) override { return false; }
    bool setFrequencyValue(int) override { return false; }
    bool setFocusPointIndex(int) override { return false; }
    bool setFrameAveragingValue(int) override { return false; }
    bool setAngleValue(int) override { return false; }
    bool setImageResolution(int) override { return false; }
    // Answered here as a required method, while isCFMEnabled is left to the base class.
    bool hasCFM() override { return false; }
};

// Counts the five signals with which a driver announces a change, so that a test can check a whole
// call at once.
struct Spies
{
    // A spy counts only from its construction on, so build this before the call under test. In the
    // initialize tests that means before initialize(), which already emits signals.
    explicit Spies(Probe *p)
        : image(p, &Probe::imageChanged), fps(p, &Probe::videoFpsChanged), depth(p, &Probe::depthChanged),
          calibration(p, &Probe::calibrationChanged), mode(p, &Probe::modeChanged)
    {}
    // Zero here proves that none of the five signals was emitted, which is how the failing
    // initialize is checked.
    int total() const { return image.count() + fps.count() + depth.count() + calibration.count() + mode.count(); }
    // Declared in the order in which the constructor's list initialises them. QSignalSpy is a
    // QObject, so a Spies cannot be copied.
    QSignalSpy image, fps, depth, calibration, mode;
};

// A B frame whose every byte is known: (x * 7 + y * 3) mod 256, never 0.
std::vector<std::uint8_t> patternB(int w, int h, int stride)
{
    // The buffer starts as zeros and only the first w bytes of a row are filled, so padding stays
    // 0. The remainder by 255 plus 1 gives pixels 1 to 255, which keeps them apart from padding
    // and from black background. Column 40 of row 400 holds (280 + 1200) % 255 + 1 = 206. The
    // stride must be at least w, or rows would overlap.
    std::vector<std::uint8_t> b(std::size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[std::size_t(y) * stride + x] = std::uint8_t(((x * 7 + y * 3) % 255) + 1);
    return b;
}

std::vector<std::uint8_t> solidPw(int w, int h, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    // Four bytes per pixel and no row padding. The fourth byte is the same 0x7F everywhere, and
    // the grey values expected of the canvas follow from the first three alone.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = b0;
        px[i + 1] = b1;
        px[i + 2] = b2;
        px[i + 3] = 0x7F;
    }
    return px;
}

bool deliverB(int w, int h)
{
    // Mode 1 with 8 bits per pixel. The rows are packed without padding, which fits the widths
    // used here, 512 and 1024, because both are multiples of four. The buffer dies on return, so
    // an image read afterwards has to be the driver's own copy.
    auto b = patternB(w, h, w);
    return sim::deliverRaw(1, w, h, 8, b.data(), int(b.size()));
}

void triggerFrameRateStep(TelemedProbe &probe)
{
    // The driver's rate timer is recognised by its interval of 1000 ms; if that interval changes,
    // nothing is triggered and the rate checks fail. The direct call runs the connected slots
    // before returning, so a test moves its own clock forward and does not wait a real second.
    for (QTimer *t : probe.findChildren<QTimer *>())
        if (t->interval() == 1000)
            QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
}

bool isGreen(QRgb c)
{
    // A grey pixel has three equal channels and cannot be above 120 and below 80 at once, so
    // neither the B image nor the spectrum can pass for the overlay.
    return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 80;
}
bool isRed(QRgb c)
{
    // As with isGreen, grey of any level fails, white included, because green and blue must stay
    // below 90.
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of its data table.
// Tests that need the usual driver take it from ready(), which leaves it in m_probe; others build
// a local TelemedProbe that ends with the function. Both are gone when cleanup counts the
// remaining SDK objects.
class TestProbesTelemed : public QObject
{
    Q_OBJECT

    std::unique_ptr<TelemedProbe> m_probe;

    // An initialised driver on a scanner that delivers only when asked.
    TelemedProbe *ready(bool streaming = false)
    {
        // The profile has to be in place before initialize() connects to the scanner. It replaces
        // a profile set earlier by the test, so a test that needs other profile values builds its
        // driver itself. Controls marked missing beforehand stay missing, as
        // missingControlsAnswerNeutrally relies on.
        sim::Profile p;
        p.streaming = streaming;
        sim::setProfile(p);
        m_probe = std::make_unique<TelemedProbe>();
        // QVERIFY returns without a value and cannot be used in this function, so failure is
        // reported as null and each caller checks the pointer. The pointer is only borrowed:
        // m_probe keeps ownership until cleanup.
        if (!m_probe->initialize())
            return nullptr;
        return m_probe.get();
    }

private slots:
    // Done once for the whole run. init() clears the captured lines before each test, so a message
    // found by logged() belongs to the test that asks.
    void initTestCase() { logcapture::install(false); }

    void init()
    {
        // The simulator's settings outlive a single test, so they are reset here; otherwise a
        // missing control or a changed value would carry over into the next test.
        sim::reset();
        probetest::setSimulator(true);
        logcapture::clear();
    }

    void cleanup()
    {
        // The driver must be destroyed before the count, since it holds SDK objects while it
        // lives. Anything left after that was not released. Qt Test also calls this after a failed
        // test, so a failure does not hand its driver to the next one.
        m_probe.reset();
        QCOMPARE(sim::liveObjects(), 0);
    }

    void bareDriverAnswersTheDefaults()
    {
        BareProbe p;
        QCOMPARE(p.getNumFocusSets(), 1);
        QCOMPARE(p.getMaxActiveFocusPoints(), 1);
        QCOMPARE(p.getNumActiveFocusPoints(), 1);
        QCOMPARE(p.getNumTgcPoints(), 1);
        QCOMPARE(p.getTgcValue(0), 1);
        QCOMPARE(p.getTgcPointDepth(0), 1);
        QVERIFY(!p.setTgcValue(0, 5));
        // The -9 marks a variable as not written: a default that fills in its range can be told
        // from one that leaves the arguments alone.
        int min = -9, max = -9, step = -9;
        QVERIFY(p.getTgcRange(min, max, step));
        QCOMPARE(QList<int>({min, max, step}), QList<int>({0, 100, 1}));
        QVERIFY(!p.hasCFM());
        QVERIFY(!p.isCFMEnabled());
        QVERIFY(!p.isPWMode());
        QVERIFY(p.getLinesDensity().isEmpty());
        QVERIFY(p.getSpeckleReduction().isEmpty());
        QCOMPARE(p.videoFps(), 0u);
        QCOMPARE(p.getProbeId(), quint16(0));
        QCOMPARE(p.getPwPrf(), 0.0);
        // One check for a whole group of integer getters whose default is 0.
        QCOMPARE(p.getPwGain() + p.getBaseline() + p.getSweepSpeed() + p.getPwAngle() + p.getCorrectionAngle()
                     + p.getViewArea() + p.getImageEnhancement() + p.getRejection() + p.getWallFilter()
                     + p.getScaleValue() + p.getSoundVolume() + p.getCfmGainValue() + p.getCfmPowerValue()
                     + p.getZeroOfYScale() + p.getFocusSet(),
                 0);
        QVERIFY(p.getSweepSpeedValues().isEmpty() && p.getLinesDensityValues().isEmpty());
        // Unlike the TGC range, these two ranges answer false and must leave the caller's
        // variables as they were.
        min = max = step = -9;
        QVERIFY(!p.getWallFilterRange(min, max, step));
        QVERIFY(!p.getCfmGainRange(min, max, step));
        QCOMPARE(QList<int>({min, max, step}), QList<int>({-9, -9, -9}));
        // Three untouched values of -3 add up to -9, so this default writes nothing.
        int x = -3, y = -3, size = -3;
        p.getLineSelectorPosition(x, y, size);
        QCOMPARE(x + y + size, -9);
        QVERIFY(!p.changePwLinePosition(1) && !p.presetLineSelectorPosition(1, 1, 1));
        QVERIFY(p.getCurrentImage().isNull());
        // Active focus points: 0 .. the maximum.
        QVERIFY(p.setNumActiveFocusPoints(0));
        // The maximum is 1 for a bare driver, so 0 and 1 are accepted while -1 and 2 are refused.
        QVERIFY(p.setNumActiveFocusPoints(1));
        QVERIFY(!p.setNumActiveFocusPoints(-1));
        QVERIFY(!p.setNumActiveFocusPoints(2));
    }

    void initializeFailsWithoutAProbe_data()
    {
        // The two rows fail at different points: in the first a probe is present but the simulator
        // is off, in the second the simulator is on and has no probe to offer.
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<int>("probes");
        QTest::newRow("simulator off") << false << 1;
        QTest::newRow("no probe on the bus") << true << 0;
    }

    void initializeFailsWithoutAProbe()
    {
        QFETCH(bool, simulator);
        QFETCH(int, probes);
        probetest::setSimulator(simulator);
        sim::Profile p;
        p.probeCount = probes;
        sim::setProfile(p);
        TelemedProbe probe;
        // Attached before initialize(), so a signal sent on the way to the failure would be
        // counted too.
        Spies spies(&probe);
        QVERIFY(!probe.initialize());
        QCOMPARE(spies.total(), 0);
        // After a failed initialize the driver has to stay callable and refuse. Resolution index 0
        // is refused here although it is the index a working driver starts with.
        QVERIFY(!probe.scan() && !probe.freeze() && !probe.isScanOn() && !probe.setImageResolution(0));
        QVERIFY(probe.getProbeInfos().isEmpty());
    }

    void initializeFailsWithoutBPlusPw()
    {
        // A probe is present here, but without the combined mode initialize() refuses altogether,
        // even for a caller who wants only B images. The log line is what tells this failure from
        // the others.
        sim::Profile p;
        p.bPlusPw = false;
        sim::setProfile(p);
        TelemedProbe probe;
        QVERIFY(!probe.initialize());
        QVERIFY(logcapture::logged(QStringLiteral("B+PW mode is not available. This sample will not work.")));
    }

    void initializeSetsUpTheProbe()
    {
        // The five values are matched by position, so a new or moved member of Profile can change
        // their meaning without a compile error.
        sim::setProfile(sim::Profile{1, true, false, 30.0, false});
        TelemedProbe probe;
        Spies spies(&probe);
        QVERIFY(probe.initialize());
        // One initialize announces the placeholder image, the frame rate and both geometry values,
        // each exactly once, so listeners connected beforehand need not ask for the starting
        // state.
        QCOMPARE(spies.image.count(), 1);
        QCOMPARE(spies.fps.count(), 1);
        QCOMPARE(spies.depth.count(), 1);
        QCOMPARE(spies.calibration.count(), 1);
        QCOMPARE(probe.getProbeName(), QStringLiteral("TELEMED"));
        QCOMPARE(probe.getProbeInfos(), QStringLiteral("Probe name: SIM L12-5 40 mm"));
        QCOMPARE(probe.getProbeModel(), QStringLiteral("SIM L12-5 40 mm"));
        QCOMPARE(probe.getProbeId(), quint16(0x0A12));
        QCOMPARE(probe.getCurrentImage().size(), QSize(512, 512)); // the placeholder
        // The second argument is the mode: 1 for B, 4 for PW. 16 is the line density named
        // "Medium", and the gain is set to 100 in both modes.
        QCOMPARE(sim::controlValue(ids::LineDensity, 1), 16);
        QCOMPARE(sim::controlValue(ids::Gain, 1), 100);
        QCOMPARE(sim::controlValue(ids::Gain, 4), 100);
        QCOMPARE(probe.getNumTgcPoints(), 5);
        QVERIFY(logcapture::logged(QStringLiteral("Num TGC points =")));
        QCOMPARE(probe.getNumActiveFocusPoints(), 1);
        QCOMPARE(probe.getImageResolutionIdx(), 0);
        // initialize() leaves the scanner frozen; the caller starts it with scan().
        QVERIFY(!probe.isScanOn());
        QVERIFY(probe.scan());
        QVERIFY(probe.isScanOn());
        QVERIFY(probe.freeze());
        QVERIFY(!probe.isScanOn());
    }

    void frameRateIsTheMeanSinceTheRestart()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        // The driver reads its time in milliseconds from this variable, so the frame rate depends
        // only on the numbers below. The clock is set before scan(), which starts the measurement.
        qint64 now = 0;
        probe->setElapsedClock([&now] { return now; });
        QVERIFY(probe->scan());
        QSignalSpy fps(probe, &Probe::videoFpsChanged);
        for (int i = 0; i < 30; ++i)
            QVERIFY(deliverB(512, 512));
        // 30 frames in 1000 ms give exactly 30 per second.
        now = 1000;
        triggerFrameRateStep(*probe);
        QCOMPARE(probe->videoFps(), 30u);
        QCOMPARE(fps.count(), 1);
        // Neither frames nor time have changed, so the rate is 30 again and the signal is held
        // back.
        triggerFrameRateStep(*probe);
        QCOMPARE(fps.count(), 1); // unchanged rate, no signal

        // 150 frames in 1.5 s is 100 per second: beyond what is reported.
        QVERIFY(probe->freeze());
        // Freezing and scanning again restarts both the frame count and the start time. Without
        // the restart the sum would be 180 frames in 2500 ms, or 72 per second, not the 100 meant
        // here.
        QVERIFY(probe->scan());
        for (int i = 0; i < 150; ++i)
            QVERIFY(deliverB(512, 512));
        now = 2500;
        triggerFrameRateStep(*probe);
        QCOMPARE(probe->videoFps(), 0u);
        // measuredRate does the plain division and does return 100; the step that turns too high a
        // rate into 0 comes after it.
        QCOMPARE(TelemedProbe::measuredRate(150, 1500), 100);
        // 29 * 1000 / 1001 is 28.97 and is cut to 28, not rounded to 29.
        QCOMPARE(TelemedProbe::measuredRate(29, 1001), 28);
        // No time elapsed answers 0, so a step taken right after a restart does not divide by
        // zero.
        QCOMPARE(TelemedProbe::measuredRate(5, 0), 0);
    }

    void scannerFramesArriveAsCopies()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QSignalSpy image(probe, &Probe::imageChanged);
        QVERIFY(sim::deliverFrames(0.1));
        QCOMPARE(image.count(), 0); // not scanning: the scanner sends nothing
        QVERIFY(probe->scan());
        QVERIFY(sim::deliverFrames(0.2));
        QCOMPARE(image.count(), 1);
        const QImage first = probe->getCurrentImage();
        QCOMPARE(first.size(), QSize(512, 512));
        // copy() duplicates the pixels. A plain assignment would share them with `first`, and the
        // comparison below would hold even if the driver overwrote them.
        const QImage kept = first.copy();
        QVERIFY(sim::deliverFrames(0.6));
        QCOMPARE(image.count(), 2);
        QCOMPARE(first, kept); // later frames never touch a copy handed out
        // The later frame really differs, so the equality above is not just the result of two
        // identical pictures.
        QVERIFY(probe->getCurrentImage() != first);
    }

    void bModeShearsByHalfTheSteeringAngle_data()
    {
        // Zero checks that nothing moves, and the two signs check both directions: a positive
        // angle shifts the lower rows to the left, a negative one to the right.
        QTest::addColumn<int>("angle");
        QTest::newRow("straight") << 0;
        QTest::newRow("10 degrees") << 10;
        QTest::newRow("-20 degrees") << -20;
    }

    void bModeShearsByHalfTheSteeringAngle()
    {
        QFETCH(int, angle);
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        // Set on the simulated scanner directly, after initialize(), so the driver has to pick up
        // the angle itself.
        QVERIFY(sim::setControlValue(ids::SteeringAngle, 1, angle));
        // The frame is delivered from a copy, so `src` stays a clean reference for the expected
        // rows.
        const auto src = patternB(512, 512, 512);
        auto buffer = src;
        QVERIFY(sim::deliverRaw(1, 512, 512, 8, buffer.data(), int(buffer.size())));
        const QImage out = probe->getCurrentImage();
        QCOMPARE(out.size(), QSize(512, 512));
        const double s = std::tan(angle * M_PI / 180.0 * 0.5);
        // Row 0 stays; pixel (j, i) lands at column round(j - i s); the rest is black.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.constScanLine(0)), 512),
                 QByteArray(reinterpret_cast<const char *>(src.data()), 512));
        // The shift grows with the row. At 10 degrees s is 0.0875, so row 100 moves by 8.7 columns
        // and row 511 by 44.7. In row 511 source column 45 is the first to survive, landing at
        // column 0, and columns 467 to 511 stay black.
        for (int i : {100, 333, 511}) {
            std::vector<int> expected(512, 0);
            for (int j = 0; j < 512; ++j) {
                // The rounding must match the driver's to the pixel, since the rows are compared
                // byte for byte. Pixels sheared past either edge are dropped and do not wrap
                // round.
                const long d = std::lround(j - i * s);
                if (d >= 0 && d < 512)
                    expected[std::size_t(d)] = src[std::size_t(i) * 512 + j];
            }
            for (int x = 0; x < 512; ++x)
                QCOMPARE(int(out.constScanLine(i)[x]), expected[std::size_t(x)]);
        }
        if (angle == 10)
            QCOMPARE(int(out.constScanLine(200)[83]), int(src[200 * 512 + 100])); // 100 - 17.498 -> 83
    }

    void pwModeComposesBOverTheSpectrum()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QSignalSpy image(probe, &Probe::imageChanged);
        QSignalSpy depth(probe, &Probe::depthChanged);
        QSignalSpy calibration(probe, &Probe::calibrationChanged);
        QSignalSpy mode(probe, &Probe::modeChanged);
        // The second call finds the mode already set and must not announce it again, hence a
        // single signal.
        probe->setBPWDMode();
        probe->setBPWDMode();
        QCOMPARE(mode.count(), 1);
        QVERIFY(probe->isPWMode());

        // Before the first spectrum the canvas is only the B height: not announced.
        QVERIFY(deliverB(512, 512));
        // The canvas is already 1024 wide, but it lacks the 512 rows of the spectrum, so its size
        // does not yet match what a listener should expect.
        QCOMPARE(image.count(), 0);
        QCOMPARE(probe->getCurrentImage().size(), QSize(1024, 512));

        auto pw = solidPw(1024, 512, 30, 60, 91);
        // The white row is the first of the spectrum. Finding it at canvas row 512 shows that the
        // strip begins directly below the 512 rows of B.
        for (int i = 0; i < 1024; ++i) { // one row of white pixels
            pw[std::size_t(i) * 4] = pw[std::size_t(i) * 4 + 1] = pw[std::size_t(i) * 4 + 2] = 255;
        }
        QVERIFY(sim::deliverRaw(4, 1024, 512, 32, pw.data(), int(pw.size())));
        // The spectrum is kept until the next B frame, which puts both together and announces the
        // result.
        QCOMPARE(image.count(), 0); // a spectrum alone is not a frame
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 1);
        // The first complete canvas after the switch also announces depth and calibration; the
        // second one does not repeat them.
        QCOMPARE(depth.count(), 1);
        QCOMPARE(calibration.count(), 1);
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 2);
        QCOMPARE(depth.count(), 1); // geometry announced once per switch

        const QImage canvas = probe->getCurrentImage();
        // 512 rows of B above 512 rows of spectrum, at the spectrum's width of 1024.
        QCOMPARE(canvas.size(), QSize(1024, 1024));
        QCOMPARE(canvas.format(), QImage::Format_ARGB32);
        QCOMPARE(qGray(canvas.pixel(700, 512)), 255); // (255, 255, 255) -> 255
        // The grey is the plain mean, 181 / 3 = 60. Qt's weighted qGray over the same three bytes
        // would give 54 or 65, depending on their order. On the canvas the channels are equal, so
        // qGray reads the value back unchanged.
        QCOMPARE(qGray(canvas.pixel(700, 800)), 60);  // (30, 60, 91) -> 60
        QCOMPARE(qGray(canvas.pixel(5, 1023)), 60);
        QCOMPARE(canvas.pixel(100, 300), qRgb(0, 0, 0)); // beside the centred B image
        const auto b = patternB(512, 512, 512);
        // The 512 columns of B are centred in 1024 and so start at column 256. Source column 40 of
        // row 400 is 206, and it must arrive unchanged, without smoothing or scaling.
        QCOMPARE(qGray(canvas.pixel(256 + 40, 400)), int(b[400 * 512 + 40]));

        // The overlay: the origin dot, the Doppler line above the gate, the gate marks.
        QVERIFY(isRed(canvas.pixel(510, 2)));
        // 512 rows over 40 mm make 12.8 px/mm. The gate marks are looked for at row 179 for 14 mm
        // and row 230 for 18 mm, each 20 columns to one side of the line at column 514.
        const double gateStartRow = 14 * 12.8; // gate 14..18 mm at 12.8 px/mm
        QVERIFY(isGreen(canvas.pixel(534, int(gateStartRow))));
        QVERIFY(isGreen(canvas.pixel(494, int(18 * 12.8))));
        // The 160 rows from 10 to 169 lie above the gate. A missing line would count about 0 and a
        // solid one 160, so a count between 21 and 99 means a dashed line.
        int dashes = 0;
        for (int y = 10; y < 170; ++y)
            dashes += isGreen(canvas.pixel(514, y)) ? 1 : 0;
        QVERIFY2(dashes > 20 && dashes < 100, qPrintable(QString::number(dashes)));
        QVERIFY(!isGreen(canvas.pixel(600, 100)));

        // Back in B mode the strip and the wide canvas are gone, and the next frame announces the
        // geometry once more.
        probe->setBMode();
        QCOMPARE(mode.count(), 2);
        QVERIFY(deliverB(512, 512));
        QCOMPARE(probe->getCurrentImage().size(), QSize(512, 512));
        QCOMPARE(image.count(), 3);
        QCOMPARE(depth.count(), 2);
    }

    void framesOfAnotherSizeAreKeptButNotAnnounced()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QSignalSpy image(probe, &Probe::imageChanged);
        // The driver is set to 512 x 512, so this frame does not match the chosen resolution. It
        // can be read through getCurrentImage(), but listeners hear only of the matching one that
        // follows.
        QVERIFY(deliverB(1024, 1024));
        QCOMPARE(image.count(), 0);
        QCOMPARE(probe->getCurrentImage().size(), QSize(1024, 1024));
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 1);
    }

    void badBuffersAreDropped_data()
    {
        // Mode 1 delivers a B frame and mode 4 a spectrum. The length is given apart from the size
        // and the bits, so that a row can be wrong in one respect only.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("formatMissing");
        // 510 wide rows take 512 bytes each.
        QTest::newRow("B one byte short") << 1 << 510 << 512 << 8 << 512 * 512 - 1 << false;
        // 510 * 512 is 261120 bytes, 1024 short of the 262144 that padded rows need. Checking
        // against the width alone would let this buffer through and read past its end.
        QTest::newRow("B unpadded rows") << 1 << 510 << 512 << 8 << 510 * 512 << false;
        // The length fits 24 bits per pixel exactly, so it is the pixel depth that has to be
        // refused.
        QTest::newRow("B 24 bits") << 1 << 512 << 512 << 24 << 512 * 512 * 3 << false;
        // The buffer itself is in order; only the format description is absent.
        QTest::newRow("B no format") << 1 << 512 << 512 << 8 << 512 * 512 << true;
        QTest::newRow("B empty") << 1 << 512 << 512 << 8 << 0 << false;
        QTest::newRow("PW one pixel short") << 4 << 1024 << 512 << 32 << 1024 * 512 * 4 - 4 << false;
        // The length is right for 32 bits, so a check of the size alone would accept it.
        QTest::newRow("PW 8 bits") << 4 << 1024 << 512 << 8 << 1024 * 512 * 4 << false;
    }

    void badBuffersAreDropped()
    {
        QFETCH(int, mode);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bits);
        QFETCH(int, length);
        QFETCH(bool, formatMissing);
        // Built here and not by ready(), which would replace the profile and lose formatMissing.
        sim::Profile p;
        p.streaming = false;
        p.formatMissing = formatMissing;
        sim::setProfile(p);
        m_probe = std::make_unique<TelemedProbe>();
        QVERIFY(m_probe->initialize());
        // PW mode is on for the B rows as well, so both kinds of buffer meet the same driver
        // state.
        m_probe->setBPWDMode();
        const QImage before = m_probe->getCurrentImage();
        QSignalSpy image(m_probe.get(), &Probe::imageChanged);
        // The buffer is exactly `length` long: a read past it is caught by ASan.
        std::vector<std::uint8_t> buffer(std::size_t(std::max(length, 1)), 0x55);
        // The call succeeds for a bad buffer too: it reports the delivery, not whether the driver
        // accepted the frame. An empty frame passes a null pointer.
        QVERIFY(sim::deliverRaw(mode, width, height, bits, length ? buffer.data() : nullptr, length));
        if (mode == 4) {
            // An accepted spectrum would make the canvas 1024 rows high with this B frame; 512
            // shows that nothing of it was stored.
            QVERIFY(deliverB(512, 512)); // a dropped spectrum leaves no strip
            QCOMPARE(m_probe->getCurrentImage().height(), 512);
        } else {
            QCOMPARE(m_probe->getCurrentImage(), before);
        }
        QCOMPARE(image.count(), 0);
    }

    void imageResolutionRestartsTheScanner()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QVERIFY(probe->scan());
        QSignalSpy depth(probe, &Probe::depthChanged);
        QSignalSpy calibration(probe, &Probe::calibrationChanged);
        // The resolutions are indexed 0 to 3, so 4 and -1 lie just outside at either end.
        QVERIFY(!probe->setImageResolution(4));
        QVERIFY(!probe->setImageResolution(-1));
        QVERIFY(probe->isScanOn()); // a bad index does not stop scanning
        // The call stops the scanner and returns at once. The scanner starts again later from the
        // event loop, and only then are depth and calibration announced.
        QVERIFY(probe->setImageResolution(1));
        QVERIFY(!probe->isScanOn());
        QCOMPARE(depth.count(), 0);
        // Waiting this way keeps the event loop running; a plain sleep would block the restart.
        QTRY_VERIFY_WITH_TIMEOUT(probe->isScanOn(), 3000);
        QCOMPARE(depth.count(), 1);
        QCOMPARE(calibration.count(), 1);
        QCOMPARE(probe->getImageResolutionIdx(), 1);
        probe->setBPWDMode();
        // A B frame is composed with the spectrum that came before it. With two deliveries a
        // spectrum is in hand for the second B frame, whichever of the two a delivery sends first.
        QVERIFY(sim::deliverFrames(0.5));
        QVERIFY(sim::deliverFrames(0.55));
        QCOMPARE(probe->getCurrentImage().size(), QSize(2048, 1536)); // B 1024 x 1024 over PW 2048 x 512
        // 1024 rows over 40 mm.
        QCOMPARE(probe->getRealCalibrationValue(), 25.6);
    }

    void uniformControlPattern()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        int min = -9, max = -9, step = -9;
        // The range comes from the scanner's list of values: first, last and the distance between
        // neighbours. From 20 to 120 in steps of 10 there are 11 entries.
        QVERIFY(probe->getDepthRange(min, max, step)); // 20, 30, ... 120
        QCOMPARE(QList<int>({min, max, step}), QList<int>({20, 120, 10}));
        QCOMPARE(probe->getDepthValues().size(), 11);
        QCOMPARE(probe->getDepthValue(), 40);
        // A setter answers true only when it changed something, so false can also mean that the
        // value was already there. The write count shows that the scanner was not bothered.
        QVERIFY(!probe->setPowerValue(80)); // already so: nothing sent
        QCOMPARE(sim::controlWrites(ids::Power, 1), 0);
        QVERIFY(probe->setPowerValue(60));
        QCOMPARE(sim::controlValue(ids::Power, 1), 60);
        QCOMPARE(probe->getFrequencyValue(), 7500000);
        QCOMPARE(probe->getPwPrf(), 2200.0);
        // The fraction is cut off, not rounded: 3000.7 goes out as 3000.
        QVERIFY(probe->setPwPrf(3000.7));
        QCOMPARE(sim::controlValue(ids::Prf, 4), 3000);
        QCOMPARE(probe->getSweepSpeed(), 50);
        QCOMPARE(probe->getSweepSpeedValues(), QList<int>({25, 50, 75, 100}));
        // The scanner counts sweep speed in hundredths of what the driver shows, so 75 is sent as
        // 7500.
        QVERIFY(probe->setSweepSpeed(75));
        QCOMPARE(sim::controlValue(ids::SweepSpeed, 4), 7500);
        QVERIFY(!probe->getInvertState());
        // Switches follow the same rule as values: setting the state they already have answers
        // false.
        QVERIFY(probe->setInvertState(true));
        QVERIFY(!probe->setInvertState(true));
        QVERIFY(probe->getInvertState());
        QVERIFY(probe->getImageEnhancementEnabled());
        QVERIFY(probe->setImageEnhancementEnabled(false));
        QVERIFY(!probe->setImageEnhancementEnabled(false));
        QVERIFY(probe->getCorrectionAngleRange(min, max, step));
        QCOMPARE(QList<int>({min, max, step}), QList<int>({-70, 70, 5}));

        // A one-value list writes no range; the gain range keeps its fallback.
        QVERIFY(sim::setControlValues(ids::Gain, 1, {60}));
        min = max = step = -9;
        QVERIFY(!probe->getGainRange(min, max, step));
        QCOMPARE(QList<int>({min, max, step}), QList<int>({0, 100, 1}));
        // The same one-value list gives a different answer here: true, with the arguments left
        // untouched. A caller of this range has to fill in its variables beforehand.
        QVERIFY(sim::setControlValues(ids::Rejection, 1, {5}));
        min = max = step = -9;
        QVERIFY(probe->getRejectionRange(min, max, step)); // the list exists
        QCOMPARE(min, -9);

        // Depth changes only while scanning, and then announces the geometry.
        QVERIFY(!probe->setDepthValue(60));
        // The frozen scanner still has its old depth, so the refused call wrote nothing.
        QCOMPARE(sim::controlValue(ids::Depth, 1), 40);
        QVERIFY(probe->scan());
        QSignalSpy depth(probe, &Probe::depthChanged);
        QVERIFY(probe->setDepthValue(60));
        QCOMPARE(depth.count(), 1);
        QVERIFY(std::abs(probe->getRealDepthValue() - 60.0) < 1e-4); // the SDK keeps float resolutions
    }

    void missingControlsAnswerNeutrally()
    {
        // The controls are hidden before ready(), so initialize() already has to cope without
        // them. Each one is hidden in the mode where the driver uses it: 4 for the Doppler
        // controls, 1 for the rest.
        for (const IID *iid : {&ids::Depth, &ids::Power, &ids::Gain, &ids::Prf, &ids::SweepSpeed, &ids::LineDensity,
                               &ids::Invert, &ids::Focus, &ids::Tgc, &ids::Gate, &ids::ImageGeometry})
            sim::setControlMissing(
                *iid, *iid == ids::Prf || *iid == ids::SweepSpeed || *iid == ids::Invert || *iid == ids::Gate ? 4 : 1,
                true);
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        int min = -9, max = -9, step = -9;
        QVERIFY(!probe->getDepthRange(min, max, step));
        // The neutral answer differs from getter to getter: -1 for depth, PRF and sweep speed, 0
        // for power. Callers cannot test for one common value.
        QCOMPARE(probe->getDepthValue(), -1);
        QCOMPARE(probe->getPowerValue(), 0);
        QVERIFY(probe->getDepthValues().isEmpty());
        QVERIFY(!probe->setDepthValue(30) && !probe->setPowerValue(10)
                && !probe->setLinesDensity(QStringLiteral("High")));
        QCOMPARE(probe->getPwPrf(), -1.0);
        QCOMPARE(probe->getSweepSpeed(), -1);
        QVERIFY(!probe->getInvertState() && !probe->setInvertState(true));
        QVERIFY(probe->getLinesDensity().isEmpty());
        QCOMPARE(probe->getNumFocusPoints(), 0);
        QCOMPARE(probe->getNumFocusSets(), 0);
        QCOMPARE(probe->getFocalZoneInfo(0).end, 0.0f);
        QCOMPARE(probe->getTgcValue(0), 0);
        QVERIFY(!probe->getTgcRange(min, max, step));
        QVERIFY(!probe->changeSamleVolumePosition(1));
        // Neither the depth range nor the TGC range wrote to its arguments.
        QCOMPARE(min, -9);
        double px = -1, py = -1;
        probe->toPixel(1, 1, px, py);
        // Both outputs kept their -1, so without the geometry toPixel writes nothing at all.
        QCOMPARE(px + py, -2.0);
        QCOMPARE(probe->getRealCalibrationValue(), 0.0);
        // Without the geometry the overlay draws nothing, the frame still passes.
        probe->setBPWDMode();
        auto pw = solidPw(1024, 512, 0, 0, 0);
        QVERIFY(sim::deliverRaw(4, 1024, 512, 32, pw.data(), int(pw.size())));
        QVERIFY(deliverB(512, 512));
        // This is where the origin dot sits when the geometry is present, as
        // pwModeComposesBOverTheSpectrum checks.
        QVERIFY(!isRed(probe->getCurrentImage().pixel(510, 2)));
    }

    void lineDensityNames_data()
    {
        // The third column is the code that the name leads back to. It differs from the first
        // where the way back is not unique.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("back");
        QTest::newRow("8") << 8 << "Low" << 8;
        QTest::newRow("14") << 14 << "Medium fast" << 14;
        QTest::newRow("16") << 16 << "Medium" << 16;
        // 1016 and 16 share one name, so setting "Medium" selects 16.
        QTest::newRow("1016") << 1016 << "Medium" << 16;
        QTest::newRow("22") << 22 << "Standard fast" << 22;
        QTest::newRow("24") << 24 << "Standard" << 24;
        QTest::newRow("32") << 32 << "High" << 32;
        // An unlisted code gets a readable text, and that text turns back into -1 and not into a
        // code.
        QTest::newRow("7") << 7 << "Unknown" << -1;
    }

    void lineDensityNames()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(int, back);
        QCOMPARE(TelemedProbe::lineDensityName(code), text);
        QCOMPARE(TelemedProbe::lineDensityCode(text), back);
    }

    void speckleReductionNames_data()
    {
        // A code is a family in hundreds plus a level from 1 to 16: 103 is level 3 of the family
        // at 100. The last four rows have a level outside that range or no family.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "Clear View 1";
        QTest::newRow("16") << 16 << "Clear View 16";
        QTest::newRow("103") << 103 << "Pure View 3";
        QTest::newRow("201") << 201 << "GPU-based Neat View 1";
        QTest::newRow("316") << 316 << "CPU-based Neat View 16";
        QTest::newRow("416") << 416 << "Quick View 16";
        QTest::newRow("417") << 417 << "Unknown";
        QTest::newRow("17") << 17 << "Unknown";
        QTest::newRow("0") << 0 << "Unknown";
        QTest::newRow("500") << 501 << "Unknown";
    }

    void speckleReductionNames()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(TelemedProbe::speckleReductionName(code), text);
        // "Unknown" stands for many codes, so only proper names have to lead back to where they
        // came from.
        if (text != QLatin1String("Unknown"))
            QCOMPARE(TelemedProbe::speckleReductionCode(text), code);
    }

    void namedSettingsRefuseUnknownTexts()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QCOMPARE(probe->getLinesDensity(), QStringLiteral("Medium"));
        QVERIFY(!probe->setLinesDensity(QStringLiteral("Medium")));
        // Counted before the bad names, because initialize() may already have written this
        // control.
        const int writes = sim::controlWrites(ids::LineDensity, 1);
        for (const char *bad : {"Bogus", "high", ""})
            QVERIFY(!probe->setLinesDensity(QString::fromLatin1(bad)));
        // The code for an unknown name is -1, and the setter has to stop at it before writing.
        QCOMPARE(sim::controlWrites(ids::LineDensity, 1), writes); // nothing sent, not even -1
        qint64 now = 0;
        probe->setElapsedClock([&now] { return now; });
        QVERIFY(probe->scan());
        // Five seconds pass without a frame before the change. One frame in the 100 ms after it
        // gives 10 per second; without a restart it would be one in 5100 ms, which is cut to 0.
        now = 5000;
        QVERIFY(probe->setLinesDensity(QStringLiteral("High")));
        QCOMPARE(sim::controlValue(ids::LineDensity, 1), 32);
        now = 5100; // the measurement restarted with the change
        QVERIFY(deliverB(512, 512));
        triggerFrameRateStep(*probe);
        QCOMPARE(probe->videoFps(), 10u);

        QCOMPARE(probe->getSpeckleReduction(), QStringLiteral("Pure View 1"));
        QVERIFY(probe->getSpeckleReductionValues().contains(QStringLiteral("Quick View 1")));
        QVERIFY(probe->setSpeckleReduction(QStringLiteral("Pure View 3")));
        QCOMPARE(sim::controlValue(ids::SpeckleReduction, 1), 103);
        const int speckleWrites = sim::controlWrites(ids::SpeckleReduction, 1);
        // In turn: a level above 16, the wrong case, no level at all, and characters left over
        // after the digits. The name must match as a whole.
        for (const char *bad : {"Pure View 17", "pure view 3", "Pure View", "Pure View 03x"})
            QVERIFY(!probe->setSpeckleReduction(QString::fromLatin1(bad)));
        QCOMPARE(sim::controlWrites(ids::SpeckleReduction, 1), speckleWrites);
        QCOMPARE(TelemedProbe::speckleReductionCode(QStringLiteral("Pure View 17")), -1);
    }

    void focusSpansAndZones()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QCOMPARE(probe->getNumFocusPoints(), 6);
        QCOMPARE(probe->getMaxActiveFocusPoints(), 5);
        QCOMPARE(probe->getFocusValues().size(), 6);
        QCOMPARE(probe->getFocusValues().first(), QStringLiteral("5"));
        // There are six positions, but at most five may be active at once.
        QVERIFY(!probe->setNumActiveFocusPoints(6));
        QVERIFY(probe->setNumActiveFocusPoints(2));
        const QStringList spans = probe->getFocusValues();
        // With two active points an entry covers two neighbouring positions, so six positions give
        // 6 - 2 + 1 = 5 spans.
        QCOMPARE(spans.size(), 5);
        QCOMPARE(spans.first(), QStringLiteral("5-10"));
        QCOMPARE(spans.last(), QStringLiteral("25-30"));
        QCOMPARE(probe->getNumActiveFocusPoints(), 1); // the SDK sees the count at the next index
        const int writes = sim::focusStateWrites();
        // Starting at index 2, two points become active, and this is sent to the scanner as a
        // single write. Choosing the same index again sends nothing.
        QVERIFY(probe->setFocusPointIndex(2));
        QCOMPARE(sim::focusStateWrites(), writes + 1);
        QCOMPARE(probe->getNumActiveFocusPoints(), 2);
        QCOMPARE(probe->getFocusPointIndex(), 2);
        QVERIFY(!probe->setFocusPointIndex(2));
        QCOMPARE(sim::focusStateWrites(), writes + 1);
        QVERIFY(probe->setFocusPointIndex(5)); // zone 6 is past the end: only zone 5
        QCOMPARE(probe->getNumActiveFocusPoints(), 1);
        // Zone 1 is 7.5 .. 12.5 mm around 10 mm, at 12.8 px/mm of 512 rows.
        const FocalZoneInfo z = probe->getFocalZoneInfo(1);
        // Zones are given as fractions of the image height: 10 mm is row 128 of 512, or 0.25, and
        // the zone runs from 0.1875 to 0.3125.
        QCOMPARE(z.focusPoint, float(10 * 12.8 / 512));
        QCOMPARE(z.start, float(7.5 * 12.8 / 512));
        QCOMPARE(z.end, float(12.5 * 12.8 / 512));
        QCOMPARE(probe->getNumFocusSets(), 2);
        // The other focus set has its own positions, which replace the list. Two points are still
        // requested, so its first entry is a span as well.
        probe->setFocusSet(1);
        QCOMPARE(probe->getFocusSet(), 1);
        QCOMPARE(probe->getFocusValues().first(), QStringLiteral("10-20"));
    }

    void tgcPoints()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QCOMPARE(probe->getNumTgcPoints(), 5);
        QCOMPARE(probe->getTgcValue(2), 50);
        // The point already has this value, so nothing changes and the answer is false.
        QVERIFY(!probe->setTgcValue(2, 50));
        QVERIFY(probe->setTgcValue(2, 70));
        QCOMPARE(probe->getTgcValue(2), 70);
        QCOMPARE(probe->getTgcPointDepth(2), 20); // 50 % of 40 mm
        int min = -9, max = -9, step = -9;
        QVERIFY(probe->getTgcRange(min, max, step));
        QCOMPARE(QList<int>({min, max, step}), QList<int>({0, 100, 5}));
    }

    void dopplerLineAndGate()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        int x = -1, y = -1, size = -1;
        probe->getLineSelectorPosition(x, y, size);
        // In order: the number of the scan line, the start of the gate in mm and its length in mm.
        // The gate from 14 to 18 mm reads as 14 and 4.
        QCOMPARE(QList<int>({x, y, size}), QList<int>({64, 14, 4}));
        QVERIFY(probe->changePwLinePosition(3));
        QCOMPARE(sim::controlValue(ids::LineSelector, 4), 67);
        // Past the list's end, or from a line not listed: nothing moves.
        QVERIFY(!probe->changePwLinePosition(100));
        QVERIFY(!probe->changePwLinePosition(-68));
        QCOMPARE(sim::controlValue(ids::LineSelector, 4), 67);
        // 500 is not in the list, so there is no place to count the step from. The line is put
        // back to 67 afterwards, because the checks below build on it.
        QVERIFY(sim::setControlValue(ids::LineSelector, 4, 500));
        QVERIFY(!probe->changePwLinePosition(1));
        QVERIFY(sim::setControlValue(ids::LineSelector, 4, 67));

        QVERIFY(probe->changeSamleVolumePosition(5));    // 19 .. 23
        QVERIFY(!probe->changeSamleVolumePosition(20));  // beyond 39 mm
        QVERIFY(!probe->changeSamleVolumePosition(-19)); // above 1 mm
        // Resizing moves only the far end, so 19 .. 23 becomes 19 .. 20. The gate has to keep some
        // length, which is why the next step is refused.
        QVERIFY(probe->changeSampleVolumeSize(-3));      // 19 .. 20
        QVERIFY(!probe->changeSampleVolumeSize(-1));     // would close the gate
        probe->getLineSelectorPosition(x, y, size);
        QCOMPARE(QList<int>({x, y, size}), QList<int>({67, 19, 1}));

        const int lineWrites = sim::controlWrites(ids::LineSelector, 4);
        // Unlike the plain setters, this call answers true when nothing has to move, because the
        // requested position is reached. The write count shows that it sent nothing.
        QVERIFY(probe->presetLineSelectorPosition(67, 19, 1)); // where it is: moves nothing
        QCOMPARE(sim::controlWrites(ids::LineSelector, 4), lineWrites);
        // Line and gate both change in one call, by 7 lines to the left and to a gate of 12 to 18
        // mm.
        QVERIFY(probe->presetLineSelectorPosition(60, 12, 6));
        probe->getLineSelectorPosition(x, y, size);
        QCOMPARE(QList<int>({x, y, size}), QList<int>({60, 12, 6}));
        // A gate from 12 mm with a length of 40 would end at 52 mm, beyond the limit of 39, and
        // the old length stays.
        QVERIFY(!probe->presetLineSelectorPosition(60, 12, 40)); // the size does not fit
        probe->getLineSelectorPosition(x, y, size);
        QCOMPARE(size, 6);
    }

    void pixelsAndMillimetres_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<double>("pxPerMm");
        // The scale is the image height over the depth of 40 mm: 512 / 40 = 12.8, 600 / 40 = 15
        // and 768 / 40 = 19.2. The width plays no part.
        QTest::newRow("512 x 512") << 0 << 12.8;
        QTest::newRow("800 x 600") << 2 << 15.0;
        QTest::newRow("1024 x 768") << 3 << 19.2;
    }

    void pixelsAndMillimetres()
    {
        QFETCH(int, resolution);
        QFETCH(double, pxPerMm);
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        // Index 0 is already set after initialize(). The others take effect only when the scanner
        // restarts from the event loop, so the test waits for the index to change.
        if (resolution != 0) {
            QVERIFY(probe->setImageResolution(resolution));
            QTRY_COMPARE_WITH_TIMEOUT(probe->getImageResolutionIdx(), resolution, 3000);
        }
        // The entries read as width, "x", height, so the first number gives the centre column.
        const QStringList size = probe->getImageResolutions().at(resolution).split(QLatin1Char('x'));
        const double centre = size.at(0).toInt() / 2.0;
        // Calibration in floating point: 12.8 px/mm is not 12.
        QCOMPARE(probe->getRealCalibrationValue(), pxPerMm);
        QCOMPARE(probe->getRealDepthValue(), 40.0);
        double px = 0, py = 0;
        probe->toPixel(2.5, 10, px, py);
        // Millimetres count from the centre column and the top row. At 512 x 512 the point (2.5,
        // 10) lands at 256 + 32 = 288 and 128. The cast repeats the single precision of the
        // result, so the comparison can be exact.
        QCOMPARE(px, double(float(centre + 2.5 * pxPerMm)));
        QCOMPARE(py, double(float(10 * pxPerMm)));
        double mx = 0, my = 0;
        // The way back is checked with a tolerance, since the pixel values have already been
        // through float.
        probe->toMM(px, py, mx, my);
        QVERIFY(std::abs(mx - 2.5) < 1e-3 && std::abs(my - 10) < 1e-3);
    }

    // The simulated scanner shows a carotid whose lumen widens in systole and a
    // spectrum with its gap; the composed picture is kept for a look.
    void simulatedCarotidPulses()
    {
        TelemedProbe *probe = ready();
        QVERIFY(probe);
        QVERIFY(probe->scan());
        // The dark run of rows around the artery's axis (16 mm = row 205) at
        // the image's centre column.
        auto lumenRows = [probe](double seconds) {
            sim::deliverFrames(seconds);
            const QImage img = probe->getCurrentImage();
            // Counts the dark rows in a window of 110. A row is dark when the mean of the 32
            // columns around the centre is below 30, so single bright specks do not break the run.
            int rows = 0;
            for (int y = 150; y < 260; ++y) {
                int sum = 0;
                for (int x = 240; x < 272; ++x)
                    sum += img.constScanLine(y)[x];
                rows += sum / 32 < 30 ? 1 : 0;
            }
            return rows;
        };
        // At 72 beats per minute the systolic peak is at 0.2 of 0.833 s.
        const int diastole = lumenRows(0.02);
        // A fifth of 0.833 s is 0.167 s.
        const int systole = lumenRows(0.167);
        // At 12.8 px/mm this allows a lumen of about 4.7 to 7 mm, and the widening asked for below
        // is at least 5 rows, or 0.4 mm.
        QVERIFY2(diastole > 60 && diastole < 90, qPrintable(QString::number(diastole)));
        QVERIFY2(systole - diastole >= 5, qPrintable(QStringLiteral("%1 %2").arg(systole).arg(diastole)));

        probe->setBPWDMode();
        // 90 steps of a thirtieth of a second cover almost 3 s, more than three beats, so several
        // peaks are in the spectrum.
        for (int i = 0; i < 90; ++i)
            sim::deliverFrames(0.2 + i / 30.0);
        const QImage canvas = probe->getCurrentImage();
        QCOMPARE(canvas.size(), QSize(1024, 1024));
        // QImage::save does not create folders, so the path has to exist first.
        QDir().mkpath(QStringLiteral(VDX_BIN_DIR "/../tests/shots"));
        QVERIFY(canvas.save(QStringLiteral(VDX_BIN_DIR "/../tests/shots/telemed_b_pw.png")));
        // Systolic peaks reach high above the baseline (row 512 + 410).
        int bright = 0;
        // This row lies 210 rows above the baseline, where only the peaks reach. A count of 0
        // would mean no pulse, and one near 1024 a spectrum that is bright throughout.
        for (int x = 0; x < 1024; ++x)
            bright += qGray(canvas.pixel(x, 512 + 200)) > 100 ? 1 : 0;
        QVERIFY2(bright > 20 && bright < 600, qPrintable(QString::number(bright)));
    }

    void destroyedWhileStreaming()
    {
        // With streaming on, the scanner delivers by itself from its own thread.
        TelemedProbe *probe = ready(true);
        QVERIFY(probe);
        probe->setBPWDMode();
        // Queued to this thread, as the probe manager receives them.
        int frames = 0;
        // With `this` as context the lambda runs in the test's thread, from the event loop, so the
        // counter needs no lock.
        connect(probe, &Probe::imageChanged, this, [&frames] { ++frames; });
        QVERIFY(probe->scan());
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 3, 5000);
        // The driver has to end the delivery before its members go, while frames may still be
        // arriving from the other thread.
        m_probe.reset(); // the scanner's thread is still delivering
        QCOMPARE(sim::liveObjects(), 0);
        // Calls already queued for this thread can still be waiting after the driver is gone. They
        // run here, while the counter they refer to still exists.
        QCoreApplication::processEvents();
    }
};

// The class with Q_OBJECT lives in this source file and not in a header, so the moc output has to
// be included below it.
QTEST_MAIN(TestProbesTelemed)
#include "tst_probes_telemed.moc"
