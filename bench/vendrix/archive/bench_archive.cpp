// Speed of the archive screens over a generated archive: a filter chip, a
// sort and a search change until the first rows of both coupled lists are
// laid out, scroll steps of the studies table, and the memory and study
// objects after 1000 row selections in the documents table. Run it under a
// display (`xvfb-run -a bench_archive`); it prints its figures.
#include "archiveworld.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Rows written straight into the archive in one transaction: patients,
// studies of the test plug-in and their documents with stored previews.
bool generate(int patients, int studies, int documents, int op)
{
    storage::TransactionGuard guard;
    QSqlQuery p(storage::db());
    p.prepare(QStringLiteral("INSERT INTO patients (id_vdx, first_name, last_name, sex, birthdate, creation_date, "
                             "modification_date) VALUES (?, ?, ?, ?, ?, '2024-01-01', '2024-01-01')"));
    for (int i = 0; i < patients; ++i) {
        p.addBindValue(QStringLiteral("P%1").arg(i, 15, 10, QLatin1Char('0')));
        p.addBindValue(QStringLiteral("First%1").arg(i));
        p.addBindValue(QStringLiteral("Last%1").arg(i % 997));
        p.addBindValue(i % 2 ? QStringLiteral("M") : QStringLiteral("F"));
        p.addBindValue(QStringLiteral("%1-03-01").arg(1930 + i % 80));
        if (!p.exec())
            return false;
    }
    const QString uuid = TestPlugin().getPluginUUID().toString(QUuid::WithBraces);
    QSqlQuery inst(storage::db());
    if (!inst.exec(QStringLiteral("INSERT INTO institutes (id_vdx, name, creation_date, modification_date) "
                                  "VALUES ('X9', 'Bench Clinic', '2024-01-01', '2024-01-01')")))
        return false;
    const int institute = inst.lastInsertId().toInt();
    QSqlQuery s(storage::db());
    s.prepare(
        QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, creator_id, "
                       "last_modifier_id, creation_date, modification_date) VALUES (?, ?, 'Test', ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < studies; ++i) {
        const QString date =
            QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 3600).toString(Qt::ISODateWithMs);
        s.addBindValue(QStringLiteral("S%1").arg(i, 15, 10, QLatin1Char('0')));
        s.addBindValue(uuid);
        s.addBindValue(1 + i % patients);
        s.addBindValue(institute);
        s.addBindValue(op);
        s.addBindValue(op);
        s.addBindValue(date);
        s.addBindValue(date);
        if (!s.exec())
            return false;
    }
    QSqlQuery d(storage::db());
    d.prepare(QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, last_modifier_id, "
                             "creation_date, modification_date) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery pv(storage::db());
    pv.prepare(QStringLiteral("INSERT INTO documents_previews (document_id, preview) VALUES (?, ?)"));
    for (int i = 0; i < documents; ++i) {
        const QString date =
            QDateTime(QDate(2021, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 600).toString(Qt::ISODateWithMs);
        d.addBindValue(QStringLiteral("D%1").arg(i, 15, 10, QLatin1Char('0')));
        d.addBindValue(1 + i % studies);
        d.addBindValue(i % 3 ? QStringLiteral("Alpha") : QStringLiteral("Beta"));
        d.addBindValue(op);
        d.addBindValue(op);
        d.addBindValue(date);
        d.addBindValue(date);
        if (!d.exec())
            return false;
        pv.addBindValue(d.lastInsertId());
        pv.addBindValue(QStringLiteral("preview %1").arg(i));
        if (!pv.exec())
            return false;
    }
    guard.commit();
    return true;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Stats
{
    double median = 0, max = 0;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats{} : Stats{v[v.size() / 2], v.back()};
}

template<typename Step>
Stats timeSteps(QQuickView &view, int count, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        step(i);
        QMetaObject::invokeMethod(view.rootObject(), "firstRowsReady");
        QCoreApplication::processEvents();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return stats(times);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const int patients = smoke ? 50 : 5000, studies = smoke ? 100 : 10000, documents = smoke ? 500 : 50000;
    const int repeats = smoke ? 2 : 10, selections = smoke ? 20 : 1000, scrolls = smoke ? 5 : 100;

    QObject owner;
    std::unique_ptr<vdxtest::FreshDataRoot> root;
    auto view = std::make_unique<QQuickView>();
    archivetest::Fixture *fixture = archivetest::setUp(view->engine(), &owner, root);
    QElapsedTimer gen;
    gen.start();
    if (!generate(patients, studies, documents, fixture->admin())) {
        std::fprintf(stderr, "the archive could not be generated\n");
        return 1;
    }
    std::printf("archive of %d studies, %d documents, %d patients generated in %.0f ms\n", studies, documents, patients,
                gen.nsecsElapsed() / 1e6);
    QElapsedTimer open;
    open.start();
    view->setSource(QUrl::fromLocalFile(QStringLiteral(VDX_BENCH_DIR "/BenchArchive.qml")));
    if (view->status() != QQuickView::Ready)
        return 1;
    view->show();
    QCoreApplication::processEvents();
    std::printf("archive opened (both lists queried, first rows laid out) in %.0f ms; resident memory %ld KiB\n",
                open.nsecsElapsed() / 1e6, residentKiB());
    QQuickItem *host = view->rootObject();

    Stats chip = timeSteps(*view, repeats, [&](int) { QMetaObject::invokeMethod(host, "chipMale"); });
    QMetaObject::invokeMethod(host, "clearChips");
    Stats unchip = timeSteps(*view, 1, [&](int) {});
    Stats sort = timeSteps(
        *view, repeats, [&](int i) { QMetaObject::invokeMethod(host, "sortByPatient", Q_ARG(QVariant, i % 2 == 0)); });
    Stats search = timeSteps(*view, repeats, [&](int i) {
        QMetaObject::invokeMethod(host, "search", Q_ARG(QVariant, QStringLiteral("Last%1").arg(i * 37)));
    });
    QMetaObject::invokeMethod(host, "search", Q_ARG(QVariant, QString()));
    QCoreApplication::processEvents();
    std::printf("male chip, both lists to first rows: median %.1f ms, max %.1f ms (chips cleared in %.1f ms)\n",
                chip.median, chip.max, unchip.median);
    std::printf("sort by patient name: median %.1f ms, max %.1f ms\n", sort.median, sort.max);
    std::printf("search of a name: median %.1f ms, max %.1f ms; resident memory %ld KiB\n", search.median, search.max,
                residentKiB());

    Stats scroll =
        timeSteps(*view, scrolls, [&](int) { QMetaObject::invokeMethod(host, "scrollStudies", Q_ARG(QVariant, 400)); });
    std::printf("studies table, scroll steps of 10 rows: median %.2f ms, max %.2f ms; resident memory %ld KiB\n",
                scroll.median, scroll.max, residentKiB());

    QMetaObject::invokeMethod(host, "showDocuments");
    QCoreApplication::processEvents();
    QObject *viewEntity = host->findChild<QObject *>(QStringLiteral("viewEntity"));
    const long before = residentKiB();
    for (int i = 0; i < selections; ++i) {
        QMetaObject::invokeMethod(host, "selectDocument", Q_ARG(QVariant, i % 400));
        if (i % 50 == 0) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QCoreApplication::processEvents();
    // Released study objects go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long after = residentKiB();
    std::printf("%d document selections: resident memory %+ld KiB (%ld KiB now), %lld study objects held\n", selections,
                after - before, after, viewEntity ? qlonglong(viewEntity->findChildren<StudyEntity *>().size()) : -1LL);
    view.reset();
    AuthenticationManager::uninit();
    storage::closeDatabase();
    return 0;
}
