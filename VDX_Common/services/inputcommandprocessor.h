#pragma once

#include "vdxcommon_global.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Reads the one command another program may leave in "UI_SHARE" as
// "input_command.txt" (a line of names, a line of values) and deletes it.
class VDX_COMMON_EXPORT InputCommandProcessor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit InputCommandProcessor(QObject *parent = nullptr);
    Q_INVOKABLE QVariantMap processInputCommand();

signals:
    void commandProcessed();
};
