// Beat stages of the pressure analysis: extraction and smoothing, the
// transfer network, augmentation index, robust mean with quality grades,
// flat stretches and the stepped-foot check.
#include "pressure/augmentation.h"
#include "pressure/beatloops.h"
#include "pressure/beats.h"
#include "pressure/beatstats.h"
#include "pressure/transfernetwork.h"

#include "syntheticpressure.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using namespace halvex;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
// Spelled out because M_PI is not part of standard C++.
const double kPi = 3.14159265358979323846;

// Builds beat lists from plain vectors. Entries are shifted up by one because the lists count from
// 1 and slot 0 stays zero. There must be at least as many feet as peaks; a further foot closes the
// last beat. Feet {10, 90, 170} with peaks {30, 110} give two beats, both with rise 20, and
// minRise 20.
BeatLists lists(const std::vector<int> &feet, const std::vector<int> &peaks)
{
    BeatLists b{};
    for (size_t i = 0; i < feet.size(); ++i)
        b.feet[i + 1] = feet[i];
    // Starts above any real rise so that the first beat replaces it. With no peaks it keeps this
    // value and beatCount is 0.
    b.minRise = 1 << 30;
    for (size_t i = 0; i < peaks.size(); ++i) {
        b.peaks[i + 1] = peaks[i];
        b.rise[i + 1] = peaks[i] - feet[i];
        b.minRise = std::min(b.minRise, b.rise[i + 1]);
    }
    b.beatCount = int(peaks.size());
    return b;
}

// A central beat: foot at 80, a systolic rise to its peak at `peakAt`, an
// inflection shoulder and a decay.
void centralBeat(double *cb, int peakAt, double shoulder)
{
    // The shoulder is centred 8 samples before the peak and is narrow enough to have almost
    // vanished there. For a peak at 30 and a shoulder of 8, sample 22 is 80 + 13.8 + 8, about
    // 101.8.
    for (int k = 0; k < 128; ++k) {
        const double t = k;
        double v = 80 + 40 * std::exp(-(t - peakAt) * (t - peakAt) / 60.0);
        v += shoulder * std::exp(-(t - (peakAt - 8)) * (t - (peakAt - 8)) / 10.0);
        cb[k] = v;
    }
}

} // namespace

// The tests share no state: each builds its own signal and lists. Positions in the lists are
// sample numbers counted from 1, while the arrays count from 0, so sample n is x[n - 1]
// throughout.
class TstPressureBeats : public QObject
{
    Q_OBJECT
private slots:
    // The beat starts at foot + rise - minRise, so that all peaks land on the same beat sample.
    // With foot 11 and minRise 5, a rise of 9 starts at 15. The length runs up to and including
    // the next foot: 80 - 15 + 1 = 66. A next foot at 200 would give 190 samples, which is cut to
    // 128.
    void extractAlignsOnPeak_data()
    {
        QTest::addColumn<int>("rise");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("firstSample"); // 1-based sample of x at beat sample 0
        QTest::addColumn<int>("length");
        QTest::newRow("rise = minRise") << 5 << 80 << 11 << 70;
        QTest::newRow("longer rise starts later") << 9 << 80 << 15 << 66;
        QTest::newRow("longer than 128 is cut") << 5 << 200 << 11 << 128;
    }
    void extractAlignsOnPeak()
    {
        QFETCH(int, rise);
        QFETCH(int, next);
        QFETCH(int, firstSample);
        QFETCH(int, length);
        double x[830];
        for (int j = 0; j < 830; ++j)
            x[j] = 60 + j * 0.1; // strictly rising: foot check passes
        // The helper would set minRise to this beat's own rise. Setting it to 5 afterwards
        // imitates a list in which another beat rises faster, which is what makes the second row
        // start late.
        BeatLists b = lists({11, next}, {11 + rise});
        b.minRise = 5;
        double beat[128];
        QCOMPARE(extractBeatWithFootCheck(x, 1, b, 70, 110, beat), 0);
        // The upstroke is scaled to run from 70 at beat sample 0 to 110 at sample minRise,
        // whatever the signal's own level is.
        QCOMPARE(beat[0], 70.0);
        QVERIFY(std::fabs(beat[5] - 110.0) < 1e-9); // the peak after minRise samples
        // The downstroke keeps the signal's values.
        QCOMPARE(beat[6], x[firstSample + 6 - 1]);
        // The next foot is the last sample taken over; the rest of the 128 is filled with the foot
        // pressure, 70. In the first row beat[69] is x[79] and the filling starts at beat[70]. A
        // beat of full length has no filling, and beat[128] would lie outside the array.
        if (length < 128) {
            QCOMPARE(beat[length - 1], x[next - 1]);
            QCOMPARE(beat[length], 70.0);
            QCOMPARE(beat[127], 70.0);
        }
    }

    void footCheckRejectsDippingUpstroke()
    {
        double x[830];
        for (int j = 0; j < 830; ++j)
            x[j] = 60 + j * 0.1;
        // The foot is sample 11, with the value 61. This sets sample 12 to 50, below the foot, so
        // the marked foot isn't the upstroke's minimum and the function must return 1.
        x[11] = 50; // lowest value of the upstroke is its second sample
        BeatLists b = lists({11, 80}, {16});
        double beat[128];
        QCOMPARE(extractBeatWithFootCheck(x, 1, b, 70, 110, beat), 1);
    }

    void lowPassKeepsSlowRemovesFast()
    {
        double slow[128], mixed[128], out[128], out2[128];
        for (int k = 0; k < 128; ++k) {
            // Both waves make a whole number of cycles in 128 samples, 3 and 20, so each falls on
            // a single frequency and a filter can separate them without leakage. Other cycle
            // counts would not allow such tight tolerances.
            slow[k] = 100 + 20 * std::sin(2 * kPi * 3 * k / 128);
            mixed[k] = slow[k] + 5 * std::sin(2 * kPi * 20 * k / 128);
        }
        lowPassBeat(slow, out);
        for (int k = 0; k < 100; ++k)
            QVERIFY(std::fabs(out[k] - slow[k]) < 1e-9);
        // Beyond sample 99 the output holds its last value, which is why the comparisons with the
        // wave stop at 100.
        for (int k = 100; k < 128; ++k)
            QCOMPARE(out[k], out[99]);
        lowPassBeat(mixed, out2);
        double lo = 1e9, hi = -1e9, mlo = 1e9, mhi = -1e9;
        for (int k = 0; k < 128; ++k) {
            lo = std::fmin(lo, out2[k]);
            hi = std::fmax(hi, out2[k]);
            mlo = std::fmin(mlo, mixed[k]);
            mhi = std::fmax(mhi, mixed[k]);
        }
        // The 3-cycle wave is left, stretched to the sum's extremes.
        const double scale = (mhi - mlo) / 40.0;
        // The slow wave reaches exactly 80 at sample 32 and 120 at sample 96, both inside the
        // compared range, so 40 is its true span. A slow value of 80 must come out as the lowest
        // mixed sample and 120 as the highest. A slow wave alone already has the right extremes
        // and comes back unchanged.
        for (int k = 0; k < 100; ++k)
            QVERIFY(std::fabs(out2[k] - (mlo + (slow[k] - 80) * scale)) < 1e-6);
    }

    void recalibrateUpstroke()
    {
        double in[128], out[128];
        // Rises from 50 to 95 over samples 0 to 9, then falls slowly. Samples 9 and 10 both hold
        // 95, so sample 9 maps to 120 whichever of them is taken as the peak.
        for (int k = 0; k < 128; ++k)
            in[k] = k < 10 ? 50 + k * 5 : 95 - (k - 10) * 0.1;
        // The halvex:: prefix is needed because the test slot has the same name and hides the
        // function inside the class.
        halvex::recalibrateUpstroke(in, 80, 120, out);
        QCOMPARE(out[0], 80.0);
        QCOMPARE(out[9], 120.0);
        // Only the part up to the peak is rescaled; sample 50 keeps its 91.
        QCOMPARE(out[50], in[50]);
        double falling[128];
        for (int k = 0; k < 128; ++k)
            falling[k] = 100 - k;
        // The maximum is the first sample, so there is no upstroke to stretch and the beat must
        // come back as it was.
        halvex::recalibrateUpstroke(falling, 80, 120, out);
        for (int k = 0; k < 128; ++k)
            QCOMPARE(out[k], falling[k]);
    }

    void normThreshold_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("over");
        QTest::newRow("identical") << 0.0 << false;
        QTest::newRow("norm 40") << 4.0 << false; // sqrt(100 * 16) = 40
        QTest::newRow("norm 40.001") << 4.0001 << true;
    }
    void normThreshold()
    {
        QFETCH(double, offset);
        QFETCH(bool, over);
        double d[100];
        for (double &v : d)
            v = offset;
        // The limit itself still counts as close enough. The sum of a hundred squares of 4.0 is
        // exactly 1600 and its root exactly 40, so no rounding can tip this row over the edge.
        QCOMPARE(norm100(d) > 40, over);
    }

    void screening_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("oddHeight"); // the third beat's extra height
        QTest::addColumn<int>("accepted");
        QTest::newRow("alike") << false << 0.0 << 4;
        QTest::newRow("alike, shifted") << true << 0.0 << 4;
        QTest::newRow("one far off the ensemble") << false << 35.0 << 3;
    }
    // Runs the two steps in the order they depend on: the ensemble is built from the beats first,
    // and screening then measures the beats against it.
    void screening()
    {
        QFETCH(bool, shift);
        QFETCH(double, oddHeight);
        QFETCH(int, accepted);
        // Four beats of 70 samples: rise over 6 samples, then a decay.
        double x[830];
        for (int j = 1; j <= 830; ++j) {
            // Position within the 70-sample beat, 0 at the foot in sample 11. Adding 700 keeps the
            // operand of % from going negative before the first foot: sample 1 gives 690 % 70 =
            // 60.
            const int p = (j - 11 + 700) % 70;
            // The third beat, samples 151 to 220. Extraction scales just the upstroke to 80..120,
            // so extra height survives in the downstroke and is what sets this beat apart from the
            // ensemble.
            const bool odd = j >= 151 && j < 221;
            const double top = 120 + (odd ? oddHeight : 0.0);
            x[j - 1] = p <= 6 ? 80 + (top - 80) * p / 6.0 : 80 + (top - 80) * std::exp(-(p - 6) / 20.0);
        }
        // Five feet for four beats, since the last beat needs the foot that ends it. The peaks lie
        // 6 samples after their feet, matching the end of the rise in the signal.
        BeatLists b = lists({11, 81, 151, 221, 291}, {17, 87, 157, 227});
        int rejected[31] = {};
        PassState ps{x, &b, rejected, 80, 120, shift};
        double ensemble[128];
        buildEnsemble(ps, ensemble);
        double meanSum[128] = {};
        double values[30];
        for (double &v : values)
            v = 1000;
        double sum = 0;
        int count = 0;
        screenBeats(ps, ensemble, meanSum, values, &sum, &count);
        QCOMPARE(count, accepted);
        // The flags use the same numbering from 1 as the beat lists, so entry 3 is the third beat.
        // PassState refers to the array, which is how screening can write to it.
        QCOMPARE(rejected[3], oddHeight > 0 ? 1 : 0);
        for (int k = 0; k < count; ++k)
            QVERIFY(std::isfinite(values[k]));
        // Accepted values are packed from the front without gaps for rejected beats, so the slot
        // after the last one still holds the filler of 1000.
        QCOMPARE(values[count], 1000.0);
        // The accepted beats: extract, smooth, recalibrate (shifted one sample
        // earlier and recalibrated once more when shifting).
        double raw[128], smooth[128], beat[128], again[128];
        extractBeat(x, 1, b, 80, 120, raw);
        lowPassBeat(raw, smooth);
        halvex::recalibrateUpstroke(smooth, 80, 120, beat);
        if (shift)
            for (int k = 0; k < 127; ++k)
                beat[k] = beat[k + 1];
        // The shift drops the foot sample, so the beat no longer starts at 80 and has to be
        // stretched again. Without the shift the upstroke already runs from 80 to 120 and this
        // second pass leaves it alone apart from rounding.
        halvex::recalibrateUpstroke(beat, 80, 120, again);
        // The accepted beats are copies of one another, so their mean must equal the first beat
        // worked out by hand.
        for (int k = 0; k < 100; ++k)
            QVERIFY(std::fabs(meanSum[k] / count - again[k]) < 1e-9);
    }

    // Evaluates the network independently of its implementation. An input equal to inMin is
    // normalised to -1, so the hidden sums reduce to the weights and offsets. The reference
    // applies no activation function, which pins the network as purely linear.
    void networkEdges()
    {
        double beat[100], central[100];
        for (int k = 0; k < 100; ++k)
            beat[k] = tnet::inMin[k];
        transferNetwork(beat, central);
        // n = -1 everywhere: check against a direct evaluation.
        double h[10];
        for (int j = 0; j < 10; ++j) {
            double s = 0;
            // W1 is stored by input, ten weights in a row; W2 is stored by hidden unit, a hundred
            // outputs in a row. Mixing up the two strides would still stay inside the arrays and
            // give wrong numbers silently.
            for (int k = 0; k < 100; ++k)
                s += tnet::W1[k * 10 + j] * -1.0;
            h[j] = s + tnet::b1[j];
        }
        for (int o = 0; o < 100; o += 11) {
            double s = 0;
            for (int j = 0; j < 10; ++j)
                s += tnet::W2[j * 100 + o] * h[j];
            s += tnet::b2[o];
            // Undoes the output normalisation: a sum of -1 gives outMin and a sum of 1 gives
            // outMin + outRange.
            QCOMPARE(central[o], (s + 1) * 0.5 * tnet::outRange[o] + tnet::outMin[o]);
        }
        // A single NaN input enters all ten hidden sums and through them all hundred outputs, so a
        // damaged beat can't yield a partly usable central one.
        beat[42] = NaN;
        transferNetwork(beat, central);
        for (double v : central)
            QVERIFY(std::isnan(v));
    }

    // Picks entries near the ends of the tables, where a lost or doubled number or a swapped index
    // order would show. W1[0 * 10 + 1] is input 0 to hidden unit 1, and W1[99 * 10 + 9] is the
    // very last weight.
    void networkHoldsFixedValues()
    {
        QCOMPARE(tnet::b1[0], -2.0893);
        QCOMPARE(tnet::b1[9], 0.2039);
        QCOMPARE(tnet::inMin[0], 60.0);
        QCOMPARE(tnet::inMin[99], 62.3869351473722);
        QCOMPARE(tnet::inRange[4], 36.340985538983006);
        QCOMPARE(tnet::outMin[4], 72.0376923076923);
        QCOMPARE(tnet::outRange[99], 35.38);
        QCOMPARE(tnet::W1[0 * 10 + 1], 6.7594);
        QCOMPARE(tnet::W1[99 * 10 + 9], 1.3791);
        QCOMPARE(tnet::W2[0 * 100 + 99], -0.11528);
        QCOMPARE(tnet::W2[9 * 100 + 4], -0.13695);
        QCOMPARE(tnet::b2[99], 0.19464);
    }

    void networkTablesKeepTheirStatedBounds()
    {
        // Every committed table entry, not only the fixed ones: the input
        // normalisation stays inside the bounds the network is stated with.
        for (int k = 0; k < 100; ++k) {
            QVERIFY2(tnet::inMin[k] >= 60.0 && tnet::inMin[k] <= 136.770863850911, qPrintable(QString::number(k)));
            QVERIFY2(tnet::inRange[k] >= 27.913238525390994 && tnet::inRange[k] <= 42.435350591486,
                     qPrintable(QString::number(k)));
            // A zero or negative outRange would flatten or mirror an output sample, so it must be
            // positive. The offsets only have to be finite.
            QVERIFY(std::isfinite(tnet::outMin[k]) && tnet::outRange[k] > 0 && std::isfinite(tnet::b2[k]));
        }
        for (int i = 0; i < 1000; ++i)
            QVERIFY(std::isfinite(tnet::W1[i]) && std::isfinite(tnet::W2[i]));
        const double b1[10] = {-2.0893, 0.87124, 0.36151,  -0.77187, -1.0474,
                               0.57414, -1.4829, -0.82956, 0.60546,  0.2039};
        const double inMin[5] = {60.0, 68.9687610973011, 80.1600452769886, 92.1583251953125, 101.209361683239};
        const double inRange[5] = {38.0, 37.21646395596591, 35.954201438210404, 34.556673916903506, 36.340985538983006};
        const double outMin[5] = {57.86, 59.8861538461538, 63.0946153846154, 67.2269230769231, 72.0376923076923};
        const double outRange[5] = {34.31, 34.38923076923079, 34.843846153846094, 35.945384615384896, 36.9430769230767};
        const double b2[5] = {0.30402, 0.3477, 0.3697, 0.36554, 0.3674};
        const double w1first[10] = {-0.18717, 6.7594,   1.9379, -1.7404,  0.72494,
                                    3.4962,   -0.49516, 3.0023, -0.90408, -1.9263};
        const double w1last[10] = {0.74432, -4.0676, -1.0871, 0.17071, -0.21339,
                                   -2.6066, -2.1519, 0.56496, 0.93964, 1.3791};
        const double w2first[5] = {-0.049259, -0.0020298, 0.060122, 0.12854, 0.19499};
        const double w2last[5] = {-0.091009, -0.14668, -0.17166, -0.16259, -0.13695};
        // Compares complete rows for the first and last input, which would expose a table shifted
        // by even one entry.
        for (int j = 0; j < 10; ++j) {
            QCOMPARE(tnet::b1[j], b1[j]);
            QCOMPARE(tnet::W1[0 * 10 + j], w1first[j]);
            QCOMPARE(tnet::W1[99 * 10 + j], w1last[j]);
        }
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(tnet::inMin[k], inMin[k]);
            QCOMPARE(tnet::inRange[k], inRange[k]);
            QCOMPARE(tnet::outMin[k], outMin[k]);
            QCOMPARE(tnet::outRange[k], outRange[k]);
            QCOMPARE(tnet::b2[k], b2[k]);
            QCOMPARE(tnet::W2[0 * 100 + k], w2first[k]);
            QCOMPARE(tnet::W2[9 * 100 + k], w2last[k]);
        }
        QCOMPARE(tnet::inMin[99], 62.3869351473722);
        QCOMPARE(tnet::inRange[99], 37.8985429243608);
        QCOMPARE(tnet::outMin[99], 56.8769230769231);
        QCOMPARE(tnet::outRange[99], 35.38);
        QCOMPARE(tnet::W2[0 * 100 + 99], -0.11528);
        QCOMPARE(tnet::b2[99], 0.19464);
    }

    void networkMapsToLowerCentralPeak_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("50") << 50.0;
        QTest::newRow("72") << 72.0;
        QTest::newRow("100") << 100.0;
    }
    void networkMapsToLowerCentralPeak()
    {
        // A peripheral beat of the kind the network was fitted to: the central
        // beat keeps the foot level and has a lower peak.
        QFETCH(double, rate);
        double beat[100], central[100];
        // The beat has 100 samples of 12 ms, 1.2 s in all. At 50 per minute one period fills it;
        // at 100 per minute the period is 0.6 s, so from sample 50 on it stays at the level of the
        // next foot.
        vdxtest::syntheticBeat(rate, 80, 120, beat);
        transferNetwork(beat, central);
        double cmax = -1e9;
        for (double v : central)
            cmax = std::fmax(cmax, v);
        // The bounds are deliberately loose: the central peak must lie between 95 and 120, and the
        // first sample within 4 of the foot pressure of 80.
        QVERIFY(cmax < 120.0);
        QVERIFY(cmax > 95.0);
        QVERIFY(std::fabs(central[0] - 80.0) < 4.0);
    }

    void aixValues()
    {
        double cb[128];
        // Peak at sample 30 with a shoulder at 22, giving the derivative methods an inflection
        // before the peak. The position returned in infl counts from 1.
        centralBeat(cb, 30, 8);
        double infl = 0, d3[100];
        const double a3 = aixThirdDerivative(cb, &infl, d3);
        QVERIFY(a3 >= 0);
        QVERIFY(infl >= 1 && infl <= 100);
        const double a4 = aixFourthDerivative(cb);
        QVERIFY(std::isfinite(a4));
        QVERIFY(std::fabs(a4) < 1.0);
    }

    // A beat that falls from its first sample has no rise before the peak. The result is a value
    // that is not finite, not an error code, so whoever uses it has to test for that.
    void aixPeakAtFirstSampleIsNotANumber()
    {
        double cb[128];
        for (int k = 0; k < 128; ++k)
            cb[k] = 120 - k * 0.3;
        double infl = 0, d3[100];
        const double a = aixThirdDerivative(cb, &infl, d3);
        QVERIFY(!std::isfinite(a));
    }

    // The returned index counts from 1. NaN entries are passed over even in first place, and the
    // first of several equal minima wins: {NaN, 4, 1, 1} gives 1 at index 3.
    void minIndexRow_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("min");
        QTest::addColumn<int>("index");
        QTest::newRow("two, second smaller") << QList<double>{3, 2} << 2.0 << 2;
        QTest::newRow("two, NaN first") << QList<double>{NaN, 2} << 2.0 << 2;
        QTest::newRow("one") << QList<double>{5} << 5.0 << 1;
        QTest::newRow("first of equal") << QList<double>{NaN, 4, 1, 1} << 1.0 << 3;
    }
    void minIndexRow()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, min);
        QFETCH(int, index);
        int i = 0;
        QCOMPARE(halvex::minIndexRow(values.constData(), int(values.size()), &i), min);
        QCOMPARE(i, index);
    }

    // In the rows that succeed, the grade follows the number of values removed: none or one gives
    // 1, two give 2 and three give 3. In the first row 0.60 is dropped and 0.80 / 4 = 0.20
    // remains. Four values with two outliers and two values far apart give error 1 and no grade.
    void robustMean_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("mean");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("one outlier") << QList<double>{0.20, 0.21, 0.19, 0.20, 0.60} << 0.20 << 1 << -1;
        QTest::newRow("six, three outliers") << QList<double>{0.0, 0.3, 0.3, 0.3, 0.6, 0.7} << 0.3 << 3 << -1;
        QTest::newRow("four, two outliers") << QList<double>{0.2, 0.21, 0.6, 0.7} << -1.0 << -1 << 1;
        QTest::newRow("two far apart") << QList<double>{0.1, 0.5} << -1.0 << -1 << 1;
        QTest::newRow("all close") << QList<double>{0.1, 0.15, 0.12} << (0.1 + 0.15 + 0.12) / 3 << 1 << -1;
        QTest::newRow("exactly one") << QList<double>{0.33} << 0.33 << 1 << -1;
        QTest::newRow("two removals of seven") << QList<double>{0.2, 0.2, 0.2, 0.2, 0.2, 0.5, 0.6} << 0.2 << 2 << -1;
    }
    void robustMean()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, mean);
        QFETCH(int, quality);
        QFETCH(int, errorCode);
        double v[30];
        double sum = 0;
        // Unused slots hold 1000, the same filler the screening test uses. The sum and the count
        // passed along cover the real values alone.
        for (int i = 0; i < 30; ++i)
            v[i] = i < values.size() ? values[i] : 1000;
        for (double x : values)
            sum += x;
        SolverResult r;
        r.clear();
        const double m = halvex::robustMean(v, sum, double(values.size()), &r);
        QCOMPARE(r[ResultIndex::Quality], double(quality));
        QCOMPARE(r[ResultIndex::ErrorCode], double(errorCode));
        // In the failing rows the returned mean is not checked; the error code alone tells that
        // there is none. In the others the code ends as -1, not 0.
        if (errorCode != 1)
            QVERIFY(std::fabs(m - mean) < 1e-12);
    }

    void flatFraction()
    {
        double x[830];
        BeatLists b = lists({10, 90, 170}, {30, 110});
        for (int j = 0; j < 830; ++j)
            x[j] = 80 + 40 * std::sin(j * 0.07); // nowhere flat
        QCOMPARE(flatBeatFraction(x, b), 0.0);
        // Seven equal samples, 27 to 33, centred on the first peak at sample 30. One of the two
        // beats is now flat, hence 0.5; doing the same around 110 makes it 1.0.
        for (int j = 27; j <= 33; ++j)
            x[j - 1] = 120; // clipped at the first peak
        QCOMPARE(flatBeatFraction(x, b), 0.5);
        for (int j = 107; j <= 113; ++j)
            x[j - 1] = 120;
        QCOMPARE(flatBeatFraction(x, b), 1.0);
    }

    void huck_data()
    {
        QTest::addColumn<double>("fall");
        QTest::addColumn<int>("feetCount");
        QTest::addColumn<double>("result");
        QTest::newRow("fall 2.0") << 2.0 << 3 << 1.0;
        QTest::newRow("fall 0.5") << 0.5 << 3 << 0.0;
        QTest::newRow("two feet") << 0.5 << 2 << 1.0;
    }
    // The result is 1 either for a clear step down into a foot or when there are too few feet to
    // judge: with two feet even a fall of 0.5 gives 1.
    void huck()
    {
        QFETCH(double, fall);
        QFETCH(int, feetCount);
        QFETCH(double, result);
        double x[830];
        for (double &v : x)
            v = 100;
        std::vector<int> feet = {10, 90, 170};
        feet.resize(feetCount);
        // Sample 89, the one just before the second foot at sample 90. As the rest of the signal
        // is 100, the drop into that foot is exactly the row's fall.
        x[90 - 2] = 100 + fall;
        // No peaks are given, so beatCount is 0 and the check has to work from the feet and the
        // signal.
        BeatLists b = lists(feet, {});
        QCOMPARE(detectHuck(x, b), result);
    }
};

QTEST_GUILESS_MAIN(TstPressureBeats)
#include "tst_pressurebeats.moc"
