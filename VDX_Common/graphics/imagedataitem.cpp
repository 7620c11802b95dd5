#include "imagedataitem.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QUrl>

namespace {
bool holdsImage(const QVariant& v)
{
    return v.isValid() && v.metaType().id() == QMetaType::QImage && !v.value<QImage>().isNull();
}
} // namespace

ImageDataItem::ImageDataItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_image(QVariant::fromValue(QImage()))
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
}

ImageDataItem::~ImageDataItem() = default;

void ImageDataItem::setImage(QVariant image)
{
    const QVariant old = m_image;
    {
        QMutexLocker locker(&m_lock);
        m_image = holdsImage(image) ? image : QVariant::fromValue(QImage());
    }
    emit imageChanged();
    const QImage a = old.value<QImage>(), b = m_image.value<QImage>();
    if (!a.isNull() && !b.isNull() && a.size() != b.size())
        emit resolutionChanged();
    update();
}

QVariant ImageDataItem::getImage(bool bPreview)
{
    QMutexLocker locker(&m_lock);
    if (bPreview)
        return QVariant::fromValue(m_image.value<QImage>().scaled(100, 100, Qt::KeepAspectRatio,
                                                                  Qt::FastTransformation));
    return m_image;
}

QSize ImageDataItem::resolution() const
{
    const QImage img = m_image.value<QImage>();
    return img.isNull() ? QSize() : img.size();
}

void ImageDataItem::loadImage(QString path)
{
    if (path.startsWith(QLatin1String("file://"))) {
        const QUrl url(path);
        if (!url.isValid() || !url.isLocalFile())
            return;
        path = url.toLocalFile();
    }
    QImage img;
    if (!img.load(path))
        qWarning() << "ImageDataItem::loadImage: cannot read" << path;
    setImage(QVariant::fromValue(img));
}

void ImageDataItem::paint(QPainter* painter)
{
    const QImage img = m_image.value<QImage>();
    if (img.isNull())
        return;
    const int w = int(width()), h = int(height());
    if (w == 0 || h == 0 || img.width() == 0 || img.height() == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const vdx::ZoomView v = vdx::zoomSourceRect(m_zoomCenter, m_zoomFactor, m_scaleFactor, width(),
                                                height(), img.width(), img.height());
    const QRectF target(v.left, v.top, width() - (v.left + v.right), height() - (v.top + v.bottom));
    painter->drawImage(target, img, v.source);
}

vdx::ZoomView vdx::zoomSourceRect(const QPointF& centre, double zoom, double scale, double itemW,
                                  double itemH, double imageW, double imageH)
{
    ZoomView v;
    const double a = imageW / itemW, b = imageH / itemH;
    double sw = imageW, sh = imageH;
    if (a < b)
        sw = b / a * imageW;
    else
        sh = a / b * imageH;
    sw /= zoom;
    sh /= zoom;
    double l = centre.x() - sw / 2, t = centre.y() - sh / 2, r = l + sw, bt = t + sh;
    if (l < 0) {
        v.left = -l;
        l = 0;
    }
    if (t < 0) {
        v.top = -t;
        t = 0;
    }
    if (r > imageW) {
        v.right = r - imageW;
        r = imageW;
    }
    if (bt > imageH) {
        v.bottom = bt - imageH;
        bt = imageH;
    }
    v.source = QRectF(QPointF(l, t), QPointF(r, bt));
    v.left *= zoom * scale;
    v.right *= zoom * scale;
    v.top *= zoom * scale;
    v.bottom *= zoom * scale;
    return v;
}
