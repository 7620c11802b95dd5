/*
 * Times spline intersection, wall and plaque processing, series statistics and an outline's
 * self-intersection test with Google Benchmark, on input built from formulas, so no recording or
 * archive is needed. Each benchmark builds its data before its state loop, and only the loop body
 * is timed. The benchmarks share no data and can be run singly or in another order. Registration
 * happens through the BENCHMARK macros before main, which sets up Qt and then runs them.
 */
#include "graphics/beziercurve.h"
#include "graphics/constrainedspline.h"
#include "graphics/dataprocessor.h"
#include "graphics/elementspline.h"
#include "graphics/geometryutils.h"
#include "graphics/resultsview.h"
#include "graphics/vdxgraphvalues.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A wall as the tracker fits it: a gentle wave across a 1024-pixel frame.
Spline2D wall()
{
    Spline2D s;
    for (int i = 0; i <= 10; ++i)
        s.points.append(QPointF(12 + i * 100, 300 + 20 * std::sin(i * 0.7)));
    s.computeCPs();
    return s;
}

void BM_SplineLineIntersection(benchmark::State &state)
{
    // The line's x climbs by 7 from 20 to 1007 and starts again, 142 positions in all. The wall's
    // points span 12 to 1012, so each vertical line falls within the wall's width, and the timing
    // averages over its segments instead of repeating one.
    const Spline2D s = wall();
    double x = 20;
    for (auto _ : state) {
        double t = 0;
        benchmark::DoNotOptimize(s.intersectsLine(QPointF(x, 100), QVector2D(0, 1), t, 0.5));
        benchmark::DoNotOptimize(t);
        x = x > 1000 ? 20 : x + 7;
    }
}
BENCHMARK(BM_SplineLineIntersection);

void BM_BorderProcessing(benchmark::State &state)
{
    // Declared before the processor and so destroyed after it: the walls and plaques are children
    // of this object and stay alive as long as the processor that was handed their pointers.
    QObject owner;
    auto makeWall = [&](const char *name, double y, bool reversed) {
        auto *e = new ElementSpline();
        e->setParent(&owner);
        e->setName(name);
        QPolygonF pts;
        for (int i = 0; i <= 8; ++i) {
            // Both walls use the same x values, 40 to 1000 in steps of 120, but the reversed one
            // lists them from right to left.
            const double x = reversed ? 1000 - i * 120 : 40 + i * 120;
            pts << QPointF(x, y + 10 * std::sin(x / 150));
        }
        e->setPolygon(pts);
        return e;
    };
    ElementSpline *b0 = makeWall("border_0", 250, false);
    ElementSpline *b1 = makeWall("border_1", 520, true);
    DataProcessor dp;
    std::unique_ptr<GraphicalElement> cl(dp.computeCenterLine(b0, b1));
    cl->setName("centerLine");
    dp.fillGraphicalElements(b0);
    dp.fillGraphicalElements(b1);
    dp.fillGraphicalElements(cl.get());
    // Three plaques on the upper wall, each reaching about a third into the lumen.
    QList<QPointF> chain;
    GeometryUtils::discretizeSpline(b0->polygon(), false, chain);
    for (int k = 0; k < 3; ++k) {
        // The plaques span 150-310, 430-590 and 710-870, so they don't overlap.
        const double xs = 150 + k * 280, xe = xs + 160;
        QPointF a, b;
        int seg = 0;
        const float t0 = GeometryUtils::getClosestPoint(QVector2D(xs, 250), chain, a, seg);
        const float t1 = GeometryUtils::getClosestPoint(QVector2D(xe, 250), chain, b, seg);
        auto *p = new ConstrainedSpline(b0, b1, t0, t1);
        p->setParent(&owner);
        p->setName(QStringLiteral("plaque_%1").arg(k + 1));
        p->setPolygon(QPolygonF({a, QPointF((xs + xe) / 2, 340), b}));
        dp.fillGraphicalElements(p);
    }
    QImage frame(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x * 7 + y * 3) & 255, (x * 7 + y * 3) & 255));
    const bool normalized = state.range(0) != 0;
    for (auto _ : state) {
        // The loop owns the returned element, so its deletion is part of the time and results
        // don't pile up.
        std::unique_ptr<GraphicalElement> view(dp.startComputation(frame, 10.0, normalized));
        benchmark::DoNotOptimize(view.get());
    }
}
BENCHMARK(BM_BorderProcessing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SeriesStatistics(benchmark::State &state)
{
    VDXGraphValues v;
    v.setFps(30);
    // 18000 samples at 30 per second make 600 seconds, the range asked for below. Every 97th value
    // is null, so the statistics also meet gaps.
    for (int i = 0; i < 18000; ++i)
        v.append(i % 97 == 0 ? VDXGraphValues::nullValue() : 5 + std::sin(i * 0.01));
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.computeAverage(0, 600));
        benchmark::DoNotOptimize(v.computeStd(0, 600));
        benchmark::DoNotOptimize(v.computeMin(0, 600));
        benchmark::DoNotOptimize(v.computeMax(0, 600));
        benchmark::DoNotOptimize(v.computeArea(0, 600));
    }
}
BENCHMARK(BM_SeriesStatistics)->Unit(benchmark::kMicrosecond);

void BM_SelfIntersection200(benchmark::State &state)
{
    // The radius stays between 92 and 108 while the angle makes one turn, so the outline never
    // crosses itself and no crossing can end the search early.
    QPolygonF outline;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * M_PI * i / 200;
        const double r = 100 + 8 * std::sin(7 * a);
        outline << QPointF(300 + r * std::cos(a), 300 + r * std::sin(a));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GeometryUtils::selfIntersects(outline));
}
BENCHMARK(BM_SelfIntersection200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plug-in when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
