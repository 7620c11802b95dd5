// The review of a 30-minute FMD document at 60 fps (108 000 samples per
// series, Doppler on, 50 stored cuts): opening the screen (the series copies
// and the replay of the cuts, twice, as the screen loads), one redraw of the
// mean-diameter graph over all its samples, and a cut with its recomputation.
// Prints median figures in ms.
// VDX_BENCH_SMOKE=1: a 2-minute document, 5 cuts, one round.
#include "reviewfixture.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickPaintedItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIntValue("VDX_BENCH_SMOKE") == 1;
    // The archive and the plug-in outlive the view and its screens.
    orlinreview::Setup setup;
    QQuickView view;
    setup.qmlEngineAvailable(view.engine());
    auto *fixture =
        view.engine()->rootContext()->contextProperty(QStringLiteral("fixture")).value<orlinreview::Fixture *>();

    const double v = smoke ? 60 : 1440; // vasodilation: 60 + 300 + v seconds in all
    const int cuts = smoke ? 5 : 50;
    const int rounds = smoke ? 1 : 5;
    QVariantList edits;
    for (int k = 0; k < cuts; ++k)
        edits.append(QVariant(QVariantList{10.0 + k * 30.0, 12.0 + k * 30.0}));
    fixture->setMediaDuration(int((360 + v) * 1000));
    QObject *doc =
        fixture->makeDocument({{"fps", 60}, {"b", 60}, {"i", 300}, {"v", v}, {"doppler", true}, {"edits", edits}});
    if (!doc) {
        std::fprintf(stderr, "document not stored\n");
        return 1;
    }

    QQmlComponent host(view.engine(), QUrl::fromLocalFile(QStringLiteral(VDX_ORLIN_REVIEW_TESTS "/ReviewHost.qml")));
    auto *root = qobject_cast<QQuickItem *>(host.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(host.errorString()));
        return 1;
    }
    root->setParentItem(view.contentItem());
    view.resize(1600, 1000);
    view.show();

    std::vector<double> open, redraw, cut;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        QVariant screen;
        QMetaObject::invokeMethod(root, "openReview", Q_RETURN_ARG(QVariant, screen),
                                  Q_ARG(QVariant, QVariant::fromValue(doc)));
        QObject *s = screen.value<QObject *>();
        if (!s || !waitFor([s] { return s->property("bLoadedDocument").toBool(); }, 60000)) {
            std::fprintf(stderr, "the review did not load\n");
            return 1;
        }
        open.push_back(clock.nsecsElapsed() / 1e6);

        auto *graph = qobject_cast<QQuickPaintedItem *>(s->property("meanDiameterGraph").value<QObject *>());
        QImage image(int(graph->width()), int(graph->height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        clock.restart();
        graph->paint(&painter);
        redraw.push_back(clock.nsecsElapsed() / 1e6);
        painter.end();

        s->setProperty("editAction", true);
        clock.restart();
        QMetaObject::invokeMethod(graph, "deleteInterval",
                                  Q_ARG(QVariant, QVariant(QVariantList{400.0 + r, 401.0 + r})));
        cut.push_back(clock.nsecsElapsed() / 1e6);
        QMetaObject::invokeMethod(root, "closeReview");
        QCoreApplication::processEvents();
        // The document as stored again, for the next round.
        QMetaObject::invokeMethod(doc, "load", Q_ARG(int, doc->property("id").toInt()));
    }
    std::printf("review of %.0f s at 60 fps (%d samples), %d cuts\n", 360 + v, int((360 + v) * 60) + 1, cuts);
    std::printf("  open (two loads, replay of the cuts): %.1f ms\n", median(open));
    std::printf("  mean-diameter redraw: %.2f ms\n", median(redraw));
    std::printf("  cut with recomputation: %.2f ms\n", median(cut));
    return 0;
}
