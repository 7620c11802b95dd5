#pragma once

// The plug-ins' icon provider ("image://plugins/...") of the screen tests:
// one plain square for every plug-in.

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>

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
