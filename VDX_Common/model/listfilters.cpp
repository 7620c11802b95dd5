#include "model/listfilters.h"

#include "model/archiveaccess.h"
#include "model/liststatements_p.h"
#include "storage/configmap.h"
#include "storage/database.h"

#include <QSqlQuery>

using namespace vdx::archive;

namespace {

QVariantMap notFound()
{
    return QVariantMap{{QStringLiteral("id"), -1}};
}

} // namespace

DocumentQueryFilter::DocumentQueryFilter(QObject *parent) : VDXQueryModel(parent), m_allTags(vdx::lists::allTagsItem())
{
    setBaseQuery(vdx::lists::documentBase(m_allTags));
    clear();
    setGroupClause(QStringLiteral(" GROUP BY documents.id"));
}

VDXQueryModel::ListStatement DocumentQueryFilter::listStatement(const QList<ConditionTerm> &terms,
                                                                const QString &tail) const
{
    return vdx::lists::documentStatement(baseQuery(), m_allTags, sortColumn(), terms, tail, boundValues());
}

// The documents of a few listed studies are looked up by their study; a
// long study list is tested per document instead, in the list's own order,
// so that the first page needs only as many tests as it shows rows.
QString DocumentQueryFilter::getInnerClause()
{
    if (innerStatement().isEmpty())
        return QString();
    if (innerIsSmall())
        return QStringLiteral(" AND sd_studyID IN (SELECT study_id FROM ( ") + innerStatement()
               + QStringLiteral(" ) rs)");
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM ( ") + innerStatement()
           + QStringLiteral(" ) rs WHERE rs.study_id = documents.study_id)");
}

// The documents of the studies are found by the index that also holds their
// operators.
QString DocumentQueryFilter::getCountInnerClause(bool)
{
    if (innerCountStatement().isEmpty())
        return QString();
    return QStringLiteral(" AND sd_studyID IN (SELECT study_id FROM ( ") + innerCountStatement()
           + QStringLiteral(" ) rs)");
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
    if (!run(q,
             QStringLiteral("SELECT documents.id as document_id, documents.id_vdx as document_id_vdx, "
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
    setBaseQuery(vdx::lists::studyBase());
    clear();
    setGroupClause(QStringLiteral(" GROUP BY studies.id"));
}

VDXQueryModel::ListStatement StudyQueryFilter::listStatement(const QList<ConditionTerm> &terms,
                                                             const QString &tail) const
{
    return vdx::lists::studyStatement(baseQuery(), sortColumn(), terms, tail, boundValues());
}

// As for the documents: the studies of a few listed documents are looked up,
// a long document list is tested per study in the list's own order.
QString StudyQueryFilter::getInnerClause()
{
    if (innerStatement().isEmpty())
        return QString();
    if (innerIsSmall())
        return QStringLiteral(" AND studies.id IN (SELECT sd_studyID FROM ( ") + innerStatement()
               + QStringLiteral(" ) rs)");
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM ( ") + innerStatement()
           + QStringLiteral(" ) rs WHERE rs.sd_studyID = studies.id)");
}

QString StudyQueryFilter::getCountInnerClause(bool byKeys)
{
    if (innerCountStatement().isEmpty())
        return QString();
    // Each study of the documents is looked up by its key where the count
    // reads the studies through the index led by it; else the studies are
    // read in the order of the index of their keys, which meets their
    // patients in order too, rather than looked up one by one in the table.
    return QStringLiteral(" AND %1studies.id IN (SELECT sd_studyID FROM ( ")
               .arg(byKeys ? QString() : QStringLiteral("+"))
           + innerCountStatement() + QStringLiteral(" ) rs)");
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
    if (!run(q,
             QStringLiteral("SELECT studies.id as study_id, studies.id_vdx as study_id_vdx, studies.study_type as "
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
    if (!run(q,
             QStringLiteral("SELECT patients.id as patient_id, patients.id_vdx as patient_id_vdx, "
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
    if (!run(q, QStringLiteral("SELECT study_id FROM lastimport"), {},
             QStringLiteral("LastImportQueryFilter::getImport()")))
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
    return run(q, QStringLiteral("INSERT OR REPLACE INTO lastimport (study_id) VALUES (:study_id)"),
               {{":study_id", study_id}}, QStringLiteral("LastImportQueryFilter::addStudy()"));
}

bool LastImportQueryFilter::clearImport()
{
    if (!mayWrite())
        return false;
    QSqlQuery q(storage::db());
    return run(q, QStringLiteral("DELETE FROM lastimport"), {}, QStringLiteral("LastImportQueryFilter::clearImport()"));
}
