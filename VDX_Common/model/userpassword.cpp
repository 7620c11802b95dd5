// Passwords, rights, the support reset and the first administrator of an
// operator, and the find-or-create import.

#include "model/user.h"

#include "model/archiveaccess.h"
#include "model/currentoperator.h"
#include "model/passwordhash.h"
#include "model/resettries.h"
#include "storage/configmap.h"
#include "storage/database.h"

#include <QDebug>
#include <QMutex>
#include <QSqlQuery>

using namespace vdx::archive;

namespace {

// Ends in its WHERE clause so that a caller can append a further condition, as the setPassword()
// that takes the old password does.
const char *const kPasswordUpdate =
    "UPDATE operators SET password = :password,password_hint = :password_hint,modification_date = "
    ":modification_date WHERE id = :id";

bool loggedAdmin()
{
    const vdx::CurrentOperator *a = vdx::currentOperator();
    return a && a->isAdmin();
}

// Guards the read-modify-write of the stored try counter.
QMutex g_triesMutex;

QString resetSecret()
{
    return vdx::configSettingValue(QStringLiteral("PASSWORD_RESET_SECRET")).toString();
}

} // namespace

// The flag tells a missing row or failed query from a row whose password is NULL or empty, since
// the returned string is empty in each of these cases.
QString User::storedPassword(bool *found) const
{
    *found = false;
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT password FROM operators WHERE id = :id"), {{":id", id()}},
             QStringLiteral("User::getUserCode")))
        return QString();
    if (!q.next()) {
        qDebug() << "Failed to retrieve password from database for user id:" << id();
        return QString();
    }
    *found = true;
    return q.value(0).toString();
}

// Shared by the administrator's change, the reset and the first account; it checks no rights, so
// each caller must do so first. The hint is a QVariant so that the reset can pass a null and clear
// the column.
bool User::writePassword(const QString &stored, const QVariant &hint, const QString &context)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QSqlQuery q(storage::db());
    if (!run(q, QString::fromLatin1(kPasswordUpdate),
             {{":password", stored}, {":password_hint", hint}, {":modification_date", now}, {":id", id()}}, context))
        return false;
    // An UPDATE that matches no row still runs without error, so the row count is what shows that
    // the operator exists. The object's date moves only after that.
    if (q.numRowsAffected() != 1)
        return false;
    set_modification_date(now);
    return true;
}

// Needs no old password, which is why it is kept to administrators; other operators go through the
// overload that verifies the old one.
bool User::setPassword(const QString &password, const QString &passwordhint)
{
    if (!loggedAdmin())
        return false;
    return writePassword(vdx::password::hash(password), passwordhint, QStringLiteral("User::setPassword()"));
}

bool User::setPassword(const QString &oldpassword, const QString &password, const QString &passwordhint)
{
    const vdx::CurrentOperator *a = vdx::currentOperator();
    if (!a || !a->isLoggedIn())
        return false;
    bool found = false;
    const QString stored = storedPassword(&found);
    if (!found || !vdx::password::verify(oldpassword, stored))
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QSqlQuery q(storage::db());
    // The stored digest in the WHERE clause keeps a change made meanwhile.
    if (!run(q, QString::fromLatin1(kPasswordUpdate) + QStringLiteral(" AND password = :oldpassword"),
             {{":password", vdx::password::hash(password)},
              {":password_hint", passwordhint},
              {":modification_date", now},
              {":id", id()},
              {":oldpassword", stored}},
             QStringLiteral("User::setPassword() as user")))
        return false;
    // No row matches if the password was replaced between the read above and this update; the call
    // then fails and the newer password stays.
    if (q.numRowsAffected() != 1)
        return false;
    set_modification_date(now);
    return true;
}

// Administrators cannot change their own rights, so none can lock themselves out by dropping
// IS_ADMIN. Only this statement and the one in createFirstAdminUser() write the permissions column
// here.
bool User::setPermissions(User::Permissions permissions)
{
    if (!loggedAdmin() || isCurrentLogged())
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (changedRows(QStringLiteral("UPDATE operators SET permissions = :permissions,modification_date = "
                                   ":modification_date WHERE id = :id"),
                    {{":permissions", quint32(permissions)}, {":modification_date", now}, {":id", id()}},
                    QStringLiteral("User::setPermissions()"))
        != 1)
        return false;
    set_modification_date(now);
    return true;
}

// Derived from the stored password value, so the code handed to support belongs to the password in
// place at that moment.
QString User::getUserCode() const
{
    bool found = false;
    return vdx::password::userCode(storedPassword(&found));
}

QString User::getResetCode() const
{
    return vdx::password::resetCode(getUserCode(), resetSecret());
}

// Takes g_triesMutex itself. The mutex is not recursive, so calling this while holding it would
// deadlock. The result stays at 0 or above even if the stored count exceeds the limit.
int User::remainingResetTries() const
{
    QMutexLocker lock(&g_triesMutex);
    return qMax(0, kResetTries - vdx::failedResetTries(id()));
}

bool User::resetPassword(const QString &resetCode, const QString &password)
{
    // This test only ends hopeless calls early. The lock is released again on return, so the
    // binding test is the one made below under the lock.
    if (id() == -1 || remainingResetTries() == 0)
        return false;
    // Only an administrator's password is recovered this way.
    const int bits = scalarInt(QStringLiteral("SELECT permissions FROM operators WHERE id = :id"), {{":id", id()}},
                               QStringLiteral("User::resetPassword()"));
    // The negative case must be caught before the cast: -1 as quint32 has all bits set and would
    // pass as an administrator.
    if (bits < 0 || !(quint32(bits) & IS_ADMIN))
        return false;
    // The try is counted before the code is compared, so neither a program
    // ended right after a wrong code nor a settings file that cannot be
    // written gives a try back.
    int tries = 0;
    {
        QMutexLocker lock(&g_triesMutex);
        // Reading, testing and raising the count happen under one lock, so two parallel calls
        // cannot both use the last try. With 2 failures stored, the first call writes 3 and the
        // second is refused.
        tries = vdx::failedResetTries(id());
        if (tries >= kResetTries)
            return false;
        if (!vdx::setFailedResetTries(id(), tries + 1)) {
            qWarning() << "Reset refused: the try could not be recorded in the advanced settings";
            return false;
        }
    }
    // Must be computed before writePassword(), because the expected code derives from the password
    // that is about to be replaced.
    const QString expected = getResetCode();
    // An empty expected code is refused outright, as an empty entry would otherwise match it. The
    // entry is trimmed and lowercased, so " AB12 " is compared as "ab12".
    if (expected.isEmpty()
        || !vdx::password::constantTimeEquals(resetCode.trimmed().toLower().toLatin1(), expected.toLatin1())) {
        qDebug() << "Reset code refused";
        return false;
    }
    // The null hint clears the old one, which belonged to the lost password.
    const bool written = writePassword(vdx::password::hash(password), QVariant(QMetaType::fromType<QString>()),
                                       QStringLiteral("User::resetPassword()"));
    // The right code costs no try, whether or not the new password could be stored.
    QMutexLocker lock(&g_triesMutex);
    // With 1 failure stored before, the count stood at 2 during the comparison; it now goes to 0
    // if the password was written, or back to 1 if not.
    vdx::setFailedResetTries(id(), written ? 0 : tries);
    return written;
}

bool User::createFirstAdminUser(const QString &firstName, const QString &lastName, const QString &username,
                                const QString &password, const QString &hint)
{
    const vdx::CurrentOperator *a = vdx::currentOperator();
    // Runs without a login, so the absence of accounts is the guard. The object must be unsaved as
    // well, otherwise the save would address an existing row.
    if (!a || a->isUserAccountPresent() || id() != -1)
        return false;
    // One transaction: a failure at any step leaves no operator behind, so
    // the first-run popup is offered again instead of locking everyone out.
    storage::TransactionGuard guard;
    if (!guard.isActive())
        return false;
    m_firstName = firstName;
    m_lastName = lastName;
    m_username = username;
    setActive(true);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Calls the base class save directly, because User::save() would refuse while no administrator
    // is logged in. The save has to come first: the two updates find the row by the id it sets.
    // The rights value 15 is 1 + 2 + 4 + 8, all four Permissions bits.
    const bool ok = VDXModel::save(false)
                    && writePassword(vdx::password::hash(password), hint, QStringLiteral("User::setPassword()"))
                    && changedRows(QStringLiteral("UPDATE operators SET permissions = :permissions,modification_date = "
                                                  ":modification_date WHERE id = :id"),
                                   {{":permissions", 15u}, {":modification_date", now}, {":id", id()}},
                                   QStringLiteral("User::setPermissions()"))
                           == 1;
    if (!ok || !guard.commit()) {
        guard.rollback();
        // The id set by the save names a row that was rolled back. Going back to -1 also lets the
        // same object be used for another attempt, which the check at the top would otherwise
        // refuse.
        setId(-1);
        return false;
    }
    set_modification_date(now);
    qDebug() << "Admin user created successfully!";
    return true;
}

// Finds an operator by first and last name, and uses middle name and birth date only when several
// rows share them. With ids 4, 7 and 9 found, a middle name that fits 7 alone gives 7; one that
// fits 7 and 9 leads on to the birth date. If nothing singles out a row, the first one found is
// returned. -1 means no match or a failed first query.
int User::search(const User *user)
{
    const QString base =
        QStringLiteral("SELECT id FROM operators WHERE first_name = :first_name AND last_name = :last_name");
    QSqlQuery q(storage::db());
    if (!run(q, base, {{":first_name", user->m_firstName}, {":last_name", user->m_lastName}},
             QStringLiteral("User::search(first_name, last_name)"))
        || !q.next())
        return -1;
    const int kept = idFromVariant(q.value(0));
    if (!q.next())
        return kept;
    if (!user->m_middleName.isEmpty()) {
        QSqlQuery m(storage::db());
        if (!run(m, base + QStringLiteral(" AND middle_name = :middle_name"),
                 {{":first_name", user->m_firstName},
                  {":last_name", user->m_lastName},
                  {":middle_name", user->m_middleName}},
                 QStringLiteral("User::search(first_name, last_name, m_middleName)"))
            || !m.next())
            return kept;
        const int found = idFromVariant(m.value(0));
        if (!m.next())
            return found;
    }
    if (user->m_birthdate.isValid()) {
        QSqlQuery b(storage::db());
        if (run(b, base + QStringLiteral(" AND birthdate = :birthdate"),
                {{":first_name", user->m_firstName},
                 {":last_name", user->m_lastName},
                 {":birthdate", user->m_birthdate}},
                QStringLiteral("User::search(first_name, last_name, birthdate)"))
            && b.next()) {
            const int found = idFromVariant(b.value(0));
            if (!b.next())
                return found;
        }
    }
    return kept;
}

// Replaces the id the record arrived with by the one found in this archive. An operator already
// present is left as stored, and none of the imported fields are written to it. Creating a new one
// goes through User::save() and so needs an administrator.
bool User::import()
{
    setId(search(this));
    if (id() == -1) {
        qDebug() << "User::import: user not found in db, creating one";
        return save(false);
    }
    qDebug() << "User::import: user already in db with id" << id();
    return true;
}
