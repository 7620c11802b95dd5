/*
 * Computes the data root path and brackets the shared library's life: the engine handed over at
 * initialisation is deleted first at shut-down.
 */
#include "vdxinit.h"

#include "core/vdx_common.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/version.h"

#include <QDebug>
#include <QQmlApplicationEngine>
#include <QStandardPaths>

QString appDataDirPath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation);
    return (locations.isEmpty() ? QString() : locations.first()) + vdx::softwareVersion().left(1);
}

void VDXInit::initAllModules(QQmlContext *context, QQmlApplicationEngine *engine)
{
    VDXCommon::init(context);
    m_engine = engine;
}

void VDXInit::uninitAllModules()
{
    // The engine goes before the library and the singletons, so that its QML objects are destroyed
    // while these still exist.
    if (m_engine) {
        delete m_engine;
        m_engine = nullptr;
    }
    VDXCommon::uninit();
    AuthenticationManager::uninit();
    SettingsManager::uninit();
    qDebug() << "uninitAllModules DONE";
}
