#pragma once

// What a screen of an engine reads under a singleton's type name, for the
// tests that check which object the screens get, and stand-ins under such a
// name for the tests whose process lacks the code that registers the real
// object.

#include "core/qmlhandover.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

namespace vdxtest {

// The object `type` of `module` names in a screen of `engine`; null when the
// screen could not be made (`error` says why) or the singleton is null.
inline QObject *readSingleton(QQmlEngine *engine, const QString &module, const QString &type, QString *error)
{
    QQmlComponent component(engine);
    component.setData(
        QStringLiteral("import QtQml\nimport %1\nQtObject { property QtObject read: %2 }\n").arg(module, type).toUtf8(),
        QUrl());
    std::unique_ptr<QObject> reader(component.create());
    if (!reader) {
        *error = component.errorString();
        return nullptr;
    }
    return reader->property("read").value<QObject *>();
}

// Makes `object` what the screens of the engines made from now on read as the
// singleton `type` of `module` (version 1.0): registered at the first call for
// the class, replaced by the later ones. For a process without the real
// registration; the engines never own the object.
template<typename Object>
void standInSingleton(const char *module, const char *type, Object *object)
{
    static QPointer<Object> current;
    static const bool registered = (qmlRegisterSingletonType<Object>(module, 1, 0, type,
                                                                     [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                                         return vdx::handOverToQml(current.data());
                                                                     }),
                                    true);
    Q_UNUSED(registered)
    current = object;
}

} // namespace vdxtest
