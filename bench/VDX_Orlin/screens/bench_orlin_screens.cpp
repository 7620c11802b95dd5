// The FMD analysis screen's costs: the intake of one frame's diameter result
// at 30 and 60 fps after 0, 10 and 30 minutes of recording (the series then
// hold up to 108,000 samples), the redraw of the mean-diameter graph over
// 108,000 samples, and the creation of the whole screen. The plug-in object
// is the scripted stand-in of the screens' tests. VDX_BENCH_SMOKE=1 keeps the
// recordings to seconds.

#include "mockfmd.h"

#include "acquisition/acquisitionregistration.h"
#include "graphics/graphicstypes.h"
#include "graphics/vdxgraphitem.h"
#include "video/videoregistration.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

bool smoke()
{
    return qEnvironmentVariableIntValue("VDX_BENCH_SMOKE") != 0;
}

QQmlEngine &engine()
{
    static QQmlEngine *e = [] {
        vdx::registerGraphicsTypes();
        vdx::registerAcquisitionTypes();
        vdx::registerVideoTypes();
        registerMockFmd();
        auto *engine = new QQmlEngine;
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        return engine;
    }();
    return *e;
}

QVariantMap diameterMap(double t)
{
    return QVariantMap{{QStringLiteral("timestamp"), t},
                       {QStringLiteral("currDiameter"), 4.0 + 0.1 * std::sin(t)},
                       {QStringLiteral("meanDiameter"), 4.0},
                       {QStringLiteral("contour1"), QVariantList{QPointF(10, 20), QPointF(30, 21)}},
                       {QStringLiteral("contour2"), QVariantList{QPointF(10, 60), QPointF(30, 61)}}};
}

// Intake of one recorded frame after `minutes` of recording at `fps`.
void BM_DiameterIntake(benchmark::State &state)
{
    const double fps = double(state.range(0));
    const double minutes = smoke() ? state.range(1) / 60.0 : double(state.range(1));
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/VDX_Orlin/qml/FMD_AnalysisResults.qml")));
    std::unique_ptr<QObject> screen(component.createWithInitialProperties({{"sourceOrigin", "VIDEOFILE"}}));
    if (!screen) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    screen->setProperty("dataCollecting", true);
    for (const char *name : {"instantDiameterData", "meanDiameterData", "instantDiameterVizData"}) {
        auto *s = qvariant_cast<VDXGraphValues *>(screen->property(name));
        s->setFps(fps);
    }
    for (const char *name : {"diameterRects", "diameterPoints", "diameterCalibrationLines"})
        screen->property(name).value<QObject *>()->setProperty("fps", fps);
    // The recording so far, through the screen's own intake.
    const int before = int(minutes * 60 * fps);
    int frame = 0;
    for (; frame < before; ++frame)
        QMetaObject::invokeMethod(screen.get(), "handleDiameter", Q_ARG(QVariant, diameterMap(frame / fps)));
    for (auto _ : state) {
        QMetaObject::invokeMethod(screen.get(), "handleDiameter", Q_ARG(QVariant, diameterMap(frame / fps)));
        ++frame;
    }
    state.counters["samples"] = double(frame);
}
BENCHMARK(BM_DiameterIntake)->ArgsProduct({{30, 60}, {0, 10, 30}})->Unit(benchmark::kMicrosecond)->Iterations(300);

// One repaint of the mean-diameter graph over a whole 30-minute recording at
// 60 fps, with its three phase bands.
void BM_MeanDiameterRedraw(benchmark::State &state)
{
    const int n = smoke() ? 3000 : 108000;
    VDXGraphValues values;
    values.setFps(60);
    for (int i = 0; i < n; ++i)
        values.append(i % 1000 == 0 ? VDXGraphValues::nullValue() : 4.0 + 0.2 * std::sin(i / 500.0));
    VDXGraphItem item;
    item.setSize(QSizeF(600, 90));
    item.setValues(&values);
    item.setInterval(n / 60.0);
    item.setMin(3.8);
    item.setMax(4.4);
    item.setIntervals({n / 600.0, n / 300.0, n / 150.0});
    QImage image(600, 90, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        item.paint(&painter);
    }
}
BENCHMARK(BM_MeanDiameterRedraw)->Unit(benchmark::kMillisecond);

// Creation of the whole analysis screen for a video file, without a window.
void BM_ScreenOpening(benchmark::State &state)
{
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Analysis.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<QObject> screen(component.createWithInitialProperties(
            {{"sourceOrigin", "VIDEOFILE"}, {"processingMode", "ANALYSIS_MODE"}}));
        benchmark::DoNotOptimize(screen.get());
    }
}
BENCHMARK(BM_ScreenOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
