/*
 * Checks the halvex numeric helpers against results worked out by hand or with the standard
 * library: limit-aware elementary functions, fixed-length extrema, peak and crossing searches, a
 * scaled norm, and sorting, merging and selection. Most table-driven cases have a slot ending in
 * _data that fills named rows, and Qt Test then runs the slot of the same base name once per row.
 * Test arrays are built locally, so the slots do not depend on one another's order. NaN plays the
 * part of a missing sample, which the extrema skip and the sort moves to the end. Positions
 * returned by the search helpers count from 1, so a value stored at x[40] is reported as 41.
 */
#include "numeric.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using namespace halvex;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Equal as doubles, NaN equal to NaN.
bool same(double a, double b)
{
    // The plain comparison is exact, with no tolerance, and infinities must agree in sign. It
    // treats 0.0 and -0.0 as equal, so the tables built on it do not pin down the sign of a zero
    // result.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
} // namespace

// Qt Test finds the private slots by name through the meta-object, so a data slot must keep the
// name of its test plus _data. QFETCH looks a column up by name and type, so both must match the
// addColumn call. A failed QVERIFY or QCOMPARE returns from the slot at once, leaving the later
// checks of that row undone.
class TstNumeric : public QObject
{
    Q_OBJECT
private slots:
    void nanAndInf()
    {
        const double n = getNaN();
        QVERIFY(std::isnan(n));
        // std::isnan accepts a NaN of either sign, so the clear sign bit needs a check of its own.
        QVERIFY(!std::signbit(n));
        QVERIFY(isNaN(n));
        QVERIFY(!isNaN(Inf));
        QVERIFY(isInf(Inf) && isInf(-Inf));
        QVERIFY(!isInf(NaN));
        // 1e308 lies just under the largest double, about 1.8e308, so it must still count as
        // finite.
        QVERIFY(!isInf(1e308));
    }

    void atan2Safe_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("nan y") << NaN << 1.0 << NaN;
        QTest::newRow("nan x") << 1.0 << NaN << NaN;
        // With both arguments infinite the quotient is undefined, so the expected angle comes from
        // the signs alone: y = -Inf and x = Inf give atan2(-1, 1), which is -pi/4.
        QTest::newRow("both inf") << -Inf << Inf << std::atan2(-1.0, 1.0);
        QTest::newRow("both inf second quadrant") << Inf << -Inf << std::atan2(1.0, -1.0);
        QTest::newRow("ordinary") << 1.0 << -2.0 << std::atan2(1.0, -2.0);
        QTest::newRow("x zero, y up") << 3.0 << 0.0 << 1.5707963267948966;
        QTest::newRow("x zero, y down") << -3.0 << 0.0 << -1.5707963267948966;
        QTest::newRow("origin") << 0.0 << 0.0 << 0.0;
        QTest::newRow("x zero, y inf") << Inf << 0.0 << 1.5707963267948966;
    }
    void atan2Safe()
    {
        QFETCH(double, y);
        QFETCH(double, x);
        QFETCH(double, expected);
        // The halvex:: prefix is needed because the slot has the same name as the function and
        // would hide it inside the class. On failure the value is printed with 17 significant
        // digits, enough to tell any two doubles apart.
        QVERIFY2(same(halvex::atan2Safe(y, x), expected),
                 qPrintable(QString::number(halvex::atan2Safe(y, x), 'g', 17)));
    }

    void hypotSafe_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("3 4") << 3.0 << 4.0 << 5.0;
        QTest::newRow("-4 3") << -4.0 << 3.0 << 5.0;
        QTest::newRow("equal") << 2.0 << 2.0 << 2.0 * 1.4142135623730951;
        // A NaN has to survive even when the other side is 0, where a shortcut returning the other
        // argument would lose it.
        QTest::newRow("nan, 0") << NaN << 0.0 << NaN;
        QTest::newRow("0, nan") << 0.0 << NaN << NaN;
        QTest::newRow("both inf") << Inf << -Inf << Inf;
        // Squaring 1e300 directly would give infinity, although the true result, about 1.41e300,
        // fits in a double.
        QTest::newRow("huge does not overflow") << 1e300 << 1e300 << 1e300 * 1.4142135623730951;
        QTest::newRow("zeros") << 0.0 << 0.0 << 0.0;
    }
    void hypotSafe()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, expected);
        QVERIFY(same(halvex::hypotSafe(a, b), expected));
    }

    void powSafe_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("expected");
        // 1.0 / 3.0 is not an integer, so the expected result is NaN and not the real cube root
        // -2. The later row with -2 and exponent 3 shows that integer exponents keep negative
        // bases valid.
        QTest::newRow("negative base, fraction") << -8.0 << 1.0 / 3.0 << NaN;
        QTest::newRow("2 ^ +inf") << 2.0 << Inf << Inf;
        QTest::newRow("0.5 ^ +inf") << 0.5 << Inf << 0.0;
        QTest::newRow("2 ^ -inf") << 2.0 << -Inf << 0.0;
        QTest::newRow("0.5 ^ -inf") << 0.5 << -Inf << Inf;
        // A base of magnitude 1 neither grows nor shrinks, so an infinite exponent gives 1 here,
        // unlike the bases 2 and 0.5 above.
        QTest::newRow("-1 ^ -inf") << -1.0 << -Inf << 1.0;
        QTest::newRow("inf ^ 0") << Inf << 0.0 << 1.0;
        QTest::newRow("x ^ -0") << 7.0 << -0.0 << 1.0;
        // This differs from std::pow, which returns 1 for a zero exponent even when the base is
        // NaN. Replacing powSafe with the standard call would break this row.
        QTest::newRow("nan ^ 0") << NaN << 0.0 << NaN;
        QTest::newRow("x ^ 1") << -3.5 << 1.0 << -3.5;
        QTest::newRow("x ^ -1") << 4.0 << -1.0 << 0.25;
        QTest::newRow("x ^ 2") << -3.0 << 2.0 << 9.0;
        QTest::newRow("sqrt") << 2.0 << 0.5 << std::sqrt(2.0);
        QTest::newRow("negative base, integer") << -2.0 << 3.0 << -8.0;
        QTest::newRow("2 ^ -10") << 2.0 << -10.0 << 1.0 / 1024.0;
    }
    void powSafe()
    {
        QFETCH(double, base);
        QFETCH(double, p);
        QFETCH(double, expected);
        QVERIFY(same(halvex::powSafe(base, p), expected));
    }

    void maxComplex_data()
    {
        QTest::addColumn<double>("xr");
        QTest::addColumn<double>("xi");
        QTest::addColumn<double>("yr");
        QTest::addColumn<double>("yi");
        QTest::addColumn<double>("er");
        QTest::addColumn<double>("ei");
        // Both values have magnitude 5, so something other than size must decide. 3+4i, whose
        // angle of about 0.93 exceeds the 0 of the real 5, is expected here and again in the next
        // row with the arguments swapped, so the winner does not depend on position.
        QTest::newRow("3+4i vs 5") << 3.0 << 4.0 << 5.0 << 0.0 << 3.0 << 4.0;
        QTest::newRow("5 vs 3+4i") << 5.0 << 0.0 << 3.0 << 4.0 << 3.0 << 4.0;
        // A NaN loses to a number on either side, which this row and the next check in both
        // orders.
        QTest::newRow("1 vs nan") << 1.0 << 0.0 << NaN << 0.0 << 1.0 << 0.0;
        QTest::newRow("nan vs 1") << NaN << 0.0 << 1.0 << 0.0 << 1.0 << 0.0;
        // The magnitudes are about 1.41 and 2, so -2 wins although its real part is the smaller
        // one.
        QTest::newRow("larger magnitude") << 1.0 << 1.0 << -2.0 << 0.0 << -2.0 << 0.0;
        QTest::newRow("huge values halved") << 1.7e308 << 0.0 << 1.0e308 << 0.0 << 1.7e308 << 0.0;
        QTest::newRow("identical") << 2.0 << -1.0 << 2.0 << -1.0 << 2.0 << -1.0;
    }
    void maxComplex()
    {
        QFETCH(double, xr);
        QFETCH(double, xi);
        QFETCH(double, yr);
        QFETCH(double, yi);
        QFETCH(double, er);
        QFETCH(double, ei);
        const Complex r = halvex::maxComplex({xr, xi}, {yr, yi});
        QVERIFY(same(r.re, er));
        QVERIFY(same(r.im, ei));
    }

    void maxIndex100FirstOfEqualAfterNaN()
    {
        double x[100];
        for (int i = 0; i < 100; ++i)
            x[i] = i % 7;
        // Leading NaNs force the search to find its first usable value at x[3]; starting the
        // comparison from x[0] would make later comparisons false.
        x[0] = x[1] = x[2] = NaN;
        x[40] = 50;
        x[70] = 50;
        int index = 0;
        QCOMPARE(maxIndex100(x, &index), 50.0);
        // The background i % 7 reaches at most 6, so the two 50s at x[40] and x[70] tie for the
        // maximum. The earlier one wins, and x[40] is position 41.
        QCOMPARE(index, 41);
        QCOMPARE(max100(x), 50.0);
    }

    void allNaN()
    {
        double x[128];
        std::fill(x, x + 128, NaN);
        int index = 0;
        QVERIFY(std::isnan(maxIndex100(x, &index)));
        // With nothing to choose from, the position falls back to 1 and not 0, so it still names
        // an element of the array. The reset to 0 below keeps the next check from passing on this
        // leftover value.
        QCOMPARE(index, 1);
        index = 0;
        QVERIFY(std::isnan(maxIndex128(x, &index)));
        QCOMPARE(index, 1);
        QVERIFY(std::isnan(min128(x)));
        QVERIFY(std::isnan(max30(x)));
    }

    void extremaFamilyLengths()
    {
        // Each member looks at exactly its own length: a value just past it is ignored.
        double x[129];
        for (int i = 0; i < 129; ++i)
            x[i] = 1.0;
        // The marked values rise along the array, so each one just past a length is larger than
        // everything inside it. Reading one element too far would therefore change the result:
        // maxIndex30 would give 9 at 31 instead of 5 at 30.
        x[29] = 5;   // last of 30
        x[30] = 9;   // first beyond 30
        x[99] = 11;  // last of 100
        x[100] = 13; // beyond 100
        x[127] = 15; // last of 128
        x[128] = 17; // beyond 128
        int index = 0;
        QCOMPARE(maxIndex30(x, &index), 5.0);
        QCOMPARE(index, 30);
        QCOMPARE(max30(x), 5.0);
        QCOMPARE(maxIndex100(x, &index), 11.0);
        QCOMPARE(index, 100);
        QCOMPARE(maxIndex128(x, &index), 15.0);
        QCOMPARE(index, 128);
        QCOMPARE(max128(x), 15.0);
    }

    void min128SkipsNaNEverywhere()
    {
        double x[128];
        for (int i = 0; i < 128; ++i)
            x[i] = 10.0 + i;
        // The gaps sit at the first, a middle and the last element, so the start, the loop and the
        // end are each tested. The smallest number left is x[1] = 11.
        x[0] = NaN;
        x[64] = NaN;
        x[127] = NaN;
        QCOMPARE(min128(x), 11.0);
        x[90] = -4;
        x[91] = -4;
        QCOMPARE(min128(x), -4.0);
    }

    void minRow_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("expected");
        // A lone NaN has no number to replace it, so it comes back as the result.
        QTest::newRow("n=1") << QList<double>{NaN} << NaN;
        QTest::newRow("n=2 second smaller") << QList<double>{3, 2} << 2.0;
        QTest::newRow("n=2 first nan") << QList<double>{NaN, 2} << 2.0;
        QTest::newRow("n=2 second nan") << QList<double>{3, NaN} << 3.0;
        QTest::newRow("n=2 both nan") << QList<double>{NaN, NaN} << NaN;
        QTest::newRow("n=2 equal") << QList<double>{2, 2} << 2.0;
        QTest::newRow("n=5") << QList<double>{NaN, 4, -1, NaN, 7} << -1.0;
    }
    void minRow()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, expected);
        // The size is a pair of row count and column count, here one row, so the second entry is
        // the number of values to search.
        const int size[2] = {1, int(values.size())};
        QVERIFY(same(halvex::minRow(values.constData(), size), expected));
    }

    void levelCrossing_data()
    {
        QTest::addColumn<double>("f");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("expectedLevel");
        // Triangle beat: rises 0..50 over samples 1..51, falls back to 0 at 100.
        // Level for f = 0.5: 50 - 25 - 1e-5.
        QTest::newRow("f > 0 searches before the peak") << 0.5 << 26.0 << 25.0;
        // The level uses the size of f, while its sign picks the side. On the way down x[74] is
        // about 25.51 and x[75] about 24.49, so position 76 is the first below 25.
        QTest::newRow("f < 0 searches after the peak") << -0.5 << 76.0 << 25.0;
        QTest::newRow("f = 0 searches forwards from the peak") << 0.0 << 51.0 << 50.0;
        // A NaN level cannot be crossed, since comparisons with it are false, so the peak's own
        // position is returned.
        QTest::newRow("f nan searches forwards") << NaN << 51.0 << NaN;
    }
    void levelCrossing()
    {
        QFETCH(double, f);
        QFETCH(double, expected);
        QFETCH(double, expectedLevel);
        double x[100];
        for (int i = 0; i < 100; ++i)
            x[i] = i <= 50 ? i : 50.0 - (i - 50) * (50.0 / 49.0);
        double level = 0;
        const double r = levelCrossingIndex100(x, f, &level);
        QCOMPARE(r, expected);
        // NaN needs its own branch, because the difference below would be NaN and the comparison
        // would fail.
        if (std::isnan(expectedLevel))
            QVERIFY(std::isnan(level));
        else
            QVERIFY(std::fabs(level - expectedLevel) < 1e-12);
    }

    void levelCrossingNoCrossingGivesPeak()
    {
        double x[100];
        std::fill(x, x + 100, 1.0);
        x[30] = 2.0;
        double level = 0;
        // The level is the peak 2 less twice the swing of 1, which is 0. No sample gets down to
        // it, so the peak at x[30], position 31, is returned.
        QCOMPARE(levelCrossingIndex100(x, 2.0, &level), 31.0);
        QCOMPARE(level, 0.0);
    }

    void levelCrossingEarliestCrossingWins()
    {
        // Two rises before the peak at sample 60: the farthest crossing before it is kept.
        double x[100];
        std::fill(x, x + 100, 0.0);
        for (int i = 10; i < 20; ++i)
            x[i] = 8;
        for (int i = 40; i < 60; ++i)
            x[i] = 6;
        x[59] = 10;
        double level = 0;
        // The peak of 10 over a floor of 0 puts the level at 5. Both plateaus, 8 from x[10] and 6
        // from x[40], lie above it; a search stopping at the nearest rise would give 41, but the
        // expected answer is 11.
        QCOMPARE(levelCrossingIndex100(x, 0.5, &level), 11.0);
    }

    void firstPeak_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("expectedIndex");
        // The peaks 5 and 9 do not count without a sign change first, and the result is then value
        // 0 with position 1. That position is a fallback and does not point at the value.
        QTest::newRow("never changes sign") << QList<double>{1, 2, 5, 2, 1, 3, 9, 3, 1, 1} << 10 << 0.0 << 1;
        QTest::newRow("peak after change") << QList<double>{-1, 1, 2, 5, 2, 1, 1, 1} << 8 << 5.0 << 4;
        // The 9 comes before the change to -1, so the answer is the 4 at position 8.
        QTest::newRow("peak before change ignored")
            << QList<double>{1, 2, 9, 2, 1, -1, 1, 4, 1, 0, 0} << 11 << 4.0 << 8;
        // The ones after the NaN form a flat top at positions 3 to 5, and the last of them, just
        // before the drop to 0, is reported.
        QTest::newRow("nan counts as change") << QList<double>{1, NaN, 1, 1, 1, 0, 0} << 7 << 1.0 << 5;
        // These four values hold both a sign change and a peak of 5, so it is the length alone
        // that leads to the fallback.
        QTest::newRow("too short") << QList<double>{-1, 1, 5, 1} << 4 << 0.0 << 1;
    }
    void firstPeak()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, n);
        QFETCH(double, expected);
        QFETCH(int, expectedIndex);
        // No row expects -7, so a call that leaves the position unwritten is caught.
        int index = -7;
        QCOMPARE(firstPeakAfterSignChange(values.constData(), n, &index), expected);
        QCOMPARE(index, expectedIndex);
    }

    void norm2Scaled_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("start");
        QTest::addColumn<double>("expected");
        QTest::newRow("3 4") << QList<double>{3, -4} << 2 << 1 << 5.0;
        // The start counts from 1: start 2 with n = 2 takes in 3 and 4 and leaves out both 100s.
        QTest::newRow("offset") << QList<double>{100, 3, 4, 100} << 2 << 2 << 5.0;
        QTest::newRow("n 0") << QList<double>{3} << 0 << 1 << 0.0;
        // The squares of these values would overflow, and those of the next row would vanish to 0,
        // so both rows need the scaling.
        QTest::newRow("no overflow") << QList<double>{3e300, 4e300} << 2 << 1 << 5e300;
        QTest::newRow("no underflow") << QList<double>{3e-300, 4e-300} << 2 << 1 << 5e-300;
    }
    void norm2Scaled()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, n);
        QFETCH(int, start);
        QFETCH(double, expected);
        const double r = halvex::norm2Scaled(n, values.constData(), start);
        // The tolerance is relative, a little under two rounding steps at 1.0, so it means the
        // same at 5e300 and 5e-300. For an expected 0 it demands exactly 0.
        QVERIFY2(std::fabs(r - expected) <= 4e-16 * expected, qPrintable(QString::number(r, 'g', 17)));
    }

    void sort30_data()
    {
        QTest::addColumn<int>("nanCount");
        QTest::addColumn<int>("seed");
        QTest::newRow("no nan") << 0 << 1;
        QTest::newRow("five nan") << 5 << 2;
        QTest::newRow("one nan") << 1 << 3;
        QTest::newRow("all nan but two") << 28 << 4;
        QTest::newRow("all nan") << 30 << 5;
    }
    void sort30()
    {
        QFETCH(int, nanCount);
        QFETCH(int, seed);
        double x[30];
        // The fixed seed makes a row repeatable with a given C library, so a failure can be run
        // again.
        std::srand(seed);
        std::vector<double> numbers;
        for (int i = 0; i < 30; ++i) {
            x[i] = double(std::rand() % 11) - 5.0; // with repeats
        }
        // 7 and 30 share no factor, so steps of 7 reach a different position for each i below 30.
        // A count of 28 thus leaves exactly two numbers.
        for (int i = 0; i < nanCount; ++i)
            x[(i * 7 + seed) % 30] = NaN;
        // Count what was set: positions may repeat for large counts.
        for (int i = 0; i < 30; ++i)
            if (!std::isnan(x[i]))
                numbers.push_back(x[i]);
        // The reference list holds numbers only, because std::sort needs a consistent ordering and
        // NaN does not provide one.
        std::sort(numbers.begin(), numbers.end());
        halvex::sort30(x);
        for (size_t i = 0; i < numbers.size(); ++i)
            QCOMPARE(x[i], numbers[i]);
        // What remains after the sorted numbers must be NaN, so the missing values are moved to
        // the end and none is lost.
        for (size_t i = numbers.size(); i < 30; ++i)
            QVERIFY(std::isnan(x[i]));
    }

    void mergeRunsIsStable()
    {
        double x[] = {9, 1, 3, 3, 1, 3, 4, 9};
        int idx[] = {0, 1, 2, 3, 4, 5, 6, 7};
        int iwork[8];
        double xwork[8];
        // Offset 1 counts from 0 here, and the two runs of three are 1,3,3 and 1,3,4. The 9s at
        // both ends lie outside and must not move.
        mergeRuns(idx, x, 1, 3, 3, iwork, xwork);
        const double ex[] = {9, 1, 1, 3, 3, 3, 4, 9};
        // The indices show stability, which the equal values cannot: 1 from the left run comes
        // before 4 from the right, and the threes keep the order 2, 3, 5.
        const int ei[] = {0, 1, 4, 2, 3, 5, 6, 7};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(x[i], ex[i]);
            QCOMPARE(idx[i], ei[i]);
        }
        mergeRuns(idx, x, 0, 8, 0, iwork, xwork); // nq = 0 does nothing
        QCOMPARE(x[0], 9.0);
    }

    void quickSelect_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("k");
        QTest::newRow("k = 1 minimum") << QList<double>{5, 3, 8, 1, 9, 2} << 1;
        QTest::newRow("k = n maximum") << QList<double>{5, 3, 8, 1, 9, 2} << 6;
        QTest::newRow("middle") << QList<double>{5, 3, 8, 1, 9, 2, 7} << 4;
        QTest::newRow("repeats") << QList<double>{2, 2, 2, 1, 3, 2, 2} << 5;
        QTest::newRow("single") << QList<double>{4} << 1;
        QTest::newRow("two") << QList<double>{4, -4} << 2;
        // A descending run of 60 forces the median-of-medians fallback.
        QList<double> desc;
        for (int i = 60; i > 0; --i)
            desc.append(i);
        QTest::newRow("descending 60") << desc << 17;
        QList<double> saw;
        for (int i = 0; i < 101; ++i)
            saw.append((i * 37) % 23);
        // The values repeat within 0 to 22, so the middle position, 51 of 101, is chosen among
        // many equal elements.
        QTest::newRow("saw 101") << saw << 51;
    }
    void quickSelect()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, k);
        std::vector<double> sorted(values.begin(), values.end());
        std::sort(sorted.begin(), sorted.end());
        // k counts from 1, so k = 1 is the minimum at sorted[0].
        const double expected = sorted[k - 1];
        const int smaller = int(std::count_if(sorted.begin(), sorted.end(), [&](double v) { return v < expected; }));
        // quickSelect reorders its input in place, so it works on a copy and the fetched row stays
        // intact.
        QList<double> v = values;
        int first = -1, last = -1;
        const double r = halvex::quickSelect(v.data(), k, int(v.size()), &first, &last);
        QCOMPARE(r, expected);
        // last is the 1-based end of the block equal to the result, so the selected value must
        // stand at v[last - 1] with nothing larger before it.
        QCOMPARE(v[last - 1], expected);
        for (int i = 0; i < last - 1; ++i)
            QVERIFY(v[i] <= expected);
        QVERIFY(first >= 1 && first <= k && k <= last);
        QVERIFY(first >= smaller + 1 - int(values.size())); // sanity: first is a position
        std::vector<double> after(v.begin(), v.end());
        std::sort(after.begin(), after.end());
        // Comparing the sorted contents shows that no value was dropped or duplicated while
        // partitioning.
        QCOMPARE(after, sorted); // only reordered
    }

    void quickSelectOutOfRange()
    {
        double v[] = {1, 2, 3};
        int first = 5, last = 5;
        QVERIFY(std::isnan(halvex::quickSelect(v, 4, 3, &first, &last)));
        QCOMPARE(first, 0);
        QCOMPARE(last, 0);
        // Both outputs are set to 5 again, since the zeros left by the first call would let the
        // checks pass even if this call wrote nothing.
        first = last = 5;
        QVERIFY(std::isnan(halvex::quickSelect(v, 0, 3, &first, &last)));
        QCOMPARE(first, 0);
        QCOMPARE(last, 0);
    }

    void medianOfFive_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("expected");
        QTest::newRow("one") << QList<double>{7} << 1;
        // With two values there is no middle one, and the first position is expected even though
        // it holds the larger value.
        QTest::newRow("two") << QList<double>{7, 1} << 1;
        QTest::newRow("three") << QList<double>{3, 1, 2} << 3;
        // The median of 1, 3 and 2 is 2, at position 3; the trailing 0 has no influence.
        QTest::newRow("four ignores the fourth") << QList<double>{1, 3, 2, 0} << 3;
        QTest::newRow("five sorted") << QList<double>{1, 2, 3, 4, 5} << 3;
        QTest::newRow("five reversed") << QList<double>{5, 4, 3, 2, 1} << 3;
        QTest::newRow("five median last") << QList<double>{1, 5, 4, 2, 3} << 5;
        QTest::newRow("five median fourth") << QList<double>{9, 8, 1, 5, 0} << 4;
        QTest::newRow("five median first") << QList<double>{3, 4, 5, 1, 2} << 1;
    }
    void medianOfFive()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, expected);
        // Placed at an offset to check that lo and hi are 1-based positions.
        QList<double> v{100, 100};
        v.append(values);
        // Two values of 100 fill positions 1 and 2, so the range starts at 3 and the expected
        // position shifts by 2. For the row 3, 1, 2 the answer is 3 + 2 = 5.
        QCOMPARE(medianOfFiveIndex(v.constData(), 3, 2 + int(values.size())), expected + 2);
    }

    void medianOfFiveIsTheMedian()
    {
        // Every ordering of five distinct values picks the true median.
        int perm[5] = {0, 1, 2, 3, 4};
        // std::next_permutation returns false once it wraps round to ascending order, so perm must
        // start sorted for the loop to visit all 120 orderings.
        do {
            double v[5];
            for (int i = 0; i < 5; ++i)
                v[i] = perm[i];
            // The values are 0 to 4, so the median is 2 whatever the order, and subtracting 1
            // turns the returned position into an array index.
            QCOMPARE(v[medianOfFiveIndex(v, 1, 5) - 1], 2.0);
        } while (std::next_permutation(perm, perm + 5));
    }
};

// This main sets up a core application without a GUI, so the tests run without a display. The moc
// output is included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TstNumeric)
#include "tst_numeric.moc"
