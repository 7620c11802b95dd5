#pragma once

// What the review popup's walks need beside a plug-in's own fixture: popups
// found by name, the whole window saved as a picture, and where pictures go.
#include "archivefixture/pluginwalk.h"

#include <QObject>

class PopupTools : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Popups are QObject children of what made them: the tests' findChild,
    // which walks the item tree, does not reach them.
    Q_INVOKABLE QObject *findObject(QObject *root, const QString &name) const
    {
        return root ? root->findChild<QObject *>(name) : nullptr;
    }
    Q_INVOKABLE bool grabWindow(QObject *item, const QString &path) const { return vdxtest::grabWindow(item, path); }
    Q_INVOKABLE QString shotsDir() const { return vdxtest::walkShotsDir(); }
    Q_INVOKABLE void logAs(int permissions) const { vdxtest::Archive::logAs(quint32(permissions), op); }
    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }

    int op = -1;
};
