#include "../archivefixture/archivefixture.h"
#include "model/listfilters.h"
#include "model/associationfilters.h"

#include <QAbstractItemModelTester>
#include <QtConcurrent>

// The list model: condition maps to statement text and bound values, the
// same conditions on a seeded archive, hostile search texts, the
// cross-filter, roles, sorting and prefetching.
class Probe : public VDXQueryModel
{
public:
    using VDXQueryModel::VDXQueryModel;
    using VDXQueryModel::modifyQueryString;
};

using Values = QHash<QString, QString>;

class TestQueryModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<vdxtest::Archive> m_archive;
    int m_op = -1;
    int m_institute = -1;
    QList<int> m_studies;

    static QVariantMap single(const QString &table, const QString &column, const QString &type, const QVariant &value)
    {
        return {{QStringLiteral("data_type"), QStringLiteral("single_value")},
                {QStringLiteral("table"), table},
                {QStringLiteral("table_column"), column},
                {QStringLiteral("comparison_type"), type},
                {QStringLiteral("value"), value}};
    }
    static QVariantMap age(int min, int max)
    {
        QVariantMap m{{QStringLiteral("data_type"), QStringLiteral("date_range_relative")},
                      {QStringLiteral("table_role"), QStringLiteral("patients.birthdate")}};
        if (min != -2)
            m.insert(QStringLiteral("min"), min);
        if (max != -2)
            m.insert(QStringLiteral("max"), max);
        return m;
    }
    static QVariantMap search(const QString &text)
    {
        return {{QStringLiteral("data_type"), QStringLiteral("custom")}, {QStringLiteral("pattern"), text}};
    }
    // Longer than the names the search tables read whole.
    static constexpr qsizetype kLongName = 400;

    // Letters in no pattern, as a typed or pasted text's: as many different
    // three-letter pieces as such a text holds.
    static QString pastedText(qsizetype length, quint32 seed)
    {
        QString text;
        for (qsizetype i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += QLatin1Char(char('a' + (seed >> 16) % 26));
        }
        return text;
    }

    static QString tableCount(const QString &table)
    {
        return vdxtest::Archive::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toString();
    }

private slots:
    void initTestCase()
    {
        m_archive = std::make_unique<vdxtest::Archive>();
        QVERIFY(m_archive->ok);
        using A = vdxtest::Archive;
        m_op = A::addOperator(QStringLiteral("ruser"), QStringLiteral("Rita"), QStringLiteral("Rossi"));
        const int inst = m_institute = A::addInstitute(QStringLiteral("Clinic"));
        A::addPlugin();
        const QDate today = QDate::currentDate();
        // Ages in calendar years: exactly 30 today, 29 until tomorrow, 40, 41.
        const QList<QPair<QString, QDate>> people{
            {QStringLiteral("O'Brien"), today.addYears(-30)},
            {QStringLiteral("50% Smith"), today.addYears(-30).addDays(1)},
            {QStringLiteral("under_score"), today.addYears(-40)},
            {QStringLiteral("semi;colon -- dash"), today.addYears(-41)},
            {QStringLiteral("Plain"), today.addYears(-50)},
        };
        for (int i = 0; i < people.size(); ++i) {
            const int p =
                A::addPatient(QStringLiteral("P%1").arg(i), QStringLiteral("First"), people[i].first, people[i].second);
            const int s =
                A::addStudy(QStringLiteral("S%1").arg(i), p, m_op, inst, QStringLiteral("2024-03-0%1").arg(i + 1));
            m_studies << s;
            A::addDocument(QStringLiteral("D%1a").arg(i), s, m_op);
            A::addDocument(QStringLiteral("D%1b").arg(i), s, m_op, QStringLiteral("Plaque"));
        }
        A::exec(QStringLiteral("INSERT INTO documents_tags (document_id, tag_id) VALUES (1, -1), (1, -2), (3, -2)"));
    }

    void cleanupTestCase() { m_archive.reset(); }
    void init() { vdxtest::Archive::logReadWrite(); }

    void conditionsToStatement_data()
    {
        QTest::addColumn<QVariantList>("conditions");
        QTest::addColumn<bool>("andPolicy");
        QTest::addColumn<QString>("where");
        QTest::addColumn<Values>("values");

        QTest::newRow("none") << QVariantList{} << true << " WHERE 1%1" << Values{};
        QTest::newRow("age 30-40") << QVariantList{age(30, 40)} << true
                                   << " WHERE 1 AND (patients.birthdate BETWEEN date('now', :pattern0, :pattern1) AND "
                                      "date('now', :pattern2))%1 COLLATE NOCASE"
                                   << Values{{":pattern0", "-41 years"},
                                             {":pattern1", "+1 day"},
                                             {":pattern2", "-30 years"}};
        QTest::newRow("age min 0") << QVariantList{age(0, -2)} << true
                                   << " WHERE 1 AND patients.birthdate <= date('now', :pattern0)%1 COLLATE NOCASE"
                                   << Values{{":pattern0", "0 years"}};
        QTest::newRow("age max 40") << QVariantList{age(-2, 40)} << true
                                    << " WHERE 1 AND patients.birthdate > date('now', :pattern0)%1 COLLATE NOCASE"
                                    << Values{{":pattern0", "-41 years"}};
        QTest::newRow("two ranges keep their own values")
            << QVariantList{age(-2, 40), age(30, -2)} << true
            << " WHERE 1 AND patients.birthdate > date('now', :pattern0) AND patients.birthdate <= date('now', "
               ":pattern1)%1 COLLATE NOCASE"
            << Values{{":pattern0", "-41 years"}, {":pattern1", "-30 years"}};
        QTest::newRow("min above max") << QVariantList{age(50, 40)} << true << " WHERE 1%1" << Values{};
        QTest::newRow("no bounds") << QVariantList{age(-1, -1)} << true << " WHERE 1%1" << Values{};
        QTest::newRow("equal group") << QVariantList{single("tags", "id", "equal", 3), single("tags", "id", "equal", 5)}
                                     << true
                                     << " WHERE 1 AND (tags.id = :pattern0 OR tags.id = :pattern1)%1 COLLATE NOCASE"
                                     << Values{{":pattern0", "3"}, {":pattern1", "5"}};
        QTest::newRow("two columns two groups")
            << QVariantList{single("tags", "name", "equal", "a"), single("tags", "id", "greater", 5)} << true
            << " WHERE 1 AND (tags.id > :pattern1) AND (tags.name = :pattern0)%1 COLLATE NOCASE"
            << Values{{":pattern0", "a"}, {":pattern1", "5"}};
        QTest::newRow("like escapes wildcards")
            << QVariantList{single("studies", "id_vdx", "like", "5%_\\")} << true
            << " WHERE 1 AND studies.id_vdx LIKE :pattern0 ESCAPE '\\'%1 COLLATE NOCASE"
            << Values{{":pattern0", "%5\\%\\_\\\\%"}};
        QTest::newRow("or likes with a group")
            << QVariantList{single("studies", "id_vdx", "like", "S1"), single("studies", "id_vdx", "like", "S2"),
                            single("tags", "id", "equal", -1)}
            << false
            << " WHERE 1 AND (0 OR studies.id_vdx LIKE :pattern0 ESCAPE '\\' OR studies.id_vdx LIKE :pattern1 ESCAPE "
               "'\\') AND (tags.id = :pattern2)%1 COLLATE NOCASE"
            << Values{{":pattern0", "%S1%"}, {":pattern1", "%S2%"}, {":pattern2", "-1"}};
        QTest::newRow("or with only groups keeps rows")
            << QVariantList{single("tags", "id", "equal", -1)} << false
            << " WHERE 1 AND (tags.id = :pattern0)%1 COLLATE NOCASE" << Values{{":pattern0", "-1"}};
        QTest::newRow("invalid table uses no number")
            << QVariantList{single("sqlite_master", "name", "equal", 1), single("tags", "id", "equal", 2)} << true
            << " WHERE 1 AND (tags.id = :pattern0)%1 COLLATE NOCASE" << Values{{":pattern0", "2"}};
        QTest::newRow("unknown comparison uses a number")
            << QVariantList{single("tags", "id", "between", 1), single("tags", "id", "equal", 2)} << true
            << " WHERE 1 AND (tags.id = :pattern1)%1 COLLATE NOCASE" << Values{{":pattern1", "2"}};
        QTest::newRow("column outside the schema")
            << QVariantList{single("tags", "id = 1 OR 1", "equal", 1),
                            QVariantMap{
                                {"data_type", "operators"}, {"table_column", "id); DROP TABLE tags;--"}, {"value", 1}},
                            QVariantMap{{"data_type", "date_range_absolute"}, {"table_role", "tags.x OR 1"}}}
            << true << " WHERE 1%1" << Values{};
        QTest::newRow("operators")
            << QVariantList{QVariantMap{{"data_type", "operators"}, {"table_column", "id"}, {"value", 4}}} << true
            << " WHERE 1 AND (creators.id = :pattern0 OR modifiers.id = :pattern0)%1 COLLATE NOCASE"
            << Values{{":pattern0", "4"}};
        QTest::newRow("absolute dates")
            << QVariantList{QVariantMap{{"data_type", "date_range_absolute"},
                                        {"table_role", "studies.creation_date"},
                                        {"dateFrom", "2024-03-02"},
                                        {"dateTo", "2024-03-04' OR '1'='1"}}}
            << true << " WHERE 1 AND (studies.creation_date BETWEEN :pattern0 AND :pattern1)%1 COLLATE NOCASE"
            << Values{{":pattern0", "2024-03-02"}, {":pattern1", "2024-03-04' OR '1'='1"}};
        QTest::newRow("last import keeps integers only")
            << QVariantList{QVariantMap{{"data_type", "last_import"}, {"value", "12, 1) OR (1, 15"}}} << false
            << " WHERE 1 AND (studies.id IN (12, 15))%1" << Values{};
        QTest::newRow("no map, unknown type")
            << QVariantList{QVariant(5), QVariantMap{{"data_type", "sql"}}} << true << " WHERE 1%1" << Values{};
    }

    void conditionsToStatement()
    {
        QFETCH(QVariantList, conditions);
        QFETCH(bool, andPolicy);
        QFETCH(QString, where);
        QFETCH(Values, values);
        Probe model;
        model.disconnectRebuildQuery();
        const QString base = QStringLiteral("SELECT * FROM tags");
        QVERIFY(model.setBaseQuery(base));
        model.setConditions(conditions);
        model.setAndPolicy(andPolicy);
        QCOMPARE(model.modifyQueryString(base), base + where);
        QCOMPARE(model.boundValues(), values);
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("order");
        QTest::newRow("role") << "name"
                              << " ORDER BY name COLLATE NOCASE DESC";
        QTest::newRow("prefixed role") << "tags.name"
                                       << " ORDER BY tags.name COLLATE NOCASE DESC";
        QTest::newRow("not a role") << "colour"
                                    << "";
        QTest::newRow("hostile") << "name; DROP TABLE tags"
                                 << "";
        QTest::newRow("hostile prefix") << "x y.name"
                                        << "";
    }

    void sorting()
    {
        QFETCH(QString, column);
        QFETCH(QString, order);
        Probe model;
        model.disconnectRebuildQuery();
        QVERIFY(model.setBaseQuery(QStringLiteral("SELECT * FROM tags")));
        model.setSortColumn(column);
        model.setSortCaseSensitive(false);
        model.setSortOrder(Qt::DescendingOrder);
        QCOMPARE(model.modifyQueryString(QStringLiteral("B")), QStringLiteral("B WHERE 1%1") + order);
    }

    void seededRuns_data()
    {
        QTest::addColumn<QVariantList>("conditions");
        QTest::addColumn<bool>("andPolicy");
        QTest::addColumn<QStringList>("studies");
        QTest::newRow("all") << QVariantList{} << true << QStringList{"S0", "S1", "S2", "S3", "S4"};
        QTest::newRow("aged 30 to 40") << QVariantList{age(30, 40)} << true << QStringList{"S0", "S2"};
        QTest::newRow("aged 30") << QVariantList{age(30, 30)} << true << QStringList{"S0"};
        QTest::newRow("at most 40 and at least 30")
            << QVariantList{age(-2, 40), age(30, -2)} << true << QStringList{"S0", "S2"};
        QTest::newRow("or alone grouped")
            << QVariantList{single("patients", "last_name", "equal", "Plain")} << false << QStringList{"S4"};
        QTest::newRow("or likes") << QVariantList{single("studies", "id_vdx", "like", "S1"),
                                                  single("studies", "id_vdx", "like", "S3")}
                                  << false << QStringList{"S1", "S3"};
        QTest::newRow("dates bound") << QVariantList{QVariantMap{{"data_type", "date_range_absolute"},
                                                                 {"table_role", "studies.creation_date"},
                                                                 {"dateFrom", "2024-03-02"},
                                                                 {"dateTo", "2024-03-03"}}}
                                     << true << QStringList{"S1", "S2"};
        QTest::newRow("last import") << QVariantList{QVariantMap{{"data_type", "last_import"}, {"value", "2, 4"}}}
                                     << true << QStringList{"S1", "S3"};
        QTest::newRow("last import empty")
            << QVariantList{QVariantMap{{"data_type", "last_import"}, {"value", ""}}} << true << QStringList{};
    }

    void seededRuns()
    {
        QFETCH(QVariantList, conditions);
        QFETCH(bool, andPolicy);
        QFETCH(QStringList, studies);
        StudyQueryFilter filter;
        filter.disconnectRebuildQuery();
        filter.setConditions(conditions);
        filter.setAndPolicy(andPolicy);
        filter.setSortColumn(QStringLiteral("study_id_vdx"));
        filter.refresh();
        QStringList found;
        for (int r = 0; r < filter.rowCount(); ++r)
            found << filter.get(r).value(QStringLiteral("study_id_vdx")).toString();
        QCOMPARE(found, studies);
        QCOMPARE(filter.count(), studies.size());
    }

    void hostileSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("patients");
        QTest::newRow("quote") << "O'B" << QStringList{"O'Brien"};
        QTest::newRow("percent") << "%" << QStringList{"50% Smith"};
        QTest::newRow("underscore") << "_" << QStringList{"under_score"};
        QTest::newRow("semicolon") << ";" << QStringList{"semi;colon -- dash"};
        QTest::newRow("comment") << "--" << QStringList{"semi;colon -- dash"};
        QTest::newRow("injection") << "' OR 1=1; DROP TABLE patients; --" << QStringList{};
        QTest::newRow("backslash") << "\\" << QStringList{};
        QTest::newRow("case folded") << "plain" << QStringList{"Plain"};
    }

    void hostileSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, patients);
        const QString before = tableCount(QStringLiteral("patients")) + tableCount(QStringLiteral("studies"));
        PatientQueryFilter list;
        list.setSortColumn(QStringLiteral("last_name"));
        list.setConditions({search(text)});
        QStringList found;
        for (int r = 0; r < list.rowCount(); ++r)
            found << list.get(r).value(QStringLiteral("last_name")).toString();
        QCOMPARE(found, patients);

        StudyQueryFilter studies;
        studies.setConditions({search(text)});
        QCOMPARE(studies.count(), patients.size());
        QCOMPARE(tableCount(QStringLiteral("patients")) + tableCount(QStringLiteral("studies")), before);
    }

    void readableStatementDoublesQuotes()
    {
        PatientQueryFilter list;
        list.setConditions({search(QStringLiteral("O'B"))});
        QVERIFY(list.getLastExecutedQuery().contains(QStringLiteral("'%O''B%'")));
        QVERIFY(!list.getLastExecutedQuery().contains(QStringLiteral(":pattern")));
    }

    void crossFilter()
    {
        StudyQueryFilter studies;
        DocumentQueryFilter documents;
        studies.setConditions({single("studies", "id_vdx", "like", "S1"), single("studies", "id_vdx", "like", "S2")});
        studies.setAndPolicy(false);
        QCOMPARE(studies.count(), 2);
        documents.setInnerClause(studies.getLastExecutedQuery());
        documents.refresh();
        QCOMPARE(documents.count(), 4);
        for (int r = 0; r < documents.rowCount(); ++r)
            QVERIFY(QStringList({"S1", "S2"}).contains(documents.get(r).value("study_id_vdx").toString()));

        // The other way round: studies that own a Plaque document of patient O'Brien.
        documents.setInnerClause(QString());
        documents.setConditions({single("documents", "document_type", "equal", "Plaque"), search("O'Brien")});
        QCOMPARE(documents.count(), 1);
        studies.clear();
        studies.setInnerClause(documents.getLastExecutedQuery());
        studies.refresh();
        QCOMPARE(studies.count(), 1);
        QCOMPARE(studies.get(0).value("study_id_vdx").toString(), QStringLiteral("S0"));
        QVERIFY(!studies.getLastExecutedQuery().contains(QStringLiteral("rs)")));
    }

    void crossFilterRefusesOtherText()
    {
        StudyQueryFilter studies;
        DocumentQueryFilter documents;
        documents.refresh();
        const int all = documents.count();
        QSignalSpy spy(&documents, &VDXQueryModel::innerClauseChanged);
        documents.setInnerClause(QStringLiteral("SELECT 1 AS study_id; DELETE FROM documents"));
        QCOMPARE(spy.count(), 0);
        QVERIFY(documents.innerClause().isEmpty());
        documents.refresh();
        QCOMPARE(documents.count(), all);
        QCOMPARE(tableCount(QStringLiteral("documents")), QString::number(all));
    }

    void tagColumns()
    {
        DocumentQueryFilter documents;
        documents.setConditions({single("tags", "id", "equal", -2)});
        QCOMPARE(documents.count(), 2);
        documents.setSortColumn(QStringLiteral("document_id"));
        const QVariantMap first = documents.get(0);
        QCOMPARE(first.value("tag_id").toString(), QStringLiteral("-2"));
        QCOMPARE(first.value("all_tags").toString().split(',').size(), 2);
    }

    void rolesAndData()
    {
        StudyQueryFilter studies;
        studies.refresh();
        const QHash<int, QByteArray> roles = studies.roleNames();
        QCOMPARE(roles.value(Qt::UserRole + 1), QByteArray("patient_id_vdx"));
        QCOMPARE(roles.value(Qt::UserRole + 9), QByteArray("study_id"));
        QCOMPARE(roles.size(), 19);
        QVERIFY(!studies.data(studies.index(0, 0), Qt::UserRole).isValid());
        QCOMPARE(studies.data(studies.index(0, 0), Qt::UserRole + 1), studies.data(studies.index(0, 0)));
        const QVariantMap past = studies.get(99);
        QVERIFY(past.contains("study_id"));
        QVERIFY(past.value("study_id").isNull());
        QVERIFY(studies.get(0).value("numdocs").toInt() == 2);
    }

    void itemModelTester()
    {
        StudyQueryFilter studies;
        DocumentQueryFilter documents;
        QAbstractItemModelTester t1(&studies, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(&documents, QAbstractItemModelTester::FailureReportingMode::QtTest);
        studies.setSortColumn(QStringLiteral("patient_fullname"));
        documents.setConditions({search(QStringLiteral("First"))});
        studies.clear();
        documents.refresh();
        QVERIFY(documents.rowCount() > 0);
    }

    void prefetchAndCount()
    {
        {
            storage::TransactionGuard tx;
            for (int i = 0; i < 2000; ++i)
                QVERIFY(vdxtest::Archive::exec(
                    QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, "
                                   "modification_date) VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                    {QStringLiteral("T%1").arg(i), QStringLiteral("bulk %1").arg(i)}));
            QVERIFY(tx.commit());
        }
        TagsQueryFilter tags;
        QSignalSpy count(&tags, &VDXQueryModel::countChanged);
        QSignalSpy done(&tags, &VDXQueryModel::queryChanged);
        tags.setConditions({search(QStringLiteral("bulk"))});
        // The total is counted after the first page, and is exact when it comes.
        QTRY_VERIFY_WITH_TIMEOUT(tags.countExact(), 60000);
        QCOMPARE(tags.count(), 2000);
        QVERIFY(tags.rowCount() >= VDXQueryModel::kPrefetchRows);
        // The list holds what it shows plus a page, never the whole result.
        QVERIFY(tags.rowCount() < 2 * VDXQueryModel::kPrefetchRows);
        QCOMPARE(count.count(), 2);
        QCOMPARE(done.count(), 1);

        // While the list waits for its view, another thread's connection
        // can still commit (its busy wait would fail otherwise).
        const bool written = QtConcurrent::run([] {
                                 storage::TransactionGuard tx;
                                 QSqlQuery q(storage::db());
                                 return tx.isActive()
                                        && q.exec(QStringLiteral(
                                            "INSERT INTO tags (id_vdx, name, creation_date, modification_date) VALUES "
                                            "('T', 'unrelated', '2024-01-01', '2024-01-01')"))
                                        && tx.commit();
                             }).result();
        QVERIFY(written);

        const int shown = tags.rowCount();
        while (tags.canFetchMore(QModelIndex()))
            tags.fetchMore(QModelIndex());
        QCOMPARE(tags.rowCount(), 2000);
        QSet<QString> names;
        for (int row = 0; row < tags.rowCount(); ++row)
            names.insert(tags.get(row).value(QStringLiteral("name")).toString());
        QCOMPARE(names.size(), 2000);
        QVERIFY(shown < 2000);
        // After a change of the archive the last total shows until the new one comes.
        tags.refresh();
        QCOMPARE(count.count(), 3);
        QCOMPARE(tags.count(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(tags.countExact(), 60000);
        QCOMPARE(tags.count(), 2000);
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("DELETE FROM tags WHERE id > 0")));
    }

    void equalWritesRunNothing()
    {
        TagsQueryFilter tags;
        QSignalSpy done(&tags, &VDXQueryModel::queryChanged);
        tags.clear();
        tags.setConditions({});
        tags.setAndPolicy(true);
        QCOMPARE(done.count(), 0);
        tags.disconnectRebuildQuery();
        tags.setSortColumn(QStringLiteral("name"));
        QCOMPARE(done.count(), 0);
        tags.connectRebuildQuery();
        tags.setSortColumn(QStringLiteral("id"));
        QCOMPARE(done.count(), 1);
    }

    void failedRun_data()
    {
        QTest::addColumn<bool>("narrowed"); // the failed run had a condition the rows shown were not read by
        QTest::newRow("order alone changed: the rows stay") << false;
        // Rows read without a condition do not match one that could not be
        // run: the list shows none rather than those.
        QTest::newRow("narrowed: the list is emptied") << true;
    }

    void failedRun()
    {
        QFETCH(bool, narrowed);
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("CREATE TABLE scratch (id INTEGER, name VARCHAR)")));
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("INSERT INTO scratch VALUES (1, 'a'), (2, 'b')")));
        VDXQueryModel model;
        QVERIFY(model.setBaseQuery(QStringLiteral("SELECT * FROM scratch")));
        model.refresh();
        QCOMPARE(model.count(), 2);
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("DROP TABLE scratch")));
        QSignalSpy counted(&model, &VDXQueryModel::countChanged);
        if (narrowed) {
            model.setConditions({single(QStringLiteral("patients"), QStringLiteral("last_name"), QStringLiteral("like"),
                                        QStringLiteral("a"))});
            QCOMPARE(model.rowCount(), 0);
            QCOMPARE(model.count(), 0);
            QCOMPARE(counted.count(), 1);
            return;
        }
        model.setSortColumn(QStringLiteral("name"));
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(counted.count(), 0);
        QVERIFY(model.getLastExecutedQuery().contains(QStringLiteral("ORDER BY name")));
    }

    void listsNeedTheReadRight()
    {
        vdxtest::Archive::logAs(AuthenticationManager::CanWriteArchives);
        StudyQueryFilter studies;
        studies.refresh();
        QCOMPARE(studies.rowCount(), 0);
        QCOMPARE(studies.count(), 0);
        QCOMPARE(studies.getSingleStudy(QString::number(m_studies.first())).value("id").toInt(), -1);
        vdxtest::Archive::logReadWrite();
        studies.refresh();
        QCOMPARE(studies.count(), 5);
    }

    void singleLookups()
    {
        StudyQueryFilter studies;
        const QVariantMap s = studies.getSingleStudy(QString::number(m_studies.at(1)));
        QCOMPARE(s.value("id").toInt(), m_studies.at(1));
        QCOMPARE(s.value("id_vdx").toString(), QStringLiteral("S1"));
        QCOMPARE(studies.getSingleStudy(QStringLiteral("999")), (QVariantMap{{"id", -1}}));
        DocumentQueryFilter documents;
        QCOMPARE(documents.getSingleDocument(QStringLiteral("D0b")).value("study_id").toString(),
                 QString::number(m_studies.at(0)));
        PatientQueryFilter patients;
        QCOMPARE(patients.getSinglePatient(QStringLiteral("P4")).value("last_name").toString(),
                 QStringLiteral("Plain"));
        QCOMPARE(patients.getSinglePatient(QStringLiteral("nope")).size(), 1);
    }

    void lastImport()
    {
        LastImportQueryFilter imports;
        QVERIFY(imports.clearImport());
        QCOMPARE(imports.getImport(), QString());
        QVERIFY(imports.addStudy(m_studies.at(1)));
        QVERIFY(imports.addStudy(m_studies.at(3)));
        QVERIFY(imports.addStudy(m_studies.at(1)));
        QStringList ids = imports.getImport().split(QStringLiteral(", "));
        ids.sort();
        QCOMPARE(ids, (QStringList{QString::number(m_studies.at(1)), QString::number(m_studies.at(3))}));
        StudyQueryFilter studies;
        studies.setConditions({QVariantMap{{"data_type", "last_import"}, {"value", imports.getImport()}}});
        QCOMPARE(studies.count(), 2);
        vdxtest::Archive::logAs(AuthenticationManager::CanReadArchives);
        QVERIFY(!imports.clearImport());
        QCOMPARE(imports.getImport().split(',').size(), 2);
    }

    void studyWithoutDocumentsHasNullCount()
    {
        const int patient = vdxtest::Archive::addPatient(QStringLiteral("P9"), QStringLiteral("Solo"), QString());
        vdxtest::Archive::addStudy(QStringLiteral("S9"), patient, m_op, 1);
        StudyQueryFilter studies;
        studies.setConditions({single("studies", "id_vdx", "equal", "S9")});
        QCOMPARE(studies.count(), 1);
        QVERIFY(studies.get(0).value("numdocs").isNull());
        QCOMPARE(studies.get(0).value("patient_fullname").toString(), QStringLiteral("Solo"));
        studies.setConditions({single("studies", "id_vdx", "equal", "S0")});
        QCOMPARE(studies.get(0).value("numdocs").toInt(), 2);
    }

    // A large result is counted by a narrower statement of the same rows;
    // its count must be the number of rows the list then shows, also for
    // documents whose study lost its patient and links to a deleted tag.
    void countOfLargeListsMatchesTheirRows_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QVariantList>("conditions");
        QTest::newRow("documents, all") << true << QVariantList{};
        QTest::newRow("documents, search") << true << QVariantList{search(QStringLiteral("Bulk"))};
        QTest::newRow("documents, tag") << true << QVariantList{single("tags", "id", "equal", -3)};
        QTest::newRow("documents, study column")
            << true << QVariantList{single("studies", "study_type", "equal", "CAR")};
        QTest::newRow("documents, patient") << true << QVariantList{single("patients", "last_name", "like", "Bulk")};
        QTest::newRow("studies, all") << false << QVariantList{};
        QTest::newRow("studies, search") << false << QVariantList{search(QStringLiteral("Bulk"))};
    }

    void countOfLargeListsMatchesTheirRows()
    {
        QFETCH(bool, documents);
        QFETCH(QVariantList, conditions);
        using A = vdxtest::Archive;
        {
            storage::TransactionGuard tx;
            const int patient = A::addPatient(QStringLiteral("PB"), QStringLiteral("First"), QStringLiteral("Bulk"));
            for (int s = 0; s < 800; ++s) {
                // Every tenth study names a patient that does not exist.
                const int study = A::addStudy(QStringLiteral("SB%1").arg(s), s % 10 ? patient : 99999, m_op, 1);
                const int doc = A::addDocument(QStringLiteral("DB%1").arg(s), study, m_op);
                A::exec(QStringLiteral("INSERT INTO documents_tags (document_id, tag_id) VALUES (?, ?)"),
                        {doc, s % 3 ? -3 : 777});
                if (s % 7 == 0)
                    A::exec(QStringLiteral("INSERT INTO documents_tags (document_id, tag_id) VALUES (?, -4)"), {doc});
            }
            QVERIFY(tx.commit());
        }
        std::unique_ptr<VDXQueryModel> list;
        if (documents)
            list = std::make_unique<DocumentQueryFilter>();
        else
            list = std::make_unique<StudyQueryFilter>();
        list->setConditions(conditions);
        list->refresh();
        while (list->canFetchMore(QModelIndex()))
            list->fetchMore(QModelIndex());
        QVERIFY(list->rowCount() > VDXQueryModel::kPrefetchRows);
        QCOMPARE(list->count(), list->rowCount());
        QVERIFY(A::exec(QStringLiteral("DELETE FROM documents_tags WHERE document_id IN (SELECT id FROM documents "
                                       "WHERE id_vdx LIKE 'DB%')")));
        QVERIFY(A::exec(QStringLiteral("DELETE FROM documents WHERE id_vdx LIKE 'DB%'")));
        QVERIFY(A::exec(QStringLiteral("DELETE FROM studies WHERE id_vdx LIKE 'SB%'")));
        QVERIFY(A::exec(QStringLiteral("DELETE FROM patients WHERE id_vdx = 'PB'")));
    }
};

QTEST_GUILESS_MAIN(TestQueryModel)
#include "tst_querymodel.moc"
