#pragma once

// Where the walks over a plug-in's screens start: the library's context
// objects over a fresh archive with a logged-in operator who may write, the
// plug-in's row as the plug-in manager writes it on loading, and the plug-in
// published by its own registerProperties, as the program has it.

#include "archivefixture.h"
#include "core/vdx_common.h"
#include "plugin/vdxplugininterface.h"
#include "services/stringsmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlError>
#include <QSqlQuery>

namespace vdxtest {

// Returns the logged-in operator's row id. `owner` keeps the singletons and
// the plug-in object, which the engine never owns.
inline int startPluginWalk(QObject *owner, QQmlEngine *engine, VDXPluginInterface *plugin)
{
    QQmlContext *context = engine->rootContext();
    engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    StringsManager::init(owner, context);
    SettingsManager::init(owner, context);
    AuthenticationManager::init(owner, context);
    VDXCommon::init(context);
    const int op = Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
    Archive::logAs(15, op);
    plugin->setParent(owner);
    QQmlEngine::setObjectOwnership(plugin, QQmlEngine::CppOwnership);
    QSqlQuery known(storage::db());
    known.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, ?, ?)"));
    known.addBindValue(plugin->getPluginUUID().toString(QUuid::WithBraces));
    known.addBindValue(plugin->getPluginCode());
    known.addBindValue(plugin->getPluginVersionNumber());
    if (!known.exec())
        qWarning() << "plug-in row not written:" << known.lastError().text();
    plugin->registerProperties(context);
    return op;
}

} // namespace vdxtest
