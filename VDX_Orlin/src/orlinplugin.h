#pragma once

#include <QObject>

// The flow-mediated-dilation analysis plug-in object. It gains the plug-in interface, its
// documents and screens as those are built; for now it only loads.
class OrlinPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "VendrixSuite.VDXPluginInterface")

public:
    explicit OrlinPlugin(QObject *parent = nullptr) : QObject(parent) {}
};
