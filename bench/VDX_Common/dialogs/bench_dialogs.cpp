// Speed of the dialogs over an archive: the tags popup rebuilding its lists
// per click with 10, 500 and 5000 tags in the archive, and 100 page changes of
// the calendar by key. Run it under a display (for example
// `xvfb-run -a bench_dialogs`); it prints its figures.
#include "archivehelper.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void seedTags(ArchiveHelper &archive, int total)
{
    archive.exec(QStringLiteral("DELETE FROM tags WHERE id > 0"));
    storage::TransactionGuard guard;
    for (int i = 0; i < total; ++i)
        archive.addTag(QStringLiteral("custom tag %1").arg(i, 5, 10, QLatin1Char('0')));
    guard.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The archive closes after the view and before the application.
    struct ArchiveDown
    {
        ~ArchiveDown() { ArchiveHelper::tearDown(); }
    } archiveDown;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    if (!ArchiveHelper::setUp(view.engine()))
        return 1;
    ArchiveHelper archive;
    archive.logReadWrite();
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VDX_BENCH_DIR "/BenchDialogs.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();
    QQuickItem *root = view.rootObject();
    QObject *tags = root->property("tags").value<QObject *>();
    // The smoke run of the test suite only checks that it still runs.
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const std::vector<int> totals = smoke ? std::vector<int>{10} : std::vector<int>{10, 500, 5000};
    const int clicks = smoke ? 3 : 20;
    const int keyPages = smoke ? 10 : 100;

    for (int total : totals) {
        seedTags(archive, total);
        QMetaObject::invokeMethod(tags, "open");
        QCoreApplication::processEvents();
        std::vector<double> times;
        for (int i = 0; i < clicks; ++i) {
            QElapsedTimer clock;
            clock.start();
            QMetaObject::invokeMethod(root, "clickPair");
            times.push_back(clock.nsecsElapsed() / 1e6 / 2);
            QCoreApplication::processEvents();
        }
        std::sort(times.begin(), times.end());
        std::printf("tags popup, %d tags in the archive: per click median %.2f ms, max %.2f ms\n", total,
                    times[times.size() / 2], times.back());
        QMetaObject::invokeMethod(tags, "close");
        QCoreApplication::processEvents();
    }

    QMetaObject::invokeMethod(root, "startCalendar");
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    std::vector<double> pages;
    for (int i = 0; i < keyPages; ++i) {
        QElapsedTimer one;
        one.start();
        QTest::keyClick(&view, Qt::Key_Space);
        pages.push_back(one.nsecsElapsed() / 1e6);
    }
    const double total = clock.nsecsElapsed() / 1e6;
    std::sort(pages.begin(), pages.end());
    QObject *picker = root->property("picker").value<QObject *>();
    QObject *days = picker->findChild<QObject *>(QStringLiteral("daysView"));
    const int page = qRound(days->property("contentX").toDouble() / 280.0);
    std::printf("calendar, %d page changes by key: %.1f ms in all, median %.2f ms, max %.2f ms "
                "(January 2024 + %d months)\n",
                keyPages, total, pages[pages.size() / 2], pages.back(), page - (2024 * 12));
    return 0;
}
