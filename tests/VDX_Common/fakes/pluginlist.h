#pragma once

// What the screens' test runners publish in place of the main program's
// plug-in manager: the list and the look-up of one plug-in, and its
// dashboard icon as image provider "plugins".

#include "plugin/vdxplugininterface.h"

#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>
#include <QUuid>

class PluginIcons : public QQuickImageProvider
{
public:
    PluginIcons() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x11, 0x22, 0x33));
        if (size)
            *size = image.size();
        return image;
    }
};

class PluginList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList plugins READ plugins CONSTANT)
public:
    explicit PluginList(VDXPluginInterface *plugin) : m_plugin(plugin) {}
    QVariantList plugins() const { return {QVariant::fromValue<QObject *>(m_plugin)}; }
    Q_INVOKABLE QObject *getPlugin(const QString &uuid) const
    {
        return !uuid.isEmpty() && QUuid(uuid) == m_plugin->getPluginUUID() ? m_plugin : nullptr;
    }

private:
    VDXPluginInterface *m_plugin;
};
