// Diameter smoothing and distension: the filter chosen for a frame rate, the
// live step with its priming and gap bridging, frames without a diameter
// after a restart, the diastole/systole window, and the offline re-filtering
// of a recorded series with its pulse times.

#include "paintedvessel.h"
#include "vdxalgodistension.h"
#include "vdxalgoimt.h"

#include "graphics/timedlist.h"
#include "graphics/vdxgraphvalues.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

const float kMissing = FLT_MAX;
const double kNull = VDXGraphValues::nullValue();

// Frames whose diameter is known: the near MA row sets it in 0.1 mm steps.
struct Feeder
{
    phantom::RoiItem item;
    VDXAlgoImt imt;

    explicit Feeder(double fps) { phantom::setUpTracker(imt, 10, fps, item.place(QPointF(320, 240), 200, 160, 0)); }
    // Measures a frame of diameter d (mm, a multiple of 0.1 from 5.5 to 6.5).
    void frame(double d, double t)
    {
        const Picture p = vesselPicture(270 - int(std::lround(d * 10)));
        QVERIFY(imt.processFrame(p.image(), t));
    }
    void blank(double t)
    {
        static const Picture empty(640, 480, [](int, int) { return 60; });
        QVERIFY(imt.processFrame(empty.image(), t));
    }
};

QList<float> history(const VDXAlgoImt &imt)
{
    return QList<float>(imt.diameterHistory().begin(), imt.diameterHistory().end());
}

// Diameters measured from painted rows can carry a last-digit error of the
// line fit; lists are compared with that allowance.
bool sameFloats(const QList<float> &a, const QList<float> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4f)
            return false;
    return true;
}

// A trace drawn through knots (frame, mm), straight between them and level
// after the last.
float traceAt(const QList<QPointF> &knots, int frame)
{
    for (int k = 1; k < knots.size(); ++k)
        if (frame <= knots[k].x()) {
            const QPointF a = knots[k - 1], b = knots[k];
            return float(a.y() + (b.y() - a.y()) * (frame - a.x()) / (b.x() - a.x()));
        }
    return float(knots.last().y());
}

// Cycles of 24 frames at 30 fps: feet at 20, 44, 68, 92 and systoles 8
// frames after each; the trace is symmetric for 3 frames around each foot
// and systole, so the filter leaves the extremes on their frames.
QList<QPointF> cycleKnots()
{
    QList<QPointF> knots{{0, 7.6}};
    for (int k = 0; k < 4; ++k) {
        const double foot = 20 + 24 * k;
        const double low = 7.30 + 0.01 * k;
        const double high = 7.90 + 0.02 * k;
        knots << QPointF(foot - 3, low + 0.1) << QPointF(foot, low) << QPointF(foot + 3, low + 0.1)
              << QPointF(foot + 5, high - 0.15) << QPointF(foot + 8, high) << QPointF(foot + 11, high - 0.15);
    }
    knots << QPointF(116, 7.5);
    return knots;
}

// A tracker at a frame rate and the series its post-processing reads and
// fills.
struct PostProcessing
{
    VDXAlgoImt imt;
    VDXGraphValues in;
    VDXGraphValues out;
    TimedList pulses;

    explicit PostProcessing(double fps)
    {
        imt.setFps(fps);
        in.setFps(fps);
        out.setFps(fps);
    }
    void run() { imt.postProcessDiameter(&in, &out, &pulses); }
};

float filtered(const QList<float> &h, const std::vector<double> &c)
{
    float sum = 0;
    for (int i = 0; i < h.size(); ++i)
        sum = float(double(sum) + double(h[i]) * c[std::size_t(i)]);
    return sum;
}

} // namespace

class TestTamselSmoothing : public QObject
{
    Q_OBJECT

private slots:
    void filterChoice_data();
    void filterChoice();
    void priming();
    void gapBridging_data();
    void gapBridging();
    void framesWithoutDiameter();
    void distensionWindow_data();
    void distensionWindow();
    void onePairOnAPulse();
    void olderHalfAtASteadyRate_data();
    void olderHalfAtASteadyRate();
    void pairsOnTheirCycle_data();
    void pairsOnTheirCycle();
    void postProcessGaps_data();
    void postProcessGaps();
    void postProcessPulses();
    void postProcessCycles_data();
    void postProcessCycles();
};

void TestTamselSmoothing::filterChoice_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("taps");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("outer");
    const double c16 = 0.7655604330446458;
    QTest::newRow("-1: 16") << -1.0 << 7 << c16 << 0.05190019132153633;
    QTest::newRow("17: 16") << 17.0 << 7 << c16 << 0.05190019132153633;
    QTest::newRow("NaN: the first entry") << std::nan("") << 7 << c16 << 0.05190019132153633;
    QTest::newRow("25") << 25.0 << 7 << 0.5633227925808699 << -0.06695633367041076;
    QTest::newRow("30") << 30.0 << 7 << 0.45692601271669714 << -0.024745969617654986;
    QTest::newRow("37.9: 36") << 37.9 << 7 << 0.3922390068880101 << -0.014332696520903273;
    QTest::newRow("38: 36, the tie keeps the lower") << 38.0 << 7 << 0.3922390068880101 << -0.014332696520903273;
    QTest::newRow("38.1: 40") << 38.1 << 9 << 0.3581724701285674 << -0.018045794269828302;
    QTest::newRow("96: 100") << 96.0 << 11 << 0.1632439665151692 << 0.018291390560317367;
    QTest::newRow("1000: 100") << 1000.0 << 11 << 0.1632439665151692 << 0.018291390560317367;
}

void TestTamselSmoothing::filterChoice()
{
    QFETCH(double, fps);
    QFETCH(int, taps);
    QFETCH(double, centre);
    QFETCH(double, outer);
    VDXAlgoImt imt;
    imt.setFps(fps);
    const std::vector<double> &c = imt.filterCoefficients();
    QCOMPARE(int(c.size()), taps);
    QVERIFY(std::fabs(c[std::size_t(taps / 2)] - centre) < 1e-12);
    QVERIFY(std::fabs(c.front() - outer) < 1e-12);
    QVERIFY(std::fabs(c.back() - outer) < 1e-12);
    double sum = 0;
    for (int i = 0; i < taps; ++i) {
        sum += c[std::size_t(i)];
        QCOMPARE(c[std::size_t(i)], c[std::size_t(taps - 1 - i)]);
    }
    QVERIFY(std::fabs(sum - 1) < 1e-12);
}

void TestTamselSmoothing::priming()
{
    Feeder f(25);
    const QList<double> raw{6.0, 6.1, 6.2, 6.3, 6.4, 6.3, 6.2, 6.1, 6.0};
    QList<float> expectedHistory;
    for (int i = 0; i < raw.size(); ++i) {
        f.frame(raw[i], i * 0.04);
        QCOMPARE(f.imt.unfilteredDiameter(), float(raw[i]));
        if (i == 0)
            expectedHistory = QList<float>(3, float(raw[0]));
        expectedHistory << float(raw[i]);
        while (expectedHistory.size() > 7)
            expectedHistory.removeFirst();
        QVERIFY(sameFloats(history(f.imt), expectedHistory));
        // The first three frames publish the raw value, then the filter runs.
        if (i < 3)
            QCOMPARE(f.imt.diameter(), float(raw[i]));
        else
            QCOMPARE(f.imt.diameter(), filtered(expectedHistory, f.imt.filterCoefficients()));
    }
}

void TestTamselSmoothing::gapBridging_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<float>>("history");

    // 25 fps, 7 taps: up to N - 2 = 5 missed frames are bridged.
    QTest::newRow("two missed at 0.16 s")
        << QList<double>{0.0, 0.04, 0.16} << QList<float>{6.0f, 6.0f, 6.0f, 6.1f, 6.15f, 6.15f, 6.2f};
    QTest::newRow("five missed: bridged")
        << QList<double>{0.0, 0.04, 0.28} << QList<float>{6.1f, 6.12f, 6.12f, 6.12f, 6.12f, 6.12f, 6.2f};
    QTest::newRow("six missed: history restarts")
        << QList<double>{0.0, 0.04, 0.32} << QList<float>{6.2f, 6.2f, 6.2f, 6.2f};
    QTest::newRow("same time again: restarts")
        << QList<double>{0.0, 0.04, 0.04} << QList<float>{6.2f, 6.2f, 6.2f, 6.2f};
    QTest::newRow("earlier time: restarts") << QList<double>{0.0, 0.04, 0.0} << QList<float>{6.2f, 6.2f, 6.2f, 6.2f};
}

void TestTamselSmoothing::gapBridging()
{
    QFETCH(QList<double>, times);
    QFETCH(QList<float>, history);
    Feeder f(25);
    f.frame(6.0, times[0]);
    f.frame(6.1, times[1]);
    f.frame(6.2, times[2]);
    const QList<float> h = ::history(f.imt);
    QVERIFY(sameFloats(h, history));
    if (h.size() == 7)
        QCOMPARE(f.imt.diameter(), filtered(h, f.imt.filterCoefficients()));
    else
        QCOMPARE(f.imt.diameter(), 6.2f);
}

void TestTamselSmoothing::framesWithoutDiameter()
{
    Feeder f(25);
    // After a restart, nothing to hold: missing, and neither the filter nor
    // the detector sees the frame.
    for (int i = 0; i < 3; ++i) {
        f.blank(i * 0.04);
        QCOMPARE(f.imt.diameter(), kMissing);
        QCOMPARE(f.imt.unfilteredDiameter(), kMissing);
        QVERIFY(f.imt.diameterHistory().empty());
    }
    f.frame(6.0, 0.12);
    QVERIFY(sameFloats(history(f.imt), QList<float>(4, 6.0f)));
    QCOMPARE(f.imt.diameter(), 6.0f);
    // Once measured, a failed frame holds the last diameter.
    f.frame(6.3, 0.16);
    f.blank(0.20);
    QCOMPARE(f.imt.unfilteredDiameter(), kMissing);
    QVERIFY(sameFloats(history(f.imt), {6.0f, 6.0f, 6.0f, 6.0f, 6.3f, 6.3f}));
    QCOMPARE(f.imt.diameter(), 6.3f);
    f.imt.restart();
    f.blank(0.24);
    QCOMPARE(f.imt.diameter(), kMissing);
    QVERIFY(f.imt.diameterHistory().empty());
}

void TestTamselSmoothing::distensionWindow_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("window");
    QTest::newRow("30") << 30.0 << 27;
    QTest::newRow("25") << 25.0 << 22;
    QTest::newRow("399") << 399.0 << 359;
    QTest::newRow("400") << 400.0 << 360;
    QTest::newRow("450") << 450.0 << 360;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("-1") << -1.0 << 0;
    QTest::newRow("NaN") << std::nan("") << 0;
}

void TestTamselSmoothing::distensionWindow()
{
    QFETCH(double, fps);
    QFETCH(int, window);
    VDXAlgoDistension d;
    d.reset(fps);
    QCOMPARE(int(d.window()), window);
    // Whatever comes in, a window of 0 never reports a pair.
    for (int i = 0; i < 100; ++i) {
        d.addSample(float(6 + std::cos(i * 0.3)), (i + 1) / 30.0);
        if (window == 0)
            QVERIFY(!d.available());
    }
}

void TestTamselSmoothing::onePairOnAPulse()
{
    // 30 fps: window 27, middle index 13. A fall to a minimum at frame 40
    // and a rise to a maximum at frame 46, then a higher value at frame 60
    // that lies outside the newer half when the pair is reported.
    VDXAlgoDistension d;
    d.reset(30);
    auto value = [](int i) {
        if (i <= 40)
            return 7.0f - 0.02f * float(i);
        if (i <= 46)
            return 6.2f + 0.1f * float(i - 40);
        if (i == 60)
            return 9.0f;
        return 6.8f - 0.01f * float(i - 46);
    };
    QList<int> reported;
    for (int i = 0; i < 80; ++i) {
        d.addSample(value(i), i / 30.0);
        if (d.available()) {
            reported << i;
            QCOMPARE(d.timeLocalMin(), 40 / 30.0);
            QCOMPARE(d.localMin(), double(value(40)));
            QCOMPARE(d.timeLocalMax(), 46 / 30.0);
            QCOMPARE(d.localMax(), double(value(46)));
        }
    }
    QCOMPARE(reported, QList<int>{40 + 13});
    // The first sample only fills the window: its times of 0 make no pair.
    VDXAlgoDistension fresh;
    fresh.reset(30);
    fresh.addSample(5, 0.5);
    QVERIFY(!fresh.available());
    // Nor once half a window of real samples has pushed the copies' first
    // one to the middle: a first sample at the lowest value, then a rise.
    VDXAlgoDistension low;
    low.reset(30);
    for (int i = 0; i <= 13; ++i) {
        low.addSample(i == 0 ? 5.0f : 5.5f + 0.05f * float(i), i / 30.0);
        QVERIFY2(!low.available(),
                 qPrintable(QStringLiteral("a foot at %1 s after sample %2").arg(low.timeLocalMin()).arg(i)));
    }
}

void TestTamselSmoothing::olderHalfAtASteadyRate_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("lowerBefore");
    QTest::addColumn<bool>("foot");
    // 25 fps: window 22, the foot in its middle (index 11) with 10 older
    // samples; 30 fps: window 27, 13 older samples. A lower value just past
    // the older half does not unmake the foot; one inside it does.
    QTest::newRow("25 fps, lower 11 frames before") << 25.0 << 11 << true;
    QTest::newRow("25 fps, lower 10 frames before") << 25.0 << 10 << false;
    QTest::newRow("30 fps, lower 14 frames before") << 30.0 << 14 << true;
    QTest::newRow("30 fps, lower 13 frames before") << 30.0 << 13 << false;
}

void TestTamselSmoothing::olderHalfAtASteadyRate()
{
    QFETCH(double, fps);
    QFETCH(int, lowerBefore);
    QFETCH(bool, foot);
    const int footFrame = 40;
    auto value = [&](int i) {
        if (i == footFrame - lowerBefore)
            return 5.0f;
        if (i <= footFrame)
            return 7.0f - 0.02f * float(i);
        return 6.2f + 0.05f * float(i - footFrame);
    };
    VDXAlgoDistension d;
    d.reset(fps);
    bool reported = false;
    for (int i = 0; i < 80; ++i) {
        d.addSample(value(i), i / fps);
        if (d.available() && d.timeLocalMin() == footFrame / fps)
            reported = true;
    }
    QCOMPARE(reported, foot);
}

// A trace of 30 fps drawn through knots (frame, mm), fed frame by frame
// without its lost frames; each pair must be the foot and the systole of one
// cycle, by frame.
void TestTamselSmoothing::pairsOnTheirCycle_data()
{
    QTest::addColumn<QList<QPointF>>("knots");
    QTest::addColumn<QList<int>>("lost");
    QTest::addColumn<QList<int>>("pairs");

    // Cycles of 24 frames: feet at 20, 44, 68, 92 and systoles 5 frames later.
    const QList<QPointF> cycles{{0, 7.7},   {20, 7.30}, {25, 7.80}, {44, 7.34}, {49, 7.95},
                                {68, 7.31}, {73, 7.91}, {92, 7.33}, {97, 7.93}, {100, 7.85}};
    QTest::newRow("whole trace") << cycles << QList<int>{} << QList<int>{20, 25, 44, 49, 68, 73};
    // Frames 31 to 47 lost: when foot 20 reaches the window's middle its
    // newer half holds frames 48 to 50, the next cycle's higher systole.
    QList<int> afterFoot;
    for (int i = 31; i <= 47; ++i)
        afterFoot << i;
    QTest::newRow("frames lost after a foot") << cycles << afterFoot << QList<int>{20, 25, 68, 73};

    // Five cycles, the later feet not lower than the earlier ones.
    const QList<QPointF> five{{0, 7.7},   {20, 7.30}, {25, 7.80}, {44, 7.34},  {49, 7.95},  {68, 7.31},
                              {73, 7.91}, {92, 7.33}, {97, 7.93}, {116, 7.32}, {121, 7.90}, {130, 7.85}};
    const QList<int> all{20, 25, 44, 49, 68, 73, 92, 97, 116, 121};
    QTest::newRow("five cycles") << five << QList<int>{} << all;
    // Frames 74 to 85 lost: counted back from foot 92, half a window of
    // samples reaches the lower foot 68, which lies more than half a
    // window's time before it.
    QList<int> beforeFoot;
    for (int i = 74; i <= 85; ++i)
        beforeFoot << i;
    QTest::newRow("frames lost before a foot") << five << beforeFoot << all;
    // One frame lost beside a foot leaves it the foot.
    QTest::newRow("one frame lost beside a foot") << five << QList<int>{69} << all;
    // Frames 60 to 69 lost over foot 68: the first sample after them, on the
    // upstroke, is only the lowest one seen, no foot.
    QList<int> overFoot;
    for (int i = 60; i <= 69; ++i)
        overFoot << i;
    QTest::newRow("frames lost over a foot") << five << overFoot << QList<int>{20, 25, 44, 49, 92, 97, 116, 121};
}

void TestTamselSmoothing::pairsOnTheirCycle()
{
    QFETCH(QList<QPointF>, knots);
    QFETCH(QList<int>, lost);
    QFETCH(QList<int>, pairs);
    VDXAlgoDistension d;
    d.reset(30);
    QList<int> got;
    for (int i = 0; i <= int(knots.last().x()); ++i) {
        if (lost.contains(i))
            continue;
        d.addSample(traceAt(knots, i), i / 30.0);
        if (d.available())
            got << int(std::lround(d.timeLocalMin() * 30)) << int(std::lround(d.timeLocalMax() * 30));
    }
    QCOMPARE(got, pairs);
}

void TestTamselSmoothing::postProcessGaps_data()
{
    QTest::addColumn<QList<double>>("raw");
    QTest::addColumn<QList<int>>("missing"); // smoothed samples left missing

    const double n = kNull;
    QList<double> base;
    for (int i = 0; i < 30; ++i)
        base << 6.0;
    QList<double> two = base;
    two[10] = 1;
    two[11] = two[12] = n;
    two[13] = 4;
    QTest::newRow("gap of 2: bridged") << two << QList<int>{};
    QList<double> four = base;
    four[10] = 1;
    four[11] = four[12] = four[13] = four[14] = n;
    four[15] = 6;
    QTest::newRow("gap of 4: filtered, then missing") << four << QList<int>{11, 12, 13, 14};
    QList<double> leading = base;
    leading[0] = leading[1] = n;
    QTest::newRow("missing at the start stay missing") << leading << QList<int>{0, 1};
    QList<double> trailing = base;
    trailing[28] = trailing[29] = n;
    QTest::newRow("missing at the end are filled") << trailing << QList<int>{};
    QTest::newRow("nothing present") << QList<double>(12, n) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("empty") << QList<double>{} << QList<int>{};
}

void TestTamselSmoothing::postProcessGaps()
{
    QFETCH(QList<double>, raw);
    QFETCH(QList<int>, missing);
    VDXAlgoImt imt;
    imt.setFps(25);
    VDXGraphValues in;
    VDXGraphValues out;
    TimedList pulses;
    in.setFps(25);
    out.setFps(25);
    for (double v : raw)
        in.append(v);
    out.append(1); // stale content is replaced
    pulses.append(1.0);
    imt.postProcessDiameter(&in, &out, &pulses);
    QCOMPARE(out.data()->size(), raw.size());
    if (missing.size() == raw.size())
        QCOMPARE(pulses.listSize(), 0);
    QList<int> gotMissing;
    for (int i = 0; i < out.data()->size(); ++i)
        if (out.data()->at(i) == kNull)
            gotMissing << i;
    QCOMPARE(gotMissing, missing);
    if (QTest::currentDataTag() == QByteArray("gap of 2: bridged")) {
        // 1, 2, 3, 4 filtered: the bridged ramp is what the filter sees.
        const std::vector<double> &c = imt.filterCoefficients();
        QList<double> v = raw;
        v[11] = 2;
        v[12] = 3;
        double s = 0;
        for (int l = 0; l < 7; ++l)
            s += v[11 - 3 + l] * c[std::size_t(l)];
        QCOMPARE(out.data()->at(11), s);
    }
    if (QTest::currentDataTag() == QByteArray("missing at the end are filled"))
        QVERIFY(std::fabs(out.data()->last() - 6.0) < 1e-12);
}

void TestTamselSmoothing::postProcessPulses()
{
    // Beats of 1 s at 30 fps with diastoles at 0.3, 1.3 and 2.3 s; the
    // second one is a sharp dip at frame 39.
    PostProcessing p(30);
    VDXGraphValues &in = p.in;
    VDXGraphValues &out = p.out;
    TimedList &pulses = p.pulses;
    auto value = [](int i) {
        if (i >= 30 && i <= 48)
            return 5.5 + 0.05 * std::abs(i - 39);
        const double phase = std::fmod(i / 30.0 - 0.3, 1.0);
        const double p = phase < 0 ? phase + 1 : phase;
        return 6.0
               + 0.5 * (p < 0.2 ? 0.5 * (1 - std::cos(M_PI * p / 0.2)) : 0.5 * (1 + std::cos(M_PI * (p - 0.2) / 0.8)));
    };
    for (int i = 0; i < 110; ++i)
        in.append(value(i));
    p.run();
    QCOMPARE(pulses.listSize(), 6);
    for (int k = 0; k < 3; ++k) {
        QVERIFY(std::fabs(pulses.at(2 * k).toDouble() - (0.3 + k)) < 0.05);
        QVERIFY(pulses.at(2 * k + 1).toDouble() > pulses.at(2 * k).toDouble());
        QVERIFY(pulses.at(2 * k + 1).toDouble() - pulses.at(2 * k).toDouble() < 0.45);
    }
    // Seven frames lost over the dip: longer than half the filter, so the
    // bridged stretch is missing again and the diastole found in it is
    // dropped with its systole.
    for (int i = 36; i <= 42; ++i)
        in.insert(kNull, i);
    p.run();
    QCOMPARE(pulses.listSize(), 4);
    QVERIFY(std::fabs(pulses.at(0).toDouble() - 0.3) < 0.05);
    QVERIFY(std::fabs(pulses.at(2).toDouble() - 2.3) < 0.05);
    for (int i = 36; i <= 42; ++i)
        QCOMPARE(out.data()->at(i), kNull);
    QVERIFY(out.data()->at(35) != kNull && out.data()->at(43) != kNull);
}

// A recorded trace of 30 fps through the cycles' knots, `frames` long, with
// the frames in `lost` missing; the post-processed pairs by frame. A pair is
// a cycle's own foot and systole: an extreme the trace does not show on both
// sides (at its end, or beside frames lost) is no cycle's.
void TestTamselSmoothing::postProcessCycles_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<int>>("lost");
    QTest::addColumn<QList<int>>("pairs");

    auto run = [](int from, int to) {
        QList<int> r;
        for (int i = from; i <= to; ++i)
            r << i;
        return r;
    };
    const QList<int> all{20, 28, 44, 52, 68, 76, 92, 100};
    QTest::newRow("whole trace") << 117 << QList<int>{} << all;
    QTest::newRow("a short gap on an upstroke") << 117 << run(46, 48) << all;
    QTest::newRow("the first frames lost") << 117 << run(0, 12) << all;
    // Stop came on the last cycle's upstroke and its last frames were lost:
    // the level tail after frame 96 is no systole.
    QTest::newRow("stopped on an upstroke, last frames lost")
        << 107 << run(97, 106) << QList<int>{20, 28, 44, 52, 68, 76};
    QTest::newRow("frames lost over a systole") << 117 << run(48, 56) << QList<int>{20, 28, 68, 76, 92, 100};
    QTest::newRow("frames lost over a foot") << 117 << run(64, 72) << QList<int>{20, 28, 44, 52, 92, 100};
}

void TestTamselSmoothing::postProcessCycles()
{
    QFETCH(int, frames);
    QFETCH(QList<int>, lost);
    QFETCH(QList<int>, pairs);
    const QList<QPointF> knots = cycleKnots();
    PostProcessing p(30);
    for (int i = 0; i < frames; ++i)
        p.in.append(lost.contains(i) ? kNull : double(traceAt(knots, i)));
    p.run();
    QList<int> got;
    for (int i = 0; i < p.pulses.listSize(); ++i)
        got << int(std::lround(p.pulses.at(i).toDouble() * 30));
    QCOMPARE(got, pairs);
}

QTEST_MAIN(TestTamselSmoothing)
#include "tst_tamsel_smoothing.moc"
