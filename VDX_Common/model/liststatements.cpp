// The statements of the study and document lists: their base queries as
// the rules give them, and the statements their runs use, which read the
// same rows with each row's tags or protocols gathered by itself.

#include "model/liststatements_p.h"

#include "model/archiveaccess.h"
#include "model/listsearch_p.h"
#include "storage/configmap.h"
#include "storage/database.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <span>

namespace {

// numdocs stays null for a study without documents, as the screens expect;
// the index on documents.study_id makes it one short look-up per listed study.
const char *const kStudyColumns =
    "SELECT patients.id_vdx as patient_id_vdx, "
    "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'') "
    "as patient_fullname, patients.sex, studies.id_vdx as study_id_vdx, "
    "(select count(*)  from documents where documents.study_id=studies.id group by documents.study_id) as numdocs, "
    "plugins.name, studies.plugin_uuid, studies.study_type, studies.id as study_id, "
    "creators.last_name || ', ' || creators.first_name as creator_fullname, "
    "modifiers.last_name || ', ' || modifiers.first_name as modifier_fullname, "
    "institutes.name as institute_name, creators.id, institutes.id, "
    "studies.creation_date as study_creation_date, studies.modification_date as study_modification_date, "
    "group_concat(protocols.id) as protocol_id, group_concat(protocols.name) as protocol_name, "
    "(SELECT group_concat(protocols.name) FROM (protocols join studies_protocols ON protocols.id = "
    "studies_protocols.protocol_id) where studies_protocols.study_id = studies.id  GROUP BY "
    "studies_protocols.study_id) as all_protocols ";
// Without the protocols: the study's own rows, one per study.
const char *const kStudyOwnFrom = "FROM studies JOIN patients ON (patients.id = studies.patient_id) "
                                  "JOIN operators AS creators ON (creators.id = studies.creator_id) "
                                  "JOIN operators AS modifiers ON (modifiers.id = studies.last_modifier_id) "
                                  "JOIN institutes ON (institutes.id = studies.institute_id) "
                                  "JOIN plugins ON (studies.plugin_uuid = plugins.uuid) ";
const char *const kStudyProtocolsJoin =
    "LEFT JOIN (protocols JOIN studies_protocols ON protocols.id = studies_protocols.protocol_id) "
    "ON (studies.id = studies_protocols.study_id) ";

// The narrow bases count the rows of the lists and narrow the other list.
// Their FROM gives the same documents and studies; the columns are those
// that the search, the conditions and the cross-filter can name.
const char *const kDocumentNarrowColumns =
    "SELECT documents.id as document_id, documents.id_vdx as document_id_vdx, documents.study_id as sd_studyID, "
    "(SELECT studies.id_vdx FROM studies where studies.id = documents.study_id) as study_id_vdx, "
    "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'') "
    "as doc_patient_fullname, "
    "creators.last_name || ', ' || creators.first_name as doc_creator_fullname ";
// The study and its patient are joined so that no join is evaluated as a
// whole table of its own: a study whose patient is gone shows neither, as
// in the list's FROM, where both are one joined pair.
const char *const kDocumentOwnFrom =
    "FROM documents JOIN operators AS creators ON (creators.id = documents.creator_id) "
    "JOIN operators AS modifiers ON (modifiers.id = documents.last_modifier_id) "
    "LEFT JOIN patients ON (patients.id = (SELECT studies.patient_id FROM studies WHERE studies.id = documents.study_id)) "
    "LEFT JOIN studies ON (studies.id = documents.study_id AND patients.id IS NOT NULL) ";
// A tag link whose tag is gone still meets no tag.
const char *const kDocumentTagsJoin = "LEFT JOIN documents_tags ON (documents.id = documents_tags.document_id) "
                                      "LEFT JOIN tags ON (tags.id = documents_tags.tag_id) ";
// Without a term on the patients or the studies the two left joins of the
// documents' own rows, each on a key, neither drop a document nor repeat
// one: only the operator joins can drop it.
const char *const kDocumentKeyFrom =
    "FROM documents JOIN operators AS creators ON (creators.id = documents.creator_id) "
    "JOIN operators AS modifiers ON (modifiers.id = documents.last_modifier_id) ";
// A search reads the name of the patient of the document's study, found
// here by two plain joins on keys: the same patient or none, as in the
// list's own FROM, without a sub-select per row. (A term on the studies
// reads the study as the list's FROM joins it.)
const char *const kDocumentSearchFrom =
    "FROM documents JOIN operators AS creators ON (creators.id = documents.creator_id) "
    "JOIN operators AS modifiers ON (modifiers.id = documents.last_modifier_id) "
    "LEFT JOIN studies AS ds ON (ds.id = documents.study_id) LEFT JOIN patients ON (patients.id = ds.patient_id) ";

const char *const kStudyNarrowColumns =
    "SELECT studies.id as study_id, studies.id_vdx as study_id_vdx, "
    "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'') "
    "as patient_fullname, creators.last_name || ', ' || creators.first_name as creator_fullname ";

// Without a search only the key is named: the engine then reads the rows'
// keys from an index of them instead of the whole rows.
const char *const kStudyKeyColumns = "SELECT studies.id as study_id ";
const char *const kDocumentKeyColumns = "SELECT documents.id as document_id, documents.study_id as sd_studyID ";

struct Item
{
    const char *role;
    const char *expression; // null: made from the conditions, see below
};

// The columns of the lists, in the order of their base queries, as read per
// row: the tags or protocols of a row are gathered by a sub-select of that
// row alone instead of a GROUP BY over the whole result.
const Item kDocumentItems[] = {
    {"document_id", "documents.id"},
    {"document_id_vdx", "documents.id_vdx"},
    {"sd_studyID", "documents.study_id"},
    {"tag_id", nullptr},
    {"tag_name", nullptr},
    {"all_tags", nullptr},
    {"study_id_vdx", "(SELECT studies.id_vdx FROM studies where studies.id = documents.study_id)"},
    {"study_type", "(SELECT studies.study_type FROM studies where studies.id = documents.study_id)"},
    {"doc_patient_id_vdx", "patients.id_vdx"},
    {"doc_patient_fullname",
     "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'')"},
    {"doc_creator_fullname", "creators.last_name || ', ' || creators.first_name"},
    {"doc_modifier_fullname", "modifiers.last_name || ', ' || modifiers.first_name"},
    {"doc_creation_date", "documents.creation_date"},
    {"doc_modification_date", "documents.modification_date"},
    {"document_type", "documents.document_type"},
};

const Item kStudyItems[] = {
    {"patient_id_vdx", "patients.id_vdx"},
    {"patient_fullname",
     "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'')"},
    {"sex", "patients.sex"},
    {"study_id_vdx", "studies.id_vdx"},
    {"numdocs", "(select count(*)  from documents where documents.study_id=studies.id group by documents.study_id)"},
    {"name", "plugins.name"},
    {"plugin_uuid", "studies.plugin_uuid"},
    {"study_type", "studies.study_type"},
    {"study_id", "studies.id"},
    {"creator_fullname", "creators.last_name || ', ' || creators.first_name"},
    {"modifier_fullname", "modifiers.last_name || ', ' || modifiers.first_name"},
    {"institute_name", "institutes.name"},
    {"id", "creators.id"},
    {"id", "institutes.id"},
    {"study_creation_date", "studies.creation_date"},
    {"study_modification_date", "studies.modification_date"},
    {"protocol_id", nullptr},
    {"protocol_name", nullptr},
    {"all_protocols", "(SELECT group_concat(protocols.name) FROM (protocols join studies_protocols ON protocols.id = "
                      "studies_protocols.protocol_id) where studies_protocols.study_id = studies.id  GROUP BY "
                      "studies_protocols.study_id)"},
};

// The values of `column` of the row's associations that pass `terms`, in
// the order of their ids, as the joined rows of the rule form mostly gather
// them (their order there depends on the plan); the link table's own index
// gives that order without sorting.
QString associated(const QString &column, const char *from, const char *owner, const char *order, const QString &terms)
{
    return QStringLiteral("(SELECT group_concat(c) FROM (SELECT %1 AS c %2WHERE %3%4 ORDER BY %5))")
        .arg(column, QLatin1String(from), QLatin1String(owner), terms, QLatin1String(order));
}

// What the study and the document lists share: the rows of one table with
// their items, and the associations (protocols, tags) that the rule form
// joins and gathers per row with a GROUP BY over the whole result.
struct Shape
{
    std::span<const Item> items;
    const char *key;
    int keyColumn;
    const char *group;
    const char *ownFrom;
    const char *narrowColumns;
    const char *keyColumns; // the narrow columns when no search names the others
    // The FROM of the narrow statement without a search and with one: null
    // where it is ownFrom, else ownFrom without the left joins of the
    // tables that no term names.
    const char *keyFrom;
    const char *searchFrom;
    const char *associationsJoin; // for the narrow statement of the rule form
    const char *keyIndex;         // led by the key, with the columns the own FROM joins by
    bool innerByKeys;             // whether the count's cross-filter gives a set of keys
    const char *associations;     // the associated table
    const char *associationsFrom;
    const char *owner;
    const char *ownerColumn; // the row's key in the associations
    const char *order;
    const char *idRole;
    const char *nameRole;
    vdx::lists::SearchedList searched;
};

struct Terms
{
    QList<VDXQueryModel::ConditionTerm> page, count;
    QHash<QString, QString> values;
    bool search = false;
};

// The search term (the one term that names no table: its clause compares
// the list's own columns) preceded by the test that narrows the rows it
// runs on (listsearch.cpp), one for the pages and one for counting.
Terms searchedFirst(const Shape &shape, const QList<VDXQueryModel::ConditionTerm> &terms,
                    const QHash<QString, QString> &bound)
{
    static const QRegularExpression placeholder(QStringLiteral(":pattern\\d+\\b"));
    Terms out;
    const QStringList keyTable{QString::fromLatin1(shape.key).section(QLatin1Char('.'), 0, 0)};
    for (const VDXQueryModel::ConditionTerm &t : terms) {
        QStringList searched;
        if (t.tables.isEmpty())
            for (auto it = placeholder.globalMatch(t.text); it.hasNext();) {
                const QString p = it.next().captured(0);
                if (!searched.contains(p))
                    searched << p;
            }
        if (!searched.isEmpty()) {
            QHash<QString, QString> values = bound;
            for (auto it = out.values.cbegin(); it != out.values.cend(); ++it)
                values.insert(it.key(), it.value());
            const vdx::lists::SearchNarrowing n = vdx::lists::narrowSearch(shape.searched, searched, values);
            if (!n.page.isEmpty())
                out.page << VDXQueryModel::ConditionTerm{n.page, keyTable};
            out.count << VDXQueryModel::ConditionTerm{n.count, keyTable};
            for (auto it = n.values.cbegin(); it != n.values.cend(); ++it)
                out.values.insert(it.key(), it.value());
            out.search = true;
        }
        out.page << t;
        out.count << t;
    }
    return out;
}

// Splits the terms into those on `table` alone and the others. False when a
// term names `table` beside other tables (an "or" of conditions on several
// tables), which only the joined rows of the rule form answer.
bool split(const QList<VDXQueryModel::ConditionTerm> &terms, const QString &table,
           QList<VDXQueryModel::ConditionTerm> *others, QString *own)
{
    for (const VDXQueryModel::ConditionTerm &t : terms) {
        if (!t.tables.contains(table))
            others->append(t);
        else if (t.tables.size() == 1)
            *own += t.text;
        else
            return false;
    }
    return true;
}

// The narrow statement's columns and FROM: the key alone where no search
// names the others, and the joins the terms need. (Only the documents have
// left joins to leave out: a left join on a key neither drops nor repeats a
// row.)
QString narrowOf(const Shape &shape, const Terms &terms)
{
    const auto named = [&terms](const char *table) {
        for (const VDXQueryModel::ConditionTerm &t : terms.page)
            if (t.tables.contains(QLatin1String(table)))
                return true;
        return false;
    };
    const char *from = shape.ownFrom;
    if (terms.search && shape.searchFrom && !named("studies"))
        from = shape.searchFrom;
    else if (!terms.search && shape.keyFrom && !named("studies") && !named("patients"))
        from = shape.keyFrom;
    return QString::fromLatin1(terms.search ? shape.narrowColumns : shape.keyColumns) + QString::fromLatin1(from);
}

// The narrow statement without a search, its table read through the index
// led by its key; empty where the archive lacks that index (an archive no
// upgrade reached).
QString keyedNarrowOf(const Shape &shape, const Terms &terms)
{
    if (terms.search || !vdx::archive::mayRead())
        return QString();
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(QString::fromLatin1(shape.keyIndex));
    if (!q.exec() || !q.next())
        return QString();
    const QString table = QString::fromLatin1(shape.key).section(QLatin1Char('.'), 0, 0);
    const QString from = QStringLiteral("FROM %1 ").arg(table);
    QString narrow = narrowOf(shape, terms);
    const qsizetype at = narrow.indexOf(from, QString::fromLatin1(shape.keyColumns).size());
    Q_ASSERT(at == QString::fromLatin1(shape.keyColumns).size());
    return narrow.insert(at + from.size(), QStringLiteral("INDEXED BY %1 ").arg(QLatin1String(shape.keyIndex)));
}

// The statement of a list of `shape`. A row's associations are gathered by
// sub-selects of that row alone, and conditions on them become a test of
// the row (for counting: the rows found from the associations); only
// conditions that mix them with other tables in one "or", or a sort by a
// column of a table, keep the rule form (`base` grouped).
VDXQueryModel::ListStatement statementOf(const Shape &shape, const QString &base, const QString &sortColumn,
                                         const QList<VDXQueryModel::ConditionTerm> &given, const QString &tail,
                                         const QHash<QString, QString> &fixed, const QHash<QString, QString> &bound)
{
    const Terms terms = searchedFirst(shape, given, bound);
    VDXQueryModel::ListStatement s;
    s.key = QString::fromLatin1(shape.key);
    s.keyColumn = shape.keyColumn;
    s.values = terms.values;
    const QString table = QString::fromLatin1(shape.associations);
    const QString idRole = QString::fromLatin1(shape.idRole);
    const QString nameRole = QString::fromLatin1(shape.nameRole);
    QList<VDXQueryModel::ConditionTerm> others, countOthers, keyedOthers;
    QString own, countOwn;
    if (sortColumn.contains(QLatin1Char('.')) || !split(terms.page, table, &others, &own)
        || !split(terms.count, table, &countOthers, &countOwn)) {
        s.select = base;
        s.where = VDXQueryModel::joinWhere(terms.page, tail);
        s.countWhere = VDXQueryModel::joinWhere(terms.count, tail);
        s.group = QString::fromLatin1(shape.group);
        s.narrow = QString::fromLatin1(shape.narrowColumns) + QString::fromLatin1(shape.ownFrom)
                   + QString::fromLatin1(shape.associationsJoin);
        for (const Item &item : shape.items)
            if (item.expression)
                s.expressions.insert(QString::fromLatin1(item.role), QString::fromLatin1(item.expression));
        s.expressions.insert(idRole, QStringLiteral("group_concat(%1.id)").arg(table));
        s.expressions.insert(nameRole, QStringLiteral("group_concat(%1.name)").arg(table));
        for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
            s.expressions.insert(it.key(), it.value());
        return s;
    }
    s.narrow = narrowOf(shape, terms);
    s.keyedNarrow = keyedNarrowOf(shape, terms);
    s.innerByKeys = shape.innerByKeys;
    if (!own.isEmpty()) {
        others << VDXQueryModel::ConditionTerm{
            QStringLiteral(" AND EXISTS (SELECT 1 %1WHERE %2%3)")
                .arg(QLatin1String(shape.associationsFrom), QLatin1String(shape.owner), own),
            {table}};
        // Counted, the associations give the rows' keys once, and the rows
        // are read in the order of the index of their keys (the plus keeps
        // the engine from looking each key up in the table instead), or
        // each key is looked up in the index led by it.
        const auto keys = [&](const char *plus) {
            return VDXQueryModel::ConditionTerm{QStringLiteral(" AND %1%2 IN (SELECT %3 %4WHERE 1%5)")
                                                    .arg(QLatin1String(plus), QLatin1String(shape.key),
                                                         QLatin1String(shape.ownerColumn),
                                                         QLatin1String(shape.associationsFrom), countOwn),
                                                {table}};
        };
        keyedOthers = countOthers;
        countOthers << keys("+");
        keyedOthers << keys("");
    }
    QStringList items;
    for (const Item &item : shape.items) {
        const QString role = QString::fromLatin1(item.role);
        QString expression = fixed.value(role, QString::fromLatin1(item.expression));
        if (role == idRole || role == nameRole)
            expression = associated(table + (role == idRole ? QStringLiteral(".id") : QStringLiteral(".name")),
                                    shape.associationsFrom, shape.owner, shape.order, own);
        s.expressions.insert(role, expression);
        items << expression + QStringLiteral(" as ") + role;
    }
    s.select = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ')
               + QString::fromLatin1(shape.ownFrom);
    s.where = VDXQueryModel::joinWhere(others, tail);
    s.countWhere = VDXQueryModel::joinWhere(countOthers, tail);
    if (!own.isEmpty() && !s.keyedNarrow.isEmpty())
        s.keyedCountWhere = VDXQueryModel::joinWhere(keyedOthers, tail);
    return s;
}

const Shape kDocumentShape{kDocumentItems,
                           "documents.id",
                           0,
                           " GROUP BY documents.id",
                           kDocumentOwnFrom,
                           kDocumentNarrowColumns,
                           kDocumentKeyColumns,
                           kDocumentKeyFrom,
                           kDocumentSearchFrom,
                           kDocumentTagsJoin,
                           "documents_key_index",
                           false,
                           "tags",
                           "FROM tags JOIN documents_tags ON tags.id = documents_tags.tag_id ",
                           "documents_tags.document_id = documents.id",
                           "documents_tags.document_id",
                           "documents_tags.tag_id",
                           "tag_id",
                           "tag_name",
                           vdx::lists::SearchedList::Documents};

const Shape kStudyShape{kStudyItems,
                        "studies.id",
                        8,
                        " GROUP BY studies.id",
                        kStudyOwnFrom,
                        kStudyNarrowColumns,
                        kStudyKeyColumns,
                        nullptr,
                        nullptr,
                        kStudyProtocolsJoin,
                        "studies_key_index",
                        true,
                        "protocols",
                        "FROM protocols JOIN studies_protocols ON protocols.id = studies_protocols.protocol_id ",
                        "studies_protocols.study_id = studies.id",
                        "studies_protocols.study_id",
                        "studies_protocols.protocol_id",
                        "protocol_id",
                        "protocol_name",
                        vdx::lists::SearchedList::Studies};

} // namespace

namespace vdx::lists {

QString allTagsItem()
{
    const bool customTags = vdx::configSettingValue(QStringLiteral("USE_CUSTOM_TAGS")).toBool();
    return QStringLiteral(
               "(SELECT group_concat(tags.id || '#' || tags.name) FROM (tags JOIN documents_tags ON tags.id = "
               "documents_tags.tag_id) where documents_tags.document_id = documents.id %1 GROUP BY "
               "documents_tags.document_id) as all_tags")
        .arg(customTags ? QString() : QStringLiteral(" AND tags.id < 0 "));
}

QString documentBase(const QString &allTags)
{
    return QStringLiteral(
               "SELECT documents.id as document_id, documents.id_vdx as document_id_vdx, "
               "documents.study_id as sd_studyID, group_concat(tags.id) as tag_id, "
               "group_concat(tags.name) as tag_name, %1, "
               "(SELECT studies.id_vdx FROM studies where studies.id = documents.study_id) as study_id_vdx, "
               "(SELECT studies.study_type FROM studies where studies.id = documents.study_id) as study_type, "
               "patients.id_vdx as doc_patient_id_vdx, "
               "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'') "
               "as doc_patient_fullname, "
               "creators.last_name || ', ' || creators.first_name as doc_creator_fullname, "
               "modifiers.last_name || ', ' || modifiers.first_name as doc_modifier_fullname, "
               "documents.creation_date as doc_creation_date, "
               "documents.modification_date as doc_modification_date, document_type "
               "FROM documents JOIN operators AS creators ON (creators.id = documents.creator_id) "
               "JOIN operators AS modifiers ON (modifiers.id = documents.last_modifier_id) "
               "LEFT JOIN (tags JOIN documents_tags ON tags.id = documents_tags.tag_id) ON (documents.id = "
               "documents_tags.document_id) LEFT JOIN (patients JOIN studies ON patients.id = studies.patient_id) "
               "ON (studies.id = documents.study_id) ")
        .arg(allTags);
}

QString studyBase()
{
    return QString::fromLatin1(kStudyColumns) + QString::fromLatin1(kStudyOwnFrom)
           + QString::fromLatin1(kStudyProtocolsJoin);
}

VDXQueryModel::ListStatement documentStatement(const QString &base, const QString &allTags, const QString &sortColumn,
                                               const QList<VDXQueryModel::ConditionTerm> &terms, const QString &tail,
                                               const QHash<QString, QString> &bound)
{
    const QString item = allTags.left(allTags.lastIndexOf(QLatin1String(" as ")));
    return statementOf(kDocumentShape, base, sortColumn, terms, tail, {{QStringLiteral("all_tags"), item}}, bound);
}

VDXQueryModel::ListStatement studyStatement(const QString &base, const QString &sortColumn,
                                            const QList<VDXQueryModel::ConditionTerm> &terms, const QString &tail,
                                            const QHash<QString, QString> &bound)
{
    return statementOf(kStudyShape, base, sortColumn, terms, tail, {}, bound);
}

} // namespace vdx::lists
