// The Doppler tracker on phantom strips with a known envelope: the zero line
// and threshold it estimates, and its peak, negative and end-diastolic
// velocities against the truth; a scrolling display whose sweep line it must
// follow while it delivers the completed halves.

#include "vdxalgodoppler.h"

#include "dopplerphantom.h"
#include "dopplertestutil.h"

#include <QtTest>

#include <cmath>

class TestDopplerPhantom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { doppler_test::setSwitches({{"DOPPLER_PEAKS", true}}); }
    void velocities_data();
    void velocities();
    void scrollingDisplay();
};

void TestDopplerPhantom::velocities_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<float>("zeroLine");
    QTest::addColumn<double>("noise");
    QTest::addColumn<double>("speckle");
    QTest::addColumn<double>("psvBound");   // relative error bounds reached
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
    qInfo("relative error: peak %.4f  negative %.4f  end-diastolic %.4f", worstPsv, worstNeg,
          worstEdv);
    QVERIFY2(worstPsv <= psvBound, qPrintable(QString::number(worstPsv)));
    QVERIFY2(worstNeg <= negBound, qPrintable(QString::number(worstNeg)));
    QVERIFY2(worstEdv <= edvBound, qPrintable(QString::number(worstEdv)));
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
    QVERIFY2(std::fabs(bottom - spec.negative) / -spec.negative <= 0.1,
             qPrintable(QString::number(bottom)));
    doppler_test::setSwitches({{"DOPPLER_PEAKS", true}});
}

QTEST_GUILESS_MAIN(TestDopplerPhantom)
#include "tst_doppler_phantom.moc"
