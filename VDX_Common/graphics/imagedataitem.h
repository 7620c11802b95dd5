/*
 * Declares a painted item whose image is exchanged with QML as a QVariant, while the zoom centre,
 * zoom factor and scale pass straight through to one ViewportZoom. paint() asks that object which
 * part of the image to show and where, so the item keeps no view geometry of its own.
 */
#pragma once

#include "graphics/viewportzoom.h"
#include "vdxcommon_global.h"

#include <QMutex>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Shows an image held in a variant with zoom and pan; hands the current image
// (or a small preview) back to the screens.
class VDX_COMMON_EXPORT ImageDataItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QSize resolution READ resolution NOTIFY resolutionChanged)
    Q_PROPERTY(QPointF zoomCenter READ zoomCenter WRITE setZoomCenter)
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor)

public:
    explicit ImageDataItem(QQuickItem *parent = nullptr);
    ~ImageDataItem() override;

    void paint(QPainter *painter) override;

    QVariant image() const { return m_image; }
    void setImage(QVariant image);
    // With bPreview a reduced copy is returned, otherwise the stored variant at full size.
    Q_INVOKABLE QVariant getImage(bool bPreview = false);
    Q_INVOKABLE void loadImage(QString path);
    QSize resolution() const;
    QPointF zoomCenter() const { return m_zoom.center(); }
    void setZoomCenter(const QPointF &center) { m_zoom.setCenter(center); }
    double zoomFactor() const { return m_zoom.zoom(); }
    void setZoomFactor(double zoom) { m_zoom.setZoom(zoom); }
    double scaleFactor() const { return m_zoom.scale(); }
    void setScaleFactor(double scale) { m_zoom.setScale(scale); }

signals:
    void imageChanged();
    void resolutionChanged();

private:
    // Wraps a QImage from construction on, null while there is nothing to show.
    QVariant m_image;
    // Held while setImage() replaces the variant and while getImage() reads or scales it.
    QMutex m_lock;
    ViewportZoom m_zoom;
};
