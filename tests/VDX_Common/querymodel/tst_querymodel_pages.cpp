/*
 * Runs study and document list models beside fixed SQL statements and fails where rows, order or
 * totals differ. A data row gives a Setup; apply() puts it on two lists of the same kind, of which
 * one is paged by listRows() and the other lends its conditions to ruleRows(), which runs the
 * whole statement at once. compare() matches the two results, and matchRules() ties these steps
 * together and checks the totals. The test slots share one generated archive and run in the order
 * of their declaration, so what a slot writes stays for the slots after it.
 */
#include "../studies/studiesfixture.h"
#include "model/listfilters.h"
#include "model/listsearch_p.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTemporaryDir>

// The study and document lists read page by page on a generated archive of
// several pages: every page matches, row by row, what the statements by the
// rules (the base query grouped per row, then ordered) answer on the same
// rows, a search whichever way its pages read their rows, also after the
// archive's searched texts changed; the archive takes writes while a list is
// half scrolled and the list then reads on from its last row; the total
// comes after the first page.

namespace {

// The statements by the rules, as the lists ran them until they paged:
// every joined row grouped per study or document, then sorted.
const char kRuleStudyBase[] =
    "SELECT patients.id_vdx as patient_id_vdx, ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || "
    "ifnull(patients.first_name,'') as patient_fullname, patients.sex, studies.id_vdx as study_id_vdx, (select "
    "count(*)  from documents where documents.study_id=studies.id group by documents.study_id) as numdocs, "
    "plugins.name, studies.plugin_uuid, studies.study_type, studies.id as study_id, creators.last_name || ', ' || "
    "creators.first_name as creator_fullname, modifiers.last_name || ', ' || modifiers.first_name as "
    "modifier_fullname, institutes.name as institute_name, creators.id, institutes.id, studies.creation_date as "
    "study_creation_date, studies.modification_date as study_modification_date, group_concat(protocols.id) as "
    "protocol_id, group_concat(protocols.name) as protocol_name, (SELECT group_concat(protocols.name) FROM "
    "(protocols join studies_protocols ON protocols.id = studies_protocols.protocol_id) where "
    "studies_protocols.study_id = studies.id  GROUP BY studies_protocols.study_id) as all_protocols FROM studies "
    "JOIN patients ON (patients.id = studies.patient_id) JOIN operators AS creators ON (creators.id = "
    "studies.creator_id) JOIN operators AS modifiers ON (modifiers.id = studies.last_modifier_id) JOIN institutes "
    "ON (institutes.id = studies.institute_id) JOIN plugins ON (studies.plugin_uuid = plugins.uuid) LEFT JOIN "
    "(protocols JOIN studies_protocols ON protocols.id = studies_protocols.protocol_id) ON (studies.id = "
    "studies_protocols.study_id) ";
// The marker %1 sits inside the sub-select for all_tags and must be replaced before the statement
// runs. ruleRows() puts in nothing or a condition that keeps only tags with negative ids. The
// joins to operators are inner joins, so a document whose creator is gone drops out, while the
// left join to patients and studies keeps a document without a study and gives it null patient
// columns.
const char kRuleDocumentBase[] =
    "SELECT documents.id as document_id, documents.id_vdx as document_id_vdx, documents.study_id as sd_studyID, "
    "group_concat(tags.id) as tag_id, group_concat(tags.name) as tag_name, (SELECT group_concat(tags.id || '#' || "
    "tags.name) FROM (tags JOIN documents_tags ON tags.id = documents_tags.tag_id) where documents_tags.document_id "
    "= documents.id %1 GROUP BY documents_tags.document_id) as all_tags, (SELECT studies.id_vdx FROM "
    "studies where studies.id = documents.study_id) as study_id_vdx, (SELECT studies.study_type FROM studies where "
    "studies.id = documents.study_id) as study_type, patients.id_vdx as doc_patient_id_vdx, "
    "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'') as "
    "doc_patient_fullname, creators.last_name || ', ' || creators.first_name as doc_creator_fullname, "
    "modifiers.last_name || ', ' || modifiers.first_name as doc_modifier_fullname, documents.creation_date as "
    "doc_creation_date, documents.modification_date as doc_modification_date, document_type FROM documents JOIN "
    "operators AS creators ON (creators.id = documents.creator_id) JOIN operators AS modifiers ON (modifiers.id = "
    "documents.last_modifier_id) LEFT JOIN (tags JOIN documents_tags ON tags.id = documents_tags.tag_id) ON "
    "(documents.id = documents_tags.document_id) LEFT JOIN (patients JOIN studies ON patients.id = "
    "studies.patient_id) ON (studies.id = documents.study_id) ";

// The statement by the rules of a list, with the conditions, the search and
// the sort it holds.
template<typename List>
struct Rules : List
{
    using List::modifyQueryString;
};

// Builds one condition that compares a table column with a value. The value stays a QVariant, so
// callers pass numbers for ids and text for names alike.
QVariantMap single(const QString &table, const QString &column, const QString &type, const QVariant &value)
{
    return {{"data_type", "single_value"},
            {"table", table},
            {"table_column", column},
            {"comparison_type", type},
            {"value", value}};
}
// The data_type "custom" marks a condition as a search; pagesMatchTheRuleStatements() looks for
// this very word to decide whether the ways of reading search pages need trying.
QVariantMap search(const QString &text)
{
    return {{"data_type", "custom"}, {"pattern", text}};
}

// All that one data row sets on a list. It stays an aggregate, because the rows fill it by
// position: conditions, policy, sort column, order, case.
struct Setup
{
    // Maps as single() and search() build them; an empty list leaves the rows unfiltered.
    QVariantList conditions;
    bool andPolicy = true;
    // A column name of the base statement, which may carry a table prefix as in "patients.sex";
    // empty means no sort.
    QString sort;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool caseSensitive = true;
};

} // namespace

// The macro specialises a template of Qt and has to stand outside any namespace, so the unnamed
// namespace is closed before it and opened again after it. QTest::addColumn and QFETCH need the
// type known to the meta-type system.
Q_DECLARE_METATYPE(Setup)

namespace {

// Puts a setup on a list without running it. The caller then either calls refresh() to read pages,
// or takes only the statement text through modifyQueryString().
void apply(VDXQueryModel &list, const Setup &s)
{
    list.disconnectRebuildQuery();
    list.setConditions(s.conditions);
    list.setAndPolicy(s.andPolicy);
    list.setSortColumn(s.sort);
    list.setSortOrder(s.order);
    list.setSortCaseSensitive(s.caseSensitive);
}

using Rows = QList<QVariantList>;

// The type name goes before the value so that a number and a text that print alike still differ:
// the text 1 becomes "QString:1", a number gets the name of its own type. Null has its own mark,
// which keeps it apart from an empty text, "QString:".
QString cell(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.metaType().name()) + ':' + v.toString();
}

// A row as text. The ids and names of a row's tags or protocols (the
// columns `pair` and the next) are gathered in the order in which the
// engine happens to join them, which differs from plan to plan: they are
// compared as pairs, in the order of the ids.
QString describe(const QVariantList &row, int pair)
{
    QStringList cells;
    for (int c = 0; c < row.size(); ++c) {
        // A row without tags or protocols has null in both columns, and these go through cell()
        // like the others. Otherwise ids "3,1" with names "Mid protocol,Zeta protocol" become
        // "1#Zeta protocol,3#Mid protocol", the same text as the order "1,3" gives.
        if (c == pair && !row.at(c).isNull()) {
            const QStringList ids = row.at(c).toString().split(QLatin1Char(','));
            // Splitting at commas presumes names without commas, which holds for the tags and
            // protocols that generate() inserts. Position i in the names belongs to position i in
            // the ids, as both come from group_concat over the same joined rows.
            const QStringList names = row.at(c + 1).toString().split(QLatin1Char(','));
            QList<QPair<int, QString>> pairs;
            for (int i = 0; i < ids.size(); ++i)
                pairs.append({ids.at(i).toInt(), names.value(i)});
            std::sort(pairs.begin(), pairs.end());
            QStringList joined;
            for (const auto &[id, name] : pairs)
                joined << QStringLiteral("%1#%2").arg(id).arg(name);
            // The second text stands in for the names column, so the described row keeps as many
            // cells as the row has columns; the extra step of c then passes over that column.
            cells << joined.join(QLatin1Char(',')) << QStringLiteral("(pairs)");
            ++c;
            continue;
        }
        cells << cell(row.at(c));
    }
    return cells.join(QStringLiteral(" | "));
}

// The rule statement of `list` (a cross-filter by `source`, when given, the
// way the lists wrote it: the source's statement as a sub-select), run whole.
template<typename List, typename Source>
Rows ruleRows(Rules<List> &list, const QString &base, Rules<Source> *source, const QString &sourceBase,
              const QString &innerFormat)
{
    // The setting decides which tags the all_tags column shows. Without custom tags the rule
    // statement keeps ids below 0, so the tags that generate() adds are left out of that column.
    const bool customTags = vdx::configSettingValue(QStringLiteral("USE_CUSTOM_TAGS")).toBool();
    // The marker in the base text is filled before modifyQueryString() sees it, since a %1 found
    // in the returned text has another meaning: it is the place of the cross-filter, filled
    // further down. The study base has no marker, so the replacement does nothing there.
    QString text = list.modifyQueryString(
        QString(base).replace(QLatin1String("%1"), customTags ? QString() : QStringLiteral(" AND tags.id < 0 ")));
    QHash<QString, QString> values = list.boundValues();
    QString inner;
    if (source) {
        // The source list is not narrowed by another list itself, so its own place for a
        // cross-filter is emptied.
        QString statement =
            source
                ->modifyQueryString(
                    QString(sourceBase)
                        .replace(QLatin1String("%1"), customTags ? QString() : QStringLiteral(" AND tags.id < 0 ")))
                .replace(QLatin1String("%1"), QString());
        // Both lists name their placeholders :pattern and a number, so :pattern1 could occur twice
        // with different values in the joined statement. The source's become :inner1 and so on,
        // and the keys of its values are renamed the same way below; the two renamings must stay
        // in step.
        static const QRegularExpression own(QStringLiteral(":pattern(\\d+)\\b"));
        statement.replace(own, QStringLiteral(":inner\\1"));
        const QHash<QString, QString> sourceValues = source->boundValues();
        for (auto it = sourceValues.cbegin(); it != sourceValues.cend(); ++it)
            values.insert(QString(it.key()).replace(QLatin1String(":pattern"), QLatin1String(":inner")), it.value());
        inner = innerFormat.arg(statement);
    }
    // Without a source, inner is empty and this just removes the marker, which would otherwise
    // stay in the SQL text.
    text.replace(QLatin1String("%1"), inner);
    QSqlQuery q(storage::db());
    // A statement that fails gives no rows and a warning with its text. The caller then fails at
    // its check for an empty result, or at the row counts if the list did find rows.
    if (!q.prepare(text)) {
        qWarning() << q.lastError().text() << text;
        return {};
    }
    // The values are bound by name, so the order in which the hash yields them does not matter.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key(), it.value());
    Rows rows;
    if (!q.exec()) {
        qWarning() << q.lastError().text() << text;
        return rows;
    }
    // The column count comes from the executed statement, so both base texts can use this code
    // although they differ in width.
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

// Every row of the list, a page at a time as a view asks for them; `pages`
// gets the row count after each page.
Rows listRows(VDXQueryModel &list, QList<int> *pages)
{
    // refresh() loads the first page; each fetchMore() adds another. The counts are running
    // totals, not page sizes: three pages of 100 rows would give 100, 200, 300, which is the form
    // compare() needs to name a page.
    list.refresh();
    pages->append(list.rowCount());
    while (list.canFetchMore(QModelIndex())) {
        list.fetchMore(QModelIndex());
        pages->append(list.rowCount());
    }
    Rows rows;
    // The cells are read after the last page is in, so a page that disturbed earlier rows would
    // show up as a difference too. Columns are read by number and must come in the order of the
    // rule statement.
    for (int r = 0; r < list.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < list.columnCount(); ++c)
            row << list.data(list.index(r, c));
        rows << row;
    }
    return rows;
}

// The value a sort compares, as the engine compares it.
QString sortKey(const QVariant &v, bool caseSensitive)
{
    // Rows with equal keys form one group in compare(). Nulls share a key, and without case
    // "Quint, Name1" and "QUINT, Name1" give the same one.
    if (v.isNull())
        return QStringLiteral("<null>");
    return caseSensitive ? cell(v) : cell(v).toLower();
}

} // namespace

// Qt Test calls the private slots in the order they are declared. The comparison with the rule
// statements runs first on the rows as generated; the slots after it delete, add and rename rows,
// so they take their expected numbers from the archive at run time rather than from constants.
class TestQueryModelPages : public QObject
{
    Q_OBJECT

private:
    // Holds the archive for the whole run; made in initTestCase() and released in
    // cleanupTestCase(), so lists must not live longer than a slot.
    std::unique_ptr<vdxtest::StudyWorld> m_world;
    int m_studies = 0;
    // Documents inserted by generate(). The running number makes each document's identifier and
    // picks the special cases by its remainder; later it serves as the measure for a half scrolled
    // list.
    int m_documents = 0;

    // Runs a prepared statement with the values bound since its last run. Qt starts again at the
    // first position after each run, so the loops can call addBindValue() anew for each row. On
    // failure the statement and the error are logged, and the caller's QVERIFY stops.
    static bool exec(QSqlQuery &q)
    {
        if (q.exec())
            return true;
        qWarning() << q.lastQuery() << q.lastError().text();
        return false;
    }

    // 1200 studies, most with documents, and what the lists must cope with:
    // names that differ only in case, missing names, ties of dates, studies
    // without documents, documents of a deleted study, of a study whose
    // patient is gone and of a gone operator, links to a deleted tag, and
    // tags and protocols linked out of the order of their ids.
    void generate()
    {
        using A = vdxtest::Archive;
        // All rows go in within one transaction, which the last line commits. Without it SQLite
        // would commit each of the thousands of inserts on its own, which is far slower.
        storage::TransactionGuard tx;
        QVERIFY(tx.isActive());
        const int op = m_world->op;
        // The first name is NULL, and in SQL text joined with NULL is NULL. So the full name of
        // this operator is null in the lists, which the sorts by creator need.
        const int nameless = A::insert(QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, "
                                                      "permissions, creation_date, modification_date) VALUES ('X3', "
                                                      "'nameless', NULL, 'Only', 15, '2024-01-01', '2024-01-01')"));
        // Gives the full name "quint, Sam", so a search for quint also meets a creator and not
        // just patients of that name.
        const int second = A::addOperator(QStringLiteral("second"), QStringLiteral("Sam"), QStringLiteral("quint"));
        // The study statement joins plugins by uuid with an inner join, so a study whose uuid has
        // no row here would be missing from the list.
        A::addPlugin(QStringLiteral("uuid-car"));
        A::addPlugin(m_world->plugin.getPluginUUID().toString());
        const int clinic = A::addInstitute(QStringLiteral("Clinic"));
        const int lab = A::addInstitute(QStringLiteral("lab"));
        // The links below name protocols by the numbers 1, 2 and 3, so these must be the first
        // rows of the table, in this order. The names do not sort in the order of the ids, and
        // differ in the case of their first letter, so sorting by id and by name gives different
        // lists.
        for (const char *name : {"Zeta protocol", "alpha protocol", "Mid protocol"})
            QVERIFY(A::insert(QStringLiteral("INSERT INTO protocols (id_vdx, name, creation_date, modification_date) "
                                             "VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                              {QStringLiteral("R") + QLatin1String(name).left(3), QLatin1String(name)})
                    > 0);
        // These take the positive ids 1 to 3 used in tagOrders; the negative ids there belong to
        // tags that are not inserted here.
        for (const char *name : {"custom b", "custom a", "custom c"})
            QVERIFY(A::insert(QStringLiteral("INSERT INTO tags (id_vdx, name, creation_date, modification_date) "
                                             "VALUES (?, ?, '2024-01-01', '2024-01-01')"),
                              {QStringLiteral("T") + QLatin1String(name).right(1), QLatin1String(name)})
                    > 0);
        QSqlQuery p(storage::db());
        p.prepare(QStringLiteral("INSERT INTO patients (id_vdx, first_name, last_name, sex, birthdate, creation_date, "
                                 "modification_date) VALUES (?, ?, ?, ?, ?, '2024-01-01', '2024-01-01')"));
        // Eight entries, picked by i % 8: the same name in several cases, an empty name and a
        // missing one. The last two must both give a full name without the comma.
        static const char *const lastNames[] = {"Quint", "quint", "QUINT", "Rossi", "rossi", "Bianchi", "", nullptr};
        for (int i = 1; i <= 300; ++i) {
            p.addBindValue(QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')));
            // Every 11th patient has no first name. Patient 44 is "rossi, " with the comma at the
            // end; patient 55 has neither name, so its full name is an empty text and not null.
            p.addBindValue(i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("Name%1").arg(i % 40)));
            const char *last = lastNames[i % 8];
            p.addBindValue(last ? QVariant(QString::fromLatin1(last)) : QVariant());
            p.addBindValue(i % 5 == 0 ? QVariant() : QVariant(i % 2 ? QStringLiteral("M") : QStringLiteral("F")));
            // Steps of 97 days spread 300 birth dates over almost 80 years from 1940, so a
            // condition on age both keeps and drops patients.
            p.addBindValue(QDate(1940, 1, 1).addDays(i * 97).toString(Qt::ISODate));
            QVERIFY(exec(p));
        }
        QSqlQuery s(storage::db());
        s.prepare(QStringLiteral("INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, "
                                 "creator_id, last_modifier_id, creation_date, modification_date) VALUES (?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?)"));
        QSqlQuery d(storage::db());
        d.prepare(QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, "
                                 "last_modifier_id, creation_date, modification_date) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery t(storage::db());
        t.prepare(QStringLiteral("INSERT INTO documents_tags (document_id, tag_id) VALUES (?, ?)"));
        QSqlQuery sp(storage::db());
        sp.prepare(QStringLiteral("INSERT INTO studies_protocols (study_id, protocol_id) VALUES (?, ?)"));
        // A third of the documents has no tag, so that a list sorted by its
        // tags goes through more than a page of rows without one.
        static const int tagOrders[][3] = {{-5, -1, 2}, {3, -2, 0}, {0, 0, 0}, {-1, 0, 0}, {1, -6, -3},
                                           {77, -4, 0}, {0, 0, 0},  {0, 0, 0}, {-3, 0, 0}};
        // IMT and imt differ just in case: an exact condition must tell them apart, and a sort
        // without case must treat them as equal.
        static const char *const types[] = {"IMT", "Plaque", "imt", "StiffnessAndIMT"};
        const QDateTime start(QDate(2019, 5, 1), QTime(9, 0), Qt::UTC);
        for (int i = 1; i <= 1200; ++i) {
            // Seven studies share each hour; every 97th names a patient that does not exist.
            const QString made = start.addSecs(qint64(i / 7) * 3600).toString(Qt::ISODateWithMs);
            s.addBindValue(QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')));
            // Every ninth study belongs to the fixture's plugin and has the type Test; the rest
            // are of type CAR, which the long cross-filter by studies uses.
            s.addBindValue(i % 9 == 0 ? m_world->plugin.getPluginUUID().toString() : QStringLiteral("uuid-car"));
            s.addBindValue(i % 9 == 0 ? QStringLiteral("Test") : QStringLiteral("CAR"));
            // 37 and 300 have no common divisor, so 300 studies in a row reach each patient once
            // and 1200 reach each four times, less the studies given a missing patient. Study 1
            // goes to patient 38. The studies with patient 99999 fall out at the inner join to
            // patients.
            s.addBindValue(i % 97 == 0 ? 99999 : 1 + (i * 37) % 300);
            s.addBindValue(i % 4 ? clinic : lab);
            // Every sixth study has the operator with the null full name as its creator; the other
            // even ones have `second`, the odd ones `op`.
            s.addBindValue(i % 6 == 0 ? nameless : i % 2 ? op : second);
            s.addBindValue(i % 3 ? op : second);
            s.addBindValue(made);
            // The modification date runs against the creation date: the last study has the
            // earliest one. A list that sorted by the wrong date column would come out reversed.
            s.addBindValue(start.addSecs(qint64(1200 - i) * 600).toString(Qt::ISODateWithMs));
            QVERIFY(exec(s));
            const int study = s.lastInsertId().toInt();
            ++m_studies;
            if (i % 5 == 0) {
                // Protocol 3 is linked before 1, so the order of the links differs from the order
                // of the ids. Study 10 gets 3 and 1, study 15 only 1; study 14 goes to the other
                // branch and gets 2, while 35 stays in this one.
                for (int protocol : {3, 1})
                    if (i % 10 == 0 || protocol == 1) {
                        sp.addBindValue(study);
                        sp.addBindValue(protocol);
                        QVERIFY(exec(sp));
                    }
            } else if (i % 7 == 0) {
                sp.addBindValue(study);
                sp.addBindValue(2);
                QVERIFY(exec(sp));
            }
            // Every 13th study has no documents; every 50th document's study is deleted below.
            const int documents = i % 13 == 0 ? 0 : 1 + i % 5;
            // A study gets one to five documents, i % 5 plus one, which makes 3324 documents in
            // all.
            for (int k = 0; k < documents; ++k) {
                ++m_documents;
                d.addBindValue(QStringLiteral("D%1").arg(m_documents, 6, 10, QLatin1Char('0')));
                // No study has the id 888888. The document stays in the document list, with null
                // study and patient columns, because its statement uses a left join and
                // sub-selects there.
                d.addBindValue(m_documents % 50 == 0 ? 888888 : study);
                d.addBindValue(QString::fromLatin1(types[(i + k) % 4]));
                // Operator 4242 does not exist, so the inner join drops every 31st document from
                // the list. Counts of documents to expect must therefore join operators too, as
                // the tests below do.
                d.addBindValue(m_documents % 31 == 0 ? 4242 : k % 2 ? op : nameless);
                d.addBindValue(op);
                // Studies of the same hour share these dates, and within a study the documents
                // alternate between the full hour and one minute past it. Many rows thus tie on
                // the creation date, also across the end of a page, where the list needs the id to
                // go on at the right row.
                d.addBindValue(start.addSecs(qint64(i / 7) * 3600 + (k % 2) * 60).toString(Qt::ISODateWithMs));
                d.addBindValue(start.addSecs(qint64(m_documents % 300) * 60).toString(Qt::ISODateWithMs));
                QVERIFY(exec(d));
                const int document = d.lastInsertId().toInt();
                // Zeros fill up the shorter orders and are skipped. Tag 77 is linked but has no
                // row in tags, so the join leaves it out of the ids and names.
                for (int tag : tagOrders[(i + k) % 9]) {
                    if (tag == 0)
                        continue;
                    t.addBindValue(document);
                    t.addBindValue(tag);
                    QVERIFY(exec(t));
                }
            }
        }
        // Names that a search must read literally or by the engine's own case
        // rules: wildcards, letters outside ASCII, and middle names, which no
        // list searches, holding a text that other patients' last names hold.
        for (const char *sql : {"UPDATE patients SET last_name = 'M\u00fcller' WHERE id % 23 = 1",
                                "UPDATE patients SET last_name = 'M\u00dcLLER' WHERE id % 23 = 2",
                                "UPDATE patients SET last_name = '100% Rossi' WHERE id % 23 = 3",
                                "UPDATE patients SET first_name = 'Ann_a' WHERE id % 23 = 4",
                                "UPDATE patients SET middle_name = 'Rossi' WHERE id % 17 = 5",
                                "UPDATE patients SET first_name = 'Back\\slash' WHERE id % 29 = 6",
                                // Past the positions the names' pieces are read at.
                                "UPDATE patients SET last_name = replace(hex(zeroblob(150)), '0', 'x') || 'Zorro' "
                                "WHERE id = 77",
                                // Identifiers that the suite did not make, as imports may bring.
                                "UPDATE studies SET id_vdx = 'IMP/Quint-' || id WHERE id % 101 = 7",
                                "UPDATE documents SET id_vdx = 'doc-rossi-' || id WHERE id % 211 = 3"})
            QVERIFY(A::exec(QString::fromUtf8(sql)));
        // Until this succeeds the rows are not stored for good; a check that fails further up
        // leaves the function before it.
        QVERIFY(tx.commit());
    }

    // Compares the list with the rule statement's rows: the same rows in the
    // same order, where rows that sort alike may come in either order.
    static void compare(const Rows &got, const Rows &expected, const QList<int> &pages, int sortColumn,
                        bool caseSensitive, int pair)
    {
        // Equal sizes are checked first, as the loop reads both lists at the same positions. A
        // failed check returns from this function alone, so the caller has to ask
        // QTest::currentTestFailed() before it goes on.
        QCOMPARE(got.size(), expected.size());
        int start = 0;
        while (start < expected.size()) {
            // Finds the run of expected rows with equal sort keys. For keys a, a, b the first two
            // rows are compared as a set and the third alone. Without a sort column each row is
            // its own run, so the order must match exactly.
            int end = start + 1;
            if (sortColumn >= 0)
                while (end < expected.size()
                       && sortKey(expected.at(end).at(sortColumn), caseSensitive)
                              == sortKey(expected.at(start).at(sortColumn), caseSensitive))
                    ++end;
            QStringList want, have;
            for (int r = start; r < end; ++r) {
                want << describe(expected.at(r), pair);
                have << describe(got.at(r), pair);
            }
            // Sorting both sides removes the order within the run. The sort itself stays tested,
            // because the list must have the same set of rows at the same positions.
            if (sortColumn >= 0) {
                want.sort();
                have.sort();
            }
            // Finds the page that row `start` came with, counted from 0: with running totals 100
            // and 200, row 99 is on page 0 and row 100 on page 1. It is used in the message alone.
            int page = 0;
            while (page < pages.size() && pages.at(page) <= start)
                ++page;
            QVERIFY2(have == want, qPrintable(QStringLiteral("rows %1 to %2 (page %3):\n got      %4\n expected %5")
                                                  .arg(start)
                                                  .arg(end - 1)
                                                  .arg(page)
                                                  .arg(have.join(QStringLiteral("\n          ")),
                                                       want.join(QStringLiteral("\n          ")))));
            start = end;
        }
    }

private slots:
    // A check that fails in generate() leaves just that function, but it marks this one as failed,
    // and Qt Test then skips the test functions.
    void initTestCase()
    {
        m_world = std::make_unique<vdxtest::StudyWorld>();
        QVERIFY(m_world->archive.ok);
        generate();
    }
    void cleanupTestCase() { m_world.reset(); }
    // Qt Test calls this before each row of a data-driven test as well, so each row starts with
    // the same login.
    void init() { vdxtest::Archive::logAs(15, m_world->op); }

    // Each row names the kind of list, its setup and the source of the cross-filter. The sort
    // column has to be one of the columns of the base statement for that kind of list, since
    // matchRules() looks it up among the roles.
    void pagesMatchTheRuleStatements_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("crossFrom"); // 0: none, 1: a long list, 2: a short one
        const auto D = Qt::DescendingOrder;
        const auto A = Qt::AscendingOrder;
        const QVariantMap female = single("patients", "sex", "equal", "F");
        const QVariantMap tag = single("tags", "id", "equal", -1);

        QTest::newRow("studies, unsorted") << false << Setup{{}, true, "", A, true} << 0;
        QTest::newRow("studies, newest first") << false << Setup{{}, true, "study_creation_date", D, true} << 0;
        QTest::newRow("studies, oldest first") << false << Setup{{}, true, "study_creation_date", A, true} << 0;
        QTest::newRow("studies, patient, any case") << false << Setup{{}, true, "patient_fullname", A, false} << 0;
        QTest::newRow("studies, patient, any case, down")
            << false << Setup{{}, true, "patient_fullname", D, false} << 0;
        // The sub-select groups its rows, so a study without documents gives null and not 0.
        // SQLite sorts nulls before other values, which puts them last in descending order.
        QTest::newRow("studies, documents count, nulls last") << false << Setup{{}, true, "numdocs", D, true} << 0;
        QTest::newRow("studies, documents count, nulls first") << false << Setup{{}, true, "numdocs", A, true} << 0;
        QTest::newRow("studies, creator with nulls") << false << Setup{{}, true, "creator_fullname", A, true} << 0;
        QTest::newRow("studies, creator with nulls, down")
            << false << Setup{{}, true, "creator_fullname", D, false} << 0;
        QTest::newRow("studies, protocols") << false << Setup{{}, true, "all_protocols", D, true} << 0;
        QTest::newRow("studies, protocol names") << false << Setup{{}, true, "protocol_name", A, true} << 0;
        // The condition limits the joined protocols, so protocol_id and protocol_name hold just
        // those that match, while all_protocols comes from a sub-select of its own and still lists
        // the rest.
        QTest::newRow("studies, protocol condition")
            << false << Setup{{single("protocols", "id", "equal", 1)}, true, "protocol_id", D, true} << 0;
        QTest::newRow("studies, protocol like")
            << false
            << Setup{{single("protocols", "name", "like", "protocol")}, true, "study_modification_date", A, true} << 0;
        QTest::newRow("studies, or of patient and protocol")
            << false
            << Setup{{single("patients", "last_name", "like", "ross"), single("protocols", "name", "like", "zeta")},
                     false,
                     "study_creation_date",
                     D,
                     true}
            << 0;
        QTest::newRow("studies, or of protocols and names, by protocol ids")
            << false
            << Setup{{single("protocols", "name", "like", "protocol"),
                      single("patients", "first_name", "like", "name")},
                     false,
                     "protocol_id",
                     A,
                     true}
            << 0;
        QTest::newRow("studies, search") << false << Setup{{search("quint")}, true, "study_creation_date", D, true}
                                         << 0;
        QTest::newRow("studies, search inside names, any case")
            << false << Setup{{search("uIN")}, true, "study_creation_date", A, true} << 0;
        QTest::newRow("studies, search also held by middle names")
            << false << Setup{{search("ross")}, true, "patient_fullname", D, false} << 0;
        QTest::newRow("studies, search outside ASCII")
            << false << Setup{{search(QString::fromUtf8("\u00fcl"))}, true, "study_creation_date", D, true} << 0;
        // In a LIKE pattern a bare percent sign matches any run of characters, so "0%" would then
        // find every text with a 0 in it. It has to find the sign itself, as in the last name
        // "100% Rossi".
        QTest::newRow("studies, search with a percent sign")
            << false << Setup{{search("0%")}, true, "study_creation_date", D, true} << 0;
        QTest::newRow("studies, search with an underscore") << false << Setup{{search("n_a")}, true, "", A, true} << 0;
        // Ten identifiers hold this text, S00110 to S00119; the small s also asks for a match
        // without regard to case.
        QTest::newRow("studies, search of study ids")
            << false << Setup{{search("s0011")}, true, "study_creation_date", A, true} << 0;
        QTest::newRow("studies, search of a creator")
            << false << Setup{{search("quint, s")}, true, "study_creation_date", D, true} << 0;
        // SQLite's LIKE by default ignores case for ASCII letters alone. This text therefore
        // matches the last name with the small u umlaut but not the one in capitals, and the next
        // row is the reverse case.
        QTest::newRow("studies, search outside ASCII, folded as the engine folds")
            << false << Setup{{search(QString::fromUtf8("m\u00fcll"))}, true, "study_creation_date", D, true} << 0;
        QTest::newRow("studies, search outside ASCII in capitals")
            << false << Setup{{search(QString::fromUtf8("M\u00dcLL"))}, true, "patient_fullname", A, false} << 0;
        QTest::newRow("studies, search with a percent sign inside a name")
            << false << Setup{{search("% ross")}, true, "study_creation_date", A, true} << 0;
        QTest::newRow("studies, search with an underscore inside a name")
            << false << Setup{{search("nn_a")}, true, "study_creation_date", D, true} << 0;
        QTest::newRow("studies, search with a backslash") << false << Setup{{search("k\\sl")}, true, "", A, true} << 0;
        QTest::newRow("studies, search of identifiers the suite did not make")
            << false << Setup{{search("quint-")}, true, "study_creation_date", D, true} << 0;
        // The text runs across the comma, so neither the last name nor the first name alone holds
        // it; the search has to work on the joined full name.
        QTest::newRow("studies, search of a whole name")
            << false << Setup{{search("QUINT, Name10")}, true, "study_creation_date", A, true} << 0;
        // Patient 77 has a last name of 300 letters x followed by Zorro, since hex() writes two
        // digits for each of the 150 zero bytes.
        QTest::newRow("studies, search past the end of a long name")
            << false << Setup{{search("zorro")}, true, "study_creation_date", D, true} << 0;
        QTest::newRow("studies, search of a name without its first name")
            << false << Setup{{search("rossi, ")}, true, "study_creation_date", D, true} << 0;
        // Patient 30 has an empty last name and is listed as "Name30" without a comma, so this
        // text must not find it, though its first name fits.
        QTest::newRow("studies, search of the comma, which empty and missing last names lack")
            << false << Setup{{search(", name3")}, true, "patient_fullname", A, true} << 0;
        QTest::newRow("studies, search of two letters") << false << Setup{{search("Ro")}, true, "", A, true} << 0;
        // The engine reads a pattern up to its first NUL: "%1" then finds
        // every text that ends in 1.
        QTest::newRow("studies, search holding a NUL")
            << false << Setup{{search(QStringLiteral("1") + QChar(0) + QStringLiteral("x"))}, true, "", A, true} << 0;
        QTest::newRow("studies, two searches")
            << false << Setup{{search("m\u00fc"), search("S0002")}, true, "study_id_vdx", D, true} << 0;
        QTest::newRow("studies, empty search")
            << false << Setup{{search("")}, true, "study_creation_date", D, true} << 0;
        QTest::newRow("studies, search beside or-ed conditions")
            << false
            << Setup{{search("quint"), single("patients", "sex", "equal", "F"),
                      single("studies", "study_type", "like", "tes")},
                     false,
                     "study_creation_date",
                     A,
                     true}
            << 0;
        QTest::newRow("studies, search and sex")
            << false << Setup{{search("name1"), female}, true, "institute_name", A, false} << 0;
        // The age range is relative to the current day, so the number of rows found changes with
        // the date on which the test runs.
        QTest::newRow("studies, operators and age")
            << false
            << Setup{{QVariantMap{{"data_type", "operators"}, {"table_column", "username"}, {"value", "second"}},
                      QVariantMap{{"data_type", "date_range_relative"},
                                  {"table_role", "patients.birthdate"},
                                  {"min", 20},
                                  {"max", 70}}},
                     true,
                     "modifier_fullname",
                     D,
                     true}
            << 0;
        QTest::newRow("studies, last import")
            << false
            << Setup{{QVariantMap{{"data_type", "last_import"}, {"value", "3, 5, 700, 1000, 1100"}}},
                     true,
                     "study_id_vdx",
                     D,
                     true}
            << 0;
        // The role is plain "sex"; matchRules() cuts off the table prefix before it looks for the
        // column.
        QTest::newRow("studies, prefixed sort") << false << Setup{{}, true, "patients.sex", D, true} << 0;
        QTest::newRow("studies, by tagged documents") << false << Setup{{}, true, "study_creation_date", D, true} << 1;
        QTest::newRow("studies, by a few documents") << false << Setup{{}, true, "study_creation_date", A, true} << 2;
        QTest::newRow("studies, protocol like, by tagged documents")
            << false << Setup{{single("protocols", "name", "like", "protocol")}, true, "study_creation_date", D, true}
            << 1;
        QTest::newRow("studies, protocol condition, by a few documents")
            << false << Setup{{single("protocols", "id", "equal", 1)}, true, "", A, true} << 2;

        QTest::newRow("documents, unsorted") << true << Setup{{}, true, "", A, true} << 0;
        QTest::newRow("documents, newest first") << true << Setup{{}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, oldest first") << true << Setup{{}, true, "doc_creation_date", A, true} << 0;
        // Documents of type IMT and imt have equal keys here and may come in either order among
        // themselves.
        QTest::newRow("documents, type, any case") << true << Setup{{}, true, "document_type", A, false} << 0;
        // The study type comes from a sub-select by study id and is null for the documents whose
        // study does not exist.
        QTest::newRow("documents, study type, nulls first") << true << Setup{{}, true, "study_type", A, true} << 0;
        QTest::newRow("documents, study type, nulls last") << true << Setup{{}, true, "study_type", D, true} << 0;
        QTest::newRow("documents, tags") << true << Setup{{}, true, "tag_name", D, true} << 0;
        QTest::newRow("documents, tag ids") << true << Setup{{}, true, "tag_id", A, true} << 0;
        QTest::newRow("documents, system tags") << true << Setup{{}, true, "all_tags", D, true} << 0;
        QTest::newRow("documents, a tag") << true << Setup{{tag}, true, "tag_name", A, true} << 0;
        // Of the link orders in tagOrders, the first, -5, -1, 2, is the one that has both of these
        // tags.
        QTest::newRow("documents, two tags")
            << true << Setup{{tag, single("tags", "id", "equal", 2)}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, tag like and type")
            << true
            << Setup{{single("tags", "name", "like", "left"), single("documents", "document_type", "equal", "imt")},
                     true,
                     "doc_modification_date",
                     D,
                     true}
            << 0;
        QTest::newRow("documents, or of tag and type")
            << true
            << Setup{{single("tags", "name", "like", "custom"), single("documents", "document_type", "like", "plaq")},
                     false,
                     "doc_creation_date",
                     A,
                     true}
            << 0;
        QTest::newRow("documents, or of tags and types, by tag names")
            << true
            << Setup{{single("tags", "name", "like", "e"), single("documents", "document_type", "like", "i")},
                     false,
                     "tag_name",
                     D,
                     true}
            << 0;
        QTest::newRow("documents, or of tags and types, by tag ids")
            << true
            << Setup{{single("tags", "name", "like", "r"), single("documents", "document_type", "like", "m")},
                     false,
                     "tag_id",
                     A,
                     true}
            << 0;
        QTest::newRow("documents, search")
            << true << Setup{{search("quint")}, true, "doc_patient_fullname", D, false} << 0;
        QTest::newRow("documents, search inside names, any case")
            << true << Setup{{search("UiN")}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search also held by middle names")
            << true << Setup{{search("rOss")}, true, "doc_creation_date", A, true} << 0;
        QTest::newRow("documents, search outside ASCII")
            << true << Setup{{search(QString::fromUtf8("\u00dcL"))}, true, "doc_creation_date", A, true} << 0;
        QTest::newRow("documents, search with a percent sign")
            << true << Setup{{search("100%")}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search with an underscore")
            << true << Setup{{search("_a")}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search of document and study ids")
            << true << Setup{{search("D00012"), search("s0033")}, true, "doc_creation_date", A, true} << 0;
        QTest::newRow("documents, search of a creator")
            << true << Setup{{search("ter, t")}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, empty search") << true << Setup{{search("")}, true, "", A, true} << 0;
        QTest::newRow("documents, search outside ASCII, folded as the engine folds")
            << true << Setup{{search(QString::fromUtf8("M\u00dcL"))}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search with an underscore inside a name")
            << true << Setup{{search("ann_")}, true, "doc_creation_date", A, true} << 0;
        QTest::newRow("documents, search with a backslash")
            << true << Setup{{search("back\\")}, true, "doc_creation_date", D, true} << 0;
        // The slash stands between IMP and Quint in the changed study identifiers; a document list
        // shows the identifier of its study and has to find it there.
        QTest::newRow("documents, search of study identifiers the suite did not make")
            << true << Setup{{search("p/quint")}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search of document identifiers the suite did not make")
            << true << Setup{{search("doc-ross")}, true, "doc_creation_date", A, true} << 0;
        QTest::newRow("documents, search of a whole name")
            << true << Setup{{search("Rossi, Name2")}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search past the end of a long name")
            << true << Setup{{search("ZORRO")}, true, "doc_creation_date", A, true} << 0;
        QTest::newRow("documents, search of the comma, which empty and missing last names lack")
            << true << Setup{{search(", name1")}, true, "doc_patient_fullname", D, true} << 0;
        QTest::newRow("documents, search of one letter") << true << Setup{{search("z")}, true, "", A, true} << 0;
        QTest::newRow("documents, search holding a NUL")
            << true << Setup{{search(QStringLiteral("2") + QChar(0) + QStringLiteral("x"))}, true, "", A, true} << 0;
        QTest::newRow("documents, search and a tag")
            << true << Setup{{search("quint"), tag}, true, "doc_creation_date", D, true} << 0;
        QTest::newRow("documents, search by the carotid studies")
            << true << Setup{{search("name1")}, true, "doc_creation_date", D, true} << 1;
        QTest::newRow("documents, study columns")
            << true
            << Setup{{single("studies", "study_type", "equal", "CAR"), single("patients", "last_name", "like", "oss")},
                     true,
                     "doc_creator_fullname",
                     A,
                     true}
            << 0;
        // The documents' creation dates run from the 1st to the 8th of May, so the range cuts off
        // rows at both ends.
        QTest::newRow("documents, dates") << true
                                          << Setup{{QVariantMap{{"data_type", "date_range_absolute"},
                                                                {"table_role", "documents.creation_date"},
                                                                {"dateFrom", "2019-05-03"},
                                                                {"dateTo", "2019-05-06"}}},
                                                   true,
                                                   "doc_patient_id_vdx",
                                                   A,
                                                   true}
                                          << 0;
        QTest::newRow("documents, by the carotid studies")
            << true << Setup{{}, true, "doc_creation_date", D, true} << 1;
        QTest::newRow("documents, by a few studies") << true << Setup{{}, true, "doc_creation_date", A, true} << 2;
        QTest::newRow("documents, a tag, by the carotid studies")
            << true << Setup{{tag}, true, "doc_creation_date", D, true} << 1;
        QTest::newRow("documents, a tag, by a few studies") << true << Setup{{tag}, true, "", A, true} << 2;
    }

    void pagesMatchTheRuleStatements()
    {
        QFETCH(bool, documents);
        QFETCH(Setup, setup);
        QFETCH(int, crossFrom);
        // A search reads its pages in one of two ways: each must give the rows.
        bool searched = false;
        // The way of reading pages concerns searches alone, so a setup without one runs just once,
        // with Quickest.
        for (const QVariant &c : std::as_const(setup.conditions))
            searched = searched || c.toMap().value("data_type") == QLatin1String("custom");
        using vdx::lists::SearchPages;
        for (SearchPages how : {SearchPages::InListOrder, SearchPages::ByCandidates, SearchPages::FromCandidates,
                                SearchPages::Quickest}) {
            if (!searched && how != SearchPages::Quickest)
                continue;
            // The setting is global to the process and not part of a list. It is put back right
            // after matchRules(), before the failure check can return, so that a failed row does
            // not change how later tests read.
            vdx::lists::setSearchPages(how);
            matchRules(documents, setup, crossFrom);
            vdx::lists::setSearchPages(SearchPages::Quickest);
            // A failed check inside matchRules() returns from there and not from here. Without
            // this question the loop would go on, and the log would not say which way of reading
            // failed.
            if (QTest::currentTestFailed()) {
                qWarning() << "search pages read" << int(how);
                return;
            }
        }
    }

private:
    // Stays -1 when matchRules() stopped before its end, so a later comparison cannot pass on the
    // total of an earlier run.
    int m_lastCount = -1;

    // Compares the list set up so with the statement by the rules, all its
    // pages and its total; `m_lastCount` is then the total.
    void matchRules(bool documents, const Setup &setup, int crossFrom, bool mayBeEmpty = false)
    {
        m_lastCount = -1;
        // The other list narrows this one the way the archive screen couples them.
        const Setup longSource{documents ? QVariantList{single("studies", "study_type", "equal", "CAR")}
                                         : QVariantList{single("tags", "id", "smaller", 0)},
                               true, "", Qt::AscendingOrder, true};
        // Picks around a hundred rows by identifier: S001 fits S00100 to S00199, D0001 fits
        // D000100 to D000199. They are meant to fit in the source's first page, which is checked
        // below.
        const Setup shortSource{documents ? QVariantList{single("studies", "id_vdx", "like", "S001")}
                                          : QVariantList{single("documents", "id_vdx", "like", "D0001")},
                                true, "", Qt::AscendingOrder, true};
        // Two objects of each kind: one is run and paged, the other just supplies the text and the
        // values of its statement, so the reading of pages cannot affect the rule side.
        Rules<StudyQueryFilter> studies, studyRules;
        Rules<DocumentQueryFilter> docs, docRules;
        VDXQueryModel &list = documents ? static_cast<VDXQueryModel &>(docs) : studies;
        VDXQueryModel &rules = documents ? static_cast<VDXQueryModel &>(docRules) : studyRules;
        Rules<StudyQueryFilter> studySource;
        Rules<DocumentQueryFilter> docSource;
        // The source is of the other kind: studies narrow a document list, documents narrow a
        // study list.
        VDXQueryModel &source = documents ? static_cast<VDXQueryModel &>(studySource) : docSource;
        apply(list, setup);
        apply(rules, setup);
        if (crossFrom) {
            apply(source, crossFrom == 1 ? longSource : shortSource);
            // The source has to run first, because the inner clause is the statement it executed
            // last.
            source.refresh();
            // Makes sure the two cases differ as intended. The long source must still have rows or
            // its total outstanding after the first page; the short one must be loaded whole with
            // its total known.
            QCOMPARE(source.rowCount() < source.count() || !source.countExact(), crossFrom == 1);
            list.setInnerClause(source.getLastExecutedQuery());
            QVERIFY(!list.innerClause().isEmpty());
        }
        QList<int> pages;
        const Rows got = listRows(list, &pages);
        // Both forms filter by the study id, under the name it has in each statement: study_id in
        // the study list, sd_studyID in the document list. Without a source a null pointer is
        // passed and the format goes unused.
        const Rows expected = documents
                                  ? ruleRows(docRules, QString::fromLatin1(kRuleDocumentBase),
                                             crossFrom ? &studySource : nullptr, QString::fromLatin1(kRuleStudyBase),
                                             QStringLiteral(" AND sd_studyID IN (SELECT study_id FROM ( %1 ) rs)"))
                                  : ruleRows(studyRules, QString::fromLatin1(kRuleStudyBase),
                                             crossFrom ? &docSource : nullptr, QString::fromLatin1(kRuleDocumentBase),
                                             QStringLiteral(" AND studies.id IN (SELECT sd_studyID FROM ( %1 ) rs)"));
        // Two empty results would match and prove nothing. The flag is for searches that are
        // expected to find no rows.
        QVERIFY(mayBeEmpty || !expected.isEmpty());
        int sortColumn = -1;
        // Takes what follows the last dot, so "patients.sex" gives "sex" and a name without a dot
        // stays whole.
        const QString role = setup.sort.section(QLatin1Char('.'), -1);
        const QHash<int, QByteArray> roles = list.roleNames();
        // The role of column c is Qt::UserRole + 1 + c. For "sex" the role is UserRole + 3, which
        // gives column 2. If no role fits, the column stays -1 and compare() asks for the exact
        // order.
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            if (!role.isEmpty() && it.value() == role.toUtf8())
                sortColumn = it.key() - Qt::UserRole - 1;
        // The last argument is the position of the ids that describe() pairs with the names next
        // to them: tag_id is column 3 of the document statement, protocol_id column 16 of the
        // study statement. A column added before them in the base texts moves these numbers.
        compare(got, expected, pages, sortColumn, setup.caseSensitive, documents ? 3 : 16);
        if (QTest::currentTestFailed())
            return;
        // The exact total may arrive later through the event loop, which this macro keeps running
        // while it waits.
        QTRY_VERIFY(list.countExact());
        QCOMPARE(list.count(), expected.size());
        // That total came from reading the list to its end. Run again, a
        // list of more than a page counts its rows by its count statement
        // while it shows its first page; a shorter one knows them from that
        // page, and its count statement is run here (where no value holds
        // a NUL, which a literal cannot).
        list.refresh();
        QTRY_VERIFY(list.countExact());
        QCOMPARE(list.count(), expected.size());
        const QString countStatement = list.lastCountStatement();
        if (!countStatement.contains(QChar(0))) {
            QSqlQuery counted(storage::db());
            // The statement is run as plain text without binding anything, so it must already
            // carry its values as literals. Its single number has to equal the number of rule
            // rows.
            QVERIFY2(counted.exec(countStatement) && counted.next(), qPrintable(counted.lastError().text()));
            QCOMPARE(counted.value(0).toInt(), expected.size());
        }
        m_lastCount = list.count();
    }

private slots:

    // A list waits half scrolled while another thread saves a document, a
    // study is deleted and an exported study is imported again; every write
    // is stored, and the list then reads on from its last row: each row
    // once, the rows after it as the archive holds them now.
    void writesGoOnWhileAListIsHalfScrolled()
    {
        using vdxtest::Archive;
        const int patient =
            Archive::addPatient(QStringLiteral("PW"), QStringLiteral("Wanda"), QStringLiteral("Writer"));
        // The test owns this object and deletes it after its study has been removed from the
        // archive.
        StudyEntity *gone = m_world->newStudy();
        gone->setPatientId(patient);
        gone->setInstituteId(1);
        QVERIFY(gone->save());
        auto *shown = new AlphaDocument();
        gone->addDocument(shown);
        QVERIFY(shown->save());
        // The folder must last until the import has finished; it is deleted with this object at
        // the end of the test.
        QTemporaryDir out;
        const QString folder = out.filePath(QStringLiteral("study.tst"));
        // The spy is set up before the export starts, so a signal that comes early is not lost.
        QSignalSpy exported(&m_world->plugin, &VDXPluginInterface::studyExportComplete);
        QVERIFY(m_world->plugin.exportStudy(QUrl::fromLocalFile(folder), gone));
        QVERIFY(exported.wait(60000));
        QVERIFY(exported.at(0).at(0).toBool());
        std::unique_ptr<StudyEntity> other(m_world->newStudy());
        other->setPatientId(patient);
        other->setInstituteId(1);
        QVERIFY(other->save());

        // The list is made after the preparing writes, so its first two pages already include
        // their rows; the writes under test come once it stands half scrolled.
        DocumentQueryFilter list;
        list.disconnectRebuildQuery();
        list.setSortColumn(QStringLiteral("doc_creation_date"));
        list.setSortOrder(Qt::DescendingOrder);
        list.refresh();
        list.fetchMore(QModelIndex());
        const int half = list.rowCount();
        // With more than half of the documents still unread, the later pages have enough rows to
        // go wrong on.
        QVERIFY(half < m_documents / 2);
        QVERIFY(list.canFetchMore(QModelIndex()));
        QList<int> ids;
        for (int r = 0; r < half; ++r)
            ids << list.get(r).value(QStringLiteral("document_id")).toInt();
        // Date and id of the last row shown together mark the place where reading goes on; the
        // date alone would not do, because many documents share it.
        const QString lastDate = list.get(half - 1).value(QStringLiteral("doc_creation_date")).toString();

        auto *saved = new AlphaDocument();
        other->addDocument(saved);
        QSignalSpy stored(saved, &StudyDocument::documentSaved);
        // Watching the failure signal as well ends the wait at once when the save is refused, and
        // the next check then tells which of the two came.
        QSignalSpy refused(saved, &StudyDocument::documentSaveFailed);
        saved->saveStudyDocumentAsync();
        QTRY_VERIFY(stored.count() + refused.count() > 0);
        QCOMPARE(refused.count(), 0);
        QVERIFY(saved->id() > 0);
        QVERIFY(gone->remove());
        delete gone;
        QSignalSpy imported(&m_world->plugin, &VDXPluginInterface::studyImportComplete);
        QVERIFY(m_world->plugin.importStudy(QUrl::fromLocalFile(folder), false));
        QVERIFY(imported.wait(60000));
        QVERIFY2(imported.at(0).at(0).toInt() > 0, qPrintable(QString::number(imported.at(0).at(0).toInt())));
        // And a row that the list showed goes, one it had not reached yet too.
        QVERIFY(Archive::exec(QStringLiteral("DELETE FROM documents WHERE id = ?"), {ids.at(half / 2)}));
        // Row `half` is the first one past the loaded rows. If no id can be read there the value
        // is 0, and there is nothing to delete.
        const int unseen = list.get(half).value(QStringLiteral("document_id")).toInt();
        QVERIFY(unseen == 0 || Archive::exec(QStringLiteral("DELETE FROM documents WHERE id = ?"), {unseen}));

        while (list.canFetchMore(QModelIndex()))
            list.fetchMore(QModelIndex());
        // Starts at the old row count, which relies on the rows shown before keeping their
        // positions although one of them is gone from the archive.
        QList<int> after;
        for (int r = half; r < list.rowCount(); ++r)
            after << list.get(r).value(QStringLiteral("document_id")).toInt();
        // What the archive holds now after the last row shown, in the list's order.
        QList<int> expected;
        QSqlQuery q(storage::db());
        // The pair is compared as a whole: an earlier date counts, and on the same date a smaller
        // id. If the last row shown had id 500, document 499 of that date is still to come and 501
        // is not. The joins drop documents without an operator, as the list does.
        q.prepare(QStringLiteral("SELECT documents.id FROM documents JOIN operators AS creators ON (creators.id = "
                                 "documents.creator_id) JOIN operators AS modifiers ON (modifiers.id = "
                                 "documents.last_modifier_id) WHERE (documents.creation_date, documents.id) < (?, ?) "
                                 "ORDER BY documents.creation_date DESC, documents.id DESC"));
        q.addBindValue(lastDate);
        q.addBindValue(ids.last());
        QVERIFY(q.exec());
        while (q.next())
            expected << q.value(0).toInt();
        QCOMPARE(after, expected);
        // The comparison above covers the rows after the stop; this one catches a row that was
        // already shown before it.
        QSet<int> once(ids.cbegin(), ids.cend());
        for (int id : after)
            QVERIFY2(!once.contains(id), qPrintable(QStringLiteral("document %1 listed twice").arg(id)));
    }

    // The first page comes without the total; the total comes after it,
    // exact; a new order of the same rows keeps it; after a change the last
    // total shows until the new one comes.
    void totalComesAfterTheFirstPage()
    {
        // Counts with the joins to operators, because a plain count of documents would include
        // those of the missing operator 4242, which the list does not show.
        const int total =
            vdxtest::Archive::scalar(
                QStringLiteral("SELECT count(*) FROM documents JOIN operators AS c ON (c.id = "
                               "documents.creator_id) JOIN operators AS m ON (m.id = documents.last_modifier_id)"))
                .toInt();
        DocumentQueryFilter list;
        list.disconnectRebuildQuery();
        QSignalSpy counted(&list, &VDXQueryModel::countChanged);
        list.refresh();
        // The test needs a total larger than the first page, otherwise the list would know it at
        // once and there would be nothing to wait for.
        QVERIFY(list.rowCount() >= VDXQueryModel::kPrefetchRows && list.rowCount() < total);
        QVERIFY(!list.countExact());
        // Until the total is exact, count() answers with the rows loaded so far. The signal comes
        // once for this and once more for the total.
        QCOMPARE(list.count(), list.rowCount());
        QCOMPARE(counted.count(), 1);
        QTRY_VERIFY(list.countExact());
        QCOMPARE(list.count(), total);
        QCOMPARE(counted.count(), 2);

        // Sorting changes neither the rows nor their number, so the total must be exact at once,
        // without a wait.
        list.setSortColumn(QStringLiteral("doc_patient_fullname"));
        list.refresh();
        QVERIFY(list.countExact());
        QCOMPARE(list.count(), total);

        // Takes a document made by `op`, an operator that exists, so the list did show it and its
        // total falls by exactly one.
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("DELETE FROM documents WHERE id = (SELECT max(id) FROM documents "
                                                      "WHERE creator_id = ?)"),
                                       {m_world->op}));
        list.refresh();
        QVERIFY(!list.countExact());
        // The number is out of date by one here, and countExact() says so; a view can go on
        // showing it instead of falling back to the size of the first page.
        QCOMPARE(list.count(), total);
        QTRY_VERIFY(list.countExact());
        QCOMPARE(list.count(), total - 1);
    }

    // The archive's searched texts change: a patient is renamed, another
    // made with a study and a document and then deleted, identifiers and an
    // operator's name change. Each search then finds what the rules find on
    // the rows as they are now, the rows the change brought included.
    void searchesFollowTheArchive()
    {
        using vdxtest::Archive;
        // Counts a patient's studies with the list's other inner joins, without using the search
        // or the list. It leaves out the join to patients, so it fits the list only while the
        // patient exists.
        const auto studiesOf = [](int patient) {
            return vdxtest::StudyWorld::count(QStringLiteral("SELECT count(*) FROM studies JOIN operators AS c ON "
                                                             "c.id = studies.creator_id JOIN operators AS m ON m.id = "
                                                             "studies.last_modifier_id JOIN institutes ON "
                                                             "institutes.id = studies.institute_id JOIN plugins ON "
                                                             "plugins.uuid = studies.plugin_uuid WHERE patient_id = %1")
                                                  .arg(patient));
        };
        // Runs one search on both lists in each of the three ways of reading and compares the
        // total with a number counted beforehand. That number matters because empty results are
        // allowed here: a search that finds nothing on either side would otherwise pass unnoticed.
        const auto check = [this](const QString &text, int studies, int documents) {
            for (bool docs : {false, true}) {
                const Setup setup{{search(text)},
                                  true,
                                  docs ? "doc_creation_date" : "study_creation_date",
                                  Qt::DescendingOrder,
                                  true};
                for (auto how : {vdx::lists::SearchPages::InListOrder, vdx::lists::SearchPages::ByCandidates,
                                 vdx::lists::SearchPages::FromCandidates}) {
                    vdx::lists::setSearchPages(how);
                    matchRules(docs, setup, 0, true);
                    vdx::lists::setSearchPages(vdx::lists::SearchPages::Quickest);
                    if (QTest::currentTestFailed())
                        return;
                    QCOMPARE(m_lastCount, docs ? documents : studies);
                }
            }
        };
        // By the formula in generate() this patient has the studies made at i = 203, 503, 803 and
        // 1103, none of which has a special patient or identifier.
        const int patient = 12;
        const int patientStudies = studiesOf(patient);
        const int patientDocuments = vdxtest::StudyWorld::count(
            QStringLiteral("SELECT count(*) FROM documents JOIN operators AS c ON c.id = documents.creator_id JOIN "
                           "operators AS m ON m.id = documents.last_modifier_id WHERE study_id IN (SELECT id FROM "
                           "studies WHERE patient_id = %1)")
                .arg(patient));
        QVERIFY(patientStudies > 0 && patientDocuments > 0);

        QVERIFY(Archive::exec(QStringLiteral("UPDATE patients SET last_name = 'Oldenburg' WHERE id = ?"), {patient}));
        check(QStringLiteral("oldenbu"), patientStudies, patientDocuments);
        // The second renaming shows that the old name goes as well as that the new one comes: the
        // earlier search must now find nothing. The next text runs over the end of the last name
        // into the comma.
        QVERIFY(Archive::exec(QStringLiteral("UPDATE patients SET last_name = 'Newcastle' WHERE id = ?"), {patient}));
        check(QStringLiteral("oldenbu"), 0, 0);
        check(QStringLiteral("wcastle, "), patientStudies, patientDocuments);

        const int made = Archive::addPatient(QStringLiteral("PX1"), QStringLiteral("Yve"), QStringLiteral("Xylophon"));
        const int study = Archive::addStudy(QStringLiteral("S990000000000001"), made, m_world->op, 1);
        QVERIFY(study > 0);
        QVERIFY(Archive::addDocument(QStringLiteral("D990000000000001"), study, m_world->op) > 0);
        // The study count is read at run time and then checked to be 1, so the search is known to
        // have found the new study.
        check(QStringLiteral("xylophon, y"), studiesOf(made), 1);
        QCOMPARE(studiesOf(made), 1);
        QVERIFY(Archive::exec(QStringLiteral("DELETE FROM patients WHERE id = ?"), {made}));
        // The document stays, of a study without patient: found by nothing.
        check(QStringLiteral("xylophon"), 0, 0);
        QCOMPARE(
            Archive::scalar(QStringLiteral("SELECT count(*) FROM patient_name_grams WHERE patient_id = %1").arg(made))
                .toInt(),
            0);

        // The study has lost its patient, so the inner join keeps it out of the study list. Its
        // document is still listed and shows the study's identifier, hence no studies and one
        // document.
        QVERIFY(Archive::exec(QStringLiteral("UPDATE studies SET id_vdx = 'EXT-Wombat-1' WHERE id = ?"), {study}));
        check(QStringLiteral("wombat"), 0, 1);
        // Now two studies hold the word. The second has a patient, so it adds a study row, and its
        // documents come on top of the one found before; they are counted at run time, as earlier
        // slots may have deleted some.
        QVERIFY(Archive::exec(QStringLiteral("UPDATE studies SET id_vdx = 'EXT-Wombat-2' WHERE id = 5")));
        check(
            QStringLiteral("wombat"),
            studiesOf(Archive::scalar("SELECT patient_id FROM studies WHERE id = 5").toInt()) > 0 ? 1 : 0,
            1
                + vdxtest::StudyWorld::count(QStringLiteral("SELECT count(*) FROM documents JOIN operators AS c ON "
                                                            "c.id = documents.creator_id JOIN operators AS m ON m.id = "
                                                            "documents.last_modifier_id WHERE study_id = 5")));
        // 7 is not a multiple of 31, so this document has an existing creator and is listed.
        QVERIFY(Archive::exec(QStringLiteral("UPDATE documents SET id_vdx = 'ext:koala' WHERE id = 7")));
        check(QStringLiteral("koala"), 0, 1);

        QVERIFY(Archive::exec(QStringLiteral("UPDATE operators SET last_name = 'Quokka' WHERE username = 'second'")));
        // Counts studies by their creator alone, although the same operator is also the last
        // modifier of every third study. The match with this number thus also shows that a search
        // does not look at the modifier's name.
        const int byQuokka = vdxtest::StudyWorld::count(
            QStringLiteral("SELECT count(*) FROM studies JOIN patients ON patients.id = studies.patient_id JOIN "
                           "operators AS c ON c.id = studies.creator_id JOIN operators AS m ON m.id = "
                           "studies.last_modifier_id JOIN institutes ON institutes.id = studies.institute_id JOIN "
                           "plugins ON plugins.uuid = studies.plugin_uuid WHERE c.username = 'second'"));
        QVERIFY(byQuokka > 0);
        check(QStringLiteral("quokka, s"), byQuokka,
              vdxtest::StudyWorld::count(QStringLiteral(
                  "SELECT count(*) FROM documents JOIN operators AS c ON c.id = documents.creator_id JOIN operators AS "
                  "m ON m.id = documents.last_modifier_id WHERE c.username = 'second'")));
    }
};

// Supplies main(), which creates the application object and runs the slots. The class with
// Q_OBJECT is declared in a source file and not in a header, so the file that moc generates has to
// be included after it.
QTEST_MAIN(TestQueryModelPages)
#include "tst_querymodel_pages.moc"
