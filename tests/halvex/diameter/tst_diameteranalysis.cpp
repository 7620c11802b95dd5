// The recurrent network, the pressure analysis of variable-length beats and the
// whole diameter analysis called directly.
#include "analyses.h"
#include "diameter/diameteranalysis.h"
#include "diameter/lstm.h"
#include "diameter/varanalysis.h"
#include "fixtures.h"
#include "syntheticdiameter.h"
#include "../support/realisticwaves.h"

#include <QTest>

#include <cmath>

using namespace halvex;
using namespace halvex::diameter;
using namespace diametertest;

namespace {

// The defaults pass every argument check, with -1 in map for a value not given. A test row
// therefore changes just the field it is about, and Args{} stands for the plain accepted case.
struct Args
{
    double sbp = 120, dbp = 80, map = -1, age = 50, sex = 1, height = 170, weight = 70, calibration = 2, bpLocation = 1;
};

// A negative n takes the whole recording; otherwise n is handed on as the sample count and must
// not exceed the length of the wave.
SolverResult analyse(const Wave &w, const Args &a, int n = -1)
{
    SolverResult r;
    diameterAnalysis(w.diameter.data(), w.timesMs.data(), n < 0 ? int(w.diameter.size()) : n, nullptr, nullptr, 0, 0,
                     a.sbp, a.dbp, a.map, a.age, a.sex, a.height, a.weight, a.calibration, a.bpLocation, &r);
    return r;
}

// The slot named by except is not looked at, so callers compare it separately. Together the two
// checks state that a refusal leaves nothing but its code.
bool allMinusOneBut(const SolverResult &r, int except)
{
    for (int i = 0; i < kSolverResultSize; ++i)
        if (i != except && r[i] != -1)
            return false;
    return true;
}

} // namespace

// Needed for Args to be a QTest column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Args)

class TestDiameterAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void networkEmptyAndSingleStep()
    {
        FloatNetworkState state;
        FloatArray out;
        // No steps must give no output, yet still leave the state initialised. The same state
        // object is used again below.
        runFloatNetwork(state, row({}), out);
        QCOMPARE(out.numel(), 0);
        QVERIFY(state.initialised);
        // One step from zero state by hand: gates of a zero hidden vector are bias + input.
        const LstmTables &t = builtInLstmTables();
        const float x = 95.0f;
        float y = t.outputBias;
        for (int u = 0; u < kLstmUnits; ++u) {
            // The gate tables hold three blocks of kLstmUnits. For unit u, entry u scales the
            // candidate, kLstmUnits + u scales the previous cell and 2 * kLstmUnits + u scales the
            // output. The 0.0f terms stand where the recurrent sum and the previous cell would
            // enter.
            auto sg = [&](int j) { return 1.0f / (1.0f + expf(-(x * t.gateInput[j] + (t.gateBias[j] + 0.0f)))); };
            const float g = tanhf(x * t.candidateInput[u] + (t.candidateBias[u] + 0.0f));
            const float c = g * sg(u) + sg(kLstmUnits + u) * 0.0f;
            y += t.outputWeights[u] * (tanhf(c) * sg(2 * kLstmUnits + u));
        }
        runFloatNetwork(state, row({95.0}), out);
        QCOMPARE(out.numel(), 1);
        // The tolerance is relative for results above 1 and absolute below: a y of 50 may differ
        // by 0.005, a y of 0.2 by 0.0001.
        QVERIFY(std::fabs(out[0] - y) <= 1e-4f * std::max(1.0f, std::fabs(y)));
    }
    void networkTablesKeepTheirStatedValues()
    {
        // Every committed parameter: the values the network is stated with
        // exactly, and the ranges its weights are stated to lie in.
        const LstmTables &t = builtInLstmTables();
        QCOMPARE(t.outputBias, 17.674795f);
        const float output[4] = {-19.689604f, -4.761195f, -22.653059f, 5.620132f};
        const float forget[4] = {0.521f, 1.412f, 0.477f, 1.208f};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(t.outputWeights[k], output[k]);
            // The forget biases are the second block of gateBias, hence the offset of kLstmUnits.
            QCOMPARE(t.gateBias[kLstmUnits + k], forget[k]);
        }
        // The range test is written in the negated form so that a NaN, for which both comparisons
        // are false, fails too.
        auto within = [](const float *v, int n, float lo, float hi) {
            for (int i = 0; i < n; ++i)
                if (!(v[i] >= lo && v[i] <= hi))
                    return false;
            return true;
        };
        QVERIFY(within(t.outputWeights, kLstmUnits, -27.14f, 20.05f));
        QVERIFY(within(t.gateInput, 3 * kLstmUnits, -0.41f, 0.42f));
        QVERIFY(within(t.gateRecurrent, 3 * kLstmUnits * kLstmUnits, -4.68f, 7.10f));
        QVERIFY(within(t.candidateRecurrent, kLstmUnits * kLstmUnits, -4.68f, 7.10f));
        QVERIFY(within(t.gateBias, 3 * kLstmUnits, -1e3f, 1e3f));
        // These bounds are wide, so they mainly reject NaN, infinite or wildly large parameters.
        QVERIFY(within(t.candidateBias, kLstmUnits, -1e3f, 1e3f) && within(t.candidateInput, kLstmUnits, -1e3f, 1e3f));
    }
    void networkKeepsNoState()
    {
        Values a, b;
        // The two inputs differ in height, position and width, so anything left over from one run
        // would change the next.
        for (int i = 0; i < 120; ++i) {
            a << 80 + 40 * std::exp(-((i - 20) / 8.0) * ((i - 20) / 8.0));
            b << 80 + 30 * std::exp(-((i - 30) / 12.0) * ((i - 30) / 12.0));
        }
        FloatNetworkState one, two;
        FloatArray first, again, other, late;
        runFloatNetwork(one, row(a), first);
        // Running b between the two runs of a gives the state something to carry over. The fresh
        // state two then shows that b gives the same result without a before it.
        runFloatNetwork(one, row(b), other);
        runFloatNetwork(one, row(a), again);
        runFloatNetwork(two, row(b), late);
        // 480 bytes are 120 floats of 4 bytes. Comparing bytes demands identical bits, where
        // QCOMPARE on floats would accept small differences.
        QCOMPARE(QByteArray((const char *)first.data(), 480), QByteArray((const char *)again.data(), 480));
        QCOMPARE(QByteArray((const char *)other.data(), 480), QByteArray((const char *)late.data(), 480));
        for (int i = 0; i < 120; ++i)
            QVERIFY(std::isfinite(first[i]));
    }
    void tiledProductMatchesPlainSums()
    {
        // With tiles of 128 the sizes leave remainders: 131 is one tile and 3 rows, 130 one tile
        // and 2, and n = 3 is less than a tile. Full and partial tiles are thus both exercised.
        const int m = 131, k = 130, n = 3;
        std::vector<float> A(size_t(m * k)), B(size_t(k * n)), C(size_t(m * n));
        for (size_t i = 0; i < A.size(); ++i)
            A[i] = float(std::sin(0.37 * double(i)));
        for (size_t i = 0; i < B.size(); ++i)
            B[i] = float(std::cos(0.11 * double(i)));
        floatMatrixProduct(m, k, n, 128, 128, 128, A.data(), B.data(), C.data());
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j) {
                // The reference sum reads the matrices column by column: element (i, p) of A is at
                // i + p * m. QCOMPARE on floats is fuzzy, which leaves room for another order of
                // addition in the tiled product.
                float s = 0.0f;
                for (int p = 0; p < k; ++p)
                    s += A[size_t(i + p * m)] * B[size_t(p + j * k)];
                QCOMPARE(C[size_t(i + j * m)], s);
            }
    }

    void resampling12ms()
    {
        DoubleArray in, out;
        in.resize2(1, 129);
        // Each input value equals its own time in seconds, so output sample k must be k * 0.012;
        // the last one, index 82, is 0.984.
        for (int i = 0; i < 129; ++i)
            in[i] = i / 128.0;
        resampleTo12ms(in, out);
        QCOMPARE(out.numel(), 83); // 129/128 s = 1.0078 s: 83 whole 12 ms steps
        QVERIFY(std::fabs(out[82] - 82 * 0.012) < 1e-12);
    }
    void twoPartLevelling()
    {
        double p[128];
        // The beat rises from 10 to 29 at index 19, falls by 0.4 a sample to 13 at index 59 and
        // stays there. Its ends differ by 3, so one linear scaling could not bring both to 80;
        // each side of the peak needs its own.
        for (int i = 0; i < 128; ++i)
            p[i] = i < 20 ? 10 + i : (i < 60 ? 29 - (i - 19) * 0.4 : 13);
        levelBeatEnds128(p, 80, 120);
        QCOMPARE(p[0], 80.0);
        QCOMPARE(p[19], 120.0);
        QCOMPARE(p[127], 80.0);
        // No sample may leave the range between the two pressures; 1e-9 allows for rounding.
        for (double v : p)
            QVERIFY(v >= 80 - 1e-9 && v <= 120 + 1e-9);
    }
    void aggregation_data()
    {
        QTest::addColumn<Values>("aix");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("quality");
        QTest::addColumn<double>("errorCode");
        // An expected errorCode of -1 marks an accepted row: the cleared value is still there,
        // since 0 is not written at this stage.
        QTest::newRow("close values") << Values{0.20, 0.21, 0.19} << 1 << 0.2 << 1.0 << -1.0;
        QTest::newRow("one outlier") << Values{0.2, 0.2, 0.2, 0.2, 0.9} << 2 << 0.2 << 1.0 << -1.0;
        QTest::newRow("two far apart") << Values{0.1, 0.5} << 1 << -1.0 << -1.0 << 1.0;
        // The quality worsens with the share removed: one of five gives 1, two of seven give 2,
        // two of four give 3.
        QTest::newRow("two removed") << Values{0.2, 0.2, 0.2, 0.2, 0.2, 0.9, 0.8} << 3 << 0.2 << 2.0 << -1.0;
        QTest::newRow("half removed") << Values{0.2, 0.2, 0.8, 0.9} << 1 << 0.2 << 3.0 << -1.0;
        // The same values as the row above, where only the tolerance differs. With 3 the two
        // values left are refused, yet their mean of 0.2 is still returned, so callers must look
        // at the error code and not just at the mean.
        QTest::newRow("too many removed") << Values{0.2, 0.2, 0.8, 0.9} << 3 << 0.2 << -1.0 << 1.0;
    }
    void aggregation()
    {
        QFETCH(Values, aix);
        QFETCH(int, tolerance);
        QFETCH(double, mean);
        QFETCH(double, quality);
        QFETCH(double, errorCode);
        double table[30];
        // Unused slots hold 1000, so one that slipped into the mean would throw it far off. The
        // table has 30 slots, which limits the length of a row's list.
        std::fill(table, table + 30, 1000.0);
        double sum = 0;
        for (int i = 0; i < aix.size(); ++i) {
            table[i] = aix[i];
            sum += aix[i];
        }
        SolverResult r;
        r.clear();
        // Set to a plausible rate so that the last check shows the call resetting it to -1, which
        // is expected in accepted rows as well as refused ones.
        r[ResultIndex::Hr] = 60;
        int remaining = 0;
        const double got = aggregateAugmentationIndex(table, sum, int(aix.size()), tolerance, r, &remaining);
        QVERIFY2(std::fabs(got - mean) < 1e-12, qPrintable(QString::number(got)));
        QCOMPARE(r[ResultIndex::Quality], quality);
        QCOMPARE(r[ResultIndex::ErrorCode], errorCode);
        QCOMPARE(r[ResultIndex::Hr], -1.0);
    }
    void augmentationOfLatePeaksStaysInBounds_data()
    {
        QTest::addColumn<int>("peak");
        QTest::newRow("peak at 2") << 2;
        QTest::newRow("peak at 90") << 90;
        QTest::newRow("peak at 100") << 100;
    }
    void augmentationOfLatePeaksStaysInBounds()
    {
        QFETCH(int, peak);
        double beat[128];
        // The peak position counts from 1, so a peak of 2 lies at index 1. The small slope of 0.01
        // a sample keeps the tail from being flat.
        for (int i = 0; i < 128; ++i)
            beat[i] = 80 + 40 * std::exp(-((i + 1 - peak) / 6.0) * ((i + 1 - peak) / 6.0)) + 0.01 * i;
        const double a = beatAugmentationIndex(beat);
        // NaN is an allowed answer here and only infinity fails. The enhanced curve below must be
        // finite throughout.
        QVERIFY(!std::isinf(a));
        double enhanced[128];
        enhanceCentralCurveVar(beat, 0.3, enhanced);
        for (double v : enhanced)
            QVERIFY(std::isfinite(v));
    }
    void enhancementLeavesFlatCases()
    {
        double beat[128], out[128];
        for (int i = 0; i < 128; ++i)
            beat[i] = 80 + 40 * std::exp(-((i - 20) / 6.0) * ((i - 20) / 6.0));
        // An index of zero or below must leave the curve untouched, compared exactly and without
        // tolerance.
        enhanceCentralCurveVar(beat, -0.1, out);
        QVERIFY(std::equal(beat, beat + 128, out));
        enhanceCentralCurveVar(beat, 0.0, out);
        QVERIFY(std::equal(beat, beat + 128, out));
    }
    void analysisOfNoBeat()
    {
        SolverResult r;
        r.clear();
        // A single NaN stands for a beat that was not found, and must give code 3 instead of the
        // code 1 used for refused beats.
        pressureAnalysisCoreVar(NaN, NaN, -1, 50, row({NaN}), row({NaN}), 2, r);
        QCOMPARE(r[ResultIndex::ErrorCode], 3.0);
        QVERIFY(allMinusOneBut(r, ResultIndex::ErrorCode));
    }
    void analysisHeartRateLimit()
    {
        // 197 samples at 1/128 s become 128 samples of 12 ms: 39 per minute.
        Values beat;
        for (int i = 0; i < 197; ++i)
            beat << 80 + 40 * std::exp(-((i - 30) / 10.0) * ((i - 30) / 10.0));
        SolverResult r;
        r.clear();
        // 128 samples of 12 ms last 1.536 s, and 60 / 1.536 is 39.06. The pressures are valid, so
        // the refusal comes from the beat itself.
        pressureAnalysisCoreVar(120, 80, -1, 50, row(beat), row(beat), 2, r);
        QCOMPARE(r[ResultIndex::ErrorCode], 1.0);
        QCOMPARE(r[ResultIndex::Quality], -1.0);
        QCOMPARE(r[ResultIndex::Hr], -1.0);
    }

    void calibrationStates_data()
    {
        QTest::addColumn<Args>("args");
        QTest::addColumn<int>("state");
        // Returns a copy of the defaults with one change applied, so rows cannot affect each
        // other.
        auto with = [](auto f) {
            Args a;
            f(a);
            return a;
        };
        // State 1 collects the cases without a usable calibration: a missing pressure, or location
        // 2 or 3. completeAnalysis expects default pressures for it.
        QTest::newRow("no dbp") << with([](Args &a) { a.dbp = -1; }) << 1;
        QTest::newRow("calibration 1 without map") << with([](Args &a) { a.calibration = 1; }) << 1;
        QTest::newRow("calibration 1 with map") << with([](Args &a) {
            a.calibration = 1;
            a.map = 95;
        }) << 2;
        QTest::newRow("calibration 2 without sbp") << with([](Args &a) { a.sbp = -1; }) << 1;
        QTest::newRow("location 1") << Args{} << 4;
        QTest::newRow("location 2") << with([](Args &a) { a.bpLocation = 2; }) << 1;
        // Fractions are cut off, not rounded: 3.7 counts as 3 and gives state 1, where rounding to
        // 4 would give 3. Likewise 1.9 below counts as 1 and gives state 4.
        QTest::newRow("location 3.7") << with([](Args &a) { a.bpLocation = 3.7; }) << 1;
        QTest::newRow("location 4") << with([](Args &a) { a.bpLocation = 4; }) << 3;
        QTest::newRow("location 1.9") << with([](Args &a) { a.bpLocation = 1.9; }) << 4;
    }
    void calibrationStates()
    {
        QFETCH(Args, args);
        QFETCH(int, state);
        QCOMPARE(calibrationState(args.sbp, args.dbp, args.map, args.calibration, args.bpLocation), state);
    }

    void argumentChecks_data()
    {
        QTest::addColumn<Args>("args");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("errorCode");
        auto with = [](auto f) {
            Args a;
            f(a);
            return a;
        };
        // 54 samples is the smallest accepted count. Too few samples give code 3, while values out
        // of range give code 4.
        QTest::newRow("53 samples") << Args{} << 53 << 3;
        QTest::newRow("54 samples") << Args{} << 54 << 0;
        QTest::newRow("sbp 45 dbp 44") << with([](Args &a) {
            a.sbp = 45;
            a.dbp = 44;
        }) << 100 << 0;
        // The dbp is lowered to 40 so that sbp stays above it and only the lower limit of sbp can
        // be the reason.
        QTest::newRow("sbp 44.9") << with([](Args &a) {
            a.sbp = 44.9;
            a.dbp = 40;
        }) << 100 << 4;
        QTest::newRow("sbp not above dbp") << with([](Args &a) { a.sbp = 80; }) << 100 << 4;
        QTest::newRow("sbp 301") << with([](Args &a) { a.sbp = 301; }) << 100 << 4;
        QTest::newRow("dbp 0") << with([](Args &a) { a.dbp = 0; }) << 100 << 4;
        // Here -1 means not given and is accepted, while the 0 above is a value and is refused.
        QTest::newRow("dbp -1") << with([](Args &a) { a.dbp = -1; }) << 100 << 0;
        QTest::newRow("height and weight not given") << with([](Args &a) {
            a.height = -1;
            a.weight = -1;
        }) << 100 << 0;
        QTest::newRow("height 44") << with([](Args &a) { a.height = 44; }) << 100 << 4;
        QTest::newRow("weight 10.5") << with([](Args &a) { a.weight = 10.5; }) << 100 << 4;
        QTest::newRow("age 0.5") << with([](Args &a) { a.age = 0.5; }) << 100 << 4;
        QTest::newRow("sex 3") << with([](Args &a) { a.sex = 3; }) << 100 << 4;
        QTest::newRow("calibration 3") << with([](Args &a) { a.calibration = 3; }) << 100 << 4;
        QTest::newRow("bpLocation 0") << with([](Args &a) { a.bpLocation = 0; }) << 100 << 4;
        // Under calibration 1 a missing sbp is an error, whereas a missing map is accepted and
        // leads to default pressures, as completeAnalysis shows.
        QTest::newRow("calibration 1 without sbp") << with([](Args &a) {
            a.calibration = 1;
            a.sbp = -1;
        }) << 100 << 4;
        // The map must lie strictly between dbp and sbp, so both end points are refused.
        QTest::newRow("calibration 1, map = dbp") << with([](Args &a) {
            a.calibration = 1;
            a.map = 80;
        }) << 100 << 4;
        QTest::newRow("calibration 1, map = sbp") << with([](Args &a) {
            a.calibration = 1;
            a.map = 120;
        }) << 100 << 4;
        // With dbp at 30 the order 30 < 34 < 120 holds, so the refusal comes from a range limit
        // and not from the order.
        QTest::newRow("calibration 1, map 34") << with([](Args &a) {
            a.calibration = 1;
            a.dbp = 30;
            a.map = 34;
        }) << 100 << 4;
        QTest::newRow("calibration 2 ignores map") << with([](Args &a) { a.map = 500; }) << 100 << 0;
    }
    void argumentChecks()
    {
        QFETCH(Args, args);
        QFETCH(int, samples);
        QFETCH(int, errorCode);
        const Wave w = syntheticDiameter(60, samples / 100.0);
        // The generator truncates seconds * rate, which can lose a sample: 29 / 100.0 * 100 is
        // just below 29 and would give 28. This guards the rows at the 53 and 54 boundary.
        QCOMPARE(int(w.diameter.size()), samples);
        QCOMPARE(checkArguments(w.timesMs.data(), samples, args.sbp, args.dbp, args.map, args.age, args.sex,
                                args.height, args.weight, args.calibration, args.bpLocation),
                 errorCode);
        // The full analysis must report the same code as the check. Accepted rows stop here, as
        // passing the check does not promise that a beat is found.
        if (errorCode != 0) {
            const SolverResult r = analyse(w, args);
            QCOMPARE(r[ResultIndex::ErrorCode], double(errorCode));
            QVERIFY(allMinusOneBut(r, ResultIndex::ErrorCode));
        }
    }
    void boundedWork_data()
    {
        QTest::addColumn<double>("offsetMs");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("five minutes") << 0.0 << 299.0 << 10.0 << 0;
        // At 10 samples a second this is only 3600 samples, so it is the duration that is refused.
        QTest::newRow("six minutes") << 0.0 << 360.0 << 10.0 << 4;
        // 4e6 ms is 4000 s, past the 3600 s of an hour. The recording itself lasts 10 s, so the
        // absolute times are limited too.
        QTest::newRow("time base beyond an hour") << 4e6 << 10.0 << 100.0 << 4;
    }
    void boundedWork()
    {
        QFETCH(double, offsetMs);
        QFETCH(double, seconds);
        QFETCH(double, rate);
        QFETCH(int, errorCode);
        Wave w = syntheticDiameter(60, seconds, rate);
        for (double &t : w.timesMs)
            t += offsetMs;
        const Args a;
        QCOMPARE(checkArguments(w.timesMs.data(), int(w.timesMs.size()), a.sbp, a.dbp, a.map, a.age, a.sex, a.height,
                                a.weight, a.calibration, a.bpLocation),
                 errorCode);
        // An infinite time inside the recording gives code 4 even in the row accepted before;
        // looking at the first and last times alone would miss it. A NaN time is treated
        // differently, see missingSamplesAreBridged.
        w.timesMs[3] = std::numeric_limits<double>::infinity();
        QCOMPARE(checkArguments(w.timesMs.data(), int(w.timesMs.size()), a.sbp, a.dbp, a.map, a.age, a.sex, a.height,
                                a.weight, a.calibration, a.bpLocation),
                 4);
    }

    void completeAnalysis_data()
    {
        QTest::addColumn<double>("heartRate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<Args>("args");
        // True exactly for the rows whose arguments give calibration state 1.
        QTest::addColumn<bool>("defaultPressures");
        auto with = [](auto f) {
            Args a;
            f(a);
            return a;
        };
        QTest::newRow("state 4, 30 s") << 60.0 << 30.0 << Args{} << false;
        QTest::newRow("state 1 by location, 20 s") << 72.0 << 20.0 << with([](Args &a) { a.bpLocation = 2; }) << true;
        QTest::newRow("state 2, 15 s") << 60.0 << 15.0 << with([](Args &a) {
            a.calibration = 1;
            a.map = 93;
        }) << false;
        QTest::newRow("state 3, 10 s") << 50.0 << 10.0 << with([](Args &a) { a.bpLocation = 4; }) << false;
        QTest::newRow("90 beats in 60 s") << 90.0 << 60.0 << Args{} << false;
        QTest::newRow("calibration 1 without map") << 60.0 << 12.0 << with([](Args &a) { a.calibration = 1; }) << true;
    }
    void completeAnalysis()
    {
        QFETCH(double, heartRate);
        QFETCH(double, seconds);
        QFETCH(Args, args);
        QFETCH(bool, defaultPressures);
        const SolverResult r = analyse(syntheticDiameter(heartRate, seconds), args);
        // A finished analysis writes 0, which tells it apart from the -1 of a cleared result.
        QCOMPARE(r[ResultIndex::ErrorCode], 0.0);
        QVERIFY(r[ResultIndex::Quality] >= 1 && r[ResultIndex::Quality] <= 3);
        QVERIFY(std::fabs(r[ResultIndex::Hr] - heartRate) <= 1);
        // The curves are blocks of kCurveLength values inside the one result array, each starting
        // at its index. Only CCurve has to be positive; the others need just be finite.
        for (int i = 0; i < kCurveLength; ++i) {
            QVERIFY(std::isfinite(r[ResultIndex::CCurve + i]) && r[ResultIndex::CCurve + i] > 0);
            QVERIFY(std::isfinite(r[ResultIndex::CForwardWave + i]));
            QVERIFY(std::isfinite(r[ResultIndex::CCurveEnh + i]));
        }
        using namespace ResultIndex;
        // These results depend on the real pressures, so they must be -1 when defaults were used
        // and must be filled in otherwise.
        for (int i : {Sv, Ca, Rp, CDBP, CSBP, IBP, PfAmp, PbAmp, Pwv})
            QCOMPARE(r[i] == -1, defaultPressures);
        if (defaultPressures)
            QVERIFY(r[CCurve] >= 80 - 1e-6 && r[CCurve] <= 120);
    }
    void beatsTooFastToSeparateAreRefused()
    {
        // At 140 per minute the peak finder keeps every other peak: the answer
        // is a refusal, never 70 per minute.
        const SolverResult fast = analyse(syntheticDiameter(140, 30), Args{});
        QCOMPARE(fast[ResultIndex::ErrorCode], 1.0);
        QVERIFY(allMinusOneBut(fast, ResultIndex::ErrorCode));
        // The same limit on a second kind of signal, with one rate on each side. The 138 below
        // only tells these two rates apart and is not itself tested as the limit.
        for (double rate : {130.0, 140.0}) {
            const realwave::DiameterWave w = realwave::diameterSignal(rate, 1, false, 50);
            const SolverResult r = analyse(Wave{w.diameter, w.timesMs}, Args{});
            QCOMPARE(r[ResultIndex::ErrorCode], rate < 138 ? 0.0 : 1.0);
            if (rate < 138)
                QVERIFY(std::fabs(r[ResultIndex::Hr] - rate) <= realwave::rateTolerance(rate) + 1);
        }
    }
    void repeatedTimeStampFindsNoBeat()
    {
        Wave w = syntheticDiameter(60, 10);
        // A single time step of zero, at 2990 ms, makes the whole recording give code 3, with no
        // results kept from the beats before it.
        w.timesMs[300] = w.timesMs[299];
        const SolverResult r = analyse(w, Args{});
        QCOMPARE(r[ResultIndex::ErrorCode], 3.0);
        QVERIFY(allMinusOneBut(r, ResultIndex::ErrorCode));
    }
    void missingSamplesAreBridged()
    {
        Wave w = syntheticDiameter(60, 20);
        // Thirteen samples are lost. A beat is 100 samples long, so a step of 97 moves each gap 3
        // samples earlier in its beat and the gaps do not all hit the same phase.
        for (int i = 400; i < 1600; i += 97)
            w.diameter[size_t(i)] = NaN;
        // Sample 777 is not among the lost diameters, so this tests a missing time with its
        // diameter present.
        w.timesMs[777] = NaN;
        const SolverResult r = analyse(w, Args{});
        QCOMPARE(r[ResultIndex::ErrorCode], 0.0);
        QCOMPARE(r[ResultIndex::Hr], 60.0);
    }
    void nullBuffersAreRefused()
    {
        SolverResult r;
        // The count and all other arguments are valid, so only the null pointers can cause code 3.
        diameterAnalysis(nullptr, nullptr, 100, nullptr, nullptr, 0, 0, 120, 80, -1, 50, 1, 170, 70, 2, 1, &r);
        QCOMPARE(r[ResultIndex::ErrorCode], 3.0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDiameterAnalysis)
#include "tst_diameteranalysis.moc"
