// Peak finder, pulse feet, beat detection and the beat-tail cross-fade.
#include "diameter/peaks.h"
#include "diameter/signal.h"
#include "fixtures.h"
#include "syntheticdiameter.h"

#include <QTest>

using namespace halvex::diameter;
using namespace diametertest;

namespace {

// Checks peak finding, pulse feet, beat detection and the cross-fade against results that can be
// worked out by hand. Qt Test calls a slot once for each row added by the slot of the same name
// with _data. Synthetic recordings pass through resampleDiameterWave before detectBeats, whose
// matrix holds one beat per row, padded with NaN; a rejected beat stays as a row that starts with
// NaN. Peak and foot positions count from 1, while the C++ arrays are indexed from 0. The last
// cross-fade test takes its beat from a detected row, so it also depends on detection.
DoubleArray resampled(double heartRate, double seconds)
{
    const Wave w = syntheticDiameter(heartRate, seconds, 128.0);
    DoubleArray signal;
    resampleDiameterWave(column(Values(w.diameter.begin(), w.diameter.end())),
                         column(Values(w.timesMs.begin(), w.timesMs.end())), signal);
    return signal;
}

// Positions count from 1 like those findPeaks returns, so position 10 fills v[9]. The samples
// between stay 0, which makes the prominence of a positive spike equal to its height.
Values spikes(int n, const QList<int> &positions, const Values &heights)
{
    Values v(n, 0.0);
    for (int i = 0; i < positions.size(); ++i)
        v[positions[i] - 1] = heights[i];
    return v;
}

} // namespace

class TestDiameterBeats : public QObject
{
    Q_OBJECT

private slots:
    void peaks_data()
    {
        QTest::addColumn<Values>("y");
        QTest::addColumn<double>("prominence");
        QTest::addColumn<double>("distance");
        QTest::addColumn<Values>("positions");
        QTest::addColumn<Values>("prominences");
        // A minimum distance of about 55.65 samples: peaks 50 apart conflict, peaks 100 apart do
        // not. Rows that pass -1 instead apply no distance rule, so there even peaks two samples
        // apart are both kept.
        const double D = 1280.0 / 23.0;
        const double inf = std::numeric_limits<double>::infinity();
        // A plateau counts as one peak, reported at its first sample, and only if the signal falls
        // again after it. The next row ends on its plateau and therefore has no peak.
        QTest::newRow("flat top") << Values{1, 3, 3, 1} << 0.0 << -1.0 << Values{2} << Values{2};
        QTest::newRow("top run last") << Values{1, 2, 2} << 0.0 << -1.0 << Values{} << Values{};
        QTest::newRow("rising") << Values{1, 2, 3} << 0.0 << -1.0 << Values{} << Values{};
        QTest::newRow("valley") << Values{3, 1, 2} << 0.0 << -1.0 << Values{} << Values{};
        // The 3 is above its numeric neighbour, but with NaN on the other side the fall (here) or
        // the rise (next row) cannot be established, so no peak is reported.
        QTest::newRow("NaN after") << Values{1, 3, NaN, 1} << 0.0 << -1.0 << Values{} << Values{};
        QTest::newRow("NaN before") << Values{1, NaN, 3, 1} << 0.0 << -1.0 << Values{} << Values{};
        // Prominence is the height above the higher of the two minima that separate a peak from
        // higher ground. The 3 at position 4 lies between minima 1 and 2, giving 3 - 2 = 1; the 4
        // at position 6 lies between 1 and 0, giving 4 - 1 = 3.
        QTest::newRow("three peaks") << Values{0, 5, 1, 3, 2, 4, 0} << 0.0 << -1.0 << Values{2, 4, 6}
                                     << Values{5, 1, 3};
        QTest::newRow("prominence 2") << Values{0, 5, 1, 3, 2, 4, 0} << 2.0 << -1.0 << Values{2, 6} << Values{5, 3};
        QTest::newRow("prominence equal passes")
            << Values{0, 5, 1, 3, 2, 4, 0} << 3.0 << -1.0 << Values{2, 6} << Values{5, 3};
        // Peaks are taken from the highest down. Position 50 goes first and removes 10 and 100,
        // which are 40 and 50 samples away; working from left to right would have kept 10.
        QTest::newRow("highest wins") << spikes(120, {10, 50, 100}, {1.0, 1.2, 1.1}) << 0.0 << D << Values{50}
                                      << Values{1.2};
        // Position 10 is taken first and removes 60. Position 110 is only 50 samples from 60, but
        // a removed peak no longer counts, and 100 samples separate it from 10, so it stays.
        QTest::newRow("removed peak removes nothing")
            << spikes(130, {10, 60, 110}, {1.2, 1.1, 1.0}) << 0.0 << D << Values{10, 110} << Values{1.2, 1.0};
        QTest::newRow("equal heights: the earlier")
            << spikes(80, {10, 50}, {1, 1}) << 0.0 << D << Values{10} << Values{1};
        QTest::newRow("infinite sample") << Values{0, 2, 0, inf, 0} << 0.0 << D << Values{4} << Values{inf};
        QTest::newRow("two samples") << Values{1, 2} << 0.0 << -1.0 << Values{} << Values{};
        QTest::newRow("none") << Values{} << 0.0 << D << Values{} << Values{};
    }
    void peaks()
    {
        QFETCH(Values, y);
        QFETCH(double, prominence);
        QFETCH(double, distance);
        QFETCH(Values, positions);
        QFETCH(Values, prominences);
        DoubleArray pos, prom;
        findPeaks(y.data(), int(y.size()), prominence, distance, pos, prom);
        QCOMPARE(values(pos), positions);
        QVERIFY(sameValues(values(prom), prominences));
    }

    void feet_data()
    {
        QTest::addColumn<Values>("y");
        QTest::addColumn<Values>("starts");
        QTest::addColumn<Values>("feet");
        // The 99 leading samples put the eight that matter at positions 100 to 107.
        Values w(99, 0.5);
        w << Values{0.4, 0.25, 0.2, 0.3, 0.8, 1.0, 0.9, 0.6};
        // The minimum 0.2 is at position 102 and the steepest step, 0.5, leads from 103 to 104.
        // The line along that step meets 0.2 at 103 - 0.1 / 0.5 = 102.8, which rounds to 103.
        QTest::newRow("tangent rule") << w << Values{100} << Values{103};
        // Starts of 0 or below produce no entry, not even NaN: three starts give one foot.
        QTest::newRow("starts not positive") << w << Values{-3, 0, 100} << Values{103};
        // Without a rise after the minimum there is no tangent to draw. A valid start still keeps
        // its place in the result, as NaN; the next row reaches the same result because nothing
        // follows its minimum.
        QTest::newRow("flat after the lowest point") << Values{0.5, 0.2, 0.2, 0.2} << Values{1} << Values{NaN};
        QTest::newRow("lowest point last") << Values{0.5, 0.4, 0.3} << Values{1} << Values{NaN};
        Values two = Values{0.3, 0.1, 0.5, 1.0, 0.6, 0.1, 0.5, 1.0, 0.4};
        // The steepest step, from position 3 to 4, meets the minimum 0.1 at 3 - 0.4 / 0.5 = 2.2,
        // rounded to 2. The second pulse is the same four samples later: 6.2, rounded to 6.
        QTest::newRow("two windows") << two << Values{1, 5} << Values{2, 6};
    }
    void feet()
    {
        QFETCH(Values, y);
        QFETCH(Values, starts);
        QFETCH(Values, feet);
        DoubleArray out;
        findPulseFeet(column(starts), column(y), out);
        QVERIFY2(sameValues(values(out), feet), qPrintable(QTest::toString(values(out))));
    }

    void noBeat_data()
    {
        QTest::addColumn<Values>("x");
        QTest::newRow("55 samples") << Values(55, 1.0);
        Values one(300, 0.0);
        for (int i = 0; i < 300; ++i)
            one[i] = std::exp(-((i - 150) / 20.0) * ((i - 150) / 20.0));
        QTest::newRow("one systolic peak") << one;
        QTest::newRow("flat") << Values(400, 2.0);
    }
    // A signal without beats gives a 1 x 1 matrix holding NaN rather than an empty one, so B[0]
    // can be read in this case too.
    void noBeat()
    {
        QFETCH(Values, x);
        DoubleArray B;
        detectBeats(column(x), B);
        QCOMPARE(B.size(0), 1);
        QCOMPARE(B.size(1), 1);
        QVERIFY(std::isnan(B[0]));
    }
    void beatRows_data()
    {
        QTest::addColumn<double>("heartRate");
        QTest::addColumn<double>("seconds");
        QTest::newRow("60/min") << 60.0 << 10.0;
        QTest::newRow("90/min") << 90.0 << 12.0;
        QTest::newRow("48/min, long") << 48.0 << 60.0;
    }
    void beatRows()
    {
        QFETCH(double, heartRate);
        QFETCH(double, seconds);
        const DoubleArray x = resampled(heartRate, seconds);
        DoubleArray B;
        detectBeats(x, B);
        // Beat length in samples at 128 per second: 128 at 60/min, 85.3 at 90/min, 160 at 48/min.
        const double period = 128.0 * 60.0 / heartRate;
        // Up to three beats may be missing, as the recording need not start or end on a foot: 10 s
        // at 60/min must give at least 7 rows.
        QVERIFY(B.size(0) >= int(seconds * heartRate / 60.0) - 3);
        QVERIFY(B.size(1) <= int(period) + 3);
        int kept = 0;
        for (int r = 0; r < B.size(0); ++r) {
            int len = 0;
            while (len < B.size(1) && !std::isnan(B.at(r, len)))
                ++len;
            if (len == 0)
                continue;
            ++kept;
            // A row holds the foot at both ends, so it has one sample more than the period: about
            // 129 samples for a period of 128.
            QVERIFY(std::fabs(len - 1 - period) <= 2);
            // Levelled ends: both feet at the beat's minimum.
            double mn = B.at(r, 0);
            for (int c = 0; c < len; ++c)
                mn = std::min(mn, B.at(r, c));
            QCOMPARE(B.at(r, 0), mn);
            QCOMPARE(B.at(r, len - 1), mn);
        }
        QVERIFY(kept >= B.size(0) - 1);
    }
    void closureScreenEmptiesItsRowInPlace()
    {
        // The baseline rises by 0.15 mm late in one beat and falls back late in
        // the next: neither returns to the level it started from, and both rows
        // stay in place as NaN.
        Wave w = syntheticDiameter(60, 10, 128.0);
        for (size_t i = 0; i < w.diameter.size(); ++i) {
            const double t = w.timesMs[i] / 1000.0;
            // Each ramp takes 0.35 s and is clamped to 0..1. The offset is 0 until 4.6 s, half way
            // (0.075 mm) at 4.775 s, full from 4.95 to 5.6 s, and 0 again from 5.95 s.
            const double up = std::clamp((t - 4.6) / 0.35, 0.0, 1.0), down = std::clamp((t - 5.6) / 0.35, 0.0, 1.0);
            w.diameter[i] += 0.15 * (up - down);
        }
        DoubleArray x, B, clean;
        resampleDiameterWave(column(Values(w.diameter.begin(), w.diameter.end())),
                             column(Values(w.timesMs.begin(), w.timesMs.end())), x);
        detectBeats(x, B);
        DoubleArray reference;
        // The same recording without the offset gives the expected number of rows; equal counts
        // show that rejected beats were not removed from the matrix.
        detectBeats(resampled(60, 10), reference);
        QVERIFY2(B.size(0) == reference.size(0),
                 qPrintable(QString("%1 vs %2 rows").arg(B.size(0)).arg(reference.size(0))));
        int empty = 0;
        for (int r = 0; r < B.size(0); ++r)
            empty += std::isnan(B.at(r, 0)) ? 1 : 0;
        QVERIFY2(
            empty == 2,
            qPrintable(QString("%1 of %2 rows empty, %3 reference").arg(empty).arg(B.size(0)).arg(reference.size(0))));
    }

    void fastBeats_data()
    {
        QTest::addColumn<double>("heartRate");
        QTest::addColumn<bool>("hidden");
        // The 0.5 s lead is 64 samples. Beats are 65.1 samples apart at 118/min and 61.4 at
        // 125/min, so these rows lie on both sides of it. At 135/min they are 56.9 apart and at
        // 140/min 54.9, on both sides of the 55.65 used in the peak table, and there the expected
        // flag changes.
        QTest::newRow("60/min") << 60.0 << false;
        QTest::newRow("118/min") << 118.0 << false;
        QTest::newRow("125/min") << 125.0 << false;
        QTest::newRow("135/min") << 135.0 << false;
        QTest::newRow("140/min: every other peak removed") << 140.0 << true;
        QTest::newRow("160/min: every other peak removed") << 160.0 << true;
    }
    void fastBeats()
    {
        // Beats closer than the 0.5 s window lead still start at their own foot;
        // beats closer than the minimum peak distance are reported as such.
        QFETCH(double, heartRate);
        QFETCH(bool, hidden);
        DoubleArray B;
        // Starts as the opposite of the expected value, so the test fails if detectBeats leaves
        // the flag unwritten.
        bool peaksHidden = !hidden;
        detectBeats(resampled(heartRate, 20), B, &peaksHidden);
        QCOMPARE(peaksHidden, hidden);
        if (hidden)
            return;
        const double period = 128.0 * 60.0 / heartRate;
        int kept = 0;
        for (int r = 0; r < B.size(0); ++r) {
            if (std::isnan(B.at(r, 0)))
                continue;
            ++kept;
            int len = 0, peak = 0;
            double top = B.at(r, 0);
            for (int c = 0; c < B.size(1) && !std::isnan(B.at(r, c)); ++c, ++len)
                if (B.at(r, c) > top) {
                    top = B.at(r, c);
                    peak = c;
                }
            QVERIFY2(std::fabs(len - 1 - period) <= 6, qPrintable(QString("row %1: %2 samples").arg(r).arg(len)));
            // A row that began in the previous beat's decline would have its maximum too late or
            // at the very start. At 125/min a row has about 62 samples, so the peak must fall in
            // columns 4 to 30.
            QVERIFY2(peak >= 4 && peak < len / 2,
                     qPrintable(QString("row %1: peak at %2 of %3").arg(r).arg(peak).arg(len)));
        }
        QVERIFY(kept >= 0.8 * 20 * heartRate / 60.0 - 2);
    }

    void crossFadePassThrough_data()
    {
        QTest::addColumn<Values>("beat");
        QTest::addColumn<Values>("expected");
        // A row without numbers keeps its length, whereas the padding after a real beat is cut
        // off: the third row goes in with four samples and comes out with three.
        QTest::newRow("all NaN") << Values{NaN, NaN, NaN} << Values{NaN, NaN, NaN};
        QTest::newRow("empty") << Values{} << Values{};
        QTest::newRow("maximum last") << Values{1, 2, 3, NaN} << Values{1, 2, 3};
        // From the peak on, the second differences are 2, 2 and 1, so the decline never bends
        // downwards and the beat is returned unchanged.
        QTest::newRow("convex decline") << Values{0, 9, 4, 1, 0, 0} << Values{0, 9, 4, 1, 0, 0};
    }
    void crossFadePassThrough()
    {
        QFETCH(Values, beat);
        QFETCH(Values, expected);
        DoubleArray out;
        crossFadeSegments(row(beat), out);
        QVERIFY2(sameValues(values(out), expected), qPrintable(QTest::toString(values(out))));
    }
    void crossFadeReshapesTheTail()
    {
        DoubleArray B;
        detectBeats(resampled(60, 10), B);
        DoubleArray beat, out;
        int r = 0;
        // beatRows checks this same recording for at least 7 rows with at most one empty, so a
        // filled row is found.
        while (std::isnan(B.at(r, 0)))
            ++r;
        beat.resize2(1, B.size(1));
        for (int c = 0; c < B.size(1); ++c)
            beat[c] = B.at(r, c);
        const int m = countNumbers(beat.data(), beat.numel());
        crossFadeSegments(beat, out);
        QCOMPARE(out.numel(), m);
        int peak = 0;
        extremeIndex(beat.data(), m, true, &peak);
        int seam = 0;
        // The part before the seam is copied, not recomputed, so exact comparison is right here;
        // the first differing sample marks the seam.
        while (seam < m && out[seam] == beat[seam])
            ++seam;
        QVERIFY2(seam > peak && seam + 6 <= m, qPrintable(QString("seam %1 peak %2 m %3").arg(seam).arg(peak).arg(m)));
        // The six seam samples lie on one quadratic with a bounded k^2 term.
        const double c2 = out[seam + 2] - 2 * out[seam + 1] + out[seam];
        for (int k = 0; k + 2 < 6; ++k)
            QVERIFY(std::fabs(out[seam + k + 2] - 2 * out[seam + k + 1] + out[seam + k] - c2) < 1e-9);
        QVERIFY(std::fabs(c2) <= 2 * 0.0005 + 1e-9);
        // The fitted tail ends where the beat ends.
        QVERIFY(std::fabs(out[m - 1] - beat[m - 1]) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestDiameterBeats)
#include "tst_diameterbeats.moc"
