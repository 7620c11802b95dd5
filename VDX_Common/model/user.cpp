/*
 * Loads, stores and guards operator records. save() and saveImage() ask mayEditThis() before they
 * hand over to the base class, and remove() asks for an administrator. The SQL and the value
 * transfer sit in the overrides, whose placeholder names and column order must agree with one
 * another. The property setters change only the object, so a change needs a save() to be stored.
 * Password and permissions stay out of that path and have their own writing methods in the class.
 */
#include "model/user.h"

#include "model/archiveaccess.h"
#include "model/currentoperator.h"
#include "model/storedvalue.h"
#include "model/vdxquerymodel.h"
#include "storage/database.h"

#include <QDebug>
#include <QSqlQuery>

using namespace vdx::archive;

namespace {

// May be null, so each use below tests the pointer before asking anything of it; without a current
// operator the rights checks come out as false.
const vdx::CurrentOperator *auth()
{
    return vdx::currentOperator();
}

bool loggedAdmin()
{
    return auth() && auth()->isAdmin();
}

// An invalid date becomes a null that still carries the QDate type, so an operator without a birth
// date gets NULL in the column.
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

} // namespace

User::User(QObject *parent) : VDXModel(parent) {}

// QString compares a null string and an empty one as equal, hence the second test: going from null
// to "" still counts as a change and is signalled, while setting the same value again stays
// silent.
#define VDX_USER_SETTER(name, member, signal)             \
    void User::name(const QString &v)                     \
    {                                                     \
        if (member == v && member.isNull() == v.isNull()) \
            return;                                       \
        member = v;                                       \
        emit signal();                                    \
    }
VDX_USER_SETTER(setUsernameProperty, m_username, usernameChanged)
VDX_USER_SETTER(setFirstNameProperty, m_firstName, firstNameChanged)
VDX_USER_SETTER(setMiddleNameProperty, m_middleName, middleNameChanged)
VDX_USER_SETTER(setLastNameProperty, m_lastName, lastNameChanged)
VDX_USER_SETTER(setPasswordHintProperty, m_passwordHint, passwordHintChanged)
VDX_USER_SETTER(setTelephoneProperty, m_telephone, telephoneNumberChanged)
VDX_USER_SETTER(setEmailProperty, m_email, emailChanged)
#undef VDX_USER_SETTER

void User::setPermissionsProperty(quint32 v)
{
    if (m_permissions == v)
        return;
    m_permissions = v;
    emit permissionChanged();
}

// Changes the flag in memory only; the column follows when the record is saved, since
// bindObjectValues() binds it.
void User::setActive(bool bActivate)
{
    if (m_active == bActivate)
        return;
    m_active = bActivate;
    emit activeStateChanged();
}

// Neither this statement nor the update names permissions or password. An operator who may edit
// the own record therefore cannot raise the own rights through save(), even after changing the
// permissions property.
const QString User::getInsertQuery() const
{
    return QStringLiteral(
        "INSERT INTO operators (username, password_hint, first_name, middle_name, last_name, birthdate, "
        "telephone_number, email, active, creation_date, modification_date, id_vdx) VALUES (:username, "
        ":password_hint, :first_name, :middle_name, :last_name, :birthdate, :telephone_number, :email, "
        ":active, :creation_date, :modification_date, :id_vdx)");
}

const QString User::getUpdateQuery() const
{
    return QStringLiteral("UPDATE operators SET username = :username,password_hint = :password_hint,first_name = "
                          ":first_name,middle_name = :middle_name,last_name = :last_name,birthdate = :birthdate, "
                          "telephone_number = :telephone_number, email = :email, active = :active,creation_date = "
                          ":creation_date,modification_date = :modification_date WHERE id = :id");
}

const QString User::getSelectQuery() const
{
    // fillObjectValues() reads these columns by position, so a column added or moved here must be
    // moved there too.
    return QStringLiteral("SELECT id_vdx, creation_date, modification_date, username, first_name, middle_name, "
                          "last_name, permissions, password_hint, birthdate, telephone_number, email, active FROM "
                          "operators WHERE id = :id");
}

const QString User::getDeleteQuery() const
{
    return QStringLiteral("DELETE FROM operators WHERE id = :id");
}

// Binds only the operator's own fields. The placeholders for id, id_vdx and the two dates also
// occur in the statements and are left to the caller.
void User::bindObjectValues(QSqlQuery &q) const
{
    q.bindValue(QStringLiteral(":username"), m_username);
    q.bindValue(QStringLiteral(":first_name"), m_firstName);
    q.bindValue(QStringLiteral(":middle_name"), m_middleName);
    q.bindValue(QStringLiteral(":last_name"), m_lastName);
    q.bindValue(QStringLiteral(":password_hint"), m_passwordHint);
    q.bindValue(QStringLiteral(":birthdate"), dateOrNull(m_birthdate));
    q.bindValue(QStringLiteral(":telephone_number"), m_telephone);
    q.bindValue(QStringLiteral(":email"), m_email);
    q.bindValue(QStringLiteral(":active"), m_active);
}

void User::fillObjectValues(QSqlQuery &q)
{
    // Positions 0 to 2 hold id_vdx and the two dates, which are not read here; the operator's own
    // columns start at 3 with username.
    m_username = q.value(3).toString();
    m_firstName = q.value(4).toString();
    m_middleName = q.value(5).toString();
    m_lastName = q.value(6).toString();
    m_permissions = q.value(7).toUInt();
    m_passwordHint = q.value(8).toString();
    m_birthdate = q.value(9).toDate();
    m_telephone = q.value(10).toString();
    m_email = q.value(11).toString();
    // A NULL flag (rows written before the column had its default) counts
    // as active, as the column's default says.
    m_active = q.value(12).isNull() ? true : q.value(12).toBool();
    // The signals wait until all members are set, so a handler that reads another property sees
    // the new row and not a mix of two. They are sent even for values that did not change.
    emit usernameChanged();
    emit firstNameChanged();
    emit middleNameChanged();
    emit lastNameChanged();
    emit permissionChanged();
    emit passwordHintChanged();
    emit birthdateChanged();
    emit telephoneNumberChanged();
    emit emailChanged();
    emit activeStateChanged();
}

// An administrator may edit any record, others just their own. The test for -1 keeps an unsaved
// record from passing as the own one, so creating an operator through save() takes an
// administrator.
bool User::mayEditThis() const
{
    if (loggedAdmin())
        return true;
    return auth() && auth()->isLoggedIn() && id() != -1 && auth()->loggedOperatorId() == id();
}

bool User::isCurrentLogged() const
{
    return auth() && auth()->isLoggedIn() && auth()->loggedOperatorId() == id();
}

bool User::save(bool preserveDates)
{
    if (!mayEditThis())
        return false;
    return VDXModel::save(preserveDates);
}

bool User::saveImage(QUrl url)
{
    if (!mayEditThis())
        return false;
    return VDXModel::saveImage(url);
}

bool User::remove()
{
    // Administrators cannot remove themselves, so the account that carries out a removal is still
    // there afterwards.
    if (!loggedAdmin() || isCurrentLogged())
        return false;
    // The lastlog entry is keyed by username and not by id, so the name is copied before the row
    // goes; the entry is deleted only once the removal has succeeded.
    const QString name = m_username;
    if (!VDXModel::remove())
        return false;
    deleteFromLastLog(name);
    return true;
}

void User::deleteFromLastLog(const QString &username)
{
    QSqlQuery q(storage::db());
    run(q, QStringLiteral("DELETE FROM lastlog WHERE username = :username"), {{":username", username}},
        QStringLiteral("User::deleteFromLastLog()"));
}

bool User::usernameExists(const QString &username) const
{
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT COUNT(*) FROM operators WHERE username = :username"), {{":username", username}},
             QStringLiteral("VDXModel::usernameExists")))
        return false;
    if (!q.next()) {
        qWarning() << "Failed to check username existence for:" << username;
        return false;
    }
    return q.value(0).toInt() > 0;
}

int User::countStudies() const
{
    if (!mayRead())
        return -1;
    // The OR sits in a single select, so a study counts once even if the operator both created and
    // last modified it: 3 created and 4 modified, 2 of them the same, give 5.
    return scalarInt(QStringLiteral("select COUNT(*) from (SELECT id FROM studies WHERE creator_id = :id OR "
                                    "last_modifier_id = :id)"),
                     {{":id", id()}}, QStringLiteral("User::countStudies()"));
}

int User::countDocuments() const
{
    if (!mayRead())
        return -1;
    return scalarInt(QStringLiteral("select COUNT(*) from (SELECT id FROM documents WHERE creator_id = :id OR "
                                    "last_modifier_id = :id)"),
                     {{":id", id()}}, QStringLiteral("User::countDocuments()"));
}

// Returns null when the query cannot be set, so the caller must test the result. The SQL || yields
// NULL if either name is NULL, which leaves operator_fullname empty for such a row.
VDXQueryModel *User::getDataModel(QObject *parent)
{
    auto *model = new VDXQueryModel(parent);
    // Every column but the password digest, which no screen may see.
    if (!model->setBaseQuery(QStringLiteral(
            "SELECT id, id_vdx, username, first_name, middle_name, last_name, permissions, password_hint, picture, "
            "birthdate, telephone_number, email, active, creation_date, modification_date, "
            "last_name || ', ' || first_name as operator_fullname from operators"))) {
        delete model;
        return nullptr;
    }
    return model;
}

// Reads the version 1 layout, while getClassVersion() now gives 2. The values come without names,
// so kFields must keep the stream's order and its ten entries must match the array size and the
// loop bound.
bool User::importVersion(QDataStream &in, int storedVersion)
{
    if (storedVersion != 1)
        return false;
    // Object name, id, the two dates, the three names, birth date, telephone
    // number and e-mail.
    static const char *const kFields[] = {"objectName",       "id",          "creation_date", "modification_date",
                                          "first_name",       "middle_name", "last_name",     "birthdate",
                                          "telephone_number", "email"};
    QVariant values[10];
    for (int i = 0; i < 10; ++i)
        if (!vdx::readOlderValue(in, values[i], *metaObject(), kFields[i]))
            return false;
    // Nothing is assigned until all ten values have been read, so a broken stream leaves the
    // record as it was. The object name is read just to move past it. Username, permissions, hint
    // and active flag are not in this layout and keep their values.
    setId(values[1].toInt());
    set_creation_date(values[2].toDateTime());
    set_modification_date(values[3].toDateTime());
    m_firstName = values[4].toString();
    m_middleName = values[5].toString();
    m_lastName = values[6].toString();
    m_birthdate = values[7].toDate();
    m_telephone = values[8].toString();
    m_email = values[9].toString();
    return true;
}
