#include "services/authenticationmanager.h"

#include <QQmlContext>

namespace {
AuthenticationManager *g_auth = nullptr;
}

AuthenticationManager::AuthenticationManager(QObject *parent) : QObject(parent) {}

AuthenticationManager::~AuthenticationManager()
{
    if (g_auth == this)
        g_auth = nullptr;
}

void AuthenticationManager::init(QObject *parent, QQmlContext *context)
{
    uninit();
    g_auth = new AuthenticationManager(parent);
    if (context)
        context->setContextProperty(QStringLiteral("authenticationManager"), g_auth);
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

void AuthenticationManager::setLoggedOperator(int id, const QString &username, quint32 permissions)
{
    QMutexLocker lock(&m_mutex);
    m_id = id;
    m_username = username;
    m_permissions = permissions;
}

void AuthenticationManager::logout()
{
    QMutexLocker lock(&m_mutex);
    m_id = -1;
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
    return m_id != -1 && (m_permissions & bit) != 0;
}

bool AuthenticationManager::isAdmin() const { return hasBit(IsAdmin); }
bool AuthenticationManager::canEditSettings() const { return hasBit(CanEditSettings); }
bool AuthenticationManager::canReadArchives() const { return hasBit(CanReadArchives); }
bool AuthenticationManager::canWriteArchives() const { return hasBit(CanWriteArchives); }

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
