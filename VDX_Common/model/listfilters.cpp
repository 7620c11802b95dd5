#include "model/listfilters.h"

#include "model/archiveaccess.h"
#include "services/configmap.h"
#include "storage/database.h"

#include <QSqlQuery>

using namespace vdx::archive;

namespace {

QString documentBaseQuery()
{
    const bool customTags = vdx::configSettingValue(QStringLiteral("USE_CUSTOM_TAGS")).toBool();
    return QStringLiteral(
               "SELECT documents.id as document_id, documents.id_vdx as document_id_vdx, "
               "documents.study_id as sd_studyID, group_concat(tags.id) as tag_id, "
               "group_concat(tags.name) as tag_name, "
               "(SELECT group_concat(tags.id || '#' || tags.name) FROM (tags JOIN documents_tags ON tags.id = "
               "documents_tags.tag_id) where documents_tags.document_id = documents.id %1 GROUP BY "
               "documents_tags.document_id) as all_tags, "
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
        .arg(customTags ? QString() : QStringLiteral(" AND tags.id < 0 "));
}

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
const char *const kStudyFrom =
    "FROM studies JOIN patients ON (patients.id = studies.patient_id) "
    "JOIN operators AS creators ON (creators.id = studies.creator_id) "
    "JOIN operators AS modifiers ON (modifiers.id = studies.last_modifier_id) "
    "JOIN institutes ON (institutes.id = studies.institute_id) "
    "JOIN plugins ON (studies.plugin_uuid = plugins.uuid) "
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
// The tag and study joins are written so that no join is evaluated as a
// whole table of its own: a tag link whose tag is gone still meets no tag, a
// study whose patient is gone still shows neither, as in the list's FROM.
const char *const kDocumentNarrowFrom =
    "FROM documents JOIN operators AS creators ON (creators.id = documents.creator_id) "
    "JOIN operators AS modifiers ON (modifiers.id = documents.last_modifier_id) "
    "LEFT JOIN documents_tags ON (documents.id = documents_tags.document_id) "
    "LEFT JOIN tags ON (tags.id = documents_tags.tag_id) "
    "LEFT JOIN patients ON (patients.id = (SELECT studies.patient_id FROM studies WHERE studies.id = documents.study_id)) "
    "LEFT JOIN studies ON (studies.id = documents.study_id AND patients.id IS NOT NULL) ";
// Without a condition or search only the operator joins can drop a document.
const char *const kDocumentUnfilteredNarrow =
    "SELECT documents.id as document_id, documents.study_id as sd_studyID "
    "FROM documents JOIN operators AS creators ON (creators.id = documents.creator_id) "
    "JOIN operators AS modifiers ON (modifiers.id = documents.last_modifier_id) ";

const char *const kStudyNarrowColumns =
    "SELECT studies.id as study_id, studies.id_vdx as study_id_vdx, "
    "ifnull(nullif(ifnull(patients.last_name,'') || ', ',', '),'') || ifnull(patients.first_name,'') "
    "as patient_fullname, creators.last_name || ', ' || creators.first_name as creator_fullname ";

QVariantMap notFound()
{
    return QVariantMap{{QStringLiteral("id"), -1}};
}

} // namespace

DocumentQueryFilter::DocumentQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(documentBaseQuery());
    clear();
    setGroupClause(QStringLiteral(" GROUP BY documents.id"));
}

QString DocumentQueryFilter::narrowBaseQuery() const
{
    if (conditions().isEmpty())
        return QString::fromLatin1(kDocumentUnfilteredNarrow);
    return QString::fromLatin1(kDocumentNarrowColumns) + QString::fromLatin1(kDocumentNarrowFrom);
}

QString DocumentQueryFilter::getInnerClause()
{
    if (innerStatement().isEmpty())
        return QString();
    return QStringLiteral(" AND sd_studyID IN (SELECT study_id FROM ( ") + innerStatement() + QStringLiteral(" ) rs)");
}

QString DocumentQueryFilter::getPatternClause(const QString &p)
{
    return QStringLiteral("(document_id_vdx LIKE %1 ESCAPE '\\' OR study_id_vdx LIKE %1 ESCAPE '\\' OR "
                          "doc_patient_fullname LIKE %1 ESCAPE '\\' OR doc_creator_fullname LIKE %1 ESCAPE '\\')")
        .arg(p);
}

QVariantMap DocumentQueryFilter::getSingleDocument(const QString &vdx_doc)
{
    QVariantMap result = notFound();
    if (!mayRead())
        return result;
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT documents.id as document_id, documents.id_vdx as document_id_vdx, "
                               "documents.study_id as study_id FROM documents WHERE documents.id_vdx = :id_vdx"),
             {{":id_vdx", vdx_doc}}, QStringLiteral("DocumentQueryFilter::getSingleDocument")))
        return result;
    if (q.next()) {
        result[QStringLiteral("id")] = idFromVariant(q.value(0));
        result[QStringLiteral("id_vdx")] = q.value(1).toString();
        result[QStringLiteral("study_id")] = q.value(2).toString();
    }
    return result;
}

StudyQueryFilter::StudyQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QString::fromLatin1(kStudyColumns) + QString::fromLatin1(kStudyFrom));
    clear();
    setGroupClause(QStringLiteral(" GROUP BY studies.id"));
}

QString StudyQueryFilter::narrowBaseQuery() const
{
    return QString::fromLatin1(kStudyNarrowColumns) + QString::fromLatin1(kStudyFrom);
}

QString StudyQueryFilter::getInnerClause()
{
    if (innerStatement().isEmpty())
        return QString();
    return QStringLiteral(" AND studies.id IN (SELECT sd_studyID FROM ( ") + innerStatement() + QStringLiteral(" ) rs)");
}

QString StudyQueryFilter::getPatternClause(const QString &p)
{
    return QStringLiteral("(study_id_vdx LIKE %1 ESCAPE '\\' OR patient_fullname LIKE %1 ESCAPE '\\' OR "
                          "creator_fullname LIKE %1 ESCAPE '\\')")
        .arg(p);
}

QVariantMap StudyQueryFilter::getSingleStudy(const QString &id)
{
    QVariantMap result = notFound();
    if (!mayRead())
        return result;
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT studies.id as study_id, studies.id_vdx as study_id_vdx, studies.study_type as "
                               "study_type, studies.plugin_uuid as plugin_uuid FROM studies WHERE studies.id = :id"),
             {{":id", id}}, QStringLiteral("StudyQueryFilter::getSingleStudy")))
        return result;
    if (q.next()) {
        result[QStringLiteral("id")] = idFromVariant(q.value(0));
        result[QStringLiteral("id_vdx")] = q.value(1).toString();
        result[QStringLiteral("study_type")] = q.value(2).toString();
        result[QStringLiteral("plugin_uuid")] = q.value(3).toString();
    }
    return result;
}

PatientQueryFilter::PatientQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QStringLiteral("SELECT *,patients.last_name || ', ' || patients.first_name as patient_fullname "
                                "FROM patients"));
    clear();
}

QString PatientQueryFilter::getPatternClause(const QString &p)
{
    return QStringLiteral("(first_name LIKE %1 ESCAPE '\\' OR middle_name LIKE %1 ESCAPE '\\' OR "
                          "last_name LIKE %1 ESCAPE '\\' OR id_vdx LIKE %1 ESCAPE '\\')")
        .arg(p);
}

QVariantMap PatientQueryFilter::getSinglePatient(const QString &vdx_pat)
{
    QVariantMap result = notFound();
    if (!mayRead())
        return result;
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT patients.id as patient_id, patients.id_vdx as patient_id_vdx, "
                               "patients.first_name, patients.middle_name, patients.last_name, patients.birthdate, "
                               "patients.sex FROM patients WHERE patients.id_vdx = :id_vdx"),
             {{":id_vdx", vdx_pat}}, QStringLiteral("PatientQueryFilter::getSinglePatient")))
        return result;
    if (q.next()) {
        result[QStringLiteral("id")] = idFromVariant(q.value(QStringLiteral("patient_id")));
        result[QStringLiteral("id_vdx")] = q.value(QStringLiteral("patient_id_vdx")).toString();
        for (const char *name : {"first_name", "middle_name", "last_name", "birthdate", "sex"})
            result[QString::fromLatin1(name)] = q.value(QString::fromLatin1(name)).toString();
    }
    return result;
}

LastImportQueryFilter::LastImportQueryFilter(QObject *parent) : VDXQueryModel(parent)
{
    setBaseQuery(QStringLiteral("SELECT study_id FROM lastimport"));
    clear();
}

QString LastImportQueryFilter::getImport() const
{
    if (!mayRead())
        return QString();
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT study_id FROM lastimport"), {}, QStringLiteral("LastImportQueryFilter::getImport()")))
        return QString();
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids.join(QLatin1String(", "));
}

bool LastImportQueryFilter::addStudy(int study_id)
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    // The table's key is its row id, whose own conflict rule would refuse a
    // study met twice; one row per study is what the list needs.
    return run(q, QStringLiteral("INSERT OR REPLACE INTO lastimport (study_id) VALUES (:study_id)"), {{":study_id", study_id}},
               QStringLiteral("LastImportQueryFilter::addStudy()"));
}

bool LastImportQueryFilter::clearImport()
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    return run(q, QStringLiteral("DELETE FROM lastimport"), {}, QStringLiteral("LastImportQueryFilter::clearImport()"));
}
