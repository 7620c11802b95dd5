// The Doppler envelope tracker on small painted frames: the column decisions,
// peaks and end-diastolic points, rolling means, threshold and zero line, the
// estimate from the picture, the sweep line with its half-screen deliveries,
// and bad input.

#include "vdxalgodoppler.h"

#include "dopplertestutil.h"

#include "graphics/vdxgraphvalues.h"

#include <QtTest>

#include <cfloat>

// ROI_int serves as a column type in estimate_data and badInput_data, so QTest has to know it as a
// meta type.
Q_DECLARE_METATYPE(ROI_int)

using doppler_test::Canvas;

namespace {

// The tracker's results hold this value for a velocity that was not measured, as opposed to 0 for
// one measured as nothing. It is finite, so a test for finite values lets it pass.
const float kMissing = FLT_MAX;

// A strip whose column c shows the spectrum from the zero line up to height
// profile[c] (down to it for negative values), as a spectral display fills
// it; its profile is therefore known.
struct ProfileStrip
{
    ROI_int roi;
    float zeroLine;
    Canvas canvas;

    // The region starts at (5, 4) inside a larger canvas, so a mix-up of frame and region
    // coordinates shows up as shifted columns or heights. With the default zero line at 70 of 100
    // rows, a profile has room for 70 px upwards but only 29 px downwards within the region.
    ProfileStrip(const QList<int> &profile, int height = 100, float zero = 70)
        : roi{5, 4, int(profile.size()), height}, zeroLine(zero), canvas(int(profile.size()) + 10, height + 8)
    {
        for (int c = 0; c < profile.size(); ++c)
            fill(c, profile[c]);
    }

    // Spectrum pixels of column c between the zero line and the height.
    void fill(int c, int height)
    {
        // The row of the zero line itself stays black because k starts at 1. With the defaults the
        // line is at frame row 74, so height 5 paints rows 73 to 69, and height 0 paints nothing.
        const int zero = roi.y + int(zeroLine);
        for (int k = 1; k <= std::abs(height); ++k)
            canvas.set(roi.x + c, height > 0 ? zero - k : zero + k, 200);
    }

    // Sets the threshold and the zero line by hand, so a test depends on the tracker alone and not
    // on estimateThreshold. The threshold of 50 lies between the black background and the painted
    // 200. With the default cy of 1 a height in pixels equals the velocity in cm/s.
    void setUp(VDXAlgoDoppler &d, double cx = 100, double cy = 1) const
    {
        // The region goes first because the zero line is checked against the region's height.
        d.setRoi(roi);
        d.setCalibration(QPointF(cx, cy));
        d.setThreshold(50);
        d.setZeroLine(zeroLine);
    }
};

// Reads the profile back from the envelope points.
QList<int> profileOf(const VDXAlgoDoppler &d)
{
    // Contour points are in frame coordinates with y growing downwards, so subtracting them from
    // the zero line's frame row gives positive heights above it. With the line at 74, a point at y
    // 69 reads as 5 and one at 80 as -6.
    QList<int> out;
    const double base = d.roi().y + double(d.zeroLinePosition());
    for (const QVariant &p : d.pwdContour())
        out << int(std::lround(base - p.toPointF().y()));
    return out;
}

// Turns the frame x of result points back into region columns, the index used by the profiles.
QList<int> columnsOf(const QVariantList &points, int roiX)
{
    QList<int> out;
    for (const QVariant &p : points)
        out << int(p.toPointF().x()) - roiX;
    return out;
}

QList<int> flat(int n, int value)
{
    return QList<int>(n, value);
}

} // namespace

// The switches are shared by the whole run, so a test that changes them puts DOPPLER_PEAKS back
// for the tests after it.
class TestDopplerTracker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { doppler_test::setSwitches({{"DOPPLER_PEAKS", true}}); }

    void columnDecision_data();
    void columnDecision();
    void plateaus_data();
    void plateaus();
    void peakWindow_data();
    void peakWindow();
    void endDiastolicSearch_data();
    void endDiastolicSearch();
    void tooFewColumns_data();
    void tooFewColumns();
    void peaksSwitchedOff();
    void rollingMeans();
    void thresholdClamps_data();
    void thresholdClamps();
    void zeroLineMovesAndBounds();
    void resultsMapAfterReset();
    void estimate_data();
    void estimate();
    void sweepAndHalfScreens();
    void badInput_data();
    void badInput();
};

void TestDopplerTracker::columnDecision_data()
{
    QTest::addColumn<int>("above"); // height of the upper hit, 0 none
    QTest::addColumn<int>("below"); // depth of the lower hit, 0 none
    QTest::addColumn<int>("profile");

    // The search starts 2 px from the zero line. A tie at that distance counts as no signal, while
    // a tie farther out goes to the positive side; otherwise the farther hit wins.
    QTest::newRow("both at 2 px: nothing") << 2 << 2 << 0;
    QTest::newRow("equal heights: positive") << 5 << 5 << 5;
    QTest::newRow("lower hit farther: negative") << 3 << 6 << -6;
    QTest::newRow("upper hit farther: positive") << 6 << 3 << 6;
    QTest::newRow("above only") << 7 << 0 << 7;
    QTest::newRow("below only") << 0 << 4 << -4;
    QTest::newRow("neither") << 0 << 0 << 0;
    QTest::newRow("1 px above is not searched") << 1 << 0 << 0;
    QTest::newRow("1 px below is not searched") << 0 << 1 << 0;
}

// Paints one column out of 20 and expects the contour to move there and nowhere else. The strip is
// far narrower than the peak window, so only the contour and the means are checked.
void TestDopplerTracker::columnDecision()
{
    QFETCH(int, above);
    QFETCH(int, below);
    QFETCH(int, profile);
    const int w = 20;
    ProfileStrip strip(flat(w, 0));
    const int c = 7;
    if (above)
        strip.fill(c, above);
    if (below)
        strip.fill(c, -below);
    VDXAlgoDoppler d;
    // With cy at 2 the scaling shows in the means: a 5 px column among 20 gives 5 / (2 * 20) =
    // 0.125 cm/s.
    strip.setUp(d, 100, 2);
    d.computeDoppler(strip.canvas.image());

    QList<int> expected = flat(w, 0);
    expected[c] = profile;
    QCOMPARE(profileOf(d), expected);
    // The rolling means are the column sums over all columns: sum / (cy * w).
    QCOMPARE(d.meanVelPos(), float(std::max(profile, 0)) / (2.f * w));
    QCOMPARE(d.meanVelNeg(), -float(std::max(-profile, 0)) / (2.f * w));
}

void TestDopplerTracker::plateaus_data()
{
    QTest::addColumn<QList<int>>("profile");
    QTest::addColumn<QList<int>>("peaks");

    // Six equal columns, 140 to 145, make one peak, which is reported at the first of them.
    QList<int> one = flat(300, 0);
    for (int c = 140; c < 146; ++c)
        one[c] = 50;
    QTest::newRow("one plateau") << one << QList<int>{140};

    QList<int> two = one;
    // Leaves the plateaus 140 to 142 and 144 to 145. They lie well within one peak window, yet
    // both count, because only a higher column suppresses a peak and not an equal one.
    two[143] = 49;
    QTest::newRow("two plateaus split by one lower column") << two << QList<int>{140, 144};
}

void TestDopplerTracker::plateaus()
{
    QFETCH(QList<int>, profile);
    QFETCH(QList<int>, peaks);
    ProfileStrip strip(profile);
    VDXAlgoDoppler d;
    strip.setUp(d);
    d.computeDoppler(strip.canvas.image());
    QCOMPARE(profileOf(d), profile);
    QCOMPARE(columnsOf(d.peakPos(), strip.roi.x), peaks);
    QCOMPARE(d.maxVel(), 50.f);
    // Peak points carry frame coordinates: 4 + 70 - 50 gives row 24.
    for (const QVariant &p : d.peakPos())
        QCOMPARE(p.toPointF().y(), strip.roi.y + 70.0 - 50);
}

void TestDopplerTracker::peakWindow_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("peaks");

    // The window is 121 columns at 100 px/s and 61 at 50 px/s: a lower peak
    // counts only when the higher one lies outside its half-window.
    QTest::newRow("100 px/s, 61 apart") << 100.0 << 61 << 2;
    // The window of 121 columns reaches 60 to each side, so a higher peak exactly 60 away still
    // suppresses the lower one and 61 is the first distance that does not. At 50 px/s the same
    // edge lies between 30 and 31.
    QTest::newRow("100 px/s, 60 apart") << 100.0 << 60 << 1;
    QTest::newRow("50 px/s, 31 apart") << 50.0 << 31 << 2;
    QTest::newRow("50 px/s, 30 apart") << 50.0 << 30 << 1;
}

void TestDopplerTracker::peakWindow()
{
    QFETCH(double, cx);
    QFETCH(int, distance);
    QFETCH(int, peaks);
    // Both peaks keep more than half a window of columns to either end of the strip, so only their
    // distance from each other decides.
    QList<int> profile = flat(300, 0);
    profile[100] = 60;
    profile[100 + distance] = 40;
    ProfileStrip strip(profile);
    VDXAlgoDoppler d;
    strip.setUp(d, cx, 1);
    d.computeDoppler(strip.canvas.image());
    QCOMPARE(d.peakPos().size(), peaks);
    // maxVel is the mean over the peaks found, not the highest: (60 + 40) / 2 = 50 when both
    // count, 60 when the lower one is suppressed.
    QCOMPARE(d.maxVel(), peaks == 2 ? 50.f : 60.f);
    // Without any negative spectrum the list is empty and the velocity is 0, not the missing
    // value, since the frame was measured.
    QVERIFY(d.peakNeg().isEmpty());
    QCOMPARE(d.minVel(), 0.f);
}

void TestDopplerTracker::endDiastolicSearch_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<int>("footDistance");
    QTest::addColumn<bool>("found");

    // 5 ... 19 columns back at 100 px/s, 2 ... 9 at 50 px/s.
    QTest::newRow("100 px/s, foot 19 back") << 100.0 << 19 << true;
    QTest::newRow("100 px/s, foot 5 back") << 100.0 << 5 << true;
    QTest::newRow("100 px/s, foot 20 back") << 100.0 << 20 << false;
    QTest::newRow("100 px/s, foot 4 back") << 100.0 << 4 << false;
    QTest::newRow("50 px/s, foot 9 back") << 50.0 << 9 << true;
    QTest::newRow("50 px/s, foot 2 back") << 50.0 << 2 << true;
    QTest::newRow("50 px/s, foot 10 back") << 50.0 << 10 << false;
}

// Builds one beat with a known foot and checks that the end-diastolic point is found only while
// the foot lies within the search range before the peak.
void TestDopplerTracker::endDiastolicSearch()
{
    QFETCH(double, cx);
    QFETCH(int, footDistance);
    QFETCH(bool, found);
    // A level diastole, a dip to the foot, a steady rise to the peak.
    const int peak = 150;
    QList<int> profile = flat(300, 0);
    const int foot = peak - footDistance;
    // The level part is higher than the foot, which makes the foot a local minimum. It starts 25
    // columns before the peak, so the empty columns of height 0 in front of it stay beyond the
    // longest search of 19 columns and cannot pass for a foot.
    for (int c = peak - 25; c < foot; ++c)
        profile[c] = 30;
    profile[foot] = 12;
    // Whole-number steps from 12 up to 60: with the foot 4 columns back the heights are 24, 36, 48
    // and 60. The slope has no further dip that could be taken for a foot.
    for (int c = foot + 1; c <= peak; ++c)
        profile[c] = 12 + (c - foot) * 48 / footDistance;
    profile[peak] = 60;
    ProfileStrip strip(profile);
    VDXAlgoDoppler d;
    strip.setUp(d, cx, 2);
    d.computeDoppler(strip.canvas.image());
    QCOMPARE(columnsOf(d.peakPos(), strip.roi.x), QList<int>{peak});
    if (found) {
        QCOMPARE(columnsOf(d.peakED(), strip.roi.x), QList<int>{foot});
        QCOMPARE(d.peakED().first().toPointF().y(), strip.roi.y + 70.0 - 12);
        // The foot's 12 px at 2 px per cm/s give 6 cm/s, as the 60 px peak gives 30.
        QCOMPARE(d.edVel(), 6.f);
    } else {
        // A foot out of range gives no point and a velocity of 0; the lowest column inside the
        // range is not taken in its place.
        QVERIFY(d.peakED().isEmpty());
        QCOMPARE(d.edVel(), 0.f);
    }
    QCOMPARE(d.maxVel(), 30.f);
}

void TestDopplerTracker::tooFewColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("peaks");
    QTest::newRow("100 columns, window 121") << 100 << 0;
    QTest::newRow("121 columns, window 121") << 121 << 0;
    // The strip has to be wider than the window, not just as wide, before any peak is searched.
    QTest::newRow("122 columns, window 121") << 122 << 1;
}

void TestDopplerTracker::tooFewColumns()
{
    QFETCH(int, width);
    QFETCH(int, peaks);
    QList<int> profile = flat(width, 0);
    profile[width / 2] = 40;
    // The negative peak is only 3 columns from the positive one, so finding both shows that the
    // two directions do not suppress each other.
    profile[width / 2 + 3] = -20;
    ProfileStrip strip(profile);
    VDXAlgoDoppler d;
    strip.setUp(d);
    d.computeDoppler(strip.canvas.image());
    QCOMPARE(d.peakPos().size(), peaks);
    QCOMPARE(d.peakNeg().size(), peaks);
    QCOMPARE(d.maxVel(), peaks ? 40.f : 0.f);
    QCOMPARE(d.minVel(), peaks ? -20.f : 0.f);
}

void TestDopplerTracker::peaksSwitchedOff()
{
    QList<int> profile = flat(300, 0);
    profile[150] = 40;
    ProfileStrip strip(profile);
    VDXAlgoDoppler d;
    strip.setUp(d);
    // Switched off after the tracker was built and set up, so computeDoppler has to go by the
    // switch as it is at the call. The switch is restored before the first check, because a
    // failing check leaves the function at once.
    doppler_test::setSwitches({{"DOPPLER_PEAKS", false}});
    d.computeDoppler(strip.canvas.image());
    doppler_test::setSwitches({{"DOPPLER_PEAKS", true}});
    QVERIFY(d.peakPos().isEmpty());
    QCOMPARE(d.maxVel(), 0.f);
    QCOMPARE(profileOf(d), profile);
}

void TestDopplerTracker::rollingMeans()
{
    const int w = 20;
    // Takes the depth of the negative column as a positive number.
    auto strip = [&](int pos, int neg) {
        QList<int> p = flat(w, 0);
        p[3] = pos;
        p[9] = -neg;
        return ProfileStrip(p);
    };
    VDXAlgoDoppler d;
    const ProfileStrip first = strip(40, 25);
    first.setUp(d, 100, 1);
    d.computeDoppler(first.canvas.image());
    QCOMPARE(d.meanVelPos(), 2.f);    // 40 / 20
    QCOMPARE(d.meanVelNeg(), -1.25f); // 25 / 20
    const ProfileStrip later = strip(10, 0);
    for (int frame = 2; frame <= 25; ++frame) {
        d.computeDoppler(later.canvas.image());
        QVERIFY(d.meanVelNeg() <= 0);
    }
    // The history holds 25 frames: one with 40 / 20 = 2 and 24 with 10 / 20 = 0.5 average to 14 /
    // 25 = 0.56. The negative side is -1.25 from the first frame spread over the same 25.
    QCOMPARE(d.meanVelPos(), float((2.0 + 24 * 0.5) / 25));
    QCOMPARE(d.meanVelNeg(), float(-1.25 / 25));
    // The 26th frame drops the first one from both histories.
    d.computeDoppler(later.canvas.image());
    QCOMPARE(d.meanVelPos(), 0.5f);
    // QCOMPARE allows floats only a relative error, so against zero the value must be exactly
    // zero: no rounding remainder of the dropped frame may stay in the mean, and none may turn it
    // positive.
    QCOMPARE(d.meanVelNeg(), -0.f);
    QVERIFY(!(d.meanVelNeg() > 0));

    // Empties the histories but keeps region, calibration and zero line. Had the old frames
    // stayed, the next mean would be a blend with their 0.5 and not the frame's own 2.
    d.clearPeakBuffers();
    d.computeDoppler(first.canvas.image());
    QCOMPARE(d.meanVelPos(), 2.f);
}

void TestDopplerTracker::thresholdClamps_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-5") << -5 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("57") << 57 << 57;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("250") << 250 << 100;
}

// A new tracker reports 0, which setThreshold cannot store because it limits requests to 1 ...
// 100. It returns the value actually kept.
void TestDopplerTracker::thresholdClamps()
{
    QFETCH(int, requested);
    QFETCH(int, stored);
    VDXAlgoDoppler d;
    QCOMPARE(d.threshold(), 0);
    QCOMPARE(d.setThreshold(requested), stored);
    QCOMPARE(d.threshold(), stored);

    // The automatic threshold is off now: the estimate sets the zero line only.
    Canvas canvas(120, 60);
    for (int x = 0; x < 120; ++x)
        canvas.set(x, 30, 255);
    // Over a black background the automatic threshold would be 50, a value none of the data rows
    // stores, so an overwritten threshold would be noticed.
    d.setRoi(ROI_int{0, 0, 100, 50});
    d.estimateThreshold(canvas.image());
    QCOMPARE(d.threshold(), stored);
    QCOMPARE(d.zeroLinePosition(), 30.f);
}

void TestDopplerTracker::zeroLineMovesAndBounds()
{
    VDXAlgoDoppler d;
    d.setRoi(ROI_int{0, 0, 50, 40});
    QVERIFY(!d.isZeroLineSet());
    // A position of -1 stands for an unset line, and moving an unset line does nothing.
    d.moveZeroLineDown();
    QCOMPARE(d.zeroLinePosition(), -1.f);
    d.moveZeroLineUp();
    QCOMPARE(d.zeroLinePosition(), -1.f);

    // Positions outside 0 ... height are refused and leave the line unset; the height itself is
    // still accepted.
    d.setZeroLine(40.1f);
    QVERIFY(!d.isZeroLineSet());
    d.setZeroLine(-0.5f);
    QVERIFY(!d.isZeroLineSet());
    d.setZeroLine(40);
    QCOMPARE(d.zeroLinePosition(), 40.f);
    d.moveZeroLineDown(); // already below height - 1.5
    QCOMPARE(d.zeroLinePosition(), 40.f);

    d.setZeroLine(38.5f); // exactly height - 1.5: stays
    d.moveZeroLineDown();
    QCOMPARE(d.zeroLinePosition(), 38.5f);
    // A move is half a pixel, so 38 reaches the lower limit of 38.5.
    d.setZeroLine(38);
    d.moveZeroLineDown();
    QCOMPARE(d.zeroLinePosition(), 38.5f);

    // Half a pixel up from 0.4 would leave the region, so the line stays; from 0.5 it lands
    // exactly on 0, which still counts as set.
    d.setZeroLine(0.4f);
    d.moveZeroLineUp();
    QCOMPARE(d.zeroLinePosition(), 0.4f);
    d.setZeroLine(0.5f);
    d.moveZeroLineUp();
    QCOMPARE(d.zeroLinePosition(), 0.f);
    QVERIFY(d.isZeroLineSet());
    d.resetZeroLine();
    QVERIFY(!d.isZeroLineSet());
}

void TestDopplerTracker::resultsMapAfterReset()
{
    QList<int> profile = flat(300, 10);
    profile[100] = 40;
    ProfileStrip strip(profile);
    VDXAlgoDoppler d;
    strip.setUp(d);
    d.computeDoppler(strip.canvas.image());
    QVERIFY(!d.resultsMap().value("zeroLine").toList().isEmpty());

    d.reset();
    const QVariantMap map = d.resultsMap();
    // All keys remain after a reset, five floats and eight lists, and keep their types: velocities
    // become the missing value and lists become empty, not invalid variants.
    QCOMPARE(map.size(), 13);
    for (const char *key : {"meanVelPos", "meanVelNeg", "maxVel", "minVel", "edVel"}) {
        QCOMPARE(map.value(key).typeId(), QMetaType::Float);
        QCOMPARE(map.value(key).toFloat(), kMissing);
    }
    for (const char *key :
         {"pwdContour", "pwdBuffer", "pwdExtraBuffer", "peakPos", "peakNeg", "peakED", "zeroLine", "updateLine"}) {
        QCOMPARE(map.value(key).typeId(), QMetaType::QVariantList);
        QVERIFY2(map.value(key).toList().isEmpty(), key);
    }
    // The reset also drops the settings, so region, threshold and zero line have to be given again
    // before the next measurement.
    QCOMPARE(d.threshold(), 0);
    QCOMPARE(d.roi(), ROI_int());
    QVERIFY(!d.isZeroLineSet());
}

void TestDopplerTracker::estimate_data()
{
    QTest::addColumn<ROI_int>("roi");
    QTest::addColumn<QList<int>>("baseRows"); // frame rows painted 255 across
    QTest::addColumn<int>("background");
    QTest::addColumn<float>("zeroLine");
    QTest::addColumn<int>("threshold");

    // A background of 20 needs 21 levels to hold a fifth of the square.
    QTest::newRow("one row") << ROI_int{10, 20, 100, 60} << QList<int>{50} << 20 << 30.f << 70;
    // Frame rows 50 and 51 are region rows 30 and 31, and the line is placed halfway, at 30.5. The
    // threshold in these rows is the background plus 50: 0 gives 50, 20 gives 70, and 90 is held
    // at 100.
    QTest::newRow("two rows: between them") << ROI_int{10, 20, 100, 60} << QList<int>{50, 51} << 20 << 30.5f << 70;
    QTest::newRow("bright background: threshold capped")
        << ROI_int{10, 20, 100, 60} << QList<int>{50} << 90 << 30.f << 100;
    // The lowest row that can win is height - 2; the row below it has no
    // neighbour two rows down, so there is no half-pixel refinement.
    QTest::newRow("two rows at the bottom edge") << ROI_int{10, 20, 100, 60} << QList<int>{78, 79} << 0 << 58.f << 50;
    // Higher than wide: the grey square is cut at the region's right edge.
    QTest::newRow("tall region") << ROI_int{10, 5, 40, 100} << QList<int>{60} << 0 << 55.f << 50;
    // A region that starts outside the frame is refused: the threshold stays at 0 and the zero
    // line set before is cleared to -1.
    QTest::newRow("left of the frame") << ROI_int{-1, 20, 100, 60} << QList<int>{50} << 0 << -1.f << 0;
}

void TestDopplerTracker::estimate()
{
    QFETCH(ROI_int, roi);
    QFETCH(QList<int>, baseRows);
    QFETCH(int, background);
    QFETCH(float, zeroLine);
    QFETCH(int, threshold);
    Canvas canvas(130, 110);
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 130; ++x)
            canvas.set(x, y, background);
    for (int y : baseRows)
        for (int x = 0; x < 130; ++x)
            canvas.set(x, y, 255);
    VDXAlgoDoppler d;
    d.setRoi(roi);
    // An earlier position the estimate has to replace or, for a refused region, clear; without it
    // a line left untouched would go unnoticed.
    d.setZeroLine(3);
    d.estimateThreshold(canvas.image());
    QCOMPARE(d.zeroLinePosition(), zeroLine);
    QCOMPARE(d.threshold(), threshold);
}

void TestDopplerTracker::sweepAndHalfScreens()
{
    doppler_test::setSwitches(
        {{"DOPPLER_PEAKS", true}, {"DOPPLER_UPDATE_POSITION", true}, {"COMPUTE_DOPPLER_ENVELOPE", true}});
    const ROI_int roi{20, 10, 400, 100};
    const int zero = 60;
    // A sawtooth of heights 5 to 41. Its period of 37 does not divide the half-screen of 200
    // columns, so the two halves differ and a swapped or shifted slice is noticed.
    auto envelope = [](int c) { return 5 + c % 37; };
    // One frame of a scrolling display with its 5-column gap centred on u.
    auto frame = [&](int u, QList<double> &profile) {
        Canvas canvas(460, 130);
        profile.clear();
        for (int c = 0; c < roi.width; ++c) {
            // The gap has neither spectrum nor zero line, which sets it apart from a column that
            // merely has no flow. Its expected velocity is 0.
            const bool gap = c >= u - 2 && c <= u + 2;
            profile << (gap ? 0.0 : envelope(c) / 2.0);
            if (gap)
                continue;
            canvas.set(roi.x + c, roi.y + zero, 255);
            for (int r = zero - envelope(c); r < zero; ++r)
                canvas.set(roi.x + c, roi.y + r, 200);
        }
        return canvas;
    };
    // Columns from up to but not including to.
    auto slice = [](const QList<double> &p, int from, int to) {
        QVariantList out;
        for (int j = from; j < to; ++j)
            out << p[j];
        return out;
    };
    auto asList = [](const QVariantList &l) {
        QList<double> out;
        for (const QVariant &v : l)
            out << v.toDouble();
        return out;
    };

    VDXAlgoDoppler d;
    d.setRoi(roi);
    d.setCalibration(QPointF(100, 2));
    d.setThreshold(50);
    d.setZeroLine(zero);

    QList<int> sweep;
    for (int pass = 0; pass < 2; ++pass)
        for (int u = 10; u < 400; u += 20)
            sweep << u;
    // Two passes of 20 positions, 10 to 390, and then the start of a third, where the right half
    // is full but not yet due.
    sweep << 10 << 30;
    int deliveries = 0;
    for (int i = 0; i < sweep.size(); ++i) {
        const int u = sweep[i];
        const bool secondPass = i >= 20;
        QList<double> profile;
        const Canvas canvas = frame(u, profile);
        d.computeDoppler(canvas.image());
        const QVariantMap map = d.resultsMap();
        const QVariantList line = map.value("updateLine").toList();
        QCOMPARE(line.size(), 2);
        QCOMPARE(line[0].toPointF(), QPointF(roi.x + u, roi.y));
        QCOMPARE(line[1].toPointF(), QPointF(roi.x + u, roi.y + roi.height));

        QVariantList expected;
        QVariantList extra;
        // A half is delivered only about a quarter of the width after the sweep has left it: the
        // left half at 310 rather than at 210, the right half at 110 of the next pass. The first
        // delivery starts at column 10, since nothing before it was seen being drawn.
        if (!secondPass && u == 310) {
            expected = slice(profile, 10, 200); // from the first position to the middle
        } else if (secondPass && u == 110) {
            expected = slice(profile, 200, 400);
        } else if (secondPass && u == 310) {
            expected = slice(profile, 0, 200);
        }
        if (!expected.isEmpty())
            ++deliveries;
        QCOMPARE(asList(d.pwdBuffer()), asList(expected));

        // Left half delivered last: the sweep in progress runs from the middle.
        const bool fromMiddle = (!secondPass && u >= 310) || (secondPass && u < 110) || (secondPass && u >= 310);
        // The extra buffer holds what was drawn since the last delivered half, up to the sweep
        // column. At 310 that is columns 200 to 309; at 30 of the next pass it is 200 to 399
        // followed by 0 to 29, 230 values in all. Before the first delivery it is empty.
        if (fromMiddle)
            extra = u > 200 ? slice(profile, 200, u) : slice(profile, 200, 400) + slice(profile, 0, u);
        else if (secondPass)
            extra = slice(profile, 0, u);
        QCOMPARE(asList(d.pwdExtraBuffer()), asList(extra));
    }
    // Guards against an expectation that never came up in the loop, which would leave only empty
    // buffers compared.
    QCOMPARE(deliveries, 3);

    // A restart forgets the positions: the next crossing is a first one again.
    d.restartPwVelocityBuffer();
    QList<double> profile;
    // Column 250 becomes the new start position. The sweep has not drawn the left half since then,
    // so passing 310 delivers nothing, whereas with the old positions kept it would hand over
    // columns 0 to 199.
    d.computeDoppler(frame(250, profile).image());
    d.computeDoppler(frame(310, profile).image());
    QCOMPARE(asList(d.pwdBuffer()), QList<double>()); // started past the middle
    doppler_test::setSwitches({{"DOPPLER_PEAKS", true}});
}

void TestDopplerTracker::badInput_data()
{
    QTest::addColumn<ROI_int>("roi");
    QTest::addColumn<QPointF>("calibration");
    QTest::addColumn<bool>("emptyFrame");
    QTest::addColumn<bool>("velocities"); // measured (not missing)

    // The region reaches to column 300 of a 200-column frame; the part inside is still measured.
    QTest::newRow("partly outside") << ROI_int{100, 30, 200, 60} << QPointF(100, 1) << false << true;
    QTest::newRow("wholly outside") << ROI_int{400, 30, 200, 60} << QPointF(100, 1) << false << false;
    QTest::newRow("above the frame") << ROI_int{10, -100, 200, 60} << QPointF(100, 1) << false << false;
    QTest::newRow("empty frame") << ROI_int{10, 10, 100, 60} << QPointF(100, 1) << true << false;
    QTest::newRow("calibration 0") << ROI_int{10, 10, 100, 60} << QPointF(0, 0) << false << false;
    QTest::newRow("velocity calibration 0") << ROI_int{10, 10, 100, 60} << QPointF(100, 0) << false << false;
    // Far too small for a peak search, but a valid region, so the velocities count as measured.
    QTest::newRow("10 px region") << ROI_int{10, 10, 10, 10} << QPointF(100, 1) << false << true;
    QTest::newRow("width 0") << ROI_int{10, 10, 0, 60} << QPointF(100, 1) << false << false;
    QTest::newRow("negative size") << ROI_int{10, 10, -40, -60} << QPointF(100, 1) << false << false;
}

// Runs the whole sequence of estimate and measurement on unusable settings: results must be either
// finite measurements or the missing value.
void TestDopplerTracker::badInput()
{
    QFETCH(ROI_int, roi);
    QFETCH(QPointF, calibration);
    QFETCH(bool, emptyFrame);
    QFETCH(bool, velocities);
    doppler_test::setSwitches(
        {{"DOPPLER_PEAKS", true}, {"DOPPLER_UPDATE_POSITION", true}, {"COMPUTE_DOPPLER_ENVELOPE", true}});
    Canvas canvas(200, 100);
    for (int x = 0; x < 200; ++x) {
        canvas.set(x, 50, 255);
        for (int y = 20; y < 50; ++y)
            canvas.set(x, y, 180);
    }
    const ImageBGRA image = emptyFrame ? ImageBGRA() : canvas.image();
    VDXAlgoDoppler d;
    d.setRoi(roi);
    d.setCalibration(calibration);
    d.estimateThreshold(image);
    // Set by hand after the estimate, so that computeDoppler does not depend on whether the
    // estimate found a line. A negative height gives 0 here.
    d.setZeroLine(std::max(0, roi.height / 2));
    // Repeated so that what one frame leaves behind, such as the sweep position and the histories,
    // also meets the bad input.
    for (int i = 0; i < 3; ++i)
        d.computeDoppler(image);
    const QVariantMap map = d.resultsMap();
    for (const char *key : {"meanVelPos", "meanVelNeg", "maxVel", "minVel", "edVel"}) {
        const float v = map.value(key).toFloat();
        // Dividing by a calibration of 0 would show up here as infinity or NaN. The missing value
        // passes this check and is told apart by the next one.
        QVERIFY2(std::isfinite(v), key);
        QVERIFY2((v != kMissing) == velocities, key);
    }
    for (const QVariant &v : map.value("pwdBuffer").toList() + map.value("pwdExtraBuffer").toList())
        QVERIFY(std::isfinite(v.toDouble()));
    doppler_test::setSwitches({{"DOPPLER_PEAKS", true}});
}

QTEST_GUILESS_MAIN(TestDopplerTracker)
#include "tst_doppler_tracker.moc"
