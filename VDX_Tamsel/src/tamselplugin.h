#pragma once

#include <QObject>

// The carotid analysis plug-in object. It gains the plug-in interface, its
// documents and screens as those are built; for now it only loads.
class TamselPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "VendrixSuite.VDXPluginInterface")

public:
    explicit TamselPlugin(QObject *parent = nullptr) : QObject(parent) {}
};
