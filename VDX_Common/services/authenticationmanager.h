#pragma once

#include "vdxcommon_global.h"

#include <QMutex>
#include <QObject>
#include <QString>

class QQmlContext;

// Knows who is logged in and answers the permission questions the entities
// ask before every load, save and removal. The logged operator is changed on
// the GUI thread and read by jobs on the thread pool, hence the lock.
class VDX_COMMON_EXPORT AuthenticationManager : public QObject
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

    static void init(QObject *parent, QQmlContext *context);
    static void uninit();
    static AuthenticationManager *instance();

    // Makes the operator with row `id` the logged one with these permission
    // bits; the login operations build on this.
    void setLoggedOperator(int id, const QString &username, quint32 permissions);
    Q_INVOKABLE void logout();

    Q_INVOKABLE bool isLoggedIn() const;
    Q_INVOKABLE bool isCurrentLogged(int id) const;
    Q_INVOKABLE QString username() const;
    Q_INVOKABLE bool isAdmin() const;
    Q_INVOKABLE bool canEditSettings() const;
    Q_INVOKABLE bool canReadArchives() const;
    Q_INVOKABLE bool canWriteArchives() const;
    int loggedOperatorId() const;
    quint32 loggedPermissions() const;

private:
    explicit AuthenticationManager(QObject *parent);
    ~AuthenticationManager() override;
    bool hasBit(quint32 bit) const;

    mutable QMutex m_mutex;
    int m_id = -1;
    QString m_username;
    quint32 m_permissions = 0;
};
