// The phase analysis of the FMD and vasodilation documents: alerts and
// faults, the diameters of each phase, FMD and FMDr, and the shear and
// velocity baselines, maxima and areas.

#include "fmdfixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fmdtest;

// Lets Protocol be stored in a QVariant, which addColumn<Protocol> and QFETCH need to carry a
// whole protocol as one table cell. The macro specialises a Qt template, so it has to stand
// outside any namespace and come before the first use of the type as a column.
Q_DECLARE_METATYPE(fmdtest::Protocol)

class TestOrlinCompute : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by name: fmdPhases() runs once for each row that
    // fmdPhases_data() adds, so the two must be renamed together.
    void fmdPhases_data();
    void fmdPhases();
    void vasodilationPhases_data();
    void vasodilationPhases();
    void shortRecordingClearsEverything();
    void exclusions();
    void emptyMeanSeries();
    void flagSignals();
    void doppler_data();
    void doppler();
    void areasCountOnlyAboveBaseline();
};

namespace {

bool missing(double x)
{
    return !VDXModel::isValid(x);
}

// Compares a result with its expected value; kMissing expects a missing one.
bool same(double got, double want)
{
    // A missing expectation is matched by validity, not by value, and a missing result never
    // equals a real number. Real numbers may differ by less than 1e-9, which absorbs the rounding
    // of averaged samples.
    if (missing(want))
        return missing(got);
    return !missing(got) && std::abs(got - want) < 1e-9;
}

// Packs the flags into one string of 0s and 1s, so that a single comparison checks all of them and
// a failure shows the whole pattern. The digit order has to stay in step with the strings in the
// tables.
QString flags(const VDXFMDDocumentFMD &d)
{
    return QString("%1%2%3%4%5%6")
        .arg(int(d.baselineAlert()))
        .arg(int(d.baselineFault()))
        .arg(int(d.maximumFault()))
        .arg(int(d.recoveryAlert()))
        .arg(int(d.recoveryFault()))
        .arg(int(d.videoDurationFault()));
}

// This document has no recovery flags here, so its string has four digits: baseline alert,
// baseline fault, maximum fault, video duration fault.
QString flags(const VDXFMDDocumentGTN &d)
{
    return QString("%1%2%3%4")
        .arg(int(d.baselineAlert()))
        .arg(int(d.baselineFault()))
        .arg(int(d.maximumFault()))
        .arg(int(d.videoDurationFault()));
}

template<class Doc>
void computeAll(Doc &d)
{
    // A template because the two document types are only required to share these three method
    // names. The tests that check diameters, shear or velocity all run the steps in this order.
    d.computeAlerts();
    d.computeImplicitValues();
    d.computeResults();
}

} // namespace

void TestOrlinCompute::fmdPhases_data()
{
    QTest::addColumn<Protocol>("p");
    // Flags in the order baselineAlert, baselineFault, maximumFault,
    // recoveryAlert, recoveryFault, videoDurationFault.
    QTest::addColumn<QString>("flags");
    // Qt Test checks the type of each streamed value against its column, so the numbers in the
    // rows are written as doubles (180.0, not 180).
    QTest::addColumn<double>("baseline");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("maximumTime");
    QTest::addColumn<double>("recovery");

    Protocol p;
    // The defaults give B = 60, I = 60 and V = 300 s, so vasodilation runs from 120 to 420 s. The
    // 4.28 peak is at 120 + 60 = 180 s. The higher 4.40 at 320 s falls after the 120 s window,
    // which ends at 240 s, and must not be reported.
    QTest::newRow("V = 300 s: 120 s window, recovery over the last 30 s")
        << p << "000000" << 4.00 << 4.28 << 180.0 << 4.05;
    Protocol tenSeconds;
    tenSeconds.b = 10;
    tenSeconds.i = 0;
    tenSeconds.v = 0;
    QTest::newRow("E = 10 s goes through the normal rules")
        << tenSeconds << "101110" << 4.00 << kMissing << kMissing << kMissing;
    Protocol alert = p;
    // Frames 450 to 1500 become missing, which leaves 18 s of valid samples at 25 fps. The
    // baseline is still measured, unlike in the next case, where 100 samples (4 s) are too few.
    alert.validBaseline = 450;
    QTest::newRow("450 valid baseline samples: alert") << alert << "100000" << 4.00 << 4.28 << 180.0 << 4.05;
    Protocol fault = p;
    fault.validBaseline = 100;
    QTest::newRow("100 valid baseline samples: fault") << fault << "110000" << kMissing << 4.28 << 180.0 << 4.05;
    Protocol noDilation = p;
    noDilation.v = 0;
    QTest::newRow("V = 0") << noDilation << "001110" << 4.00 << kMissing << kMissing << kMissing;
    Protocol ninety = p;
    ninety.v = 90;
    // The peak lands at 120 + 85 = 205 s, inside the recovery plateau that the fixture writes from
    // 180 to 210 s. It survives because meanSeries() writes the peak after the plateau.
    ninety.peakAt = 85;
    QTest::newRow("V = 90 s: whole phase, no recovery") << ninety << "000110" << 4.00 << 4.28 << 205.0 << kMissing;
}

void TestOrlinCompute::fmdPhases()
{
    QFETCH(Protocol, p);
    QFETCH(QString, flags);
    QFETCH(double, baseline);
    QFETCH(double, maximum);
    QFETCH(double, maximumTime);
    QFETCH(double, recovery);
    VDXFMDDocumentFMD d;
    p.apply(d);
    // apply() leaves the ischemia duration out because it also serves the vasodilation document,
    // so it has to be set separately here.
    d.setIschemiaDuration(p.i);
    computeAll(d);
    // The fetched local variable hides the helper of the same name; the leading :: reaches the
    // function.
    QCOMPARE(::flags(d), flags);
    QVERIFY2(same(d.baselineDiameter(), baseline), qPrintable(QString::number(d.baselineDiameter())));
    QVERIFY2(same(d.maximumDiameter(), maximum), qPrintable(QString::number(d.maximumDiameter())));
    QVERIFY2(same(d.maximumTimeDiameter(), maximumTime), qPrintable(QString::number(d.maximumTimeDiameter())));
    QVERIFY2(same(d.recoveryDiameter(), recovery), qPrintable(QString::number(d.recoveryDiameter())));
    // The ratios are derived from the row's own diameters, and one missing input makes the ratio
    // missing. In the first row, fmd is 0.28 / 4.00 = 0.07 and fmdr is 0.23 / 4.05, about 0.057.
    const double fmd = missing(baseline) || missing(maximum) ? kMissing : (maximum - baseline) / baseline;
    const double fmdr = missing(recovery) || missing(maximum) ? kMissing : (maximum - recovery) / recovery;
    QVERIFY(same(d.fmd(), fmd));
    QVERIFY(same(d.fmdr(), fmdr));
}

void TestOrlinCompute::vasodilationPhases_data()
{
    QTest::addColumn<Protocol>("p");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("maximumTime");

    Protocol p;
    p.i = 0;
    p.v = 400;
    p.lateAt = 300;
    // Vasodilation starts at 60 s, as there is no ischemia. The 4.28 peak is at 120 s and the 4.40
    // one at 60 + 300 = 360 s; the later one wins, so no 120 s limit applies here.
    QTest::newRow("V = 400 s: the whole phase is searched") << p << "0000" << 4.40 << 360.0;
    Protocol noDilation = p;
    noDilation.v = 0;
    QTest::newRow("V = 0") << noDilation << "0010" << kMissing << kMissing;
}

void TestOrlinCompute::vasodilationPhases()
{
    QFETCH(Protocol, p);
    QFETCH(QString, flags);
    QFETCH(double, maximum);
    QFETCH(double, maximumTime);
    VDXFMDDocumentGTN d;
    p.apply(d);
    computeAll(d);
    QCOMPARE(::flags(d), flags);
    QVERIFY(same(d.baselineDiameter(), 4.00));
    QVERIFY2(same(d.maximumDiameter(), maximum), qPrintable(QString::number(d.maximumDiameter())));
    QVERIFY(same(d.maximumTimeDiameter(), maximumTime));
    QVERIFY(same(d.fmd(), missing(maximum) ? kMissing : (maximum - 4.0) / 4.0));
}

void TestOrlinCompute::shortRecordingClearsEverything()
{
    // The phases add up to 3 + 2 + 4 = 9 s. The 10 s row of fmdPhases_data() raises no duration
    // fault, so the two cases enclose the limit.
    Protocol p;
    p.b = 3;
    p.i = 2;
    p.v = 4;
    VDXFMDDocumentFMD d;
    p.apply(d);
    d.setIschemiaDuration(p.i);
    d.setDopplerEnabled(true);
    VDXGraphValues shear;
    fill(shear, frame(p.end()) + 1, 100);
    d.setShearPositive(shear);
    d.setShearNegative(shear);
    d.setVelocityPositive(shear);
    computeAll(d);
    QCOMPARE(flags(d), QString("111111"));
    // Doppler is enabled and its series are filled, so these results are missing because of the
    // short recording and not for want of input.
    for (double x : {d.baselineDiameter(), d.maximumDiameter(), d.recoveryDiameter(), d.maximumTimeDiameter(),
                     d.baselineShear(), d.maximumShear(), d.baselineShearNeg(), d.baselineVelocity(),
                     d.maximumVelocity(), d.fmd(), d.fmdr(), d.areaVasodilationShear(), d.areaVasodilationToMaxShear(),
                     d.areaVasodilationVelocity(), d.areaVasodilationToMaxVelocity()})
        QVERIFY(missing(x));

    // p.i is still 2, so the series runs to 11 s, but the durations handed to this document total
    // only 4 + 5 = 9 s.
    VDXFMDDocumentGTN g;
    p.b = 4;
    p.v = 5;
    p.apply(g);
    computeAll(g);
    QCOMPARE(flags(g), QString("1111"));
    QVERIFY(missing(g.baselineDiameter()) && missing(g.maximumDiameter()) && missing(g.fmd()));
}

void TestOrlinCompute::exclusions()
{
    Protocol p;
    VDXFMDDocumentFMD d;
    p.apply(d);
    d.setIschemiaDuration(p.i);
    // Start and end round to one sample: nothing is excluded; a short entry
    // is ignored.
    d.setMeanDiameterEditing({QVariant(QVariantList{10.001, 10.01}), QVariant(QVariantList{5.0})});
    computeAll(d);
    QVERIFY(!d.baselineFault());
    QVERIFY(same(d.baselineDiameter(), 4.00));

    // Excludes the whole baseline phase. The fault follows, and FMD goes missing with the baseline
    // diameter it is divided by.
    d.setMeanDiameterEditing({QVariant(QVariantList{0.0, p.b})});
    computeAll(d);
    QVERIFY(d.baselineFault());
    QVERIFY(missing(d.baselineDiameter()));
    QVERIFY(missing(d.fmd()));
    // The document's own series keeps its samples.
    QCOMPARE(d.meanDiameter().countValidData(0, p.b), frame(p.b) + 1);
}

void TestOrlinCompute::emptyMeanSeries()
{
    VDXFMDDocumentFMD d;
    d.setBaselineDuration(60);
    d.setIschemiaDuration(60);
    d.setVasodilationDuration(300);
    computeAll(d);
    // The last digit stays 0: the phase durations total 420 s, and the duration fault does not
    // depend on there being samples.
    QCOMPARE(flags(d), QString("111110"));
    QVERIFY(missing(d.baselineDiameter()) && missing(d.maximumDiameter()) && missing(d.recoveryDiameter())
            && missing(d.maximumTimeDiameter()));
}

void TestOrlinCompute::flagSignals()
{
    VDXFMDDocumentFMD d;
    QSignalSpy alert(&d, &VDXFMDDocumentFMD::baselineAlertChanged);
    QSignalSpy video(&d, &VDXFMDDocumentFMD::videoDurationFaultChanged);
    QSignalSpy systolic(&d, &VDXFMDDocumentFMD::systolicPressureChanged);
    // False and 0 are the values a new document starts with, so setting them again must emit
    // nothing.
    d.setBaselineAlert(false);
    d.setSystolicPressure(0);
    QCOMPARE(alert.count() + systolic.count(), 0);
    d.setBaselineAlert(true);
    d.setSystolicPressure(120);
    d.setSystolicPressure(120);
    QCOMPARE(alert.count(), 1);
    QCOMPARE(systolic.count(), 1);
    // The computation tells of every flag, changed or not.
    d.computeAlerts();
    d.computeAlerts();
    // One emission came from the setter and two from the computations; the video flag was never
    // set by hand, so it has only the latter two.
    QCOMPARE(alert.count(), 3);
    QCOMPARE(video.count(), 2);
}

void TestOrlinCompute::doppler_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("validShearBaseline"); // samples
    QTest::addColumn<double>("baselineShear");
    QTest::addColumn<double>("baselineVelocity");
    QTest::addColumn<double>("maximumVelocity");

    QTest::newRow("Doppler on") << true << -1 << 100.0 << 20.0 << 60.0;
    QTest::newRow("Doppler off: nothing") << false << -1 << kMissing << kMissing << kMissing;
    // Only the positive shear loses samples, keeping 100 (4 s). The velocity series is complete,
    // yet its baseline is expected missing too, while its maximum is still found.
    QTest::newRow("shear baseline short: velocity baseline too") << true << 100 << kMissing << kMissing << 60.0;
}

void TestOrlinCompute::doppler()
{
    QFETCH(bool, enabled);
    QFETCH(int, validShearBaseline);
    QFETCH(double, baselineShear);
    QFETCH(double, baselineVelocity);
    QFETCH(double, maximumVelocity);
    Protocol p;
    VDXFMDDocumentFMD d;
    p.apply(d);
    d.setIschemiaDuration(p.i);
    const int n = frame(p.end()) + 1;
    VDXGraphValues shear, negative, velocity;
    fill(shear, n, 100);
    // A single frame at 150 s, inside the search window that starts at 120 s.
    put(shear, p.start() + 30, p.start() + 30, 300);
    fill(negative, n, -40);
    fill(velocity, n, 20);
    put(velocity, p.start() + 30, p.start() + 30, 60);
    // A velocity peak after the 120 s window is not the maximum.
    put(velocity, p.start() + 200, p.start() + 200, 90);
    if (validShearBaseline >= 0)
        for (int k = validShearBaseline; k <= frame(p.b); ++k)
            shear.insert(kMissing, k);
    d.setShearPositive(shear);
    d.setShearNegative(negative);
    d.setVelocityPositive(velocity);
    d.setDopplerEnabled(enabled);
    computeAll(d);
    QVERIFY(same(d.baselineShear(), baselineShear));
    QVERIFY(same(d.baselineVelocity(), baselineVelocity));
    QVERIFY(same(d.maximumVelocity(), maximumVelocity));
    // The maximum and the negative baseline depend only on the switch: they must survive the row
    // with the short positive baseline.
    QVERIFY(same(d.maximumShear(), enabled ? 300.0 : kMissing));
    QVERIFY(same(d.baselineShearNeg(), enabled ? -40.0 : kMissing));
    if (!enabled)
        for (double x : {d.areaVasodilationShear(), d.areaVasodilationToMaxShear(), d.areaVasodilationVelocity(),
                         d.areaVasodilationToMaxVelocity()})
            QVERIFY(missing(x));
}

void TestOrlinCompute::areasCountOnlyAboveBaseline()
{
    Protocol p;
    VDXFMDDocumentFMD d;
    p.apply(d);
    d.setIschemiaDuration(p.i);
    const int n = frame(p.end()) + 1;
    // Baseline 100; during vasodilation 50 (below: counts nothing) except
    // 10 s at 150 (50 above the baseline each frame) from S + 20 to S + 30
    // (251 frames).
    VDXGraphValues shear;
    fill(shear, n, 100);
    // Overwrites from 120 s on, well past the baseline's end at 60 s, so the baseline stays 100.
    // The order of these calls matters, as the 150 stretch has to be written over the 50.
    put(shear, p.start(), p.end(), 50);
    put(shear, p.start() + 20, p.start() + 30, 150);
    d.setShearPositive(shear);
    d.setVelocityPositive(shear);
    d.setDopplerEnabled(true);
    computeAll(d);
    QVERIFY(same(d.baselineShear(), 100));
    // Each of the 251 frames adds 50 / 25 = 2, giving 502. Were the frames at 50 counted as
    // negative, they would pull the sum far below that.
    QVERIFY(qFuzzyCompare(d.areaVasodilationShear(), 251 * 50 / kFps));
    // Up to the maximum diameter's time (S + 60) the same stretch counts.
    QVERIFY(qFuzzyCompare(d.areaVasodilationToMaxShear(), 251 * 50 / kFps));
    QVERIFY(qFuzzyCompare(d.areaVasodilationVelocity(), 251 * 50 / kFps));
    // FMD is a ratio: 4.00 to 4.28 mm is 0.07.
    QVERIFY(std::abs(d.fmd() - 0.07) < 1e-12);
}

// Supplies main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestOrlinCompute)
#include "tst_orlin_docs_compute.moc"
