#pragma once

// What the screens' Qt Quick Tests cannot do from QML: seed and clear the
// archive's operators, change the configuration, ask for the reset code the
// support service would send, send keys to the main window and save its
// picture. Published as "shellTest".

#include <QObject>
#include <QString>
#include <QVariantMap>

class ShellTest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // No operators (the next one gets id 1), no login history, default
    // settings, nobody logged in.
    Q_INVOKABLE void clearOperators();
    // An operator with a stored password digest; its row id.
    Q_INVOKABLE int addOperator(const QString &username, const QString &password, int permissions, bool active = true,
                                const QString &hint = QString());
    Q_INVOKABLE void removeOperator(int id);
    Q_INVOKABLE int operatorPermissions(const QString &username) const;
    Q_INVOKABLE QString operatorField(const QString &username, const QString &column) const;
    // Writes "config.json" with `config` and reloads the configuration map.
    Q_INVOKABLE void setConfig(const QVariantMap &config);
    Q_INVOKABLE void setRequirePassword(bool required);
    // The code the support service computes for the administrator's user code.
    Q_INVOKABLE QString resetCodeFor(const QString &username) const;
    Q_INVOKABLE void key(QObject *window, int key, int modifiers = 0);
    Q_INVOKABLE void type(QObject *window, const QString &text);
    // Saves the window's picture as "<VDX_SCREENS_OUT>/<name>.png"; false when no folder is set.
    Q_INVOKABLE bool grab(QObject *window, const QString &name);
};
