// Memory of the single-study popup over 200 steps through a studies list of
// three studies (each step loads a new study object with its documents and
// files; the replaced ones must go), and the time from a document row to its
// open review popup (background read, popup, review screen). Run it under a
// display (for example `xvfb-run -a bench_studyview`); it prints its figures.
#include "studyfixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : -1;
}

void settle(QQmlEngine *engine)
{
    for (int i = 0; i < 3; ++i) {
        engine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A closed popup destroys itself later; no event loop runs here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool ask(QObject *root, const char *name)
{
    QVariant result;
    return QMetaObject::invokeMethod(root, name, Q_RETURN_ARG(QVariant, result)) && result.toBool();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    QQuickView view;
    view.resize(1366, 768);
    StudyWorld world;
    world.setUp(view.engine(), &app, QStringLiteral(VDX_TEST_DIR), QStringLiteral(VDX_SCREENS_DIR));
    Fixture *fixture = world.fixture;
    for (int s = 0; s < 3; ++s) {
        const int patient = fixture->addPatient(QStringLiteral("B-%1").arg(s), QStringLiteral("Bench"),
                                                QStringLiteral("Patient %1").arg(s), QStringLiteral("1960-01-01"));
        const int study = fixture->addStudy(patient, QStringLiteral("notes of study %1").arg(s));
        fixture->addFile(study, QStringLiteral("clip.mp4"));
        for (int d = 0; d < 3; ++d)
            fixture->tagDocument(fixture->addDocument(study, d % 2 ? QStringLiteral("Beta") : QStringLiteral("Alpha")),
                                 -1);
    }
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VDX_BENCH_DIR "/BenchStudyView.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();
    QObject *root = view.rootObject();
    QMetaObject::invokeMethod(root, "openFirst");
    settle(view.engine());

    const int steps = smoke ? 8 : 200;
    std::vector<long> rss{residentKb()};
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= steps; ++i) {
        QMetaObject::invokeMethod(root, "step");
        QCoreApplication::processEvents();
        if (i % (steps / 4) == 0) {
            settle(view.engine());
            rss.push_back(residentKb());
        }
    }
    const double perStep = clock.nsecsElapsed() / 1e6 / steps;
    std::printf("single-study steps: %d, %.2f ms per step; resident memory (kB) at 0", steps, perStep);
    for (size_t i = 1; i < rss.size(); ++i)
        std::printf(", %zu: %ld", i * steps / 4, rss[i]);
    std::printf(" (start %ld)\n", rss.front());

    const int openings = smoke ? 3 : 20;
    std::vector<double> times;
    for (int i = 0; i < openings; ++i) {
        QElapsedTimer one;
        one.start();
        QMetaObject::invokeMethod(root, "openReview", Q_ARG(QVariant, i % 3));
        if (!waitFor([root] { return ask(root, "reviewOpen"); }))
            return 2;
        times.push_back(one.nsecsElapsed() / 1e6);
        QMetaObject::invokeMethod(root, "closeReview");
        if (!waitFor([root] { return ask(root, "reviewGone"); }))
            return 3;
        settle(view.engine());
    }
    std::sort(times.begin(), times.end());
    std::printf("review popup, row to open review screen: median %.1f ms, max %.1f ms over %d openings\n",
                times[times.size() / 2], times.back(), openings);
    return 0;
}
