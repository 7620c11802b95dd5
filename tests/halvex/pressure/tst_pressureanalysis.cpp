// The pressure analysis as a whole, called directly: argument checks, the
// pipeline's outcome on synthetic signals, scrambled input, and that a
// success never carries a number that is not finite.
#include "pressure/pressureanalysis.h"
#include "pressure/unscramble.h"

#include "syntheticpressure.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace halvex;

namespace {

// Stands for a missing value: given as the age it must get past the range checks, and as a sample
// it must never end in error code 0.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The defaults lie inside all the limits that the range rows probe, with map 95 strictly between
// dbp 80 and sbp 120. A test changes just the fields it is about, so a refusal can be traced to
// them. Moving a default can make several rows fail for a second reason.
struct Args
{
    double sbp = 120, dbp = 80, hr = 70, age = 50;
    int sex = 1;
    double height = 175, weight = 75;
    int calibration = 0, huck = 0;
    double map = 95;
};

// Calls the analysis on 1000 plain samples, with the scrambled flag off and no key. The signal may
// be null, which the null rows rely on. A non-null signal must hold 1000 doubles.
SolverResult run(const Args &a, const double *signal)
{
    SolverResult r;
    pressureAnalysis(a.sbp, a.dbp, signal, 1000, a.hr, a.age, a.sex, a.height, a.weight, a.calibration, a.huck, a.map,
                     &r, false, nullptr);
    return r;
}

// Builds the scrambled form of 1000 samples: 2000 masked bytes, 32 salt bytes and one closing
// value, 2033 elements in all, with one byte stored per double. The mask is the SHA-256 digest of
// salt followed by key. It has 32 bytes and a sample uses two, so it repeats every 16 samples.
void scramble(const double *samples, const uint8_t *key, const uint8_t *salt, double *out2033)
{
    uint8_t msg[64];
    std::memcpy(msg, salt, 32);
    std::memcpy(msg + 32, key, 32);
    Sha256State st;
    sha256Init(&st);
    sha256Update(&st, msg, 64);
    uint8_t pad[32];
    sha256Final(&st, pad);
    for (int i = 0; i < 1000; ++i) {
        // The conversion drops fractions and just the low 16 bits travel on, so samples must be
        // whole numbers from 0 to 65535 to survive. The low byte goes first: 2345 is 0x0929, which
        // gives 0x29 and then 0x09 before masking.
        const int v = int(samples[i]);
        out2033[2 * i] = (v & 0xFF) ^ pad[(2 * i) & 31];
        out2033[2 * i + 1] = ((v >> 8) & 0xFF) ^ pad[(2 * i + 1) & 31];
    }
    // The salt is stored unmasked because the mask can't be rebuilt without it. The key is not
    // part of the message and has to be passed separately.
    for (int j = 0; j < 32; ++j)
        out2033[2000 + j] = salt[j];
    out2033[2032] = 17;
}

} // namespace

// The member signal is shared by the tests, and several of them overwrite it. That works because
// Qt Test calls init before each test function and each data row, so a change never reaches the
// next one.
class TstPressureAnalysis : public QObject
{
    Q_OBJECT

    double signal[1000];

private slots:
    void init() { vdxtest::syntheticPressure(72, signal); }

    // The field column names the change to make, not always a single argument: sbp45, dbp255,
    // mapCal and nullSignalAge set two things at once. The limits are inclusive, so hr 40 and 140
    // pass while 39.9 and 140.1 give code 4.
    void rangeChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("code");
        // code -2: the analysis runs (any outcome but 3 and 4)
        QTest::newRow("dbp = sbp") << "dbp" << 120.0 << 4;
        QTest::newRow("sbp 45 passes") << "sbp45" << 45.0 << -2;
        QTest::newRow("sbp 44.9") << "sbp" << 44.9 << 4;
        QTest::newRow("sbp 300.1") << "sbp" << 300.1 << 4;
        QTest::newRow("dbp 0") << "dbp" << 0.0 << 4;
        QTest::newRow("dbp 255 passes") << "dbp255" << 255.0 << -2;
        QTest::newRow("dbp 255.5") << "dbp255" << 255.5 << 4;
        QTest::newRow("hr 40 passes") << "hr" << 40.0 << -2;
        QTest::newRow("hr 140 passes") << "hr" << 140.0 << -2;
        QTest::newRow("hr 39.9") << "hr" << 39.9 << 4;
        QTest::newRow("hr 140.1") << "hr" << 140.1 << 4;
        QTest::newRow("huck 2") << "huck" << 2.0 << 4;
        QTest::newRow("sex 0") << "sex" << 0.0 << 4;
        QTest::newRow("sex 3") << "sex" << 3.0 << 4;
        QTest::newRow("height 44.9") << "height" << 44.9 << 4;
        QTest::newRow("height 250.1") << "height" << 250.1 << 4;
        QTest::newRow("weight 10.9") << "weight" << 10.9 << 4;
        QTest::newRow("weight 300.1") << "weight" << 300.1 << 4;
        QTest::newRow("age 0") << "age" << 0.0 << 4;
        QTest::newRow("age 120.1") << "age" << 120.1 << 4;
        QTest::newRow("age 120 passes") << "age" << 120.0 << -2;
        QTest::newRow("map = sbp, calibrated") << "mapCal" << 120.0 << 4;
        QTest::newRow("map = dbp, calibrated") << "mapCal" << 80.0 << 4;
        QTest::newRow("map 34.9, calibrated") << "mapCal" << 34.9 << 4;
        QTest::newRow("map -1, not calibrated") << "map" << -1.0 << -2;
        // Comparisons with NaN are false, so a check of the form "below the minimum or above the
        // maximum" doesn't catch it. The row pins that such an age reaches the analysis itself.
        QTest::newRow("NaN age passes the checks") << "age" << NaN << -2;
        QTest::newRow("null signal") << "nullSignal" << 0.0 << 3;
        // Both faults are present and code 4 wins over code 3, which fixes the order in which they
        // are reported.
        QTest::newRow("null signal and age 0") << "nullSignalAge" << 0.0 << 4;
    }
    void rangeChecks()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(int, code);
        Args a;
        const double *sig = signal;
        if (field == "sbp")
            a.sbp = value;
        else if (field == "sbp45") {
            // With the default dbp of 80 this row would break the order of sbp and dbp, so dbp
            // goes down to 40 and the lower limit of sbp is tested alone.
            a.sbp = value;
            a.dbp = 40;
        } else if (field == "dbp")
            a.dbp = value;
        else if (field == "dbp255") {
            // Raising sbp to 280 keeps 255 and 255.5 below it, so the outcome depends on the upper
            // limit of dbp and not on the order of the two.
            a.dbp = value;
            a.sbp = 280;
        } else if (field == "hr")
            a.hr = value;
        else if (field == "huck")
            a.huck = int(value);
        else if (field == "sex")
            a.sex = int(value);
        else if (field == "height")
            a.height = value;
        else if (field == "weight")
            a.weight = value;
        else if (field == "age")
            a.age = value;
        else if (field == "mapCal") {
            // The map limits count with calibration 1. The row with map -1 uses calibration 2 and
            // must not be refused.
            a.map = value;
            a.calibration = 1;
        } else if (field == "map") {
            a.map = value;
            a.calibration = 2;
        } else if (field == "nullSignal")
            sig = nullptr;
        else if (field == "nullSignalAge") {
            sig = nullptr;
            a.age = 0;
        }
        const SolverResult r = run(a, sig);
        if (code == -2) {
            QVERIFY(r[ResultIndex::ErrorCode] != 3 && r[ResultIndex::ErrorCode] != 4);
            return;
        }
        QCOMPARE(r[ResultIndex::ErrorCode], double(code));
        // A refused call reports nothing but its code: the other fields must all read -1, so no
        // partial result can be taken for a measurement.
        for (int i = 0; i < kSolverResultSize; ++i)
            if (i != ResultIndex::ErrorCode)
                QCOMPARE(r[i], -1.0);
    }

    void syntheticSignals_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("sex");
        QTest::addColumn<int>("calibration");
        // Below about 65 per minute this fixture's separate second hump and
        // flat diastole are no wave a clinic records; the realistic waves of
        // the sweep test cover the slow rates.
        for (double rate : {66.0, 72.0, 90.0, 110.0, 120.0})
            QTest::addRow("%g per minute", rate) << rate << 1 << 0;
        QTest::newRow("72, sex 2") << 72.0 << 2 << 0;
        QTest::newRow("72, calibrated to map") << 72.0 << 1 << 1;
    }
    // The hr argument stays at 70 while the signal runs at the row's rate. The reported Hr must
    // therefore come from the signal: in the 120 row it has to lie between 119 and 121.
    void syntheticSignals()
    {
        QFETCH(double, rate);
        QFETCH(int, sex);
        QFETCH(int, calibration);
        vdxtest::syntheticPressure(rate, signal);
        Args a;
        a.sex = sex;
        a.calibration = calibration;
        if (calibration == 1) {
            // Calibrated to the wave's own mean pressure on the cuff's scale.
            double lo = signal[0], hi = signal[0], sum = 0.0;
            for (double v : signal) {
                lo = std::fmin(lo, v);
                hi = std::fmax(hi, v);
                sum += v;
            }
            // Maps the signal's lowest sample to dbp and its highest to sbp, then places the mean
            // on that line. With a low of 2000, a high of 3000 and a mean of 2400 it gives 80 +
            // 0.4 * 40 = 96. The result lies strictly between dbp and sbp, as calibration 1
            // requires.
            a.map = a.dbp + (sum / 1000.0 - lo) / (hi - lo) * (a.sbp - a.dbp);
        }
        const SolverResult r = run(a, signal);
        QCOMPARE(r[ResultIndex::ErrorCode], 0.0);
        QVERIFY(r[ResultIndex::Quality] >= 1 && r[ResultIndex::Quality] <= 3);
        QVERIFY2(std::fabs(r[ResultIndex::Hr] - rate) <= 1.0, qPrintable(QString::number(r[ResultIndex::Hr])));
        QVERIFY(r[ResultIndex::CSBP] < a.sbp);
        QVERIFY(r[ResultIndex::CSBP] > r[ResultIndex::CDBP]);
        // Ties the single value to the stored curve: CDBP must agree with the element at CCurve.
        // QCOMPARE on doubles allows a relative difference of about 1e-12.
        QCOMPARE(r[ResultIndex::CDBP], r[ResultIndex::CCurve]);
        QVERIFY(r[ResultIndex::Aix] >= -0.2 && r[ResultIndex::Aix] <= 0.6);
        QVERIFY(r[ResultIndex::Sv] > 0 && r[ResultIndex::Rp] > 0 && r[ResultIndex::Ca] > 0);
        QVERIFY(r[ResultIndex::Pwv] >= 3.0);
        for (int i = 0; i < kSolverResultSize; ++i)
            QVERIFY2(std::isfinite(r[i]), qPrintable(QString::number(i)));
    }

    // Sex must enter Aix as a constant offset of 0.05 on the same signal. The tolerance of 1e-12
    // only covers rounding in the subtraction.
    void sexAddsFivePercent()
    {
        Args a;
        const SolverResult r1 = run(a, signal);
        a.sex = 2;
        const SolverResult r2 = run(a, signal);
        QCOMPARE(r1[ResultIndex::ErrorCode], 0.0);
        QCOMPARE(r2[ResultIndex::ErrorCode], 0.0);
        QVERIFY(std::fabs(r2[ResultIndex::Aix] - r1[ResultIndex::Aix] - 0.05) < 1e-12);
    }

    // At 40 units per second the drift adds 399.6 units by the last sample, about half the
    // 800-unit scale of the pulse. The analysis must still succeed and find the same Hr; the other
    // results are not compared.
    void driftDoesNotMatter()
    {
        double drifting[1000];
        vdxtest::syntheticPressure(72, drifting, 40.0);
        const SolverResult r1 = run(Args{}, signal);
        const SolverResult r2 = run(Args{}, drifting);
        QCOMPARE(r2[ResultIndex::ErrorCode], 0.0);
        QCOMPARE(r2[ResultIndex::Hr], r1[ResultIndex::Hr]);
    }

    // A constant signal has no beats to find. That is error 1 with no quality grade, not an input
    // error, since the arguments are in range.
    void flatSignalIsBadQuality()
    {
        double flat[1000];
        for (double &v : flat)
            v = 2000;
        const SolverResult r = run(Args{}, flat);
        QCOMPARE(r[ResultIndex::ErrorCode], 1.0);
        QCOMPARE(r[ResultIndex::Quality], -1.0);
    }

    // The synthetic samples are never below 2000, so after the factor of 1000 all of them are at
    // least two million, well over the starting value of the foot search.
    void samplesAboveAMillionFindNoFoot()
    {
        // The foot search starts from a million: above it no sample is ever
        // chosen, and the analysis stops instead of using sample number 0.
        for (double &v : signal)
            v = v * 1000.0;
        const SolverResult r = run(Args{}, signal);
        QCOMPARE(r[ResultIndex::ErrorCode], 1.0);
        QCOMPARE(r[ResultIndex::Quality], -1.0);
    }

    void notANumberIsNeverASuccess()
    {
        // A missing sample spreads through the preparation; whatever the
        // outcome, error code 0 only comes with finite numbers.
        signal[500] = NaN;
        const SolverResult r = run(Args{}, signal);
        QVERIFY(r[ResultIndex::ErrorCode] != 0.0);
        double clipped[1000];
        vdxtest::syntheticPressure(72, clipped);
        for (double &v : clipped)
            v = std::fmin(v, 2500.0); // flat strokes
        // The clip at 2500 cuts the wave wherever its shape exceeds 500 / 800 = 0.625. Success and
        // failure are both accepted here; only a success with a non-finite field fails the test.
        const SolverResult c = run(Args{}, clipped);
        if (c[ResultIndex::ErrorCode] == 0.0)
            for (int i = 0; i < kSolverResultSize; ++i)
                QVERIFY(std::isfinite(c[i]));
    }

    void scrambledEqualsPlain()
    {
        uint8_t key[32], salt[32];
        for (int i = 0; i < 32; ++i) {
            key[i] = uint8_t(i * 11 + 1);
            salt[i] = uint8_t(i * 29 + 5);
        }
        // Rounded first because scramble drops fractions. Both runs then see the same whole
        // numbers, which is what allows a bit-for-bit comparison below.
        double rounded[1000];
        for (int i = 0; i < 1000; ++i)
            rounded[i] = std::round(signal[i]);
        double message[2033];
        scramble(rounded, key, salt, message);
        const Args a;
        const SolverResult plain = run(a, rounded);
        SolverResult s;
        pressureAnalysis(a.sbp, a.dbp, message, 2033, a.hr, a.age, a.sex, a.height, a.weight, a.calibration, a.huck,
                         a.map, &s, true, key);
        QCOMPARE(plain[ResultIndex::ErrorCode], 0.0);
        // Compares bytes, which is stricter than QCOMPARE: the two paths must do identical
        // arithmetic once the samples are recovered.
        QCOMPARE(std::memcmp(plain.values, s.values, sizeof s.values), 0);

        // One flipped key bit changes the whole digest and so the mask for all samples. The
        // message stays as it was. The test fixes no particular error code, just that the outcome
        // isn't a success.
        key[3] ^= 0x40;
        pressureAnalysis(a.sbp, a.dbp, message, 2033, a.hr, a.age, a.sex, a.height, a.weight, a.calibration, a.huck,
                         a.map, &s, true, key);
        QVERIFY(s[ResultIndex::ErrorCode] != 0.0);
    }

    // A length of 2000 would cover the sample bytes but not the salt or the closing value. It must
    // give code 3, the same code as a null signal.
    void scrambledOfWrongLengthIsAnInputError()
    {
        uint8_t key[32] = {};
        double message[2033] = {};
        SolverResult s;
        pressureAnalysis(120, 80, message, 2000, 70, 50, 1, 175, 75, 0, 0, 95, &s, true, key);
        QCOMPARE(s[ResultIndex::ErrorCode], 3.0);
    }
};

// The guiless main runs the tests on a QCoreApplication, so no display is needed. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstPressureAnalysis)
#include "tst_pressureanalysis.moc"
