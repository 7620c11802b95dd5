// Speed of the DICOM file choice over a stand-in archive server holding 1 000
// and 10 000 instances: opening (the search, the list filled, the first frame)
// and each filter, search or sort change up to the next frame. Target: under
// 16 ms per change at 10 000. It prints its figures.
// VDX_BENCH_SMOKE=1: one pass over 50 instances.
#include "dicom/dicommanager.h"
#include "dicom/stubarchive.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// `count` instances of 1 patient in 20, over ten years of dates, one in
// four not ultrasound.
QByteArray instances(int count)
{
    static const char *names[] = {"DOE^JANE", "ROE^RICK", "SMITH^ANN", "MILLER^JOE", "BROWN^EVE"};
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const QString study = QStringLiteral("1.2.840.%1").arg(i / 3 + 1);
        const int patient = i % std::max(1, count / 20);
        const QDate date = QDate(2015, 1, 1).addDays((i * 37) % 3650);
        rows.append(QJsonObject{
            {QStringLiteral("ID"),
             QStringLiteral("%1-0a1b2c3d-0a1b2c3d-0a1b2c3d-0a1b2c3d").arg(i, 8, 16, QLatin1Char('0'))},
            {QStringLiteral("MainDicomTags"),
             QJsonObject{{QStringLiteral("SOPInstanceUID"), study + QStringLiteral(".%1").arg(i)}}},
            {QStringLiteral("RequestedTags"),
             QJsonObject{
                 {QStringLiteral("PatientName"), QString::fromLatin1(names[patient % 5]) + QString::number(patient)},
                 {QStringLiteral("PatientID"), QStringLiteral("P%1").arg(patient)},
                 {QStringLiteral("StudyDate"), date.toString(QStringLiteral("yyyyMMdd"))},
                 {QStringLiteral("StudyTime"),
                  QStringLiteral("%1").arg(80000 + (i % 1000) * 37, 6, 10, QLatin1Char('0'))},
                 {QStringLiteral("StudyDescription"), QStringLiteral("Carotid study %1").arg(i % 50)},
                 {QStringLiteral("StudyInstanceUID"), study},
                 {QStringLiteral("ReferringPhysicianName"), QStringLiteral("WHO^DOCTOR")},
                 {QStringLiteral("Modality"), i % 4 == 3 ? QStringLiteral("OT") : QStringLiteral("US")}}}});
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

bool waitFrame(QQuickView &view, bool &swapped)
{
    swapped = false;
    view.update();
    return QTest::qWaitFor([&] { return swapped; }, 5000);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const std::vector<int> sizes = smoke ? std::vector<int>{50} : std::vector<int>{1000, 10000};
    const int repeats = smoke ? 1 : 7;

    for (int size : sizes) {
        const QByteArray body = instances(size);
        vdxtest::StubArchive stub([&body](const QByteArray &method, const QByteArray &, const QByteArray &) {
            return vdxtest::StubArchive::answer(200, method == "POST" ? body : QByteArray("{}"));
        });
        DicomManager manager;
        manager.setIpAddress(QStringLiteral("http://127.0.0.1"));
        manager.setPort(stub.port());

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        DicomManager::setQmlInstance(&manager);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(VDX_BENCH_DIR "/DicomFileHost.qml")));
        if (view.status() != QQuickView::Ready)
            return 1;
        bool swapped = false;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&swapped] { swapped = true; });
        view.show();
        QObject *popup = view.rootObject()->findChild<QObject *>(QStringLiteral("selectDicomFilePopup"));
        if (!popup)
            return 1;

        std::vector<double> opening;
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer clock;
            clock.start();
            QMetaObject::invokeMethod(popup, "open");
            if (!QTest::qWaitFor([&] { return !manager.loading() && manager.model()->rowCount() == size; }, 30000))
                return 2;
            waitFrame(view, swapped);
            opening.push_back(clock.nsecsElapsed() / 1e6);
            QMetaObject::invokeMethod(popup, "close");
            QTest::qWait(50);
        }
        std::printf("%d instances: open (search, fill, first frame) median %.1f ms\n", size, median(opening));

        QMetaObject::invokeMethod(popup, "open");
        if (!QTest::qWaitFor([&] { return !manager.loading() && manager.model()->rowCount() == size; }, 30000))
            return 2;
        waitFrame(view, swapped);
        const QString patientKey = manager.patientModel()->get(0).value(QStringLiteral("key")).toString();
        const std::vector<std::pair<const char *, std::function<void(bool)>>> changes = {
            {"search text", [&](bool on) { manager.setSearchText(on ? QStringLiteral("study 1") : QString()); }},
            {"US only", [&](bool on) { manager.setUsOnly(on); }},
            {"date range",
             [&](bool on) {
                 manager.setStudyDateFrom(on ? 20180101 : 0);
                 manager.setStudyDateTo(on ? 20201231 : 0);
             }},
            {"patient", [&](bool on) { on ? manager.selectPatient(patientKey) : manager.deselectPatient(patientKey); }},
            {"sort order", [&](bool on) { manager.setSortAscending(on); }},
        };
        // The frame alone (the render loop's own pace), to read the changes against.
        std::vector<double> idle;
        for (int r = 0; r < repeats * 2; ++r) {
            QElapsedTimer clock;
            clock.start();
            waitFrame(view, swapped);
            idle.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::printf("%d instances: a frame without change: median %.2f ms\n", size, median(idle));
        for (const auto &[name, apply] : changes) {
            std::vector<double> sync, total;
            for (int r = 0; r < repeats; ++r) {
                for (bool on : {true, false}) {
                    QElapsedTimer clock;
                    clock.start();
                    apply(on);
                    // The list's rows are rebuilt when the frame is prepared: polish them here.
                    QCoreApplication::processEvents();
                    sync.push_back(clock.nsecsElapsed() / 1e6);
                    waitFrame(view, swapped);
                    total.push_back(clock.nsecsElapsed() / 1e6);
                }
            }
            std::printf(
                "%d instances: %s change: filter and list %.2f ms (max %.2f), to the next frame %.2f ms (max %.2f)\n",
                size, name, median(sync), *std::max_element(sync.begin(), sync.end()), median(total),
                *std::max_element(total.begin(), total.end()));
        }
    }
    return 0;
}
