// Older exchange versions, colliding studies, the studies log and the
// patient's age of a study.

#include "model/studyentity.h"

#include "model/csvtext.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/storedvalue.h"
#include "model/stringsmanager.h"
#include "model/user.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QSqlQuery>

namespace {

// Translated once, when the library is loaded, before any translator exists.
const QStringList &logLabels()
{
    static const QStringList labels{QObject::tr("Study ID"),
                                    QObject::tr("Study Type"),
                                    QObject::tr("Study Date"),
                                    QObject::tr("Study Time"),
                                    QObject::tr("Study Protocols"),
                                    QObject::tr("Institute name"),
                                    QObject::tr("Operator First Name"),
                                    QObject::tr("Operator Middle Name"),
                                    QObject::tr("Operator Last Name"),
                                    QObject::tr("Patient ID"),
                                    QObject::tr("Patient First Name"),
                                    QObject::tr("Patient Middle Name"),
                                    QObject::tr("Patient Last Name")};
    return labels;
}
// Binding the reference at namespace scope runs logLabels() during static initialisation. The
// header therefore keeps the texts it got then, and a language chosen later does not reach it.
const QStringList &kLabelsAtLoad = logLabels();

// Reads by property name through the meta-object. A null object or an unknown name gives an empty
// string, so the log line keeps its column.
QString text(QObject *object, const char *property)
{
    return object ? object->property(property).toString() : QString();
}

} // namespace

// Version 1 reads its ten values before applying one, so a failed read leaves the object as it
// was. Version 2 writes each property as it arrives. Other versions return false without touching
// the stream.
bool StudyEntity::importVersion(QDataStream &in, int version)
{
    if (version == 1) {
        // This is the order of the values in the stream, and the indexes into v below depend on
        // it.
        static const char *const kFields[] = {"objectName",  "id",          "creation_date", "modification_date",
                                              "plugin_uuid", "study_type",  "file",          "patient_id",
                                              "creator_id",  "institute_id"};
        QVariant v[10];
        for (int i = 0; i < 10; ++i)
            if (!vdx::readOlderValue(in, v[i], *metaObject(), kFields[i]))
                return false;
        // The first four values (objectName, id and both dates) are read only to move the stream
        // on; they are not applied.
        const QVariant &uuid = v[4], &oldType = v[5], &fileName = v[6], &patient = v[7], &creator = v[8],
                       &institute = v[9];
        m_legacyInfo.clear();
        m_legacyInfo.insert(QStringLiteral("study_type_v3"), oldType.toString());
        m_legacyInfo.insert(QStringLiteral("file"), fileName.toString());
        setPluginUUID(uuid.toString());
        // The match is exact: "Carotid" becomes "Tamsel" and any other text "Orlin". The former
        // type stays readable in m_legacyInfo.
        setStudyType(oldType.toString() == QLatin1String("Carotid") ? QStringLiteral("Tamsel")
                                                                    : QStringLiteral("Orlin"));
        setPatientId(patient.toInt());
        setCreatorId(creator.toInt());
        // Version 1 carries a single user id, so the creator also stands as last modifier.
        setLastModifierId(creator.toInt());
        setInstituteId(institute.toInt());
        m_notes.clear();
        return true;
    }
    if (version == 2) {
        // This setting stays on the caller's stream after the return.
        in.setVersion(QDataStream::Qt_5_12);
        const QMetaObject *meta = metaObject();
        // The stream holds no names here: the order of the stored properties, inherited ones
        // first, is the format. Adding, removing or moving a stored property shifts the values
        // that follow it. "measurements" is passed over without reading from the stream.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!p.isStored() || qstrcmp(p.name(), "measurements") == 0)
                continue;
            // Reading stops at the first value that is cut or refused.
            QVariant value;
            if (!vdx::readOlderValue(in, value, *meta, p.name()))
                break;
            p.write(this, value);
        }
        return true;
    }
    return false;
}

// Matches on plug-in, type and exact creation date. The study's own id is not excluded, so a
// stored study can appear in its own result. An empty list can also mean a null study or a failed
// query.
QList<int> StudyEntity::getCollidingStudies(StudyEntity *study)
{
    QList<int> ids;
    if (!study)
        return ids;
    QSqlQuery q(storage::db());
    q.prepare(
        QStringLiteral("SELECT id FROM studies WHERE plugin_uuid = :plugin_uuid AND study_type = :study_type  AND "
                       "creation_date = :creation_date"));
    q.bindValue(QStringLiteral(":plugin_uuid"), study->pluginUUID());
    q.bindValue(QStringLiteral(":study_type"), study->studyType());
    q.bindValue(QStringLiteral(":creation_date"), study->creation_date());
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("StudyEntity::getCollidingStudies"), q);
        return ids;
    }
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The labels must keep the same thirteen-column order as the fields in exportLogGetData().
QString StudyEntity::exportLogGetHeader()
{
    return vdx::csvJoin(kLabelsAtLoad, vdx::csvSeparator()) + QLatin1Char('\n');
}

QString StudyEntity::exportLogGetData()
{
    QStringList protocols;
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT protocols.name FROM studies_protocols JOIN protocols ON "
                             "(studies_protocols.protocol_id = protocols.id) WHERE studies_protocols.study_id = :id "));
    q.bindValue(QStringLiteral(":id"), id());
    if (q.exec())
        while (q.next())
            protocols << q.value(0).toString();
    // Both the date and the time column come from this local value. At UTC+2, a study made on 3
    // May at 23:30 UTC is logged as 05/04 and 01:30:00.
    const QDateTime local = creation_date().toLocalTime();
    const StringsManager *names = stringsManager();
    QObject *op = creator();
    QObject *pat = patient();
    // Protocol names are joined by tabs to stay within one column. Without a strings manager the
    // raw study type is written.
    const QStringList fields{getIdDate(),
                             names ? names->getFriendlyName(m_studyType) : m_studyType,
                             local.toString(QStringLiteral("MM/dd/yyyy")),
                             local.toString(QStringLiteral("hh:mm:ss")),
                             protocols.join(QLatin1Char('\t')),
                             text(institute(), "name"),
                             text(op, "first_name"),
                             text(op, "middle_name"),
                             text(op, "last_name"),
                             text(pat, "id_vdx"),
                             text(pat, "first_name"),
                             text(pat, "middle_name"),
                             text(pat, "last_name")};
    return vdx::csvJoin(fields, vdx::csvSeparator()) + QLatin1Char('\n');
}

int StudyEntity::patientAgeAtStudyTime()
{
    // Calendar age on the (local) day the study was made: the years passed,
    // one less while that year's birthday is still to come. 29 February
    // birthdays come on 1 March in common years.
    Patient *p = patient();
    const QDate birth = p ? p->getBirthDate() : QDate();
    const QDate day = creation_date().toLocalTime().date();
    // 0 also stands for a missing patient or an invalid date, so callers can't tell it from a
    // child under one.
    if (!birth.isValid() || !day.isValid())
        return 0;
    int age = day.year() - birth.year();
    // Born 15 June 1980, study on 14 June 2020: 40 less one gives 39, a day later 40. Born 29
    // February 2000, study on 28 February 2021: 28 is below 29, so 20.
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --age;
    return age;
}
