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
    QString getProbeName() override { return QStringLiteral("BARE"); }
    QString getProbeVersion() override { return {}; }
    QString getProbeInfos() override { return {}; }
    QString getProbeModel() override { return {}; }
    bool initialize() override { return true; }
    bool scan() override { return true; }
    bool freeze() override { return true; }
    bool isScanOn() override { return false; }
    void connectProbe(QString, QString) override {}
    void toPixel(double, double, double&, double&) override {}
    void toMM(double, double, double&, double&) override {}
    bool getPowerRange(int&, int&, int&) override { return false; }
    bool getGainRange(int&, int&, int&) override { return false; }
    bool getDepthRange(int&, int&, int&) override { return false; }
    bool getAngleRange(int&, int&, int&) override { return false; }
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
    bool hasCFM() override { return false; }
};

struct Spies
{
    explicit Spies(Probe* p)
        : image(p, &Probe::imageChanged), fps(p, &Probe::videoFpsChanged), depth(p, &Probe::depthChanged),
          calibration(p, &Probe::calibrationChanged), mode(p, &Probe::modeChanged)
    {
    }
    int total() const { return image.count() + fps.count() + depth.count() + calibration.count() + mode.count(); }
    QSignalSpy image, fps, depth, calibration, mode;
};

// A B frame whose every byte is known: (x * 7 + y * 3) mod 256, never 0.
std::vector<std::uint8_t> patternB(int w, int h, int stride)
{
    std::vector<std::uint8_t> b(std::size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[std::size_t(y) * stride + x] = std::uint8_t(((x * 7 + y * 3) % 255) + 1);
    return b;
}

std::vector<std::uint8_t> solidPw(int w, int h, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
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
    auto b = patternB(w, h, w);
    return sim::deliverRaw(1, w, h, 8, b.data(), int(b.size()));
}

void triggerFrameRateStep(TelemedProbe& probe)
{
    for (QTimer* t : probe.findChildren<QTimer*>())
        if (t->interval() == 1000)
            QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
}

bool isGreen(QRgb c) { return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 80; }
bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }

} // namespace

class TestProbesTelemed : public QObject
{
    Q_OBJECT

    std::unique_ptr<TelemedProbe> m_probe;

    // An initialised driver on a scanner that delivers only when asked.
    TelemedProbe* ready(bool streaming = false)
    {
        sim::Profile p;
        p.streaming = streaming;
        sim::setProfile(p);
        m_probe = std::make_unique<TelemedProbe>();
        if (!m_probe->initialize())
            return nullptr;
        return m_probe.get();
    }

private slots:
    void initTestCase() { logcapture::install(false); }

    void init()
    {
        sim::reset();
        probetest::setSimulator(true);
        logcapture::clear();
    }

    void cleanup()
    {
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
        QCOMPARE(p.getPwGain() + p.getBaseline() + p.getSweepSpeed() + p.getPwAngle() + p.getCorrectionAngle()
                     + p.getViewArea() + p.getImageEnhancement() + p.getRejection() + p.getWallFilter()
                     + p.getScaleValue() + p.getSoundVolume() + p.getCfmGainValue() + p.getCfmPowerValue()
                     + p.getZeroOfYScale() + p.getFocusSet(),
                 0);
        QVERIFY(p.getSweepSpeedValues().isEmpty() && p.getLinesDensityValues().isEmpty());
        min = max = step = -9;
        QVERIFY(!p.getWallFilterRange(min, max, step));
        QVERIFY(!p.getCfmGainRange(min, max, step));
        QCOMPARE(QList<int>({min, max, step}), QList<int>({-9, -9, -9}));
        int x = -3, y = -3, size = -3;
        p.getLineSelectorPosition(x, y, size);
        QCOMPARE(x + y + size, -9);
        QVERIFY(!p.changePwLinePosition(1) && !p.presetLineSelectorPosition(1, 1, 1));
        QVERIFY(p.getCurrentImage().isNull());
        // Active focus points: 0 .. the maximum.
        QVERIFY(p.setNumActiveFocusPoints(0));
        QVERIFY(p.setNumActiveFocusPoints(1));
        QVERIFY(!p.setNumActiveFocusPoints(-1));
        QVERIFY(!p.setNumActiveFocusPoints(2));
    }

    void initializeFailsWithoutAProbe_data()
    {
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
        Spies spies(&probe);
        QVERIFY(!probe.initialize());
        QCOMPARE(spies.total(), 0);
        QVERIFY(!probe.scan() && !probe.freeze() && !probe.isScanOn() && !probe.setImageResolution(0));
        QVERIFY(probe.getProbeInfos().isEmpty());
    }

    void initializeFailsWithoutBPlusPw()
    {
        sim::Profile p;
        p.bPlusPw = false;
        sim::setProfile(p);
        TelemedProbe probe;
        QVERIFY(!probe.initialize());
        QVERIFY(logcapture::logged(QStringLiteral("B+PW mode is not available. This sample will not work.")));
    }

    void initializeSetsUpTheProbe()
    {
        sim::setProfile(sim::Profile{1, true, false, 30.0, false});
        TelemedProbe probe;
        Spies spies(&probe);
        QVERIFY(probe.initialize());
        QCOMPARE(spies.image.count(), 1);
        QCOMPARE(spies.fps.count(), 1);
        QCOMPARE(spies.depth.count(), 1);
        QCOMPARE(spies.calibration.count(), 1);
        QCOMPARE(probe.getProbeName(), QStringLiteral("TELEMED"));
        QCOMPARE(probe.getProbeInfos(), QStringLiteral("Probe name: SIM L12-5 40 mm"));
        QCOMPARE(probe.getProbeModel(), QStringLiteral("SIM L12-5 40 mm"));
        QCOMPARE(probe.getProbeId(), quint16(0x0A12));
        QCOMPARE(probe.getCurrentImage().size(), QSize(512, 512)); // the placeholder
        QCOMPARE(sim::controlValue(ids::LineDensity, 1), 16);
        QCOMPARE(sim::controlValue(ids::Gain, 1), 100);
        QCOMPARE(sim::controlValue(ids::Gain, 4), 100);
        QCOMPARE(probe.getNumTgcPoints(), 5);
        QVERIFY(logcapture::logged(QStringLiteral("Num TGC points =")));
        QCOMPARE(probe.getNumActiveFocusPoints(), 1);
        QCOMPARE(probe.getImageResolutionIdx(), 0);
        QVERIFY(!probe.isScanOn());
        QVERIFY(probe.scan());
        QVERIFY(probe.isScanOn());
        QVERIFY(probe.freeze());
        QVERIFY(!probe.isScanOn());
    }

    void frameRateIsTheMeanSinceTheRestart()
    {
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        qint64 now = 0;
        probe->setElapsedClock([&now] { return now; });
        QVERIFY(probe->scan());
        QSignalSpy fps(probe, &Probe::videoFpsChanged);
        for (int i = 0; i < 30; ++i)
            QVERIFY(deliverB(512, 512));
        now = 1000;
        triggerFrameRateStep(*probe);
        QCOMPARE(probe->videoFps(), 30u);
        QCOMPARE(fps.count(), 1);
        triggerFrameRateStep(*probe);
        QCOMPARE(fps.count(), 1); // unchanged rate, no signal

        // 150 frames in 1.5 s is 100 per second: beyond what is reported.
        QVERIFY(probe->freeze());
        QVERIFY(probe->scan());
        for (int i = 0; i < 150; ++i)
            QVERIFY(deliverB(512, 512));
        now = 2500;
        triggerFrameRateStep(*probe);
        QCOMPARE(probe->videoFps(), 0u);
        QCOMPARE(TelemedProbe::measuredRate(150, 1500), 100);
        QCOMPARE(TelemedProbe::measuredRate(29, 1001), 28);
        QCOMPARE(TelemedProbe::measuredRate(5, 0), 0);
    }

    void scannerFramesArriveAsCopies()
    {
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        QSignalSpy image(probe, &Probe::imageChanged);
        QVERIFY(sim::deliverFrames(0.1));
        QCOMPARE(image.count(), 0); // not scanning: the scanner sends nothing
        QVERIFY(probe->scan());
        QVERIFY(sim::deliverFrames(0.2));
        QCOMPARE(image.count(), 1);
        const QImage first = probe->getCurrentImage();
        QCOMPARE(first.size(), QSize(512, 512));
        const QImage kept = first.copy();
        QVERIFY(sim::deliverFrames(0.6));
        QCOMPARE(image.count(), 2);
        QCOMPARE(first, kept); // later frames never touch a copy handed out
        QVERIFY(probe->getCurrentImage() != first);
    }

    void bModeShearsByHalfTheSteeringAngle_data()
    {
        QTest::addColumn<int>("angle");
        QTest::newRow("straight") << 0;
        QTest::newRow("10 degrees") << 10;
        QTest::newRow("-20 degrees") << -20;
    }

    void bModeShearsByHalfTheSteeringAngle()
    {
        QFETCH(int, angle);
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        QVERIFY(sim::setControlValue(ids::SteeringAngle, 1, angle));
        const auto src = patternB(512, 512, 512);
        auto buffer = src;
        QVERIFY(sim::deliverRaw(1, 512, 512, 8, buffer.data(), int(buffer.size())));
        const QImage out = probe->getCurrentImage();
        QCOMPARE(out.size(), QSize(512, 512));
        const double s = std::tan(angle * M_PI / 180.0 * 0.5);
        // Row 0 stays; pixel (j, i) lands at column round(j - i s); the rest is black.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.constScanLine(0)), 512),
                 QByteArray(reinterpret_cast<const char*>(src.data()), 512));
        for (int i : {100, 333, 511}) {
            std::vector<int> expected(512, 0);
            for (int j = 0; j < 512; ++j) {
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
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        QSignalSpy image(probe, &Probe::imageChanged);
        QSignalSpy depth(probe, &Probe::depthChanged);
        QSignalSpy calibration(probe, &Probe::calibrationChanged);
        QSignalSpy mode(probe, &Probe::modeChanged);
        probe->setBPWDMode();
        probe->setBPWDMode();
        QCOMPARE(mode.count(), 1);
        QVERIFY(probe->isPWMode());

        // Before the first spectrum the canvas is only the B height: not announced.
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 0);
        QCOMPARE(probe->getCurrentImage().size(), QSize(1024, 512));

        auto pw = solidPw(1024, 512, 30, 60, 91);
        for (int i = 0; i < 1024; ++i) { // one row of white pixels
            pw[std::size_t(i) * 4] = pw[std::size_t(i) * 4 + 1] = pw[std::size_t(i) * 4 + 2] = 255;
        }
        QVERIFY(sim::deliverRaw(4, 1024, 512, 32, pw.data(), int(pw.size())));
        QCOMPARE(image.count(), 0); // a spectrum alone is not a frame
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 1);
        QCOMPARE(depth.count(), 1);
        QCOMPARE(calibration.count(), 1);
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 2);
        QCOMPARE(depth.count(), 1); // geometry announced once per switch

        const QImage canvas = probe->getCurrentImage();
        QCOMPARE(canvas.size(), QSize(1024, 1024));
        QCOMPARE(canvas.format(), QImage::Format_ARGB32);
        QCOMPARE(qGray(canvas.pixel(700, 512)), 255); // (255, 255, 255) -> 255
        QCOMPARE(qGray(canvas.pixel(700, 800)), 60);  // (30, 60, 91) -> 60
        QCOMPARE(qGray(canvas.pixel(5, 1023)), 60);
        QCOMPARE(canvas.pixel(100, 300), qRgb(0, 0, 0)); // beside the centred B image
        const auto b = patternB(512, 512, 512);
        QCOMPARE(qGray(canvas.pixel(256 + 40, 400)), int(b[400 * 512 + 40]));

        // The overlay: the origin dot, the Doppler line above the gate, the gate marks.
        QVERIFY(isRed(canvas.pixel(510, 2)));
        const double gateStartRow = 14 * 12.8; // gate 14..18 mm at 12.8 px/mm
        QVERIFY(isGreen(canvas.pixel(534, int(gateStartRow))));
        QVERIFY(isGreen(canvas.pixel(494, int(18 * 12.8))));
        int dashes = 0;
        for (int y = 10; y < 170; ++y)
            dashes += isGreen(canvas.pixel(514, y)) ? 1 : 0;
        QVERIFY2(dashes > 20 && dashes < 100, qPrintable(QString::number(dashes)));
        QVERIFY(!isGreen(canvas.pixel(600, 100)));

        probe->setBMode();
        QCOMPARE(mode.count(), 2);
        QVERIFY(deliverB(512, 512));
        QCOMPARE(probe->getCurrentImage().size(), QSize(512, 512));
        QCOMPARE(image.count(), 3);
        QCOMPARE(depth.count(), 2);
    }

    void framesOfAnotherSizeAreKeptButNotAnnounced()
    {
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        QSignalSpy image(probe, &Probe::imageChanged);
        QVERIFY(deliverB(1024, 1024));
        QCOMPARE(image.count(), 0);
        QCOMPARE(probe->getCurrentImage().size(), QSize(1024, 1024));
        QVERIFY(deliverB(512, 512));
        QCOMPARE(image.count(), 1);
    }

    void badBuffersAreDropped_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("formatMissing");
        // 510 wide rows take 512 bytes each.
        QTest::newRow("B one byte short") << 1 << 510 << 512 << 8 << 512 * 512 - 1 << false;
        QTest::newRow("B unpadded rows") << 1 << 510 << 512 << 8 << 510 * 512 << false;
        QTest::newRow("B 24 bits") << 1 << 512 << 512 << 24 << 512 * 512 * 3 << false;
        QTest::newRow("B no format") << 1 << 512 << 512 << 8 << 512 * 512 << true;
        QTest::newRow("B empty") << 1 << 512 << 512 << 8 << 0 << false;
        QTest::newRow("PW one pixel short") << 4 << 1024 << 512 << 32 << 1024 * 512 * 4 - 4 << false;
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
        sim::Profile p;
        p.streaming = false;
        p.formatMissing = formatMissing;
        sim::setProfile(p);
        m_probe = std::make_unique<TelemedProbe>();
        QVERIFY(m_probe->initialize());
        m_probe->setBPWDMode();
        const QImage before = m_probe->getCurrentImage();
        QSignalSpy image(m_probe.get(), &Probe::imageChanged);
        // The buffer is exactly `length` long: a read past it is caught by ASan.
        std::vector<std::uint8_t> buffer(std::size_t(std::max(length, 1)), 0x55);
        QVERIFY(sim::deliverRaw(mode, width, height, bits, length ? buffer.data() : nullptr, length));
        if (mode == 4) {
            QVERIFY(deliverB(512, 512)); // a dropped spectrum leaves no strip
            QCOMPARE(m_probe->getCurrentImage().height(), 512);
        } else {
            QCOMPARE(m_probe->getCurrentImage(), before);
        }
        QCOMPARE(image.count(), 0);
    }

    void imageResolutionRestartsTheScanner()
    {
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        QVERIFY(probe->scan());
        QSignalSpy depth(probe, &Probe::depthChanged);
        QSignalSpy calibration(probe, &Probe::calibrationChanged);
        QVERIFY(!probe->setImageResolution(4));
        QVERIFY(!probe->setImageResolution(-1));
        QVERIFY(probe->isScanOn()); // a bad index does not stop scanning
        QVERIFY(probe->setImageResolution(1));
        QVERIFY(!probe->isScanOn());
        QCOMPARE(depth.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(probe->isScanOn(), 3000);
        QCOMPARE(depth.count(), 1);
        QCOMPARE(calibration.count(), 1);
        QCOMPARE(probe->getImageResolutionIdx(), 1);
        probe->setBPWDMode();
        QVERIFY(sim::deliverFrames(0.5));
        QVERIFY(sim::deliverFrames(0.55));
        QCOMPARE(probe->getCurrentImage().size(), QSize(2048, 1536)); // B 1024 x 1024 over PW 2048 x 512
        QCOMPARE(probe->getRealCalibrationValue(), 25.6);
    }

    // The simulated scanner shows a carotid whose lumen widens in systole and a
    // spectrum with its gap; the composed picture is kept for a look.
    void simulatedCarotidPulses()
    {
        TelemedProbe* probe = ready();
        QVERIFY(probe);
        QVERIFY(probe->scan());
        // The dark run of rows around the artery's axis (16 mm = row 205) at
        // the image's centre column.
        auto lumenRows = [probe](double seconds) {
            sim::deliverFrames(seconds);
            const QImage img = probe->getCurrentImage();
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
        const int systole = lumenRows(0.167);
        QVERIFY2(diastole > 60 && diastole < 90, qPrintable(QString::number(diastole)));
        QVERIFY2(systole - diastole >= 5, qPrintable(QStringLiteral("%1 %2").arg(systole).arg(diastole)));

        probe->setBPWDMode();
        for (int i = 0; i < 90; ++i)
            sim::deliverFrames(0.2 + i / 30.0);
        const QImage canvas = probe->getCurrentImage();
        QCOMPARE(canvas.size(), QSize(1024, 1024));
        QDir().mkpath(QStringLiteral(VDX_BIN_DIR "/../tests/shots"));
        QVERIFY(canvas.save(QStringLiteral(VDX_BIN_DIR "/../tests/shots/telemed_b_pw.png")));
        // Systolic peaks reach high above the baseline (row 512 + 410).
        int bright = 0;
        for (int x = 0; x < 1024; ++x)
            bright += qGray(canvas.pixel(x, 512 + 200)) > 100 ? 1 : 0;
        QVERIFY2(bright > 20 && bright < 600, qPrintable(QString::number(bright)));
    }

    void destroyedWhileStreaming()
    {
        TelemedProbe* probe = ready(true);
        QVERIFY(probe);
        probe->setBPWDMode();
        QSignalSpy image(probe, &Probe::imageChanged);
        QVERIFY(probe->scan());
        QTRY_VERIFY_WITH_TIMEOUT(image.count() >= 3, 5000);
        m_probe.reset(); // the scanner's thread is still delivering
        QCOMPARE(sim::liveObjects(), 0);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestProbesTelemed)
#include "tst_probes_telemed.moc"
