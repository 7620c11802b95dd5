// Speed of the QML component library: creating 1000 icon buttons, creating 200
// list rows, and the frame time while scrolling a list of 500 rows. Run it under
// a display (for example `xvfb-run -a bench_qmlcontrols`); it prints its figures.
// VDX_BENCH_SMOKE=1: one short pass with a few items.
#include <QtCore/QElapsedTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Renders frames until `count` have been shown; returns each frame's duration in ms.
std::vector<double> frameTimes(QQuickView &view, QQuickItem *list, int count, double step)
{
    std::vector<double> times;
    QElapsedTimer clock;
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    clock.start();
    for (int i = 0; i < count; ++i) {
        const double y = list->property("contentY").toDouble() + step;
        list->setProperty("contentY", y);
        swapped = false;
        view.update();
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        times.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
    }
    return times;
}

double creationMs(QQuickView &view, const char *property, int count)
{
    QQuickItem *root = view.rootObject();
    root->setProperty(property, 0);
    QElapsedTimer clock;
    clock.start();
    root->setProperty(property, count);
    const double ms = clock.nsecsElapsed() / 1e6;
    root->setProperty(property, 0);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VDX_BENCH_DIR "/BenchHost.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();

    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const int runs = smoke ? 1 : 5;
    const int buttonCount = smoke ? 10 : 1000;
    const int rowCount = smoke ? 5 : 200;
    double buttons = 1e9, rows = 1e9;
    for (int i = 0; i < runs; ++i) {
        buttons = std::min(buttons, creationMs(view, "buttons", buttonCount));
        rows = std::min(rows, creationMs(view, "rows", rowCount));
    }
    std::printf("create %d ButtonSet02: %.1f ms (best of %d)\n", buttonCount, buttons, runs);
    std::printf("create %d CustomListElement: %.1f ms (best of %d)\n", rowCount, rows, runs);

    view.rootObject()->setProperty("listRows", smoke ? 20 : 500);
    QQuickItem *list = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("list"));
    frameTimes(view, list, smoke ? 1 : 10, 0); // warm up
    std::vector<double> times = frameTimes(view, list, smoke ? 4 : 400, 40);
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf(
        "scroll %d-row list, 40 px per frame, %zu frames: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
        smoke ? 20 : 500, times.size(), sum / times.size(), times[times.size() / 2], times[times.size() * 95 / 100],
        times.back());
    return 0;
}
