// The shaded area over 15 000 samples: the time of one redraw after a resize
// to 800, 1920 and 3840 px and after a change of the series, both as the
// area's own paint and as the whole frame (which also repaints the graph's
// curve); and undo() of the editable graph with 100 cuts applied. Prints
// median figures in ms.
// VDX_BENCH_SMOKE=1: a few samples and one round.
#include "graphics/graphicstypes.h"
#include "graphics/vdxgrapharea.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The aliases on root are how main() reaches the objects. Both series get the same values but stay
// separate, so cuts made through the editable graph leave the shaded one alone. The sine stays
// within 0.5 to 1.5, inside the fixed 0 to 2 range, and 15000 samples at 100 per second fill the
// interval of 150 exactly.
const char *kScene = R"(
import QtQuick
import Velan 1.0
import VDXCommon
Item {
    id: root
    width: 800; height: 300
    property alias series: series
    property alias area: area
    property alias editable: editable
    GraphValues { id: series; fps: 100 }
    GraphValues { id: cutSeries; fps: 100 }
    GraphItem {
        id: graph
        anchors.fill: parent
        values: series
        visualize: GraphItem.FixedVisualize
        scaling: GraphItem.FixedScaling
        interval: 150
        min: 0; max: 2
        GraphArea { id: area; areaInterval: [0, graph.width]; graphBaseline: 280 }
    }
    EditableGraphItem { id: editable; width: 800; height: 100; values: cutSeries; interval: 150; visible: false }
    function fill(n) {
        series.clear(); cutSeries.clear()
        for (var i = 0; i < n; ++i) { var v = 1 + 0.5 * Math.sin(i / 50); series.append(v); cutSeries.append(v) }
    }
}
)";

// Sorts its own copy, so the caller's vector keeps its order. With 15 rounds it returns element 7,
// the eighth smallest; an even count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Asks for one redraw through `trigger` and waits until the area has painted.
double redrawMs(QQuickView &view, QObject *area, const std::function<void()> &trigger)
{
    Q_UNUSED(area);
    bool painted = false;
    QMetaObject::Connection done = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { painted = true; });
    QElapsedTimer clock;
    // Started before the trigger, so work the trigger does synchronously is counted along with the
    // wait for the frame.
    clock.start();
    trigger();
    view.update();
    // Only a swapped frame ends this loop, so the window has to be shown first. Without
    // WaitForMoreEvents the call returns as soon as nothing is pending, which makes this a poll.
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = clock.nsecsElapsed() / 1e6;
    // The lambda holds a reference to the local flag; left connected, the next frame would write
    // to it after this function has returned.
    QObject::disconnect(done);
    return ms;
}

// One paint of the area's columns into an image of its size.
double paintMs(VDXGraphArea *shading)
{
    // Image and painter are set up before the clock starts, so the figure covers paint() alone.
    QImage image(int(shading->width()), int(shading->height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QElapsedTimer clock;
    clock.start();
    shading->paint(&painter);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIntValue("VDX_BENCH_SMOKE") == 1;
    // Types have to be registered, and the import path set, before the scene that uses them is
    // compiled.
    vdx::registerGraphicsTypes();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    QQmlComponent component(view.engine());
    component.setData(kScene, QUrl());
    QObject *rootObject = component.create(view.rootContext());
    if (!rootObject) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *root = qobject_cast<QQuickItem *>(rootObject);
    // The item is created by hand rather than loaded by the view, so it must be put into the
    // window here, and its width has to be set separately on each resize.
    root->setParentItem(view.contentItem());
    view.resize(800, 300);
    view.show();

    const int samples = smoke ? 300 : 15000;
    const int rounds = smoke ? 1 : 15;
    QMetaObject::invokeMethod(root, "fill", Q_ARG(QVariant, samples));
    QObject *area = root->property("area").value<QObject *>();
    auto *series = root->property("series").value<QObject *>();

    auto *shading = area->findChild<VDXGraphArea *>();
    if (!shading) {
        std::fprintf(stderr, "the area has no painter\n");
        return 1;
    }
    for (int width : {800, 1920, 3840}) {
        std::vector<double> resize, values, resizePaint, valuesPaint;
        for (int r = 0; r < rounds; ++r) {
            const auto toWidth = [&] {
                // Alternating between, for example, 1920 and 1921 gives successive rounds
                // different widths, so each has a real resize to redraw.
                view.resize(width + (r % 2), 300);
                root->setWidth(width + (r % 2));
            };
            const auto newValues = [&] { QMetaObject::invokeMethod(series, "updated"); };
            resize.push_back(redrawMs(view, area, toWidth));
            resizePaint.push_back(paintMs(shading));
            values.push_back(redrawMs(view, area, newValues));
            valuesPaint.push_back(paintMs(shading));
        }
        std::printf("GraphArea %d px, %d samples: area paint after resize %.2f ms, after valuesChanged %.2f ms; "
                    "whole frame with the curve: resize %.2f ms, valuesChanged %.2f ms (medians of %d)\n",
                    width, samples, median(resizePaint), median(valuesPaint), median(resize), median(values), rounds);
    }

    QObject *editable = root->property("editable").value<QObject *>();
    const int cuts = smoke ? 5 : 100;
    const double span = samples / 100.0;
    for (int i = 0; i < cuts; ++i) {
        // Each cut takes the first half of its own slot: 100 cuts over 150 s give slots of 1.5 s,
        // so cut 1 runs from 1.5 to 2.25 and no two intervals overlap.
        const double from = span * i / cuts;
        QMetaObject::invokeMethod(editable, "deleteInterval",
                                  Q_ARG(QVariant, QVariant(QVariantList{from, from + span / cuts / 2})));
    }
    // Started after the cuts, so only the single undo() is timed.
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(editable, "undo");
    std::printf("EditableGraphItem undo() with %d cuts on %d samples: %.2f ms\n", cuts, samples,
                clock.nsecsElapsed() / 1e6);
    return 0;
}
