// The carotid analysis screen's costs, with the real plug-in object over a
// fresh archive: the intake of a stiffness acquisition's result maps over
// 1200 frames (48 s at 25 fps), and the creation of the whole screen for a
// video file. VDX_BENCH_SMOKE=1 keeps the acquisition to 120 frames.

#include "archivefixture/pluginwalk.h"
#include "vdxtamsel.h"

#include <QGuiApplication>
#include <QQmlComponent>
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

struct World
{
    World()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        root = std::make_unique<vdxtest::FreshDataRoot>();
        car = new VDXTamsel;
        vdxtest::startPluginWalk(&owner, &engine, car);
    }
    // Gone in reverse: the engine, then what the walk set up under the
    // owner, and the data root last, once nothing holds its archive.
    std::unique_ptr<vdxtest::FreshDataRoot> root;
    QObject owner;
    QQmlEngine engine;
    VDXTamsel *car = nullptr;
};

// Made by the first benchmark that needs it; main() ends it while the
// application still exists, and the data root goes with it.
std::unique_ptr<World> g_world;

World &world()
{
    if (!g_world)
        g_world = std::make_unique<World>();
    return *g_world;
}

QVariantMap resultMap(double t)
{
    const double d = 6.2 + 0.3 * std::sin(2 * M_PI * t);
    QVariantList li, ma;
    for (int x = 230; x <= 410; x += 6) {
        li << QPointF(x, 270 + 0.2 * x / 10);
        ma << QPointF(x, 276 + 0.2 * x / 10);
    }
    const bool cycle = std::fmod(t, 1.0) < 0.04;
    return QVariantMap{{QStringLiteral("timestamp"), t},
                       {QStringLiteral("diameter"), d},
                       {QStringLiteral("unfilteredDiameter"), d + 0.01},
                       {QStringLiteral("imt"), 0.61},
                       {QStringLiteral("contourLI"), li},
                       {QStringLiteral("contourMA"), ma},
                       {QStringLiteral("fwCentral"), QPointF(320, 272)},
                       {QStringLiteral("nwCentral"), QPointF(320, 210)},
                       {QStringLiteral("distensibilityAvailable"), cycle},
                       {QStringLiteral("timeLocalMin"), std::floor(t)},
                       {QStringLiteral("timeLocalMax"), std::floor(t) + 0.3}};
}

// One acquisition: every frame's result map through the screen's own intake,
// with a diameter ROI and calibration line recorded per frame.
void BM_ResultIntake(benchmark::State &state)
{
    const int frames = smoke() ? 120 : 1200;
    QQmlComponent component(&world().engine);
    component.setData(R"(
import QtQuick
import ROIs
import VDXCommon
import "qrc:/VDX_Tamsel/qml"
Item {
    property alias screen: results
    Item {
        width: 640; height: 480
        ROI_Rectangle { id: bRoi; anchors.fill: parent; minWidth: 40; minHeight: 30; maxWidth: 400; maxHeight: 400 }
        CalibrationLine { id: bLine; minValue: 1; maxValue: 100 }
    }
    CAR_AnalysisResults {
        id: results
        player: QtObject { property real videoFps: 25 }
        diameterRoi: bRoi
        diameterCalibrationLine: bLine
        sourceOrigin: "VIDEOFILE"
        processingMode: "ANALYSIS_MODE"
        currentAnalysisMode: 0
    }
})",
                      QUrl(QStringLiteral("qrc:/bench/")));
    std::unique_ptr<QObject> host(component.create());
    if (!host) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QObject *screen = host->property("screen").value<QObject *>();
    QList<QVariantMap> maps;
    for (int i = 0; i < frames; ++i)
        maps << resultMap(i / 25.0);
    for (auto _ : state) {
        QMetaObject::invokeMethod(screen, "clearRecordedData");
        screen->setProperty("dataCollecting", true);
        for (const QVariantMap &m : std::as_const(maps))
            QMetaObject::invokeMethod(screen, "handleDiameterReady", Q_ARG(QVariant, QVariant(m)));
    }
    state.counters["frames"] = frames;
    state.counters["per_frame_us"] = benchmark::Counter(double(frames) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResultIntake)->Unit(benchmark::kMillisecond)->Iterations(3);

// Creation of the whole analysis screen for a video file, without a window.
void BM_ScreenOpening(benchmark::State &state)
{
    QQmlComponent component(&world().engine, QUrl(QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Analysis.qml")));
    if (component.isError()) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<QObject> screen(component.createWithInitialProperties(
            {{"sourceOrigin", "VIDEOFILE"}, {"processingMode", "ANALYSIS_MODE"}}));
        if (!screen) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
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
    g_world.reset();
    return 0;
}
