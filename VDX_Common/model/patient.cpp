/*
 * Maps a patient object to one row of the patients table and back, and also reads its older stream
 * layout. One ordered name list feeds the insert, update and select texts as well as the binding
 * and the fill, because its names serve both as SQL columns and as Qt properties. The select puts
 * three shared columns before that list, and the fill counts on this offset. Load and save test
 * the archive right first and then hand over to VDXModel, while import looks the identifier up and
 * saves when no row has it.
 */
#include "model/patient.h"

#include "model/archiveaccess.h"
#include "model/recordsupport.h"
#include "model/storedvalue.h"
#include "storage/database.h"

#include <QMetaProperty>

using namespace vdx;

namespace {

// The sixteen own columns, in property order.
const QStringList &columns()
{
    // Each name must match both a table column and a declared property. The order decides the
    // select's positions, from which fillObjectValues reads.
    static const QStringList c{QStringLiteral("first_name"),      QStringLiteral("middle_name"),
                               QStringLiteral("last_name"),       QStringLiteral("sex"),
                               QStringLiteral("birthdate"),       QStringLiteral("address_street"),
                               QStringLiteral("address_number"),  QStringLiteral("address_city"),
                               QStringLiteral("address_zip"),     QStringLiteral("address_region"),
                               QStringLiteral("address_country"), QStringLiteral("telephone_number"),
                               QStringLiteral("email"),           QStringLiteral("fiscal_code"),
                               QStringLiteral("keywords"),        QStringLiteral("notes")};
    return c;
}

QStringList stringColumns()
{
    // The birthdate property is a QDateTime, which bindStrings would turn into text;
    // bindObjectValues binds the date itself.
    QStringList c = columns();
    c.removeAll(QStringLiteral("birthdate"));
    return c;
}

} // namespace

Patient::Patient(QObject *parent) : VDXModel(parent) {}

QString Patient::computeIdDate() const
{
    return QStringLiteral("P") + getIdDateNumericPart();
}

const QString Patient::getInsertQuery() const
{
    // The same names give columns and placeholders: "id_vdx, first_name" pairs with ":id_vdx,
    // :first_name". The template holds the first colon, since join writes its separator just
    // between names.
    const QStringList all = QStringList{QStringLiteral("id_vdx")} + columns()
                            + QStringList{QStringLiteral("creation_date"), QStringLiteral("modification_date")};
    return QStringLiteral("INSERT INTO patients (%1) VALUES (:%2)")
        .arg(all.join(QLatin1String(", ")), all.join(QLatin1String(", :")));
}

const QString Patient::getUpdateQuery() const
{
    QStringList sets;
    // Gives terms such as "id_vdx = :id_vdx". The identifier is among them, so a corrected one
    // reaches the row, which is found by its id.
    for (const QString &c : QStringList{QStringLiteral("id_vdx")} + columns()
                                + QStringList{QStringLiteral("creation_date"), QStringLiteral("modification_date")})
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE patients SET %1 WHERE id = :id").arg(sets.join(QLatin1String(", ")));
}

const QString Patient::getSelectQuery() const
{
    // id_vdx and the two dates take positions 0 to 2, so first_name comes at 3.
    return QStringLiteral("SELECT id_vdx, creation_date, modification_date, %1 FROM patients WHERE id = :id")
        .arg(columns().join(QLatin1String(", ")));
}

const QString Patient::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM patients WHERE id = :id");
}

void Patient::bindObjectValues(QSqlQuery &q) const
{
    records::bindStrings(q, this, stringColumns());
    // An invalid date is bound as a null of type QDate, so the column gets NULL.
    q.bindValue(QStringLiteral(":birthdate"),
                m_birthdate.isValid() ? QVariant(m_birthdate) : QVariant(QMetaType::fromType<QDate>()));
}

void Patient::fillObjectValues(QSqlQuery &q)
{
    const QStringList c = columns();
    {
        // Writing a MEMBER property emits its NOTIFY signal on a change. Blocking keeps handlers
        // from seeing a half-filled patient, and the inner scope ends it before emitChanged, whose
        // signals would otherwise be dropped.
        const QSignalBlocker blocker(this);
        for (int i = 0; i < c.size(); ++i) {
            // first_name is read from 3, birthdate from 7 and notes from 18.
            const QVariant v = q.value(3 + i);
            if (c.at(i) == QLatin1String("birthdate"))
                m_birthdate = v.toDate();
            else
                setProperty(c.at(i).toLatin1().constData(), v.isNull() ? QString() : v.toString());
        }
    }
    records::emitChanged(this, c);
}

bool Patient::load(int id)
{
    return archive::mayRead() && VDXModel::load(id);
}

bool Patient::save(bool preserveDates)
{
    return archive::mayWrite() && VDXModel::save(preserveDates);
}

bool Patient::checkPatientId() const
{
    if (!archive::mayRead())
        return false;
    // The lookup gives -1 when no row matches, so a patient whose own id is -1 passes while its
    // identifier is free.
    return findPatientByPatientId(idVdx()) == id();
}

int Patient::countStudies() const
{
    return records::readCount(QStringLiteral("SELECT COUNT(*) FROM studies WHERE patient_id = :id"), id(),
                              QStringLiteral("Patient::countStudies()"));
}

int Patient::findPatientByPatientId(const QString &idVdx)
{
    return archive::firstId(QStringLiteral("SELECT id from patients where id_vdx = :id_vdx"), {{":id_vdx", idVdx}},
                            QStringLiteral("Patient::findPatientByPatientId()"));
}

bool Patient::import()
{
    // If the identifier is stored already, the object just takes that row's id; the row's fields
    // are neither read nor overwritten.
    return records::importRecord(this, findPatientByPatientId(idVdx()), QStringLiteral("Patient"),
                                 QStringLiteral("patient"));
}

VDXQueryModel *Patient::getDataModel(QObject *parent)
{
    return records::dataModel(parent, QStringLiteral("SELECT * from patients"));
}

bool Patient::importVersion(QDataStream &in, int storedVersion)
{
    if (storedVersion != 1)
        return false;
    // Version 1 kept the patient identifier just before the first name.
    const QMetaObject *meta = metaObject();
    // Follows the property order of the stream, inherited properties first. id_vdx is passed over
    // at its present place and read ahead of first_name instead.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isStored() || qstrcmp(p.name(), "id_vdx") == 0)
            continue;
        if (qstrcmp(p.name(), "first_name") == 0) {
            QVariant identifier;
            if (!vdx::readOlderValue(in, identifier, *meta, "id_vdx"))
                return false;
            setIdVdx(identifier.toString());
        }
        QVariant value;
        if (!vdx::readOlderValue(in, value, *meta, p.name()))
            return false;
        // Written at once, so after a false return the properties read earlier stay changed.
        p.write(this, value);
    }
    return true;
}
