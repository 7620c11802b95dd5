// Central-curve stages of the pressure analysis: calibration to the mean
// pressure, smoothed peak, the 10 ms output grid, both arterial-model fits,
// wave separation and the enhancement.
#include "pressure/arterialmodel.h"
#include "pressure/centralcurve.h"
#include "pressure/enhancement.h"
#include "pressure/pressurenumeric.h"
#include "pressure/waveseparation.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace halvex;

namespace {

// Quiet NaN compares unequal to everything, itself included, so the checks below ask std::isnan or
// std::isfinite instead of comparing with it.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A central beat on the 12 ms grid: foot at 78, systolic peak near sample
// `peak`, a shoulder before it, decay to the foot level.
void centralBeat(double *P, int peak = 22, double shoulder = 6.0)
{
    // Sample 0 is the lowest point: the rise term is 0 there and the shoulder adds only about
    // 0.00002, so P[0] is practically 78.
    for (int k = 0; k < 128; ++k) {
        const double t = k;
        // Both branches meet at 1 when t equals peak, so the curve has no jump. With the peak at
        // 22 the shoulder has faded there and the maximum is 78 + 30 = 108, the figure one of the
        // windkessel slots passes as the peak.
        const double rise = t < peak ? t / peak : std::exp(-(t - peak) / 30.0);
        P[k] = 78 + 30 * rise + shoulder * std::exp(-(t - 10) * (t - 10) / 8.0);
    }
}

} // namespace

// Qt Test calls each private slot as a test, and a slot with a partner ending in _data runs once
// per row. Each slot builds its own arrays, so none depends on another having run.
class TstPressureCurves : public QObject
{
    Q_OBJECT
private slots:
    // One beat at 60 per minute lasts 1000 / 12 = 83.3 grid steps, so 84 samples cover it. From
    // there on the calibrated curve must hold the value of index 83 instead of running on.
    void calibrateAt60()
    {
        double in[128], out[128];
        centralBeat(in);
        double mn = 1e9;
        for (int k = 0; k < 100; ++k)
            mn = std::fmin(mn, in[k]);
        // The minimum handed over comes from the first 100 samples only, not from all 128.
        calibrateToMap(60, in, mn, 92, out);
        for (int k = 84; k < 128; ++k)
            QCOMPARE(out[k], out[83]);
    }

    void calibrateAt40KeepsMinimumAndMeanIsMap()
    {
        double in[128], out[128];
        // The peak goes to sample 30 because the averaging length below is worked out from it: 96
        // * 0.25 = 24, and 126 - 24 = 102. Moving the peak means changing both the loop bound and
        // the divisor.
        centralBeat(in, 30);
        double mn = 1e9;
        for (int k = 0; k < 100; ++k)
            mn = std::fmin(mn, in[k]);
        calibrateToMap(40, in, mn, 95, out);
        double omin = 1e9, sum = 0;
        for (int k = 0; k < 128; ++k)
            omin = std::fmin(omin, out[k]);
        for (int k = 0; k < 102; ++k) // e = 126 - round((126 - 30) * 0.25)
            sum += out[k];
        // The two checks pin the calibration down together: the lowest value stays where it was,
        // and the mean over the beat becomes the requested 95.
        QVERIFY(std::fabs(omin - mn) < 1e-9);
        QVERIFY(std::fabs(sum / 102 - 95) < 1e-9);
    }

    void smoothedPeak()
    {
        double c[128];
        for (double &v : c)
            v = 100;
        // The slot has the same name as the function under test and hides it inside the class, so
        // the call must be qualified with halvex.
        QCOMPARE(halvex::smoothedPeak(c), 100.0);
        double P[128];
        centralBeat(P);
        double best = -1e9;
        // A window of 30 samples starting at 98 ends at 98 + 29 = 127, the last sample; starting
        // at 99 would read past the array.
        for (int k = 0; k <= 98; ++k) { // windows inside the beat
            double s = 0;
            for (int i = 0; i < 30; ++i)
                s += P[k + i];
            best = std::fmax(best, s / 30);
        }
        // This is a lower bound, not an equality: the function may find a higher mean than the
        // windows tried here, but it must not miss the best of them.
        QVERIFY(halvex::smoothedPeak(P) >= best - 1e-9);
        double mx = -1e9;
        for (double v : P)
            mx = std::fmax(mx, v);
        // A mean over 30 samples of a curve that is not flat stays below its highest sample, so
        // returning the plain maximum would fail here.
        QVERIFY(halvex::smoothedPeak(P) < mx);
    }

    void outputGrid()
    {
        double in[128], out[150];
        // The input rises strictly, so a value lying between two neighbours shows that the output
        // was taken between those two samples.
        for (int k = 0; k < 128; ++k)
            in[k] = k * k * 0.1 + 3;
        resampleTo150(in, out);
        QCOMPARE(out[0], in[0]);
        // Output 6 lies at 6 * 10 = 60 ms, which is input 5 at 5 * 12 ms, so no interpolation is
        // involved. Output 149 lies at 1490 ms, or input position 124.17, hence the bounds on the
        // next line.
        QCOMPARE(out[6], in[5]);
        QVERIFY(out[149] > in[124] && out[149] < in[125]);
        int idx = 0;
        double f[150];
        for (int j = 0; j < 150; ++j)
            f[j] = j == 4 ? 10 : 1;
        // The index comes back counted from 1: the maximum at j = 4 gives 5, and (5 - 1) * 0.01 is
        // 0.04 s.
        maxIndex150(f, &idx);
        QCOMPARE((idx - 1) * 0.01, 0.04);
    }

    void rounding_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("rounded");
        QTest::newRow("0.12345") << 0.12345 << 0.12;
        // 0.125 * 100 is exactly 12.5, a true tie. Rounding half to even would give 0.12, and the
        // negative row, a tie at -2.5, would give -0.02.
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("-0.025") << -0.025 << -0.03;
    }
    void rounding()
    {
        QFETCH(double, raw);
        QFETCH(double, rounded);
        QCOMPARE(pnum::roundHalfAway(raw * 100) / 100, rounded);
    }

    void windkesselLandmarkTooEarly()
    {
        double P[128], out[101];
        centralBeat(P);
        // The second argument is 1.0 here, against 5.0 and 12.0 in the other slots, and the fit
        // returns 0. The output array starts uninitialised, so the zeros checked next must have
        // been written by the refusing call.
        QCOMPARE(fitWindkessel(P, 1.0, 108, 0.2, 60, out), 0);
        for (double v : out)
            QCOMPARE(v, 0.0);
    }

    void windkesselModes_data()
    {
        // The rows cover zero, positive and negative aix, with rates from 40 to 140; only the zero
        // rows also get the comparison with the measured peak.
        QTest::addColumn<double>("aix");
        QTest::addColumn<double>("rate");
        QTest::newRow("aix 0 matches the peak, 60") << 0.0 << 60.0;
        QTest::newRow("aix 0 matches the peak, 140") << 0.0 << 140.0;
        QTest::newRow("aix > 0, 40") << 0.2 << 40.0;
        QTest::newRow("aix < 0, 90") << -0.1 << 90.0;
    }
    void windkesselModes()
    {
        QFETCH(double, aix);
        QFETCH(double, rate);
        double P[128], out[101];
        centralBeat(P);
        int iMax = 0;
        const double peak = pnum::maxIndex100(P, &iMax);
        QCOMPARE(fitWindkessel(P, 12.0, peak, aix, rate, out), 1);
        QCOMPARE(out[0], P[0]); // no inflow in the first step
        // Only the first 100 of the 101 output elements are checked. The model pressure must not
        // fall below its starting value anywhere in them.
        for (int k = 0; k < 100; ++k)
            QVERIFY(std::isfinite(out[k]) && out[k] >= P[0]);
        // With aix 0 the highest model value among the first 28 samples must come within 5 of the
        // measured peak.
        if (aix == 0.0) {
            double m = 0;
            for (int k = 0; k < 28; ++k)
                m = std::fmax(m, out[k]);
            QVERIFY(std::fabs(m - peak) < 5.0);
        }
    }

    void windkesselPeakAtLastSampleIsRefused()
    {
        // The three target samples around a peak at sample 100 would lie past
        // the beat: refused (stroke-volume error) instead of read outside it.
        double P[128], out[101];
        // On a steady ramp the largest of the first 100 values is the last one, P[99] = 89.8,
        // which is sample 100 counted from 1.
        for (int k = 0; k < 128; ++k)
            P[k] = 70 + k * 0.2;
        QCOMPARE(fitWindkessel(P, 5.0, P[99], -0.1, 60, out), 0);
    }

    void ejectionSamples_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("n");
        // The slower rate gets more samples, but far fewer than in proportion to the beat: 25 * 60
        // / 40 would be 37.5, not 29.
        QTest::newRow("60") << 60.0 << 25;
        QTest::newRow("40") << 40.0 << 29;
    }
    void ejectionSamples()
    {
        QFETCH(double, rate);
        QFETCH(int, n);
        QCOMPARE(EjectionModel::ejectionSamples(rate), n);
    }

    void ejectionBands()
    {
        double P[128], wk[101];
        centralBeat(P);
        QCOMPARE(fitWindkessel(P, 12.0, pnum::max100(P), 0.2, 60, wk), 1);
        // The model starts at P[0], about 78. The check states this as a precondition for the band
        // results expected below.
        QVERIFY(wk[0] < 85);
        double sv3 = 0, rp3 = 0, sv2 = 0, rp2 = 0;
        // PP > 60, rate < 70 and sbp >= 120: band 3, resistance raised by (PP - 40) / 100.
        const double ca3 = fitEjectionModel(wk, 120, 55, 0.0, 90, 60, &sv3, &rp3);
        // The same with sbp < 120, dbp <= 75 and wc < 0.15 drops to band 2.
        const double ca2 = fitEjectionModel(wk, 119, 54, 0.0, 90, 60, &sv2, &rp2);
        QCOMPARE(ca3, 0.8);
        QCOMPARE(ca2, 0.8);
        QVERIFY(std::fabs(rp3 - rp2 - 0.25) < 1e-12);
        // The 90 is the mean pressure passed in, so the stroke volume follows from mean pressure
        // over resistance and falls as the band raises the resistance.
        QVERIFY(std::fabs(sv3 - 90 / rp3 * 0.988) < 1e-12);
        double sv = 0, rp = 0;
        // A pulse pressure of 40 is an ordinary case, so only the permitted ranges are checked.
        // The 0.8 found in both band cases is the lower end of the first range.
        const double ca = fitEjectionModel(wk, 120, 80, 0.1, 90, 72, &sv, &rp);
        QVERIFY(ca >= 0.8 && ca <= 2.8);
        QVERIFY(rp >= 0.8 && rp <= 2.2);
        QVERIFY(sv > 0);
    }

    void waveSeparation()
    {
        double P[128], wk[101];
        centralBeat(P, 22, 6);
        // The three stages build on each other: the windkessel curve feeds the ejection fit, whose
        // resistance and compliance go into the separation. The curve must be fitted first, since
        // it is read by both later stages.
        QCOMPARE(fitWindkessel(P, 12.0, pnum::max100(P), 0.2, 70, wk), 1);
        double sv = 0, rp = 0;
        const double ca = fitEjectionModel(wk, 120, 80, 0.2, 95, 70, &sv, &rp);
        WaveSeparation w;
        const double refMag = halvex::waveSeparation(P, wk, 95, 70, rp, ca, &w);
        QCOMPARE(w.pf[0], P[0]);
        QVERIFY(w.tBeginBackward >= 0);
        QVERIFY(w.pfAmp > 0);
        // The returned magnitude is the ratio of the backward to the forward amplitude, which is
        // why the forward amplitude must be above 0.
        QCOMPARE(refMag, w.pbAmp / w.pfAmp);
        QVERIFY(std::isfinite(w.pwvTerm) && w.pwvTerm > 0);
        // The steepest rise lies after sample 6: the first L - 1 = 5 samples of
        // the forward wave are the beat's own.
        for (int k = 0; k <= 4; ++k)
            QCOMPARE(w.pf[k], P[k]);
    }

    void waveSeparationNaN()
    {
        double P[128], wk[101];
        centralBeat(P);
        QCOMPARE(fitWindkessel(P, 12.0, pnum::max100(P), 0.2, 70, wk), 1);
        // NaN is put in after the windkessel fit, and resistance and compliance are constants, so
        // the measured beat is the sole source of NaN in the separation.
        P[40] = NaN;
        WaveSeparation w;
        const double refMag = halvex::waveSeparation(P, wk, 95, 70, 1.2, 1.0, &w);
        QVERIFY(std::isnan(w.pwvTerm));
        // The damage must show in the result: a finite magnitude would hide the unusable sample
        // from the caller.
        QVERIFY(!std::isfinite(refMag));
    }

    void enhancementUnchanged_data()
    {
        QTest::addColumn<double>("aix");
        QTest::addColumn<int>("peak");
        QTest::newRow("aix 0") << 0.0 << 22;
        QTest::newRow("aix negative") << -0.1 << 22;
        // NaN fails every ordered comparison, so a test for aix <= 0 alone would let it through to
        // the enhancement.
        QTest::newRow("aix NaN") << NaN << 22;
        QTest::newRow("inflection at sample 2") << 0.9 << 3;
        QTest::newRow("late inflection") << 0.02 << 126;
    }
    void enhancementUnchanged()
    {
        QFETCH(double, aix);
        QFETCH(int, peak);
        double P[128], E[128];
        // The shoulder is switched off, so the curve is a plain rise and decay and the rows vary
        // nothing but aix and the place of the peak.
        centralBeat(P, peak, 0.0);
        enhanceCentralCurve(P, aix, E);
        for (int k = 0; k < 128; ++k)
            QCOMPARE(E[k], P[k]);
    }

    void enhancementSharpensShoulder_data()
    {
        QTest::addColumn<double>("aix");
        QTest::newRow("0.05") << 0.05;
        QTest::newRow("0.2") << 0.2;
        QTest::newRow("0.3") << 0.3;
        QTest::newRow("0.45") << 0.45;
    }
    void enhancementSharpensShoulder()
    {
        QFETCH(double, aix);
        double P[128], E[128];
        centralBeat(P, 30, 8);
        enhanceCentralCurve(P, aix, E);
        int changed = 0;
        for (int k = 0; k < 128; ++k) {
            QVERIFY(std::isfinite(E[k]));
            // This counts samples that differ at all, by exact comparison. Without the check that
            // the count is above 0, an enhancement that merely copied its input would pass the
            // other conditions.
            changed += E[k] != P[k];
            QVERIFY(std::fabs(E[k] - P[k]) < 20);
        }
        QVERIFY(changed > 0);
        // Far from the inflection the curve is the measured one.
        for (int k = 60; k < 128; ++k)
            QCOMPARE(E[k], P[k]);
    }

    void enhancementLateInflectionStaysInside()
    {
        // Peak at the curve's end and an inflection beyond sample 27: no
        // spectral element exists for it; the result stays finite.
        double P[128], E[128];
        // The step of 5 after sample 60 puts an abrupt rise late in the curve, while the steady
        // slope keeps the maximum at the last sample, about 123.1.
        for (int k = 0; k < 128; ++k)
            P[k] = 80 + 0.3 * k + (k > 60 ? 5 : 0);
        for (double aix : {0.05, 0.2, 0.5}) {
            enhanceCentralCurve(P, aix, E);
            for (double v : E)
                QVERIFY(std::isfinite(v));
        }
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstPressureCurves)
#include "tst_pressurecurves.moc"
