// Growable arrays, resampling, diameter-to-pressure conversion, NaN-aware
// reductions, smoothing and rescaling of the diameter analysis.
#include "diameter/signal.h"
#include "fixtures.h"

#include <QTest>

using namespace halvex::diameter;
using namespace diametertest;

// Exercises the array type and the numeric helpers that the diameter analysis is built on, mostly
// as tables of short inputs with exact results. Inputs are turned into row or column arrays,
// passed to one helper and read back as plain lists for comparison. Much of the attention goes to
// the edges: NaN among the values, constant or empty input, ties and very large numbers. Indices
// returned by the helpers count from 1, and matrices are stored column by column.
class TestDiameterSignal : public QObject
{
    Q_OBJECT

private slots:
    void capacityGrowth_data()
    {
        QTest::addColumn<int>("created");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<int>>("capacities");
        // Capacity starts at 16 and doubles until the request fits: 17 needs 32, and 1000 goes
        // through 32, 64, 128, 256 and 512 to 1024.
        QTest::newRow("empty to one") << 0 << QList<int>{1} << QList<int>{16};
        QTest::newRow("16 to 17") << 0 << QList<int>{16, 17} << QList<int>{16, 32};
        QTest::newRow("16 to 1000") << 0 << QList<int>{16, 1000} << QList<int>{16, 1024};
        // Doubling starts from the present capacity, not from a power of two: 21 elements need 40
        // and 41 need 80.
        QTest::newRow("created 20 grows by doubling") << 20 << QList<int>{21, 41} << QList<int>{40, 80};
        // 100 elements lead to a capacity of 128, and going down to 3 leaves it there, so later
        // growth up to 128 needs no new buffer.
        QTest::newRow("shrinking keeps the buffer") << 0 << QList<int>{100, 3} << QList<int>{128, 128};
    }
    void capacityGrowth()
    {
        QFETCH(int, created);
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, capacities);
        DoubleArray a;
        if (created > 0) {
            // A created array holds exactly its elements: growth starts from 20.
            DoubleArray exact = DoubleArray::fromBuffer(std::vector<double>(size_t(created), 1.0).data(), created);
            a = std::move(exact);
            QCOMPARE(a.allocatedSize(), created);
        }
        for (int i = 0; i < steps.size(); ++i) {
            a.resize1(steps[i]);
            QCOMPARE(a.numel(), steps[i]);
            QCOMPARE(a.allocatedSize(), capacities[i]);
        }
    }
    void capacityCeiling()
    {
        // Doubling 2^30 would give 2^31, one more than an int can hold, so the capacity stops at
        // INT_MAX. The second check shows that 16 is the smallest capacity even when nothing is
        // needed.
        QCOMPARE(grownCapacity(1073741824, 1073741825), INT_MAX);
        QCOMPARE(grownCapacity(0, 0), 16);
    }
    void growthKeepsElements()
    {
        DoubleArray a;
        a.resize1(3);
        a[0] = 1;
        a[1] = 2;
        a[2] = 3;
        // Three elements have a capacity of 16 and 40 need 64, so the buffer is replaced here and
        // the old elements must be carried over.
        a.resize1(40);
        QCOMPARE(a[0], 1.0);
        QCOMPARE(a[2], 3.0);
    }
    void borrowedBufferIsLeftAlone()
    {
        double buffer[4] = {1, 2, 3, 4};
        {
            DoubleArray a = DoubleArray::borrow(buffer, 4);
            QVERIFY(!a.canFreeData());
            DoubleArray b = std::move(a);
            QCOMPARE(a.data(), nullptr);
            QCOMPARE(b.data(), buffer);
        }
        QCOMPARE(buffer[3], 4.0);
    }

    void differences()
    {
        DoubleArray out;
        // One element has no differences, but the result keeps its orientation: a row gives 1 x 0.
        diffColumn(column({5}), out);
        QCOMPARE(out.numel(), 0);
        diffRow(row({5}), out);
        QCOMPARE(out.size(0), 1);
        QCOMPARE(out.size(1), 0);
        diffRow(row({1, 4, 2}), out);
        // The parentheses keep the comma inside the braces from splitting the macro argument.
        QCOMPARE(values(out), (Values{3, -2}));
    }

    void grid_data()
    {
        QTest::addColumn<double>("tEnd");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("last");
        // The step is 1 / 128 s and both ends are included, so 1 s gives 128 steps and 129 points.
        QTest::newRow("on the grid") << 1.0 << 129 << 1.0;
        // 0.01 s is 1.28 steps and 0.0117 s is 1.4976. Only whole steps count, so both grids end
        // at the second point.
        QTest::newRow("short") << 0.01 << 2 << 0.0078125;
        QTest::newRow("rounded up end") << 0.0117 << 2 << 0.0078125;
        // Zero still gives the starting point, while a negative end gives no points.
        QTest::newRow("zero") << 0.0 << 1 << 0.0;
        QTest::newRow("negative") << -1.0 << 0 << 0.0;
    }
    void grid()
    {
        QFETCH(double, tEnd);
        QFETCH(int, count);
        QFETCH(double, last);
        DoubleArray g;
        resampleGrid(tEnd, g);
        QCOMPARE(g.numel(), count);
        if (count > 0) {
            QCOMPARE(g[0], 0.0);
            QCOMPARE(g[count - 1], last);
        }
        for (int k = 1; k < count; ++k)
            QVERIFY(std::fabs(g[k] - g[k - 1] - 0.0078125) < 1e-12);
    }

    void resampling_data()
    {
        QTest::addColumn<Values>("times");
        QTest::addColumn<Values>("diameters");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        Values t, d;
        for (int i = 0; i <= 100; ++i) {
            t << i * 10.0;
            d << i * 10.0; // the diameter equals the time in ms: values show the grid
        }
        // Times must strictly increase; otherwise the result is empty rather than partly filled.
        QTest::newRow("repeated time") << Values{0, 10, 10, 20} << Values{1, 2, 3, 4} << 0 << 0.0 << 0.0;
        QTest::newRow("backward time") << Values{0, 20, 10} << Values{1, 2, 3} << 0 << 0.0 << 0.0;
        // NaN times are dropped before the order is checked, so the step from 20 back to 10 is
        // found although a NaN lies between them.
        QTest::newRow("hidden backward step") << Values{0, 20, NaN, 10} << Values{1, 2, 3, 4} << 0 << 0.0 << 0.0;
        QTest::newRow("one valid time") << Values{NaN, 10, NaN} << Values{1, 2, 3} << 0 << 0.0 << 0.0;
        QTest::newRow("0 to 1000 ms") << t << d << 129 << 0.0 << 1000.0;
        // Both axes move by 500 ms. A first value of 500 shows that the grid begins at the first
        // time stamp, not at zero.
        Values late = t, lateD = d;
        for (double &v : late)
            v += 500;
        for (double &v : lateD)
            v += 500;
        QTest::newRow("starts at 500 ms") << late << lateD << 129 << 500.0 << 1500.0;
        // Without the time at 500 ms, the points at 490 and 510 ms become neighbours. The data is
        // a straight line, so interpolating across the wider interval changes neither the count
        // nor the end values.
        Values gap = t;
        gap[50] = NaN;
        QTest::newRow("NaN time bridged") << gap << d << 129 << 0.0 << 1000.0;
        // Grid points 63, 64 and 65 lie at 492.19, 500 and 507.81 ms and would need the missing
        // diameter; 62 and 66, at 484.38 and 515.63 ms, do not. The remaining 126 samples close up
        // without a NaN.
        Values hole = d;
        hole[50] = NaN;
        // The grid points of the two intervals beside 500 ms (490..510) are dropped.
        QTest::newRow("NaN diameter") << t << hole << 129 - 3 << 0.0 << 1000.0;
    }
    void resampling()
    {
        QFETCH(Values, times);
        QFETCH(Values, diameters);
        QFETCH(int, count);
        QFETCH(double, first);
        QFETCH(double, last);
        DoubleArray signal;
        resampleDiameterWave(column(diameters), column(times), signal);
        QCOMPARE(signal.numel(), count);
        if (count > 0) {
            QVERIFY(same(signal[0], first, 1e-9));
            QVERIFY(same(signal[count - 1], last, 1e-9));
            for (int i = 0; i < count; ++i)
                QVERIFY(!std::isnan(signal[i]));
        }
    }
    void interpolationOfDescendingPoints()
    {
        // The points run from high to low x, so they have to be reordered before the search. A
        // query at the end point 2 counts as inside; 3 lies outside and gives NaN, not an
        // extrapolated value.
        const double x[3] = {2, 1, 0}, y[3] = {20, 10, 0}, q[3] = {0.5, 2, 3};
        double out[3];
        interpLinear(x, y, 3, q, 3, out);
        QCOMPARE(out[0], 5.0);
        QCOMPARE(out[1], 20.0);
        QVERIFY(std::isnan(out[2]));
        QCOMPARE(x[0], 2.0); // the caller's arrays stay as they were
    }

    void rescale_data()
    {
        QTest::addColumn<Values>("x");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<Values>("expected");
        QTest::newRow("ramp") << Values{1, 2, 3} << 80.0 << 120.0 << Values{80, 100, 120};
        // A range of zero cannot be divided by, so a constant input becomes the low end.
        QTest::newRow("constant") << Values{5, 5} << 80.0 << 120.0 << Values{80, 80};
        QTest::newRow("NaN kept") << Values{NaN, 1, 3} << 0.0 << 1.0 << Values{NaN, 0, 1};
        QTest::newRow("negative values") << Values{-4, -2, -3} << 0.0 << 10.0 << Values{0, 10, 5};
        QTest::newRow("empty") << Values{} << 0.0 << 1.0 << Values{};
    }
    void rescale()
    {
        QFETCH(Values, x);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(Values, expected);
        DoubleArray a = row(x);
        rescaleRange(a, low, high);
        QVERIFY2(sameValues(values(a), expected), qPrintable(QTest::toString(values(a))));
    }

    void levelEnds_data()
    {
        QTest::addColumn<Values>("x");
        QTest::addColumn<Values>("expected");
        // The peak 5 splits the beat. On the left, 1..5 is stretched to 0..5, so 2 becomes (2 - 1)
        // / 4 * 5 = 1.25 and 1 becomes 0. The right side already reaches the minimum 0, and the 4
        // that rises after it is flattened to 0.
        QTest::newRow("both sides to the minimum") << Values{2, 1, 5, 3, 0, 4} << Values{1.25, 0, 5, 3, 0, 0};
        // With nothing but padding after the peak there is no second side to level, so the beat
        // stays as it is.
        QTest::newRow("peak last") << Values{2, 1, 5} << Values{2, 1, 5};
        QTest::newRow("peak before padding") << Values{3, 1, 5, NaN} << Values{3, 1, 5, NaN};
        QTest::newRow("no number") << Values{NaN, NaN} << Values{NaN, NaN};
    }
    void levelEnds()
    {
        QFETCH(Values, x);
        QFETCH(Values, expected);
        DoubleArray a = row(x);
        levelBeatEnds(a);
        QVERIFY2(sameValues(values(a), expected), qPrintable(QTest::toString(values(a))));
    }

    void conversion_data()
    {
        QTest::addColumn<Values>("x");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<Values>("expected");
        // The exponent follows the square of the diameter: for 2 between 1 and 3 it is (4 - 1) /
        // (9 - 1) = 0.375 of log(120 / 80), which gives about 93.1. The halfway value 100 would
        // mean a linear conversion.
        QTest::newRow("model 3 default") << Values{1, 3, 2} << 3 << false
                                         << Values{80, 120, 80 * std::exp(0.375 * std::log(1.5))};
        QTest::newRow("model 3 calibrated 140/70") << Values{1, 3} << 3 << true << Values{70, 140};
        // Equal samples leave no range to fit the exponential to, so the result is NaN; model 6
        // handles its single sample differently and returns 80.
        QTest::newRow("model 3 constant") << Values{2, 2, 2} << 3 << false << Values{NaN, NaN, NaN};
        QTest::newRow("model 6 half-step shift")
            << Values{80, 100, 120, NaN} << 6 << false << Values{80, 100, 120, NaN};
        QTest::newRow("model 6 one sample") << Values{90, NaN} << 6 << false << Values{80, NaN};
        QTest::newRow("no number copied") << Values{NaN, NaN} << 3 << false << Values{NaN, NaN};
        QTest::newRow("unknown model") << Values{1, 2} << 5 << false << Values{NaN, NaN};
    }
    void conversion()
    {
        QFETCH(Values, x);
        QFETCH(int, model);
        QFETCH(bool, calibrated);
        QFETCH(Values, expected);
        DoubleArray out;
        if (calibrated)
            areaToPressureCalibrated(row(x), 140, 70, model, out);
        else
            areaToPressureDefault(row(x), model, out);
        QVERIFY2(sameValues(values(out), expected, 1e-9), qPrintable(QTest::toString(values(out))));
    }

    void reductions()
    {
        int i = 0;
        // Of two equal minima the first is reported, and its index counts the leading NaN:
        // position 3.
        QCOMPARE(minRowIndex(row({NaN, 3, 1, 1}), &i), 1.0);
        QCOMPARE(i, 3);
        QVERIFY(std::isnan(maxRow(row({NaN, NaN}))));
        QCOMPARE(maxRow(row({NaN, 2})), 2.0);
        QCOMPARE(maxColumnIndex(column({NaN, 2, 5, 5}), &i), 5.0);
        QCOMPARE(i, 3);
        DoubleArray m, out;
        m.resize2(3, 2);
        // Stored by columns, so the first column is 1, NaN, 3 with mean 2 and maximum 3, and the
        // second holds only NaN.
        const double cells[6] = {1, NaN, 3, NaN, NaN, NaN};
        std::copy(cells, cells + 6, m.data());
        columnMeanOmitNaN(m, out);
        QVERIFY(sameValues(values(out), Values{2, NaN}));
        columnMax(m, out);
        QVERIFY(sameValues(values(out), Values{3, NaN}));
        // Without rows there is still one result per column, each NaN.
        m.resize2(0, 2);
        columnMeanOmitNaN(m, out);
        QVERIFY(sameValues(values(out), Values{NaN, NaN}));
    }
    void medians_data()
    {
        QTest::addColumn<Values>("x");
        QTest::addColumn<double>("omitNaN");
        QTest::addColumn<double>("strict");
        // Without the NaN the sorted values are 1, 2, 3, 4 and the median is 2.5. The strict
        // version lets a single NaN decide the result.
        QTest::newRow("even with NaN") << Values{4, NaN, 1, 3, 2} << 2.5 << NaN;
        QTest::newRow("only NaN") << Values{NaN} << NaN << NaN;
        QTest::newRow("empty") << Values{} << NaN << NaN;
        QTest::newRow("even") << Values{4, 1, 3, 2} << 2.5 << 2.5;
        QTest::newRow("odd with NaN") << Values{3, NaN, 1} << 2.0 << NaN;
        QTest::newRow("mixed signs") << Values{-3, 5} << 1.0 << 1.0;
        QTest::newRow("many with ties") << Values{5, 1, 5, 2, 5, 3, 9, 5, 0} << 5.0 << 5.0;
    }
    void medians()
    {
        QFETCH(Values, x);
        QFETCH(double, omitNaN);
        QFETCH(double, strict);
        QVERIFY(same(medianOmitNaN(row(x)), omitNaN, 0));
        QVERIFY(same(medianOmitNaNColumn(column(x)), omitNaN, 0));
        QVERIFY(same(medianRow(row(x)), strict, 0));
    }
    void medianValidLengthSkipsEmptyRows()
    {
        DoubleArray m;
        m.resize2(3, 120);
        m.fill(NaN);
        for (int c = 0; c < 100; ++c)
            m.at(0, c) = 1;
        for (int c = 0; c < 120; ++c)
            m.at(1, c) = 1;
        // The valid lengths are 100, 120 and 0. Leaving the empty row out gives (100 + 120) / 2 =
        // 110; counting it would give 100.
        QCOMPARE(medianValidLength(m), 110.0);
        m.fill(NaN);
        QVERIFY(std::isnan(medianValidLength(m)));
    }

    void movingAverage_data()
    {
        QTest::addColumn<Values>("x");
        QTest::addColumn<Values>("expected");
        QTest::newRow("3") << Values{3, 6, 9} << Values{3, 6, 9};
        // The window of five shrinks symmetrically near the ends: the first and last samples stand
        // alone and their neighbours average three, here (0 + 3 + 6) / 3 = 3 and (3 + 6 + 12) / 3
        // = 7.
        QTest::newRow("4") << Values{0, 3, 6, 12} << Values{0, 3, 7, 12};
        QTest::newRow("5") << Values{0, 0, 5, 0, 0} << Values{0, 5.0 / 3, 1, 5.0 / 3, 0};
        QTest::newRow("6") << Values{0, 0, 10, 0, 0, 0} << Values{0, 10.0 / 3, 2, 2, 0, 0};
        QTest::newRow("ramp") << Values{1, 2, 3, 4, 5, 6, 7} << Values{1, 2, 3, 4, 5, 6, 7};
        // The NaN at position 7 is inside the windows of 5, 6 and 7. The window of 4 ends at 6 and
        // stays a number.
        QTest::newRow("NaN spreads") << Values{1, 1, 1, 1, 1, 1, NaN} << Values{1, 1, 1, 1, NaN, NaN, NaN};
    }
    void movingAverage()
    {
        QFETCH(Values, x);
        QFETCH(Values, expected);
        DoubleArray y;
        movingAverage5(column(x), y);
        QVERIFY2(sameValues(values(y), expected, 1e-12), qPrintable(QTest::toString(values(y))));
    }
    void unitRescale_data()
    {
        QTest::addColumn<Values>("x");
        QTest::addColumn<Values>("expected");
        QTest::newRow("constant") << Values{3, 3, 3} << Values{0, 0, 0};
        QTest::newRow("negative") << Values{-3, -1} << Values{0, 1};
        QTest::newRow("NaN kept") << Values{2, 4, NaN, 3} << Values{0, 1, NaN, 0.5};
        // Values near 1e300 would overflow if they were squared or multiplied; the scaling may
        // only use differences and quotients.
        QTest::newRow("large") << Values{1e300, 3e300, 2e300} << Values{0, 1, 0.5};
    }
    void unitRescale()
    {
        QFETCH(Values, x);
        QFETCH(Values, expected);
        DoubleArray y;
        rescaleToUnit(column(x), y);
        QVERIFY2(sameValues(values(y), expected, 1e-12), qPrintable(QTest::toString(values(y))));
        // The limits are checked without tolerance, so rounding must not carry a result even
        // slightly outside 0..1.
        for (double v : values(y))
            QVERIFY(std::isnan(v) || (v >= 0 && v <= 1));
    }
    void rounding()
    {
        QCOMPARE(roundHalfAway(2.5), 3.0);
        QCOMPARE(roundHalfAway(-2.5), -3.0);
        // -0.3 becomes negative zero; comparing with 0.0 would not show whether the sign was kept.
        QVERIFY(std::signbit(roundHalfAway(-0.3)));
        // This is 2^52 + 1, where doubles are spaced 1 apart. Adding 0.5 and taking the floor
        // would yield the next even number, so a value this large has to be returned as it is.
        QCOMPARE(roundHalfAway(4503599627370497.0), 4503599627370497.0);
        QVERIFY(std::isnan(roundHalfAway(NaN)));
    }
};

QTEST_GUILESS_MAIN(TestDiameterSignal)
#include "tst_diametersignal.moc"
