#pragma once

// Where the walks over a plug-in's screens start: the library's context
// objects over a fresh archive with a logged-in operator who may write, the
// plug-in's row as the plug-in manager writes it on loading, and the plug-in
// published by its own registerProperties, as the program has it.

#include "archivefixture.h"
#include "core/vdx_common.h"
#include "model/stringsmanager.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "plugin/vdxplugininterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QPointer>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace vdxtest {

// The library's context objects over the fresh archive and a logged-in
// operator who may write; returns the operator's row id. `owner` keeps the
// singletons.
inline int startWalkWorld(QObject *owner, QQmlEngine *engine)
{
    QQmlContext *context = engine->rootContext();
    engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
    StringsManager::init(owner);
    SettingsManager::init(owner);
    AuthenticationManager::init(owner);
    VDXCommon::init(context);
    const int op = Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
    Archive::logAs(15, op);
    return op;
}

// The plug-in's icon at "image://plugins/<uuid>", as the program's plug-in
// manager hands it to the application icons and cards.
class WalkPluginIcons : public QQuickImageProvider
{
public:
    explicit WalkPluginIcons(VDXPluginInterface *plugin)
        : QQuickImageProvider(QQuickImageProvider::Image), m_plugin(plugin)
    {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        if (!m_plugin
            || QUuid::fromString(QUrl::fromPercentEncoding(id.toUtf8()).trimmed()) != m_plugin->getPluginUUID())
            return QImage();
        QImage icon = m_plugin->getPluginDashboardIcon();
        if (requestedSize.width() > 0 && requestedSize.height() > 0)
            icon = icon.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size)
            *size = icon.size();
        return icon;
    }

private:
    QPointer<VDXPluginInterface> m_plugin;
};

// The plug-in's row as the plug-in manager writes it on loading, the plug-in
// published by its own registerProperties and its icon. `owner` keeps the
// plug-in object, which the engine never owns.
inline void publishPlugin(QObject *owner, QQmlEngine *engine, VDXPluginInterface *plugin)
{
    plugin->setParent(owner);
    QQmlEngine::setObjectOwnership(plugin, QQmlEngine::CppOwnership);
    QSqlQuery known(storage::db());
    known.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (?, ?, ?)"));
    known.addBindValue(plugin->getPluginUUID().toString(QUuid::WithBraces));
    known.addBindValue(plugin->getPluginCode());
    known.addBindValue(plugin->getPluginVersionNumber());
    if (!known.exec())
        qWarning() << "plug-in row not written:" << known.lastError().text();
    plugin->registerProperties(engine->rootContext());
    if (!engine->imageProvider(QStringLiteral("plugins")))
        engine->addImageProvider(QStringLiteral("plugins"), new WalkPluginIcons(plugin));
}

// Both of the above for one plug-in; returns the logged-in operator's row id.
inline int startPluginWalk(QObject *owner, QQmlEngine *engine, VDXPluginInterface *plugin)
{
    const int op = startWalkWorld(owner, engine);
    publishPlugin(owner, engine, plugin);
    return op;
}

// A new, unsaved study of `plugin` by the operator `op` for a fresh patient
// (the `n`th of the walk).
inline StudyEntity *newWalkStudy(QObject *parent, VDXPluginInterface *plugin, int op, int n, const QString &first,
                                 const QString &last)
{
    const int patient = Archive::addPatient(QStringLiteral("P-%1").arg(n), first, last);
    auto *study = new StudyEntity(parent);
    study->setPluginUUID(plugin->getPluginUUID().toString(QUuid::WithBraces));
    study->setPatientId(patient);
    study->setCreatorId(op);
    study->setLastModifierId(op);
    return study;
}

// The stored document `id` read into a new object of `type` kept by
// `parent`, or null when it cannot be read.
inline StudyDocument *readWalkDocument(QObject *parent, VDXPluginInterface *plugin, const QString &type, int id)
{
    StudyDocument *doc = plugin->createPluginStudyDocument(type);
    if (!doc)
        return nullptr;
    doc->setParent(parent);
    return doc->load(id) ? doc : nullptr;
}

// Where a walk leaves its pictures (VDX_WALK_OUT, made on first use), or
// empty for none.
inline QString walkShotsDir()
{
    const QString dir = qEnvironmentVariable("VDX_WALK_OUT");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

// The whole window of `item` as the operator sees it, popups included (an
// item's own grab leaves them out), saved as `path`.
inline bool grabWindow(QObject *item, const QString &path)
{
    auto *quickItem = qobject_cast<QQuickItem *>(item);
    if (!quickItem || !quickItem->window())
        return false;
    return quickItem->window()->grabWindow().save(path);
}

// What a walk runner over one plug-in sets up once the engine exists: a fresh
// data root, the world above with a new `Plugin`, and a `WalkFixture`
// (constructed from the media folder and the plug-in, told the operator) as
// the context's "fixture". A runner's Setup calls setUp from its
// qmlEngineAvailable.
template<class Plugin, class WalkFixture>
class PluginWalkWorld
{
public:
    void setUp(QObject *owner, QQmlEngine *engine)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<FreshDataRoot>();
        plugin = new Plugin;
        const int op = startPluginWalk(owner, engine, plugin);
        fixture = new WalkFixture(m_root->home() + QStringLiteral("/media"), plugin);
        fixture->setParent(owner);
        fixture->op = op;
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture);
    }
    QString home() const { return m_root ? m_root->home() : QString(); }

    Plugin *plugin = nullptr;
    WalkFixture *fixture = nullptr;

private:
    std::unique_ptr<FreshDataRoot> m_root;
};

} // namespace vdxtest
