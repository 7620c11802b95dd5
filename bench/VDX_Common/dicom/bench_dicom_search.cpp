// The archive client on a large listing from a stand-in server: one search
// with the model fill (time from the request to `loading` false, and the
// longest the event loop was held), then filter changes on the full list.
// Usage: bench_dicom_search [instances] (default 10 000; VDX_BENCH_SMOKE=1: 200).
// Targets: search and fill under 0.5 s, a filter change under 20 ms.

#include "dicom/dicommanager.h"
#include "dicom/dicommodels.h"
#include "stubarchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray listing(int n)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i) {
        const QString study = QStringLiteral("1.2.826.%1").arg(i / 4);
        // The ID's first group is the index as eight hex digits (row 255 gives 000000ff). The date
        // cycles through months and days 1 to 28, valid in any month: row 13 gives 20240214. Every
        // third row, from row 0 on, is OT instead of US.
        rows.append(QJsonObject{
            {QStringLiteral("ID"),
             QStringLiteral("%1-00000000-00000000-00000000-00000000").arg(i, 8, 16, QLatin1Char('0'))},
            {QStringLiteral("MainDicomTags"),
             QJsonObject{{QStringLiteral("SOPInstanceUID"), study + QStringLiteral(".%1").arg(i)}}},
            {QStringLiteral("RequestedTags"),
             QJsonObject{{QStringLiteral("PatientName"), QStringLiteral("PATIENT%1^GIVEN").arg(i / 20)},
                         {QStringLiteral("PatientID"), QString::number(i / 20)},
                         {QStringLiteral("StudyDate"), QStringLiteral("2024%1%2")
                                                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                                           .arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                         {QStringLiteral("StudyTime"), QStringLiteral("093015.25")},
                         {QStringLiteral("StudyDescription"), QStringLiteral("Carotid %1").arg(i % 7)},
                         {QStringLiteral("StudyInstanceUID"), study},
                         {QStringLiteral("ReferringPhysicianName"), QStringLiteral("SMITH")},
                         {QStringLiteral("Modality"), i % 3 ? QStringLiteral("US") : QStringLiteral("OT")}}}});
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With the smoke variable set, the size is 200 and an argument is ignored.
    int n = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 200 : 10000;
    if (argc > 1 && !qEnvironmentVariableIsSet("VDX_BENCH_SMOKE")) {
        bool ok = false;
        n = QByteArray(argv[1]).toInt(&ok);
        if (!ok || n <= 0) {
            std::fprintf(stderr, "bench_dicom_search: instances must be a positive whole number, not \"%s\"\n",
                         argv[1]);
            return 2;
        }
    }
    const QByteArray reply = vdxtest::StubArchive::answer(200, listing(n));
    // The handler holds a reference to the reply, so the reply must outlive the stub; whatever the
    // request, the answer is the same listing.
    vdxtest::StubArchive stub([&reply](const QByteArray &, const QByteArray &, const QByteArray &) { return reply; });

    DicomManager m;
    m.setIpAddress(QStringLiteral("http://127.0.0.1"));
    m.setPort(stub.port());

    // The longest gap between two ticks of a 1 ms timer: how long the GUI
    // thread would have been held.
    QElapsedTimer tick;
    qint64 longestHold = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longestHold = std::max(longestHold, tick.restart()); });

    QElapsedTimer t;
    // The clock has to run before the first timeout, which reads it through restart().
    tick.start();
    heartbeat.start();
    t.start();
    m.fetchInstances();
    // Waiting at most 50 ms at a time lets the 60 s limit be checked even when no event arrives.
    while (m.loading() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 search = t.elapsed();
    heartbeat.stop();
    // Counts the stretch since the last tick too, as a hold right at the end has no later tick to
    // record it.
    longestHold = std::max(longestHold, tick.elapsed());
    if (m.loading() || m.model()->rowCount() != n) {
        std::fprintf(stderr, "bench_dicom_search: search gave %d rows of %d\n", m.model()->rowCount(), n);
        return 1;
    }

    // The null string comes last and clears the text, so the US filter below is timed without one.
    const QStringList texts{QStringLiteral("patient1"), QStringLiteral("carotid 3"), QStringLiteral("2024-03"),
                            QString()};
    qint64 worstFilter = 0;
    for (const QString &text : texts) {
        t.start();
        // Only work done inside the call is timed, as no events are processed in between.
        m.setSearchText(text);
        worstFilter = std::max(worstFilter, t.elapsed());
    }
    t.start();
    m.setUsOnly(true);
    worstFilter = std::max(worstFilter, t.elapsed());

    std::printf("instances %d, patients %d\n", n, m.patientModel()->rowCount());
    std::printf("search + fill: %lld ms (target < 500), longest event-loop hold %lld ms\n",
                static_cast<long long>(search), static_cast<long long>(longestHold));
    // The count is the four texts plus the US filter, hence 5.
    std::printf("filter change, worst of %lld: %lld ms (target < 20)\n", static_cast<long long>(texts.size() + 1),
                static_cast<long long>(worstFilter));
    return 0;
}
