// The archive lists on a generated archive of 10 000 studies and 100 000
// documents: one run gives the row count and the first 512 rows, plain, with
// a search, and narrowed by the other list (cross-filter); and the resident
// memory of the process with both lists open, above its size with the empty
// archive open; and a search of a text far longer than anything it can
// find. VDX_BENCH_SMOKE=1 seeds 100 studies instead.

#include "model/listfilters.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// Times the archive lists against a generated archive that main() builds in a temporary data
// folder. main() prepares settings, login and database, notes the resident memory, seeds the
// archive and then hands over to the benchmark library. The timed functions create their own list
// models, set conditions or an inner clause, and call refresh() and count() in the loop. They
// share the database that seed() filled, and the memory benchmark also reads g_emptyArchiveRss, so
// the baseline has to be taken before seeding.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Baseline in MB, written once by main() while the archive is still empty, and subtracted in
// bothListsMemory().
double g_emptyArchiveRss = 0;

// The variable's presence decides, not its value: VDX_BENCH_SMOKE=0 also gives the small archive.
int studyCount()
{
    return qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 100 : 10000;
}
constexpr int kDocumentsPerStudy = 10;

// Ends the program at the first failing statement, since the later rows refer to the ones inserted
// here.
void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        qFatal("seeding failed: %s", qPrintable(sql));
}

// Inserts parents before children, because studies name patients, operators and the institute by
// number. Those numbers are computed, not read back: the code counts on fresh tables handing out
// ids from 1 upwards.
void seed()
{
    storage::TransactionGuard tx;
    QSqlQuery q(storage::db());
    exec(q, "INSERT INTO plugins (uuid, name, version) VALUES ('uuid-car', 'Carotid', '1')");
    exec(q, "INSERT INTO institutes (id_vdx, name, creation_date, modification_date) VALUES ('X1', 'Clinic', "
            "'2024-01-01', '2024-01-01')");
    for (int i = 1; i <= 5; ++i)
        exec(q, QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, permissions, "
                               "creation_date, modification_date) VALUES ('X', 'op%1', 'First%1', 'Last%1', 15, "
                               "'2024-01-01', '2024-01-01')")
                    .arg(i));
    QSqlQuery p(storage::db());
    p.prepare("INSERT INTO patients (id_vdx, first_name, last_name, birthdate, creation_date, modification_date) "
              "VALUES (:v, :f, :l, :b, '2024-01-01', '2024-01-01')");
    for (int i = 0; i < 2000; ++i) {
        p.bindValue(":v", QStringLiteral("P%1").arg(i));
        p.bindValue(":f", QStringLiteral("Name%1").arg(i));
        // 2000 patients share 300 family names, so Family12 belongs to seven of them (i = 12, 312,
        // up to 1812).
        p.bindValue(":l", QStringLiteral("Family%1").arg(i % 300));
        // Days stop at 28, so that each combination is a valid date in any month; the years run
        // from 1940 to 1999.
        p.bindValue(":b", QDate(1940 + i % 60, 1 + i % 12, 1 + i % 28));
        p.exec();
    }
    QSqlQuery s(storage::db());
    // :o and :d each appear twice, so one bound value fills both the creator and the last
    // modifier, or both dates.
    s.prepare(
        "INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, creator_id, "
        "last_modifier_id, creation_date, modification_date) VALUES (:v, 'uuid-car', 'CAR', :p, 1, :o, :o, :d, :d)");
    QSqlQuery d(storage::db());
    d.prepare("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, last_modifier_id, creation_date, "
              "modification_date) VALUES (:v, :s, :t, :o, :o, :d, :d)");
    QSqlQuery t(storage::db());
    t.prepare("INSERT INTO documents_tags (document_id, tag_id) VALUES (:d, :t)");
    int doc = 0;
    for (int i = 1, studies = studyCount(); i <= studies; ++i) {
        const QString date = QDate(2020, 1, 1).addDays(i % 1500).toString(Qt::ISODate);
        s.bindValue(":v", QStringLiteral("S%1").arg(i));
        // Study 1 goes to patient 2 and study 2000 to patient 1; with 10 000 studies each patient
        // gets five.
        s.bindValue(":p", 1 + i % 2000);
        s.bindValue(":o", 1 + i % 5);
        s.bindValue(":d", date);
        s.exec();
        for (int k = 0; k < kDocumentsPerStudy; ++k) {
            // doc counts across all studies and must stay equal to the id the table assigns,
            // because the tag rows below use it as document_id.
            d.bindValue(":v", QStringLiteral("D%1").arg(++doc));
            d.bindValue(":s", i);
            d.bindValue(":t", k % 2 ? QStringLiteral("IMT") : QStringLiteral("Plaque"));
            d.bindValue(":o", 1 + doc % 5);
            d.bindValue(":d", date);
            d.exec();
            if (doc % 3 == 0) {
                t.bindValue(":d", doc);
                // doc is a multiple of 3 here, so doc % 6 is 3 or 0: document 3 gets tag -4,
                // document 6 gets tag -1. No tag rows are inserted by seed() itself.
                t.bindValue(":t", -1 - doc % 6);
                t.exec();
            }
        }
    }
    tx.commit();
}

QVariantMap searchFor(const QString &text)
{
    return {{QStringLiteral("data_type"), QStringLiteral("custom")}, {QStringLiteral("pattern"), text}};
}

template<typename List>
void runList(benchmark::State &state, const QVariantList &conditions)
{
    List list;
    // Done before the conditions are set, so that the query is left to the refresh() calls inside
    // the timed loop.
    list.disconnectRebuildQuery();
    list.setConditions(conditions);
    for (auto _ : state) {
        list.refresh();
        benchmark::DoNotOptimize(list.count());
    }
    // count() is the number of matches and rowCount() the rows held so far, so on a long list the
    // second stays at the first batch while the first shows the full size.
    state.counters["rows"] = list.count();
    state.counters["loaded"] = list.rowCount();
}

void studiesAll(benchmark::State &s)
{
    runList<StudyQueryFilter>(s, {});
}
void studiesSearch(benchmark::State &s)
{
    runList<StudyQueryFilter>(s, {searchFor(QStringLiteral("Family12"))});
}
void documentsAll(benchmark::State &s)
{
    runList<DocumentQueryFilter>(s, {});
}
void documentsSearch(benchmark::State &s)
{
    runList<DocumentQueryFilter>(s, {searchFor(QStringLiteral("Family12"))});
}

// The documents of the studies that the study search keeps.
void documentsCrossFiltered(benchmark::State &state)
{
    StudyQueryFilter studies;
    // This list keeps its rebuild connected and gets no refresh(): setting the conditions has to
    // produce the query text that getLastExecutedQuery() hands to the other list. It happens
    // before the loop, so only the narrowed list is timed.
    studies.setConditions({searchFor(QStringLiteral("Family12"))});
    DocumentQueryFilter documents;
    documents.disconnectRebuildQuery();
    documents.setInnerClause(studies.getLastExecutedQuery());
    for (auto _ : state) {
        documents.refresh();
        benchmark::DoNotOptimize(documents.count());
    }
    state.counters["rows"] = documents.count();
}

// The studies that own a document carrying system tag -4.
void studiesCrossFiltered(benchmark::State &state)
{
    DocumentQueryFilter documents;
    documents.setConditions({QVariantMap{{"data_type", "single_value"},
                                         {"table", "tags"},
                                         {"table_column", "id"},
                                         {"comparison_type", "equal"},
                                         {"value", -4}}});
    StudyQueryFilter studies;
    studies.disconnectRebuildQuery();
    // Each study owns ten consecutive document numbers, and among any ten at least one leaves 3
    // when divided by 6, which is the mark of tag -4. The filter therefore matches every seeded
    // study, and the cost measured is that of the clause, not of a shorter list.
    studies.setInnerClause(documents.getLastExecutedQuery());
    for (auto _ : state) {
        studies.refresh();
        benchmark::DoNotOptimize(studies.count());
    }
    state.counters["rows"] = studies.count();
}

// Both lists as the archive screen opens them.
// A search far longer than any name or identifier it is matched against
// (the argument: its length in characters), which finds nothing: the time
// the operator waits on the GUI thread for the empty list. Its letters follow
// no pattern, as a pasted text's would, so that it holds as many different
// three-letter pieces as such a text.
QString pastedText(int length)
{
    QString text;
    text.reserve(length);
    // A fixed start value gives the same text on each run, which keeps timings comparable.
    quint32 state = 12345;
    for (int i = 0; i < length; ++i) {
        // The unsigned product wraps at 32 bits by design. The letter comes from the upper half,
        // as the low bits of such a generator repeat after short periods. The first step gives
        // 3554416254; shifted by 16 that is 54236, a multiple of 26, so the text begins with 'a'.
        state = state * 1103515245u + 12345u;
        text += QLatin1Char(char('a' + (state >> 16) % 26));
    }
    return text;
}

template<typename List>
void longSearch(benchmark::State &state)
{
    runList<List>(state, {searchFor(pastedText(int(state.range(0))))});
}
void studiesLongSearch(benchmark::State &s)
{
    longSearch<StudyQueryFilter>(s);
}
void documentsLongSearch(benchmark::State &s)
{
    longSearch<DocumentQueryFilter>(s);
}
void patientsLongSearch(benchmark::State &s)
{
    longSearch<PatientQueryFilter>(s);
}

void bothListsMemory(benchmark::State &state)
{
    double above = 0;
    for (auto _ : state) {
        StudyQueryFilter studies;
        DocumentQueryFilter documents;
        studies.refresh();
        documents.refresh();
        // Read while both lists are still in scope, as their rows are what is being weighed.
        above = residentMegabytes() - g_emptyArchiveRss;
        benchmark::DoNotOptimize(documents.rowCount());
    }
    state.counters["rss_above_empty_MB"] = above;
}

// Registered first and run once: benchmarks run in order of registration, and memory kept by
// earlier lists or an earlier pass would blur the figure.
BENCHMARK(bothListsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(studiesAll)->Unit(benchmark::kMillisecond);
BENCHMARK(studiesSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(documentsAll)->Unit(benchmark::kMillisecond);
BENCHMARK(documentsSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(documentsCrossFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(studiesCrossFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(studiesLongSearch)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000);
BENCHMARK(documentsLongSearch)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000);
BENCHMARK(patientsLongSearch)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    QTemporaryDir home;
    // Has to be set before the data folders are created, so that the archive lands in the
    // temporary folder and not in the user's own data.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("VDX_ARCHIVE_PASSPHRASE", "benchmark pass phrase");
    SettingsManager::init(nullptr);
    AuthenticationManager::init(nullptr);
    storage::createDataDirs();
    if (!storage::initDatabase())
        return 1;
    AuthenticationManager::instance()->setLoggedOperator(1, QStringLiteral("bench"), 15);
    g_emptyArchiveRss = residentMegabytes();
    seed();
    // Gives the heap that seeding freed back to the system, so that it does not count as memory of
    // the lists.
    malloc_trim(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The lists were locals of their benchmarks and are gone by now, so none outlives the database
    // or the managers.
    AuthenticationManager::uninit();
    storage::closeDatabase();
    SettingsManager::uninit();
    return 0;
}
