/*
 * Times painting a value graph into an image and the checks made while the pointer hovers over a
 * canvas with a half-drawn plaque. Both benchmarks prepare their items once, outside the state
 * loop, and then repeat only the paint or the checks. Everything is drawn or tested in memory on
 * the offscreen platform, so no window is shown.
 */
#include "graphics/canvasmanager.h"
#include "graphics/constrainedspline.h"
#include "graphics/elementspline.h"
#include "graphics/geometryutils.h"
#include "graphics/vdxgraphitem.h"
#include "graphics/vdxgraphvalues.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_PaintSeries(benchmark::State &state)
{
    VDXGraphItem item;
    item.setSize(QSizeF(1000, 200));
    item.setVisualize(VDXGraphItem::Visualize(state.range(0)));
    // The argument selects both the mode and the interval: 0 gives interval 0, and 3 gives
    // interval 10. A new registered argument needs a fitting interval here.
    item.setInterval(state.range(0) == 0 ? 0 : 10);
    item.values()->setFps(30);
    for (int i = 0; i < 18000; ++i)
        item.values()->append(i % 500 == 0 ? VDXGraphValues::nullValue() : 5 + std::sin(i * 0.05));
    QImage image(1000, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing the image is timed along with the painting. The painter ends with each pass,
        // before the next fill touches the image.
        image.fill(Qt::black);
        QPainter p(&image);
        item.paint(&p);
    }
}
// whole series (fixed) and the last 10 s (scrolling)
BENCHMARK(BM_PaintSeries)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_CanvasHover(benchmark::State &state)
{
    CanvasManager canvas;
    canvas.setSize(QSizeF(1024, 768));
    auto wall = [&](const char *name, double y, bool reversed) {
        auto *e = qobject_cast<ElementSpline *>(canvas.createSpline());
        e->setName(name);
        QPolygonF pts;
        for (int i = 0; i <= 8; ++i) {
            const double x = reversed ? 1000 - i * 120 : 40 + i * 120;
            pts << QPointF(x, y + 10 * std::sin(x / 150));
        }
        e->setPolygon(pts);
        return e;
    };
    ElementSpline *b0 = wall("border_0", 250, false);
    ElementSpline *b1 = wall("border_1", 520, true);
    QList<QPointF> chain;
    GeometryUtils::discretizeSpline(b0->polygon(), false, chain);
    for (int k = 0; k < 5; ++k) {
        // The plaques start at 80, 260, 440, 620 and 800 and are 120 wide, so the last ends at 920
        // and leaves the wall's right end free for the one being drawn from x 990.
        const double xs = 80 + k * 180, xe = xs + 120;
        QPointF a, b;
        int seg = 0;
        PlaqueData d;
        d.t0 = GeometryUtils::getClosestPoint(QVector2D(xs, 250), chain, a, seg);
        d.t1 = GeometryUtils::getClosestPoint(QVector2D(xe, 250), chain, b, seg);
        d.border = QStringLiteral("border_0");
        d.polygon = QPolygonF({a, QPointF(xs + 30, 320), QPointF(xe - 30, 330), b});
        canvas.loadConstrainedSpline(b0, b1, d)->setName(QStringLiteral("plaque_%1").arg(k));
    }
    // A sixth outline being drawn: each hover asks whether the next point is valid.
    auto *drawing = qobject_cast<ConstrainedSpline *>(canvas.addConstrainedSpline(b0, b1));
    drawing->setName(QStringLiteral("plaque_5"));
    drawing->setCanvas(&canvas);
    drawing->setStartBorder(b0);
    drawing->addPoint(QPointF(990, 262));
    drawing->addPoint(QPointF(960, 330));
    QPolygonF outline;
    // 40 steps of 0.157 reach 6.12, just short of a full turn, so the last point doesn't repeat
    // the first.
    for (int i = 0; i < 40; ++i)
        outline << QPointF(500 + 150 * std::cos(i * 0.157), 400 + 100 * std::sin(i * 0.157));
    double x = 300;
    for (auto _ : state) {
        const QPointF p(x, 400);
        benchmark::DoNotOptimize(drawing->isValidPoint(p));
        benchmark::DoNotOptimize(GeometryUtils::selfIntersects(outline, p, true));
        // The pointer runs along y 400 from 300 to 903. The outline covers about 350 to 650 there,
        // so the checks see points on both sides of it as well as inside.
        x = x > 900 ? 300 : x + 3;
    }
}
BENCHMARK(BM_CanvasHover)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is constructed, because the platform is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
