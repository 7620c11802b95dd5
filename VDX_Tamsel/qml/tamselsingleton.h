#pragma once

// The plug-in object as the singleton `CAR` of this plug-in's module
// VDX_Tamsel, so that the screens name it by type and the tools check what
// they read of it against the class. Each engine gets the object whose
// registerProperties ran on its context (none before); the engine never owns
// it.

#include "core/qmlhandover.h"
#include "vdxtamsel.h"

#include <QtQml/qqml.h>

class QQmlEngine;

struct ForeignTamsel
{
    Q_GADGET
    QML_FOREIGN(VDXTamsel)
    QML_NAMED_ELEMENT(CAR)
    QML_SINGLETON

public:
    static VDXTamsel *create(QQmlEngine *engine, QJSEngine *)
    {
        return vdx::handOverToQml(VDXPluginInterface::publishedTo<VDXTamsel>(engine));
    }
};
