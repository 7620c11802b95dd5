#pragma once

#include <QObject>
#include <QString>

class QQmlApplicationEngine;
class QQmlContext;

// The data root: the first per-user application-local data location with the
// version's first character appended (".../Vendrix5"), as the library's
// storage computes it.
QString appDataDirPath();

// Ties the shared library's start-up and shut-down to the application and
// owns the QML engine for the shut-down.
class VDXInit : public QObject
{
    Q_OBJECT

public:
    explicit VDXInit(QObject *parent) : QObject(parent) {}

public slots:
    // VDXCommon::init on `context`; keeps `engine` for the shut-down.
    void initAllModules(QQmlContext *context, QQmlApplicationEngine *engine);
    // Deletes the engine (every QML object, the image providers, the library's
    // context objects), then closes the library and releases the
    // authentication and settings singletons.
    void uninitAllModules();

private:
    QQmlApplicationEngine *m_engine = nullptr;
};
