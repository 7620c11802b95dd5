#pragma once

#include "model/currentoperator.h"
#include "vdxcommon_global.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class User;

// Knows who is logged in and answers the permission questions the entities
// ask before every load, save and removal. The logged operator is changed on
// the GUI thread and read by jobs on the thread pool, hence the lock around
// the copy of its id and rights. It is the model's answer to who is logged
// in from init() to uninit().
class VDX_COMMON_EXPORT AuthenticationManager : public QObject, public vdx::CurrentOperator
{
    Q_OBJECT
public:
    // Permission bits of an operator, as stored in operators.permissions.
    enum PermissionBit : quint32 {
        IsAdmin = 1,
        CanEditSettings = 2,
        CanReadArchives = 4,
        CanWriteArchives = 8,
    };

    // Creates the singleton under `parent`; the screens read it as
    // `AuthenticationManager` (module VDXCommon).
    static void init(QObject *parent);
    static void uninit();
    static AuthenticationManager *instance();

    // Makes the operator with row `id` the logged one with these permission
    // bits without asking the archive (start-up paths and tests).
    void setLoggedOperator(int id, const QString &username, quint32 permissions);

    Q_INVOKABLE bool login(const QString &username, const QString &password);
    Q_INVOKABLE bool loginWithoutPassword(const QString &username);
    // Only while the installation logs in automatically, and only an active
    // operator.
    Q_INVOKABLE bool login(int id);
    Q_INVOKABLE void logout();
    Q_INVOKABLE bool isFirstLogin() const;
    Q_INVOKABLE bool isUserAccountPresent() const override;
    Q_INVOKABLE User *getAdminUser(const QString &username) const;
    Q_INVOKABLE QVariant usersList() const;
    Q_INVOKABLE QString getPasswordHint(const QString &username) const;
    Q_INVOKABLE User *getLoggedUser() const;
    Q_INVOKABLE QString username() const;
    Q_INVOKABLE bool isLoggedIn() const override;
    Q_INVOKABLE bool isAdmin() const override;
    Q_INVOKABLE bool isCurrentLogged(int id) const;
    Q_INVOKABLE bool isLoginUserAdmin(const QString &username) const;
    Q_INVOKABLE bool canEditSettings() const;
    Q_INVOKABLE bool canReadArchives() const override;
    Q_INVOKABLE bool canWriteArchives() const override;

    QStringList lastLogins() const;
    QStringList activeOperators() const;
    int loggedOperatorId() const override;
    quint32 loggedPermissions() const;

private:
    explicit AuthenticationManager(QObject *parent);
    ~AuthenticationManager() override;
    bool hasBit(quint32 bit) const;
    // Fills the held operator from row `id`; refuses an inactive one.
    bool loginById(int id);
    void logLogin();
    void publish();

    User *m_user = nullptr;
    mutable QMutex m_mutex;
    int m_id = -1;
    QString m_username;
    quint32 m_permissions = 0;
};
