/*
 * Logs operators in and out and answers what the current one may do. The logins by password, by
 * name alone and by id each have their own condition and then meet in loginById, which loads
 * m_user, publishes it and records the login. publish copies id, name and permissions into fields
 * guarded by m_mutex, and the permission checks read that copy, not m_user. init creates the one
 * instance and registers it as the current operator; the destructor withdraws it.
 */
#include "services/authenticationmanager.h"

#include "model/archiveaccess.h"
#include "model/passwordhash.h"
#include "model/user.h"
#include "services/settingsmanager.h"
#include "storage/configmap.h"
#include "storage/database.h"

#include <QDebug>
#include <QQmlEngine>
#include <QSqlError>
#include <QSqlQuery>

using namespace vdx::archive;

namespace {
AuthenticationManager *g_auth = nullptr;

// A failed query gives an empty list, just like a query without rows.
QStringList names(const QString &sql, const QString &context)
{
    QStringList list;
    QSqlQuery q(storage::db());
    if (!run(q, sql, {}, context))
        return list;
    while (q.next())
        list << q.value(0).toString();
    return list;
}
} // namespace

AuthenticationManager::AuthenticationManager(QObject *parent) : QObject(parent), m_user(new User(this)) {}

AuthenticationManager::~AuthenticationManager()
{
    // Both pointers are compared first, so that only this instance's own registration is cleared.
    // Clearing here also covers an instance deleted by its parent instead of by uninit.
    if (vdx::currentOperator() == this)
        vdx::setCurrentOperator(nullptr);
    if (g_auth == this)
        g_auth = nullptr;
}

void AuthenticationManager::init(QObject *parent)
{
    // Removes an earlier instance first, so a repeated init starts with nobody logged in.
    uninit();
    g_auth = new AuthenticationManager(parent);
    vdx::setCurrentOperator(g_auth);
}

void AuthenticationManager::uninit()
{
    delete g_auth;
    g_auth = nullptr;
}

AuthenticationManager *AuthenticationManager::instance()
{
    return g_auth;
}

// Must follow every change to m_user, or the checks go on answering for the previous state. All
// three fields change under one lock, so no reader pairs one operator's id with another's
// permissions.
void AuthenticationManager::publish()
{
    QMutexLocker lock(&m_mutex);
    m_id = m_user->id();
    m_username = m_user->username();
    m_permissions = m_user->getPermissions();
}

// Takes the values as given: it neither reads the operators table nor adds a row to lastlog.
void AuthenticationManager::setLoggedOperator(int id, const QString &username, quint32 permissions)
{
    m_user->setId(id);
    m_user->setUsername(username);
    m_user->setPermissions(permissions);
    publish();
}

bool AuthenticationManager::login(const QString &username, const QString &password)
{
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT id, password FROM operators WHERE username = :username AND active = 1"),
             {{":username", username}}, QStringLiteral("AuthenticationManager::login()")))
        return false;
    bool legacy = false;
    // An unknown name, an inactive operator and a wrong password end alike, and an operator logged
    // in before stays so.
    if (!q.next() || !vdx::password::verify(password, q.value(1).toString(), &legacy)) {
        qDebug() << "Username / password do not match";
        return false;
    }
    const int id = idFromVariant(q.value(0));
    // The condition on the old digest keeps this update from overwriting a password changed since
    // it was read. The login goes on whatever the update's outcome.
    if (legacy) {
        // The old unsalted digest is replaced at its first successful use.
        changedRows(QStringLiteral("UPDATE operators SET password = :password WHERE id = :id AND password = :old"),
                    {{":password", vdx::password::hash(password)}, {":id", id}, {":old", q.value(1).toString()}},
                    QStringLiteral("AuthenticationManager::login() upgrade"));
    }
    return loginById(id);
}

bool AuthenticationManager::loginWithoutPassword(const QString &username)
{
    const SettingsManager *settings = settingsManager();
    const QVariant required =
        settings ? settings->getAdvancedSettingValue(QStringLiteral("require_login_password")) : QVariant(true);
    // Only a valid setting that reads as false lets the login through. Without a settings manager
    // the value is true, and a missing setting is invalid; both refuse.
    if (!required.isValid() || required.toBool())
        return false;
    const int id = firstId(QStringLiteral("SELECT id FROM operators WHERE username = :username AND active = 1"),
                           {{":username", username}}, QStringLiteral("AuthenticationManager::loginWithoutPassword()"));
    if (id == -1) {
        qDebug() << "Invalid username";
        return false;
    }
    return loginById(id);
}

bool AuthenticationManager::login(int id)
{
    // An invalid value reads as false, so automatic login has to be switched on explicitly.
    if (!vdx::configSettingValue(QStringLiteral("AUTO_LOGIN")).toBool()) {
        qDebug() << "Login by id refused: automatic login is off";
        return false;
    }
    return loginById(id);
}

bool AuthenticationManager::loginById(int id)
{
    // A failed load or an inactive operator logs out whoever was logged in before, since m_user
    // may already be overwritten. The id -1 stands for nobody.
    if (!m_user->loadInternal(id) || !m_user->isActive()) {
        m_user->setId(-1);
        publish();
        qDebug() << "User model load failed";
        return false;
    }
    publish();
    logLogin();
    return true;
}

// The outcome is not passed on, so a row that cannot be written does not undo the login.
void AuthenticationManager::logLogin()
{
    QSqlQuery q(storage::db());
    run(q, QStringLiteral("INSERT INTO lastlog (username) VALUES (:username)"), {{":username", m_user->username()}},
        QStringLiteral("AuthenticationManager::logLogin()"));
}

void AuthenticationManager::logout()
{
    m_user->setId(-1);
    publish();
}

bool AuthenticationManager::isFirstLogin() const
{
    return lastLogins().isEmpty();
}

bool AuthenticationManager::isUserAccountPresent() const
{
    QSqlQuery q(storage::db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM operators")) || !q.next()) {
        qDebug() << "Failed to check user count:" << q.lastError().text();
        // An unreadable table must not look like one without accounts, so a failure answers true.
        return true;
    }
    return q.value(0).toInt() > 0;
}

User *AuthenticationManager::getAdminUser(const QString &username) const
{
    // The permissions must equal 15 exactly, while isLoginUserAdmin tests only IsAdmin.
    const int id = firstId(QStringLiteral("SELECT id FROM operators WHERE username = :username AND permissions = 15"),
                           {{":username", username}}, QStringLiteral("AuthenticationManager::getAdminUser()"));
    if (id == -1)
        return nullptr;
    auto *user = new User;
    if (!user->loadInternal(id)) {
        delete user;
        return nullptr;
    }
    // The user has no parent, so the QML engine's garbage collector is made responsible for
    // deleting it.
    QQmlEngine::setObjectOwnership(user, QQmlEngine::JavaScriptOwnership);
    return user;
}

QStringList AuthenticationManager::lastLogins() const
{
    return names(QStringLiteral("SELECT username FROM lastlog ORDER BY lastlog DESC"),
                 QStringLiteral("AuthenticationManager::lastLogins()"));
}

QStringList AuthenticationManager::activeOperators() const
{
    // Written with 1: the archive's engine predates the TRUE keyword.
    return names(QStringLiteral("SELECT username FROM operators WHERE active = 1"),
                 QStringLiteral("AuthenticationManager::activeOperators()"));
}

// Recent logins come first, then active operators who have none. With last = b, x, a, x and active
// = a, b, c, both x go and c is appended: b, a, c.
QVariant AuthenticationManager::usersList() const
{
    const QStringList active = activeOperators();
    const QStringList last = lastLogins();
    QStringList result = last;
    // Walks `last` while changing `result`; an inactive name is met once per entry, so removing
    // one each time removes them all.
    for (const QString &name : last)
        if (!active.contains(name))
            result.removeOne(name);
    for (const QString &name : active)
        if (!result.contains(name))
            result << name;
    return result;
}

// An unknown name, a failed query and a missing hint all give an empty text.
QString AuthenticationManager::getPasswordHint(const QString &username) const
{
    QSqlQuery q(storage::db());
    if (!run(q, QStringLiteral("SELECT password_hint FROM operators WHERE username = :username"),
             {{":username", username}}, QStringLiteral("AuthenticationManager::getPasswordHint()"))
        || !q.next())
        return QString();
    return q.value(0).toString();
}

User *AuthenticationManager::getLoggedUser() const
{
    // The manager keeps ownership, and a later login refills this same object.
    return isLoggedIn() ? m_user : nullptr;
}

bool AuthenticationManager::isLoginUserAdmin(const QString &username) const
{
    const int bits =
        scalarInt(QStringLiteral("SELECT permissions FROM operators WHERE username = :username"),
                  {{":username", username}}, QStringLiteral("AuthenticationManager::isLoggedOutUserAdmin()"));
    // Negative values are excluded before the cast, because quint32(-1) has every bit set and
    // would pass as admin.
    return bits >= 0 && (quint32(bits) & IsAdmin);
}

bool AuthenticationManager::isLoggedIn() const
{
    QMutexLocker lock(&m_mutex);
    return m_id != -1;
}

bool AuthenticationManager::isCurrentLogged(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_id == id;
}

QString AuthenticationManager::username() const
{
    QMutexLocker lock(&m_mutex);
    return m_id != -1 ? m_username : QStringLiteral("anonymous");
}

bool AuthenticationManager::hasBit(quint32 bit) const
{
    QMutexLocker lock(&m_mutex);
    // The id is tested too, so permissions left from an earlier login count for nothing after
    // logout.
    return m_id != -1 && (m_permissions & bit) != 0;
}

bool AuthenticationManager::isAdmin() const
{
    return hasBit(IsAdmin);
}
bool AuthenticationManager::canEditSettings() const
{
    return hasBit(CanEditSettings);
}
bool AuthenticationManager::canReadArchives() const
{
    return hasBit(CanReadArchives);
}
bool AuthenticationManager::canWriteArchives() const
{
    return hasBit(CanWriteArchives);
}

// Answers -1 while nobody is logged in.
int AuthenticationManager::loggedOperatorId() const
{
    QMutexLocker lock(&m_mutex);
    return m_id;
}

quint32 AuthenticationManager::loggedPermissions() const
{
    QMutexLocker lock(&m_mutex);
    return m_permissions;
}
