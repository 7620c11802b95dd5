#pragma once

#include "vdxcommon_global.h"

#include <QMutex>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariant>

// Shows an image held in a variant with zoom and pan; hands the current image
// (or a small preview) back to the screens.
class VDX_COMMON_EXPORT ImageDataItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QSize resolution READ resolution NOTIFY resolutionChanged)
    Q_PROPERTY(QPointF zoomCenter MEMBER m_zoomCenter)
    Q_PROPERTY(double zoomFactor MEMBER m_zoomFactor)
    Q_PROPERTY(double scaleFactor MEMBER m_scaleFactor)

public:
    explicit ImageDataItem(QQuickItem* parent = nullptr);
    ~ImageDataItem() override;

    void paint(QPainter* painter) override;

    QVariant image() const { return m_image; }
    void setImage(QVariant image);
    Q_INVOKABLE QVariant getImage(bool bPreview = false);
    Q_INVOKABLE void loadImage(QString path);
    QSize resolution() const;

signals:
    void imageChanged();
    void resolutionChanged();

private:
    QVariant m_image;
    QMutex m_lock;
    QPointF m_zoomCenter;
    double m_zoomFactor = 1.0;
    double m_scaleFactor = 1.0;
};

namespace vdx {
// Visible part of an image shown in an item with zoom and pan: the source
// rectangle in image pixels and the margins left, right, top, bottom in item
// pixels.
struct ZoomView {
    QRectF source;
    double left = 0, right = 0, top = 0, bottom = 0;
};
VDX_COMMON_EXPORT ZoomView zoomSourceRect(const QPointF& centre, double zoom, double scale,
                                          double itemW, double itemH, double imageW, double imageH);
} // namespace vdx
