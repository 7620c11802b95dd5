// Speed of the probe preset popup's list refresh (after every save, overwrite
// and deletion) with 200 stored presets of the probe's modality, each a full
// Telemed preset: the preset service re-reading every file, and the whole
// refresh with the popup's rows rebuilt. Run it under a display (for example
// `xvfb-run -a bench_presets`); it prints its figures.
#include "services/presetmanager.h"
#include "storage/datadirs.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds one preset's settings. The index varies the integer settings and the pulsed-wave flag, so
// files differ in content: preset 137 gets 37 for each integer key and false for pw_mode.
QVariantMap telemedPreset(const QString &name, int i)
{
    QVariantMap map{{"modalityType", "MPRO-L40S.car"}, {"preset_name", name}};
    const char *ints[] = {"active_points",
                          "angle",
                          "correction_angle",
                          "depth",
                          "dynamic",
                          "focus",
                          "frame_averaging",
                          "gain",
                          "image_enhancement",
                          "image_resolution",
                          "power",
                          "pw_baseline",
                          "pw_dynamic",
                          "pw_gain",
                          "rejection",
                          "scale",
                          "sound_volume",
                          "steering_angle",
                          "sweep_speed",
                          "view_area",
                          "wall_filter"};
    for (const char *key : ints)
        map.insert(QString::fromLatin1(key), i % 100);
    map.insert("frequency", 12000000);
    map.insert("pw_prf", 2200.0);
    map.insert("pw_mode", i % 2 == 0);
    map.insert("invert", false);
    map.insert("image_enhancement_enable", true);
    map.insert("speckle_reduction_enable", true);
    map.insert("speckle_reduction", "Pure View 1");
    map.insert("lines_density", "Medium");
    map.insert("line_selector_pos", QVariantMap{{"x", 127}, {"y", 50}, {"size", 5}});
    for (int t = 0; t < 8; ++t)
        map.insert(QStringLiteral("tgc_%1").arg(t), 50);
    return map;
}

// Both values are in milliseconds per call.
struct Figures
{
    double median = 0;
    double max = 0;
};

// Runs the callable and times each call on its own. At least one run is needed, since the median
// and maximum are read from the sorted times without a check for none. For an even count the
// median is the upper middle value: with 30 runs, the 16th smallest.
template<typename F>
Figures measure(int runs, F &&once)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        once();
        times.push_back(clock.nsecsElapsed() / 1e6);
        // Events left over from a call are handled after its time is taken, so they count neither
        // for it nor for the next one.
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const int files = smoke ? 10 : 200;
    const int runs = smoke ? 3 : 30;
    if (!storage::createDataRoot())
        return 1;
    // Starts from an empty preset folder, because the final check expects the list to hold exactly
    // the presets saved here. Presets already in this data root are deleted.
    QDir(PresetManager::presetsDirPath()).removeRecursively();

    PresetManager presets;
    for (int i = 0; i < files; ++i) {
        // Zero-padded to three digits, so that sorting by name matches the order of creation:
        // "preset 007" comes before "preset 010".
        const QString name = QStringLiteral("preset %1").arg(i, 3, 10, QLatin1Char('0'));
        if (!presets.savePreset(telemedPreset(name, i), name, QStringLiteral("PROBES")))
            return 1;
    }

    // Declared after the preset manager and so destroyed before it: the QML scene never outlives
    // the instance it is given.
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    // Set before the source is loaded, so the scene already finds the filled manager when its
    // bindings are first evaluated.
    PresetManager::setQmlInstance(&presets);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VDX_BENCH_DIR "/BenchPresets.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();
    QQuickItem *root = view.rootObject();
    // The popup is opened and its first events are handled before any measuring, so opening it
    // isn't part of the figures. The property "popup" and the function "refreshList" are looked up
    // by name in BenchPresets.qml and must be kept in step with it.
    QMetaObject::invokeMethod(root->property("popup").value<QObject *>(), "open");
    QCoreApplication::processEvents();

    const Figures service = measure(runs, [&] { presets.refresh(); });
    int rows = 0;
    // Each run overwrites the row count, so the last refresh is the one checked at the end. A QML
    // function without declared types returns a QVariant, hence the return argument's type.
    const Figures whole = measure(runs, [&] {
        QVariant count;
        QMetaObject::invokeMethod(root, "refreshList", Q_RETURN_ARG(QVariant, count));
        rows = count.toInt();
    });
    std::printf("preset service refresh, %d preset files: median %.2f ms, max %.2f ms\n", files, service.median,
                service.max);
    std::printf("probe preset list refresh (service, %d names listed, visible rows built), %d preset files: "
                "median %.2f ms, max %.2f ms\n",
                rows, files, whole.median, whole.max);
    QDir(PresetManager::presetsDirPath()).removeRecursively();
    // A list that lost or gained rows makes the run fail, however fast it was: 200 saved presets
    // must give 200 rows, or 10 in the smoke run.
    return rows == files ? 0 : 1;
}
