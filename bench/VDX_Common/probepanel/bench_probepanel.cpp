// Frames of 640x480 and 1024x768 pushed at 30 and 60 fps through the probe
// player (the panel's frame path: the processor's timing and conversion, the
// stub plug-in's frame entry, the display item) in a window drawn offscreen:
// GUI-thread time per frame (median, 95th percentile), frames the processor
// reported dropped or missing, frames the plug-in saw. Then the preset list
// refresh over 200 stored presets (refresh plus the modality's names).
// VDX_BENCH_SMOKE=1: one second per case and 20 presets.
#include "acquisition/acquisitionregistration.h"
#include "graphics/graphicstypes.h"
#include "services/presetmanager.h"
#include "storage/datadirs.h"
#include "video/videoregistration.h"

#include "frameplugin.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

const char *kScene = R"(
import QtQuick
import VDXCommon
Item {
    id: root
    width: 1280; height: 800
    property alias player: player
    MediaPanel {
        id: mediaPanel
        anchors.fill: parent
        ProbePlayer { id: player; mediaPanel: mediaPanel; anchors.fill: parent }
    }
}
)";

std::atomic<int> g_dropped{0};
std::atomic<int> g_missing{0};
QtMessageHandler g_previous = nullptr;

void countTiming(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("FRAMES DROPPED")))
        ++g_dropped;
    else if (message.contains(QLatin1String("FRAMES MISSING")))
        ++g_missing;
    else if (type != QtDebugMsg && g_previous)
        g_previous(type, context, message);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// A probe-like picture: grey speckle with a moving bright band, RGB32 as the
// drivers hand it over.
QImage probeFrame(int w, int h, int n)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20, 20, 20));
    QPainter p(&img);
    p.fillRect(0, (n * 7) % h, w, h / 20, QColor(200, 200, 200));
    return img;
}

void framesCase(QQuickView &view, QObject *player, FramePlugin &plugin, int w, int h, int fps, int seconds)
{
    QMetaObject::invokeMethod(player, "stopRecording");
    player->setProperty("videoFps", fps);
    QMetaObject::invokeMethod(player, "initialize");
    plugin.clear();
    g_dropped = 0;
    g_missing = 0;
    const int total = fps * seconds;
    std::vector<QImage> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(probeFrame(w, h, i));
    std::vector<double> costs;
    costs.reserve(size_t(total));
    QElapsedTimer clock;
    clock.start();
    const double period = 1000.0 / fps;
    for (int i = 0; i < total; ++i) {
        // Deliver at the probe's pace; the event loop (and the drawing) runs between frames.
        while (clock.nsecsElapsed() / 1e6 < i * period)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QElapsedTimer one;
        one.start();
        QMetaObject::invokeMethod(player, "setAndProcessImage",
                                  Q_ARG(QVariant, QVariant(frames[size_t(i) % frames.size()])));
        costs.push_back(one.nsecsElapsed() / 1e6);
    }
    QCoreApplication::processEvents();
    std::printf("%4dx%-4d @ %2d fps: %5d frames, GUI time per frame median %.2f ms, p95 %.2f ms, max %.2f ms; "
                "plug-in saw %d; processor reported %d dropped, %d missing\n",
                w, h, fps, total, percentile(costs, 0.5), percentile(costs, 0.95), percentile(costs, 1.0),
                plugin.count(), int(g_dropped), int(g_missing));
    Q_UNUSED(view);
}

void presetCase(int count)
{
    PresetManager presets;
    QDir().mkpath(storage::getDataDirPath());
    QDir(PresetManager::presetsDirPath()).removeRecursively();
    for (int i = 0; i < count; ++i) {
        QVariantMap p{{"modalityType", "MPRO-L40S.car"},
                      {"preset_name", QString("preset%1").arg(i, 3, 10, QChar('0'))},
                      {"depth", 40},
                      {"gain", 100},
                      {"frequency", 12000000}};
        for (int t = 0; t < 8; ++t)
            p.insert(QString("tgc_%1").arg(t), 50);
        presets.savePreset(p, p.value("preset_name").toString(), "PROBES");
    }
    std::vector<double> ms;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer t;
        t.start();
        presets.refresh();
        const QStringList names = presets.getModalityPresets("MPRO-L40S.car").toStringList();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (names.size() != count)
            std::printf("unexpected list of %lld names\n", qlonglong(names.size()));
    }
    std::printf("preset list refresh over %d presets: median %.2f ms, max %.2f ms\n", count, percentile(ms, 0.5),
                percentile(ms, 1.0));
    QDir(PresetManager::presetsDirPath()).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIntValue("VDX_BENCH_SMOKE") == 1;
    g_previous = qInstallMessageHandler(countTiming);
    vdx::registerGraphicsTypes();
    vdx::registerVideoTypes();
    vdx::registerAcquisitionTypes();

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QTemporaryDir sceneDir;
    const QString scene = sceneDir.filePath(QStringLiteral("ProbePanelBench.qml"));
    QFile sceneFile(scene);
    if (!sceneFile.open(QIODevice::WriteOnly) || sceneFile.write(kScene) < 0)
        return 1;
    sceneFile.close();
    view.setSource(QUrl::fromLocalFile(scene));
    if (view.status() != QQuickView::Ready) {
        for (const auto &e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.resize(1280, 800);
    view.show();
    QObject *player = view.rootObject()->property("player").value<QObject *>();
    FramePlugin plugin;
    player->setProperty("plugin", QVariant::fromValue<QObject *>(&plugin));

    const int seconds = smoke ? 1 : 10;
    for (const QSize size : {QSize(640, 480), QSize(1024, 768)})
        for (int fps : {30, 60})
            framesCase(view, player, plugin, size.width(), size.height(), fps, seconds);
    presetCase(smoke ? 20 : 200);
    return 0;
}
