// The study and document lists as the archive screen opens them, on archives
// of 1 000, 10 000 and 100 000 studies with three documents each. Before each
// run a new study with its documents arrives, as it does while the screen is
// open; the run then shows its first page, and the list's total becomes
// exact later, beside the screens. For each list below it prints the first
// page and the arrival of the exact total, both from the start of the run
// (median and spread of the runs), and the `sqlcipher` program running the
// same first-page statement (and the statement by the rules, a GROUP BY over
// the whole result, and the list's count statement where the list tells it)
// on the same file with a warm cache; then the growth from
// 10 000 to 100 000 studies, and scrolling the newest-first studies list to
// row 10 000.
//
//   bench_listscale [studies ...]     (default 1000 10000 100000)
//
// VDX_BENCH_LARGE=1 takes 10 000, 100 000 and 1 000 000 studies instead (the
// million takes minutes to generate; the GROUP BY statements are left out
// there, each would take a minute).
// VDX_BENCH_STATEMENTS=1 prints each first page's statement and count statement.
// VDX_BENCH_CASES=<regular expression> runs only the lists whose names match.
// VDX_BENCH_SMOKE=1 takes one archive of 100 studies and one run per case.

#include "model/listfilters.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/passphrase.h"
#include "storage/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const char kPassphrase[] = "list scale bench";
// Found in about one study and one document in twenty.
const QString kSearch = QStringLiteral("quint");
const int kTag = -3;
const int kLarge = 1000000;

bool smoke()
{
    return qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
}

int patientsFor(int studies)
{
    return std::max(10, studies / 3);
}

// The full name of one patient of the middle of the archive as the lists
// show it: a search that finds a handful of studies, whatever the size.
QString rareSearch(int studies)
{
    const int i = patientsFor(studies) / 2 + 1;
    return QStringLiteral("Family%1, Name%2").arg(i % 997).arg(i);
}

bool run(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "generation failed: %s\n", qPrintable(q.lastQuery()));
    return false;
}

bool generate(int studies)
{
    storage::TransactionGuard guard;
    QSqlQuery q(storage::db());
    for (const char *sql : {"INSERT INTO plugins (uuid, name, version) VALUES ('{u-car}', 'Carotid', '1')",
                            "INSERT INTO plugins (uuid, name, version) VALUES ('{u-fmd}', 'FMD', '1')",
                            "INSERT INTO institutes (id_vdx, name, creation_date, modification_date) VALUES ('X1', "
                            "'Clinic', '2024-01-01', '2024-01-01')",
                            "INSERT INTO protocols (id_vdx, name, creation_date, modification_date) VALUES ('R1', "
                            "'Carotid screening', '2024-01-01', '2024-01-01')",
                            "INSERT INTO protocols (id_vdx, name, creation_date, modification_date) VALUES ('R2', "
                            "'Follow-up', '2024-01-01', '2024-01-01')"}) {
        if (!q.exec(QString::fromLatin1(sql)))
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, permissions, "
                             "creation_date, modification_date) VALUES (?, ?, ?, ?, 15, '2024-01-01', '2024-01-01')"));
    for (int i = 1; i <= 5; ++i) {
        q.addBindValue(QStringLiteral("O%1").arg(i, 15, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("op%1").arg(i));
        q.addBindValue(QStringLiteral("Anna%1").arg(i));
        q.addBindValue(QStringLiteral("Berg%1").arg(i));
        if (!run(q))
            return false;
    }
    const int patients = patientsFor(studies);
    q.prepare(QStringLiteral("INSERT INTO patients (id_vdx, first_name, last_name, sex, birthdate, creation_date, "
                             "modification_date) VALUES (?, ?, ?, ?, ?, '2024-01-01', '2024-01-01')"));
    for (int i = 1; i <= patients; ++i) {
        q.addBindValue(QStringLiteral("P%1").arg(i, 15, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Name%1").arg(i));
        q.addBindValue(i % 20 == 0 ? QStringLiteral("Quint%1").arg(i % 97) : QStringLiteral("Family%1").arg(i % 997));
        q.addBindValue(i % 2 ? QStringLiteral("M") : QStringLiteral("F"));
        q.addBindValue(QDate(1935, 1, 1).addDays(i % 25000).toString(Qt::ISODate));
        if (!run(q))
            return false;
    }
    QSqlQuery s(storage::db());
    s.prepare(
        QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, "
                       "creator_id, last_modifier_id, creation_date, modification_date) VALUES (?, ?, ?, ?, 1, ?, "
                       "?, ?, ?)"));
    QSqlQuery d(storage::db());
    d.prepare(QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, last_modifier_id, "
                             "creation_date, modification_date) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery t(storage::db());
    t.prepare(QStringLiteral("INSERT INTO documents_tags (document_id, tag_id) VALUES (?, ?)"));
    QSqlQuery p(storage::db());
    p.prepare(QStringLiteral("INSERT INTO studies_protocols (study_id, protocol_id) VALUES (?, ?)"));
    const QDateTime start(QDate(2012, 1, 1), QTime(8, 0), Qt::UTC);
    static const char *const types[] = {"IMT", "Plaque", "StiffnessAndIMT"};
    int document = 0;
    for (int i = 1; i <= studies; ++i) {
        const bool carotid = i % 3 != 0;
        const QDateTime created = start.addSecs(qint64(i - (i % 50 == 0 ? 1 : 0)) * 3600);
        s.addBindValue(QStringLiteral("S%1").arg(i, 15, 10, QLatin1Char('0')));
        s.addBindValue(carotid ? QStringLiteral("{u-car}") : QStringLiteral("{u-fmd}"));
        s.addBindValue(carotid ? QStringLiteral("CAR") : QStringLiteral("FMD"));
        s.addBindValue(1 + int((qint64(i) * 7919) % patients));
        s.addBindValue(1 + i % 5);
        s.addBindValue(1 + (i + 1) % 5);
        s.addBindValue(created.toString(Qt::ISODateWithMs));
        s.addBindValue(created.addSecs(600).toString(Qt::ISODateWithMs));
        if (!run(s))
            return false;
        const int study = s.lastInsertId().toInt();
        if (i % 4 == 0) {
            p.addBindValue(study);
            p.addBindValue(1 + (i / 4) % 2);
            if (!run(p))
                return false;
        }
        for (int k = 0; k < 3; ++k) {
            ++document;
            const QDateTime made = created.addSecs(60 * (k + 1));
            d.addBindValue(QStringLiteral("D%1").arg(document, 15, 10, QLatin1Char('0')));
            d.addBindValue(study);
            d.addBindValue(QString::fromLatin1(types[k]));
            d.addBindValue(1 + document % 5);
            d.addBindValue(1 + document % 5);
            d.addBindValue(made.toString(Qt::ISODateWithMs));
            d.addBindValue(made.addSecs(30).toString(Qt::ISODateWithMs));
            if (!run(d))
                return false;
            if (document % 2 == 0) {
                t.addBindValue(d.lastInsertId());
                t.addBindValue(-1 - (document / 2) % 6);
                if (!run(t))
                    return false;
            }
        }
    }
    return guard.commit();
}

// A new study of one of the archive's patients with its three documents,
// made after all others, as a study saved while the lists are open.
bool addStudy(int number, int patients)
{
    storage::TransactionGuard guard;
    QSqlQuery q(storage::db());
    const QString made =
        QDateTime(QDate(2200, 1, 1), QTime(8, 0), Qt::UTC).addSecs(number * 60).toString(Qt::ISODateWithMs);
    q.prepare(QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, "
                             "creator_id, last_modifier_id, creation_date, modification_date) VALUES (?, '{u-car}', "
                             "'CAR', ?, 1, 1, 1, ?, ?)"));
    q.addBindValue(QStringLiteral("N%1").arg(number, 15, 10, QLatin1Char('0')));
    q.addBindValue(1 + (number * 131) % patients);
    q.addBindValue(made);
    q.addBindValue(made);
    if (!run(q))
        return false;
    const QVariant study = q.lastInsertId();
    q.prepare(QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, last_modifier_id, "
                             "creation_date, modification_date) VALUES (?, ?, 'IMT', 1, 1, ?, ?)"));
    for (int k = 0; k < 3; ++k) {
        q.addBindValue(QStringLiteral("M%1%2").arg(number, 14, 10, QLatin1Char('0')).arg(k));
        q.addBindValue(study);
        q.addBindValue(made);
        q.addBindValue(made);
        if (!run(q))
            return false;
    }
    return guard.commit();
}

QVariantMap condition(const QString &table, const QString &column, const QVariant &value)
{
    return {{QStringLiteral("data_type"), QStringLiteral("single_value")},
            {QStringLiteral("table"), table},
            {QStringLiteral("table_column"), column},
            {QStringLiteral("comparison_type"), QStringLiteral("equal")},
            {QStringLiteral("value"), value}};
}

// Processor time of the calling thread: what a run costs the screens'
// thread, whatever else the machine is doing.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Whether the list's total is final: lists that count after their first
// page say so; a list that counted before it showed anything always is.
template<typename List>
bool countExact(const List &list)
{
    if constexpr (requires { list.countExact(); })
        return list.countExact();
    else
        return true;
}

// The statement text of the list's first page with its values written in,
// for the `sqlcipher` program; empty where the list does not tell it.
template<typename List>
QString pageStatement(const List &list)
{
    if constexpr (requires { list.lastPageStatement(); })
        return list.lastPageStatement();
    else
        return QString();
}

// The statement that counts the list's rows, for the `sqlcipher` program;
// empty where the list does not tell it.
template<typename List>
QString countStatement(const List &list)
{
    if constexpr (requires { list.lastCountStatement(); })
        return list.lastCountStatement();
    else
        return QString();
}

// The archive's own statement run by the `sqlcipher` program: the first 766
// rows (what the list holds after its first page), or the whole statement,
// warm cache; -1 where it fails.
double sqlcipherMs(const QString &statement, bool firstPage = true)
{
    if (statement.isEmpty())
        return -1;
    const QString one = firstPage ? QStringLiteral("SELECT count(*) FROM (%1 LIMIT 766);\n").arg(statement)
                                  : statement + QStringLiteral(";\n");
    const QString script = storage::keyStatement(QString::fromLatin1(kPassphrase)) + QStringLiteral("\n")
                           + QStringLiteral("PRAGMA cache_size = -16384;\n") + one + one + QStringLiteral(".timer on\n")
                           + one + one + one;
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), storage::getDatabaseFilePath()});
    program.write(script.toUtf8());
    program.closeWriteChannel();
    program.waitForFinished(600000);
    const QString out = QString::fromUtf8(program.readAll());
    static const QRegularExpression time(QStringLiteral("Run Time: real ([0-9.]+)"));
    std::vector<double> runs;
    for (auto it = time.globalMatch(out); it.hasNext();)
        runs.push_back(it.next().captured(1).toDouble() * 1000);
    if (runs.empty())
        std::fprintf(stderr, "sqlcipher: %s\n", qPrintable(out.left(400)));
    return median(runs);
}


// A list whose statement text as the query model builds it by its rules (a
// GROUP BY over the whole result, then the order) can be read.
template<typename List>
struct Open : List
{
    using List::getInnerClause;
    using List::modifyQueryString;
    // Values of the list it is narrowed by, under the names it gives them.
    QHash<QString, QString> innerValues;

    QString ruleStatement()
    {
        QString text = modifyQueryString(this->baseQuery()).replace(QLatin1String("%1"), getInnerClause());
        QHash<QString, QString> values = this->boundValues();
        for (auto it = innerValues.cbegin(); it != innerValues.cend(); ++it)
            values.insert(it.key(), it.value());
        static const QRegularExpression name(QStringLiteral(":(pattern|inner)\\d+\\b"));
        QString out;
        qsizetype last = 0;
        for (auto it = name.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += text.mid(last, m.capturedStart() - last);
            QString v = values.value(m.captured(0));
            v.replace(QLatin1Char('\''), QLatin1String("''"));
            out += QLatin1Char('\'') + v + QLatin1Char('\'');
            last = m.capturedEnd();
        }
        return out + text.mid(last);
    }
};

QHash<QString, QString> renamedForInner(const QHash<QString, QString> &values)
{
    QHash<QString, QString> out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(QString(it.key()).replace(QLatin1String(":pattern"), QLatin1String(":inner")), it.value());
    return out;
}

// Times of the runs of one list.
struct Figures
{
    std::vector<double> firstPage, firstPageCpu, total;
    double program = -1, reference = -1, counting = -1;
    int rows = 0;
};

QString spread(const std::vector<double> &v)
{
    if (v.empty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 (%2-%3)").arg(median(v), 0, 'f', 1).arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
}

// Runs the list `repeats` times, each after a new study arrived: the first
// page, then the event loop until the total is exact.
template<typename List>
Figures measure(List &list, int repeats, const std::function<bool()> &change, bool reference)
{
    Figures f;
    const auto settle = [&list] {
        const QDeadlineTimer limit(600000);
        while (!countExact(list) && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    // Once for the cache, as the screen has run its lists before.
    list.refresh();
    settle();
    for (int i = 0; i < repeats; ++i) {
        if (!change())
            return f;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        list.refresh();
        f.firstPage.push_back(clock.nsecsElapsed() / 1e6);
        f.firstPageCpu.push_back(threadCpuMs() - cpuStart);
        settle();
        f.total.push_back(clock.nsecsElapsed() / 1e6);
    }
    f.rows = list.count();
    if (qEnvironmentVariableIsSet("VDX_BENCH_STATEMENTS"))
        std::printf("    %s\n    %s\n", qPrintable(pageStatement(list)), qPrintable(countStatement(list)));
    f.program = sqlcipherMs(pageStatement(list));
    f.counting = sqlcipherMs(countStatement(list), false);
    if (reference)
        f.reference = sqlcipherMs(list.ruleStatement());
    return f;
}

struct Row
{
    QString name;
    std::vector<Figures> bySize;
};

void print(const std::vector<int> &sizes, const std::vector<Row> &rows)
{
    std::printf("\nFirst page / exact total, from the start of the run: median (lowest-highest) ms; sqlcipher: "
                "first-page statement, GROUP BY statement, count statement (rows)\n\n| list | ");
    for (int s : sizes)
        std::printf("%d studies | ", s);
    std::printf("\n|---|");
    for (size_t i = 0; i < sizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Row &r : rows) {
        std::printf("| %s | ", qPrintable(r.name));
        for (const Figures &f : r.bySize)
            std::printf("%s / %s; %.1f, %.1f, %.1f (%d) | ", qPrintable(spread(f.firstPage)),
                        qPrintable(spread(f.total)), f.program, f.reference, f.counting, f.rows);
        std::printf("\n");
    }
    const auto at = [&sizes](int size) { return int(std::find(sizes.begin(), sizes.end(), size) - sizes.begin()); };
    const int from = at(10000), to = at(100000);
    if (from >= int(sizes.size()) || to >= int(sizes.size()))
        return;
    std::printf("\nGrowth from 10 000 to 100 000 studies (medians): first page, exact total\n\n");
    for (const Row &r : rows) {
        if (int(r.bySize.size()) <= std::max(from, to))
            continue;
        const Figures &a = r.bySize[from];
        const Figures &b = r.bySize[to];
        std::printf("  %-72s %5.2fx  %5.2fx\n", qPrintable(r.name), median(b.firstPage) / median(a.firstPage),
                    median(b.total) / median(a.total));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    qputenv("VDX_ARCHIVE_PASSPHRASE", kPassphrase);
    std::vector<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        if (arg.toInt() > 0)
            sizes.push_back(arg.toInt());
    if (smoke())
        sizes = {100};
    else if (qEnvironmentVariableIsSet("VDX_BENCH_LARGE"))
        sizes = {10000, 100000, kLarge};
    else if (sizes.empty())
        sizes = {1000, 10000, 100000};

    std::vector<Row> rows;
    auto row = [&rows](const QString &name) -> Row & {
        for (Row &r : rows)
            if (r.name == name)
                return r;
        rows.push_back({name, {}});
        return rows.back();
    };
    const QString newest = QStringLiteral("creation date, newest first");
    const QString oldest = QStringLiteral("creation date, oldest first");
    for (int size : sizes) {
        vdxtest::FreshDataRoot root;
        SettingsManager::init(nullptr);
        AuthenticationManager::init(nullptr);
        if (!storage::createDataDirs() || !storage::initDatabase())
            return 1;
        AuthenticationManager::instance()->setLoggedOperator(1, QStringLiteral("bench"), 15);
        QElapsedTimer clock;
        clock.start();
        if (!generate(size))
            return 1;
        std::printf("%d studies, %d documents generated in %.0f ms\n", size, 3 * size, clock.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        const int repeats = smoke() ? 1 : size >= 100000 ? 3 : 5;
        int arrived = 0;
        const auto arrive = [&arrived, size] { return addStudy(++arrived, patientsFor(size)); };
        {
            Open<StudyQueryFilter> studies;
            Open<DocumentQueryFilter> documents;
            StudyQueryFilter female;
            DocumentQueryFilter tagged;
            for (VDXQueryModel *m : std::initializer_list<VDXQueryModel *>{&studies, &documents, &female, &tagged})
                m->disconnectRebuildQuery();
            female.setConditions({condition(QStringLiteral("patients"), QStringLiteral("sex"), QStringLiteral("F"))});
            tagged.setConditions({condition(QStringLiteral("tags"), QStringLiteral("id"), kTag)});
            const auto searchFor = [](const QString &text) {
                return QVariantList{QVariantMap{{QStringLiteral("data_type"), QStringLiteral("custom")},
                                                {QStringLiteral("pattern"), text}}};
            };
            const QVariantList search = searchFor(kSearch);
            const QVariantList rare = searchFor(rareSearch(size));

            using Setup = std::function<void(VDXQueryModel &)>;
            const auto sorted = [](Qt::SortOrder order, const QString &column) {
                return [order, column](VDXQueryModel &m) {
                    m.setSortColumn(column);
                    m.setSortOrder(order);
                };
            };
            struct Case
            {
                QString name;
                bool documentsList;
                Setup setup;
            };
            std::vector<Case> cases;
            for (bool docs : {false, true}) {
                const QString list = docs ? QStringLiteral("documents") : QStringLiteral("studies");
                const QString date = docs ? QStringLiteral("doc_creation_date") : QStringLiteral("study_creation_date");
                const auto uncoupled = [docs](VDXQueryModel &m) {
                    if (docs)
                        static_cast<Open<DocumentQueryFilter> &>(m).innerValues.clear();
                    else
                        static_cast<Open<StudyQueryFilter> &>(m).innerValues.clear();
                    m.setInnerClause(QString());
                };
                cases.push_back({list + QStringLiteral(", all"), docs, [=](VDXQueryModel &m) {
                                     m.setSortColumn(QString());
                                     m.setConditions({});
                                     uncoupled(m);
                                 }});
                for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                    const QString dir = order == Qt::DescendingOrder ? newest : oldest;
                    cases.push_back({list + QStringLiteral(", ") + dir, docs, [=](VDXQueryModel &m) {
                                         sorted(order, date)(m);
                                         m.setConditions({});
                                         uncoupled(m);
                                     }});
                    cases.push_back(
                        {list + QStringLiteral(", searched \"%1\", ").arg(kSearch) + dir, docs, [=](VDXQueryModel &m) {
                             sorted(order, date)(m);
                             m.setConditions(search);
                             uncoupled(m);
                         }});
                    cases.push_back(
                        {list + QStringLiteral(", searched one patient's name, ") + dir, docs, [=](VDXQueryModel &m) {
                             sorted(order, date)(m);
                             m.setConditions(rare);
                             uncoupled(m);
                         }});
                    const QString cross = docs ? QStringLiteral(", cross-filtered (female patients), ")
                                               : QStringLiteral(", cross-filtered by a tag, ");
                    cases.push_back({list + cross + dir, docs, [=, &female, &tagged](VDXQueryModel &m) {
                                         sorted(order, date)(m);
                                         m.setConditions({});
                                         VDXQueryModel &other = docs ? static_cast<VDXQueryModel &>(female) : tagged;
                                         other.refresh();
                                         m.setInnerClause(other.getLastExecutedQuery());
                                         const auto inner = renamedForInner(other.boundValues());
                                         if (docs)
                                             static_cast<Open<DocumentQueryFilter> &>(m).innerValues = inner;
                                         else
                                             static_cast<Open<StudyQueryFilter> &>(m).innerValues = inner;
                                     }});
                }
            }
            const QRegularExpression only(qEnvironmentVariable("VDX_BENCH_CASES"));
            for (const Case &c : cases) {
                if (!only.match(c.name).hasMatch())
                    continue;
                VDXQueryModel &list = c.documentsList ? static_cast<VDXQueryModel &>(documents) : studies;
                c.setup(list);
                const bool reference = size < kLarge;
                const Figures f = c.documentsList ? measure(documents, repeats, arrive, reference)
                                                  : measure(studies, repeats, arrive, reference);
                row(c.name).bySize.push_back(f);
                std::printf("  %-72s first page %s ms (%.1f processor), exact total %s ms, sqlcipher %.1f / %.1f / "
                            "%.1f ms, %d rows\n",
                            qPrintable(c.name), qPrintable(spread(f.firstPage)), median(f.firstPageCpu),
                            qPrintable(spread(f.total)), f.program, f.reference, f.counting, f.rows);
                std::fflush(stdout);
            }

            // Scrolling: the view asks for more rows until row 10 000 is there.
            Figures scroll;
            studies.setConditions({});
            studies.setInnerClause(QString());
            sorted(Qt::DescendingOrder, QStringLiteral("study_creation_date"))(studies);
            studies.refresh();
            // The view scrolls once the list and its total are shown.
            for (const QDeadlineTimer limit(600000); !countExact(studies) && !limit.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const int target = std::min(10000, size - 1);
            QElapsedTimer scrolling;
            scrolling.start();
            const double cpuStart = threadCpuMs();
            const QDeadlineTimer budget(smoke() ? 60000 : 180000);
            while (studies.rowCount() <= target && studies.canFetchMore(QModelIndex()) && !budget.hasExpired())
                studies.fetchMore(QModelIndex());
            scroll.firstPage.push_back(scrolling.nsecsElapsed() / 1e6);
            scroll.firstPageCpu.push_back(threadCpuMs() - cpuStart);
            scroll.rows = studies.rowCount();
            row(QStringLiteral("studies, newest first, scrolled to row %1").arg(smoke() ? target : 10000))
                .bySize.push_back(scroll);
            std::printf("  scrolled to row %d in %.1f ms, %.1f ms processor (%d rows loaded)\n", target,
                        scroll.firstPage.front(), scroll.firstPageCpu.front(), scroll.rows);
            std::fflush(stdout);
        }
        AuthenticationManager::uninit();
        storage::closeDatabase();
        SettingsManager::uninit();
    }
    print(sizes, rows);
    return 0;
}
