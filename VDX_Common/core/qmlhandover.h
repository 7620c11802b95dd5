#pragma once

#include <QtQml/QJSEngine>

namespace vdx {

// What a QML singleton's create() hands an engine: an object that lives with
// its owner (the application, a root context, a plug-in, a test), often
// longer than one engine, so the engine must never delete it. Null when
// nothing was set up: the engine then says which singleton is missing.
template<typename Object>
Object *handOverToQml(Object *object)
{
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace vdx
