#pragma once

// The program's own objects as singletons of module VendrixShell, so that the
// program's screens name them by type (PluginManager.getPlugin(...)) and the
// tools know what they offer. Each engine gets the plug-in manager made for
// it and its own memory release; the engine never owns them. A test of the
// screens without the program's shell registers stand-ins under the same
// names.

#include "memoryrelease.h"
#include "pluginmanager.h"

#include "core/qmlhandover.h"

#include <QtQml/qqml.h>

class QQmlEngine;

struct ForeignPluginManager
{
    Q_GADGET
    QML_FOREIGN(PluginManager)
    QML_NAMED_ELEMENT(PluginManager)
    QML_SINGLETON

public:
    static PluginManager *create(QQmlEngine *engine, QJSEngine *)
    {
        return vdx::handOverToQml(PluginManager::publishedTo(engine));
    }
};

struct ForeignMemoryRelease
{
    Q_GADGET
    QML_FOREIGN(MemoryRelease)
    QML_NAMED_ELEMENT(MemoryRelease)
    QML_SINGLETON

public:
    static MemoryRelease *create(QQmlEngine *engine, QJSEngine *)
    {
        return vdx::handOverToQml(MemoryRelease::of(engine));
    }
};

// Registers module VendrixShell once per process; the plug-in manager and
// the memory release call it before the first screen imports the module.
void registerShellQmlTypes();
