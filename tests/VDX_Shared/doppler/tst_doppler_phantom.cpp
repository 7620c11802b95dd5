// The Doppler tracker on phantom strips with a known envelope: the zero line
// and threshold it estimates, and its peak, negative and end-diastolic
// velocities against the truth; frozen strips whose background carries stray
// pixels over the threshold; a scrolling display whose sweep line it must
// follow while it delivers the completed halves.

#include "vdxalgodoppler.h"

#include "dopplerphantom.h"
#include "dopplertestutil.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A frozen PW strip of six beats, 100 px/s and 2 px per cm/s: PSV 90 cm/s
// (180 px) and EDV 25 cm/s (50 px) in every beat, over a black background
// with a saturated zero line.
struct FrozenStrip
{
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 350;
    static constexpr int kZero = 300;
    static constexpr int kBeat = 94;
    static constexpr int kPeak = 180;
    static constexpr int kFoot = 50;
    static constexpr double kCx = 100;
    static constexpr double kCy = 2;

    ROI_int roi{10, 10, kWidth, kHeight};
    doppler_test::Canvas canvas{kWidth + 20, kHeight + 20};
    std::vector<int> envelope;
    std::vector<std::vector<bool>> taken; // spectrum, line or stray, by ROI column and row

    FrozenStrip() : envelope(kWidth), taken(kWidth, std::vector<bool>(kHeight, false))
    {
        for (int c = 0; c < kWidth; ++c)
            envelope[std::size_t(c)] = heightAt(c);
        for (int c = 0; c < kWidth; ++c)
            set(c, kZero, 255);
    }

    // The beat starts at its foot, rises in 10 columns to the peak, falls to
    // 70 px in 30 and declines to 52 px before the next foot.
    static int heightAt(int c)
    {
        const int t = (c + 60) % kBeat;
        if (t <= 10)
            return kFoot + (kPeak - kFoot) * t / 10;
        if (t <= 40)
            return kPeak - (kPeak - 70) * (t - 10) / 30;
        return 70 - 18 * (t - 40) / (kBeat - 1 - 40);
    }

    static bool inSystole(int c)
    {
        const int t = (c + 60) % kBeat;
        return t >= 3 && t <= 25;
    }

    static bool inDiastole(int c)
    {
        const int t = (c + 60) % kBeat;
        return t >= 50 && t <= 88;
    }

    void set(int c, int row, int grey)
    {
        canvas.set(roi.x + c, roi.y + row, grey);
        taken[std::size_t(c)][std::size_t(row)] = true;
    }

    bool touches(int c, int row) const
    {
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int nc = c + dc;
                const int nr = row + dr;
                if (nc >= 0 && nc < kWidth && nr >= 0 && nr < kHeight && taken[std::size_t(nc)][std::size_t(nr)])
                    return true;
            }
        return false;
    }

    // The spectrum filled from the zero line up to the envelope.
    void fillSpectrum()
    {
        for (int c = 0; c < kWidth; ++c)
            for (int k = 1; k <= envelope[std::size_t(c)]; ++k)
                set(c, kZero - k, 120 + (c * 7 + k * 13) % 100);
    }

    // Only the envelope, as a one-pixel line: a column reaches down to its
    // lower neighbour so that the line stays connected, and its top pixel is
    // the envelope.
    void drawLine()
    {
        for (int c = 0; c < kWidth; ++c) {
            const int h = envelope[std::size_t(c)];
            int low = h;
            if (c > 0)
                low = std::min(low, envelope[std::size_t(c - 1)] + 1);
            if (c + 1 < kWidth)
                low = std::min(low, envelope[std::size_t(c + 1)] + 1);
            for (int k = low; k <= h; ++k)
                set(c, kZero - k, 200);
        }
    }

    // Lone background pixels a level or three over the threshold, above the
    // envelope of the columns the phase accepts.
    void addStrays(int count, bool systole, std::uint32_t seed)
    {
        std::mt19937 rng(seed);
        int added = 0;
        while (added < count) {
            const int c = int(rng() % (kWidth - 2)) + 1;
            if (systole ? !inSystole(c) : !inDiastole(c))
                continue;
            const int h = 200 + int(rng() % 95);
            const int row = kZero - h;
            if (touches(c, row))
                continue;
            set(c, row, 51 + int(rng() % 3));
            ++added;
        }
    }

    // Speckle all over the background: mostly dark levels under the
    // threshold, and one pixel in a hundred a lone bright one.
    void addSaltAndPepper(std::uint32_t seed)
    {
        std::mt19937 rng(seed);
        for (int c = 0; c < kWidth; ++c)
            for (int row = 0; row < kHeight; ++row) {
                if (taken[std::size_t(c)][std::size_t(row)] || touches(c, row))
                    continue;
                const unsigned roll = rng() % 100;
                if (roll == 0)
                    set(c, row, 61 + int(rng() % 195));
                else
                    canvas.set(roi.x + c, roi.y + row, int(rng() % 45));
            }
    }
};

} // namespace

class TestDopplerPhantom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { doppler_test::setSwitches({{"DOPPLER_PEAKS", true}}); }
    void velocities_data();
    void velocities();
    void strayBackgroundPixels_data();
    void strayBackgroundPixels();
    void scrollingDisplay();
};

void TestDopplerPhantom::velocities_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<float>("zeroLine");
    QTest::addColumn<double>("noise");
    QTest::addColumn<double>("speckle");
    QTest::addColumn<double>("psvBound"); // relative error bounds reached
    QTest::addColumn<double>("negBound");
    QTest::addColumn<double>("edvBound");

    QTest::newRow("100 px/s, 1 px per cm/s, clean") << 100.0 << 1.0 << 110.f << 0.0 << 0.0 << 0.03 << 0.08 << 0.10;
    QTest::newRow("100 px/s, 1 px per cm/s, noisy") << 100.0 << 1.0 << 110.f << 4.0 << 0.25 << 0.03 << 0.08 << 0.10;
    QTest::newRow("50 px/s, 1.2 px per cm/s") << 50.0 << 1.2 << 110.f << 8.0 << 0.25 << 0.03 << 0.08 << 0.10;
    QTest::newRow("200 px/s, 0.5 px per cm/s") << 200.0 << 0.5 << 110.f << 4.0 << 0.25 << 0.03 << 0.12 << 0.15;
    QTest::newRow("two-row baseline") << 100.0 << 1.0 << 109.5f << 4.0 << 0.25 << 0.03 << 0.08 << 0.10;
    QTest::newRow("strong speckle") << 100.0 << 1.0 << 110.f << 8.0 << 0.4 << 0.03 << 0.08 << 0.10;
}

void TestDopplerPhantom::velocities()
{
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(float, zeroLine);
    QFETCH(double, noise);
    QFETCH(double, speckle);
    QFETCH(double, psvBound);
    QFETCH(double, negBound);
    QFETCH(double, edvBound);

    phantom::DopplerStrip spec;
    spec.pixelsPerSecond = cx;
    spec.pixelsPerCmS = cy;
    spec.zeroLine = zeroLine;
    spec.noise = noise;
    spec.speckle = speckle;
    double worstPsv = 0;
    double worstNeg = 0;
    double worstEdv = 0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        spec.seed = seed;
        spec.beatOffset = 0.1 + 0.17 * double(seed);
        const cv::Mat frame = phantom::renderDoppler(spec);
        const ImageBGRA image = doppler_test::viewOf(frame);
        VDXAlgoDoppler d;
        d.setRoi(spec.roi);
        d.setCalibration(QPointF(cx, cy));
        d.estimateThreshold(image);
        QCOMPARE(d.zeroLinePosition(), zeroLine);
        QVERIFY2(d.threshold() >= 50 && d.threshold() <= 70, qPrintable(QString::number(d.threshold())));
        d.computeDoppler(image);
        const double beats = spec.roi.width / cx * spec.heartRate / 60;
        QVERIFY(d.peakPos().size() >= int(beats) - 1 && d.peakPos().size() <= int(beats) + 1);
        worstPsv = std::max(worstPsv, std::fabs(d.maxVel() - spec.psv) / spec.psv);
        worstNeg = std::max(worstNeg, std::fabs(d.minVel() - spec.negative) / -spec.negative);
        worstEdv = std::max(worstEdv, std::fabs(d.edVel() - spec.edv) / spec.edv);
        QVERIFY(d.meanVelPos() > 0);
        QVERIFY(d.meanVelNeg() < 0);
    }
    qInfo("relative error: peak %.4f  negative %.4f  end-diastolic %.4f", worstPsv, worstNeg, worstEdv);
    QVERIFY2(worstPsv <= psvBound, qPrintable(QString::number(worstPsv)));
    QVERIFY2(worstNeg <= negBound, qPrintable(QString::number(worstNeg)));
    QVERIFY2(worstEdv <= edvBound, qPrintable(QString::number(worstEdv)));
}

void TestDopplerPhantom::strayBackgroundPixels_data()
{
    QTest::addColumn<bool>("thinLine");
    QTest::addColumn<int>("strays");
    QTest::addColumn<bool>("systole");
    QTest::addColumn<bool>("saltAndPepper");

    QTest::newRow("clean") << false << 0 << true << false;
    for (int n : {1, 3, 10}) {
        QTest::addRow("%d stray in systole", n) << false << n << true << false;
        QTest::addRow("%d stray in diastole", n) << false << n << false << false;
    }
    QTest::newRow("salt-and-pepper background") << false << 0 << true << true;
    QTest::newRow("thin envelope line") << true << 0 << true << false;
    QTest::newRow("thin envelope line, 3 strays in systole") << true << 3 << true << false;
}

// A lone pixel a level over the threshold above the envelope is background
// speckle, not the peak velocity of its beat.
void TestDopplerPhantom::strayBackgroundPixels()
{
    QFETCH(bool, thinLine);
    QFETCH(int, strays);
    QFETCH(bool, systole);
    QFETCH(bool, saltAndPepper);

    FrozenStrip strip;
    if (thinLine)
        strip.drawLine();
    else
        strip.fillSpectrum();
    strip.addStrays(strays, systole, 17u + std::uint32_t(strays));
    if (saltAndPepper)
        strip.addSaltAndPepper(5);

    VDXAlgoDoppler d;
    d.setRoi(strip.roi);
    d.setCalibration(QPointF(FrozenStrip::kCx, FrozenStrip::kCy));
    const ImageBGRA image = strip.canvas.image();
    d.estimateThreshold(image);
    QCOMPARE(d.zeroLinePosition(), float(FrozenStrip::kZero));
    // Over black the threshold is the automatic one of 50; the dark speckle
    // lifts it a little, and the bright speckle lies above it still.
    QCOMPARE(d.threshold(), saltAndPepper ? 60 : 50);
    d.computeDoppler(image);

    const double psv = FrozenStrip::kPeak / FrozenStrip::kCy;
    const double edv = FrozenStrip::kFoot / FrozenStrip::kCy;
    QCOMPARE(d.peakPos().size(), 6);
    QCOMPARE(d.peakED().size(), 6);
    QVERIFY2(std::fabs(d.maxVel() - psv) / psv <= 0.01, qPrintable(QString::number(d.maxVel())));
    QVERIFY2(std::fabs(d.edVel() - edv) / edv <= 0.01, qPrintable(QString::number(d.edVel())));
}

void TestDopplerPhantom::scrollingDisplay()
{
    doppler_test::setSwitches(
        {{"DOPPLER_PEAKS", true}, {"DOPPLER_UPDATE_POSITION", true}, {"COMPUTE_DOPPLER_ENVELOPE", true}});
    phantom::DopplerStrip spec;
    spec.frameWidth = 440;
    spec.frameHeight = 170;
    spec.roi = ROI_int{20, 10, 400, 150};
    spec.gapWidth = 5;
    spec.noise = 4;
    const double fps = 25;
    const int step = int(spec.pixelsPerSecond / fps); // columns drawn per frame

    VDXAlgoDoppler d;
    d.setRoi(spec.roi);
    d.setCalibration(QPointF(spec.pixelsPerSecond, spec.pixelsPerCmS));
    QList<double> trace;
    for (int frame = 0; frame < 250; ++frame) {
        spec.sweepColumn = (7 + frame * step) % spec.roi.width;
        spec.seed = std::uint64_t(frame + 1);
        const cv::Mat m = phantom::renderDoppler(spec, frame / fps);
        const ImageBGRA image = doppler_test::viewOf(m);
        if (!d.isZeroLineSet())
            d.estimateThreshold(image);
        d.computeDoppler(image);
        const QVariantList line = d.resultsMap().value("updateLine").toList();
        QCOMPARE(line.size(), 2);
        QCOMPARE(line[0].toPointF().x(), double(spec.roi.x + spec.sweepColumn));
        for (const QVariant &v : d.pwdBuffer())
            trace << v.toDouble();
    }
    QCOMPARE(d.zeroLinePosition(), spec.zeroLine);
    // Four half-screens complete in 2.5 sweeps, the first one from the start
    // position on.
    QCOMPARE(trace.size(), 200 - 7 + 3 * 200);
    double top = 0;
    double bottom = 0;
    for (double v : trace) {
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    QVERIFY2(std::fabs(top - spec.psv) / spec.psv <= 0.03, qPrintable(QString::number(top)));
    QVERIFY2(std::fabs(bottom - spec.negative) / -spec.negative <= 0.1, qPrintable(QString::number(bottom)));
    doppler_test::setSwitches({{"DOPPLER_PEAKS", true}});
}

QTEST_GUILESS_MAIN(TestDopplerPhantom)
#include "tst_doppler_phantom.moc"
