#include "shelltest.h"

#include "model/passwordhash.h"
#include "model/user.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSqlQuery>
#include <QTest>

void ShellTest::clearOperators()
{
    AuthenticationManager::instance()->logout();
    QSqlQuery q(storage::db());
    q.exec(QStringLiteral("DELETE FROM lastlog"));
    q.exec(QStringLiteral("DELETE FROM operators"));
    q.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'operators'"));
    QFile::remove(SettingsManager::generalSettingsPath());
    QFile::remove(SettingsManager::advancedSettingsPath());
}

namespace {

// The stored form of `password`, made once a run for each password: a stored
// form takes the slow digest (a third of a second), and the suites store the
// same few passwords for operator after operator, where one salted form
// serves every one of them as well as a fresh one each.
QString storedPassword(const QString &password)
{
    static QHash<QString, QString> made;
    auto it = made.find(password);
    if (it == made.end())
        it = made.insert(password, vdx::password::hash(password));
    return it.value();
}

} // namespace

int ShellTest::addOperator(const QString &username, const QString &password, int permissions, bool active,
                           const QString &hint)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, password, password_hint, "
                             "permissions, active, creation_date, modification_date) VALUES ('X1', ?, 'First', 'Last', "
                             "?, ?, ?, ?, '2024-01-01', '2024-01-01')"));
    q.addBindValue(username);
    q.addBindValue(storedPassword(password));
    q.addBindValue(hint);
    q.addBindValue(permissions);
    q.addBindValue(active);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

void ShellTest::removeOperator(int id)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("DELETE FROM operators WHERE id = ?"));
    q.addBindValue(id);
    q.exec();
}

int ShellTest::operatorPermissions(const QString &username) const
{
    return operatorField(username, QStringLiteral("permissions")).toInt();
}

QString ShellTest::operatorField(const QString &username, const QString &column) const
{
    static const QStringList known = {"permissions", "first_name", "last_name", "password_hint", "active", "id"};
    if (!known.contains(column))
        return QStringLiteral("<unknown column>");
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT %1 FROM operators WHERE username = ?").arg(column));
    q.addBindValue(username);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

void ShellTest::setConfig(const QVariantMap &config)
{
    QFile f(SettingsManager::configFilePath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(QJsonObject::fromVariantMap(config)).toJson());
    f.close();
    settingsManager()->loadSettingsFromJson();
}

void ShellTest::setRequirePassword(bool required)
{
    AuthenticationManager *auth = AuthenticationManager::instance();
    const int id = auth->loggedOperatorId();
    const quint32 permissions = auth->loggedPermissions();
    const QString name = auth->username();
    auth->setLoggedOperator(1, QStringLiteral("test"), AuthenticationManager::IsAdmin);
    QVariantMap advanced = settingsManager()->getAdvancedSettings();
    advanced.insert(QStringLiteral("require_login_password"), required);
    settingsManager()->setAdvancedSettings(advanced);
    if (id == -1)
        auth->logout();
    else
        auth->setLoggedOperator(id, name, permissions);
}

QString ShellTest::resetCodeFor(const QString &username) const
{
    std::unique_ptr<User> user(AuthenticationManager::instance()->getAdminUser(username));
    return user ? user->getResetCode() : QString();
}

void ShellTest::key(QObject *window, int key, int modifiers)
{
    if (auto *w = qobject_cast<QWindow *>(window))
        QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

void ShellTest::type(QObject *window, const QString &text)
{
    if (auto *w = qobject_cast<QWindow *>(window)) {
        for (const QChar c : text)
            QTest::keyClick(w, c.toLatin1());
    }
}

bool ShellTest::grab(QObject *window, const QString &name)
{
    const QString out = qEnvironmentVariable("VDX_SCREENS_OUT");
    auto *w = qobject_cast<QQuickWindow *>(window);
    if (out.isEmpty() || !w)
        return false;
    QDir().mkpath(out);
    return w->grabWindow().save(QDir(out).filePath(name + QStringLiteral(".png")));
}
