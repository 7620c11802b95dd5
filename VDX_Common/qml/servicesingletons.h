#pragma once

// The library's service objects as singletons of this module, so that the
// screens name them by type (AuthenticationManager.login(...)) and the tools
// know what they offer. Each engine gets the one object the program (or a
// test in its place) made before the engine first reads it; the engine never
// owns it.

#include "dicom/dicommanager.h"
#include "services/authenticationmanager.h"
#include "services/presetmanager.h"

#include <QtQml/QJSEngine>
#include <QtQml/qqml.h>

class QQmlEngine;

namespace vdx::qmlservices {

// The object lives with its owner (the application, the root context, a
// test), often longer than one engine. Null when nothing was set up: the
// engine then says which singleton is missing.
template<typename Service>
Service *handOver(Service *object)
{
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct ForeignAuthenticationManager
{
    Q_GADGET
    QML_FOREIGN(AuthenticationManager)
    QML_NAMED_ELEMENT(AuthenticationManager)
    QML_SINGLETON

public:
    static AuthenticationManager *create(QQmlEngine *, QJSEngine *)
    {
        return handOver(AuthenticationManager::instance());
    }
};

struct ForeignPresetManager
{
    Q_GADGET
    QML_FOREIGN(PresetManager)
    QML_NAMED_ELEMENT(PresetManager)
    QML_SINGLETON

public:
    static PresetManager *create(QQmlEngine *, QJSEngine *) { return handOver(PresetManager::qmlInstance()); }
};

struct ForeignDicomManager
{
    Q_GADGET
    QML_FOREIGN(DicomManager)
    QML_NAMED_ELEMENT(DicomManager)
    QML_SINGLETON

public:
    static DicomManager *create(QQmlEngine *, QJSEngine *) { return handOver(DicomManager::qmlInstance()); }
};

// The DICOM manager's lists, which the screens read through it.
struct ForeignDicomInstanceModel
{
    Q_GADGET
    QML_FOREIGN(DicomInstanceModel)
    QML_ANONYMOUS
};

struct ForeignDicomPatientModel
{
    Q_GADGET
    QML_FOREIGN(DicomPatientModel)
    QML_ANONYMOUS
};

} // namespace vdx::qmlservices
