#pragma once

// What the screens' test runners publish in place of the main program's
// plug-in manager: the list and the look-up of one plug-in, loaded from the
// start, and its dashboard icon as image provider "plugins"; and in place of
// its memory release, one that releases nothing but keeps its order of
// screens.

#include "plugin/vdxplugininterface.h"

#include "pluginicons.h"
#include "qmlsingleton.h"

#include <QJSValue>
#include <QUuid>
#include <QtQml/QQmlContext>

class PluginList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList plugins READ plugins CONSTANT)
    // Ready from the start, as the manager of a program logged in by itself.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    explicit PluginList(VDXPluginInterface *plugin) : m_plugin(plugin) {}
    QVariantList plugins() const { return {QVariant::fromValue<QObject *>(m_plugin)}; }
    bool ready() const { return true; }
    Q_INVOKABLE QObject *getPlugin(const QString &uuid) const
    {
        return !uuid.isEmpty() && QUuid(uuid) == m_plugin->getPluginUUID() ? m_plugin : nullptr;
    }

signals:
    void readyChanged();

private:
    VDXPluginInterface *m_plugin;
};

class MemoryReleaseStandIn : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void releaseSoon(bool atRest = false) { Q_UNUSED(atRest) }
    // As the program's: the main window shows its dashboard once the
    // screen it replaces is gone.
    Q_INVOKABLE void whenDeleted(QObject *object, const QJSValue &then)
    {
        const auto call = [then]() mutable { then.call(); };
        if (object)
            connect(object, &QObject::destroyed, this, call, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, call, Qt::QueuedConnection);
    }
};

namespace vdxtest {

// The program's objects (module VendrixShell) for the screens of a runner
// without the program's shell: `plugins` as the plug-in manager, and a
// memory release that releases nothing. The library's document tools still
// look the plug-ins up as the context property "pluginManager".
template<typename List>
void standInShell(QQmlContext *context, List *plugins)
{
    context->setContextProperty(QStringLiteral("pluginManager"), plugins);
    standInSingleton("VendrixShell", "PluginManager", plugins);
    static auto *release = new MemoryReleaseStandIn;
    standInSingleton("VendrixShell", "MemoryRelease", release);
}

} // namespace vdxtest
