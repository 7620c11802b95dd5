#pragma once

// The plug-in object as the singleton `FMD` of this plug-in's module
// VDX_Orlin, so that the screens name it by type and the tools check what
// they read of it against the class. Each engine gets the object whose
// registerProperties ran on its context (none before); the engine never owns
// it.

#include "core/qmlhandover.h"
#include "vdxorlin.h"

#include <QtQml/qqml.h>

class QQmlEngine;

struct ForeignOrlin
{
    Q_GADGET
    QML_FOREIGN(VDXOrlin)
    QML_NAMED_ELEMENT(FMD)
    QML_SINGLETON

public:
    static VDXOrlin *create(QQmlEngine *engine, QJSEngine *)
    {
        return vdx::handOverToQml(VDXPluginInterface::publishedTo<VDXOrlin>(engine));
    }
};
