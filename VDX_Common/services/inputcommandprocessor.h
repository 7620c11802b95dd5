#pragma once

#include "vdxcommon_global.h"

#include <QObject>
#include <QVariantMap>

// Reads the one command another program may leave in "UI_SHARE" as
// "input_command.txt" (a line of names, a line of values) and deletes it.
class VDX_COMMON_EXPORT InputCommandProcessor : public QObject
{
    Q_OBJECT
public:
    explicit InputCommandProcessor(QObject *parent = nullptr);
    Q_INVOKABLE QVariantMap processInputCommand();

signals:
    void commandProcessed();
};
