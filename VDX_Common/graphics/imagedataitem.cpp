/*
 * Keeps one QImage inside a QVariant and paints the part of it that the zoom state selects. Images
 * come in through setImage(), directly or from loadImage(), which also announces the change and
 * asks for a repaint. What is stored is a QImage at all times, possibly a null one, so the readers
 * can unwrap it without checking the type.
 */
#include "imagedataitem.h"

#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QUrl>

namespace {
bool holdsImage(const QVariant &v)
{
    // The stored type must be exactly QImage; a variant that could merely be converted to one is
    // refused.
    return v.isValid() && v.metaType().id() == QMetaType::QImage && !v.value<QImage>().isNull();
}
} // namespace

ImageDataItem::ImageDataItem(QQuickItem *parent) : QQuickPaintedItem(parent), m_image(QVariant::fromValue(QImage()))
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
}

ImageDataItem::~ImageDataItem() = default;

void ImageDataItem::setImage(QVariant image)
{
    const QVariant old = m_image;
    {
        QMutexLocker locker(&m_lock);
        // Anything that is not a usable image becomes a null QImage, which clears the display.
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
    // The preview keeps the aspect ratio within 100 by 100: a 400x200 image comes back as 100x50.
    if (bPreview)
        return QVariant::fromValue(
            m_image.value<QImage>().scaled(100, 100, Qt::KeepAspectRatio, Qt::FastTransformation));
    return m_image;
}

QSize ImageDataItem::resolution() const
{
    const QImage img = m_image.value<QImage>();
    // No image gives an invalid QSize (-1, -1), not the 0x0 that a null QImage reports.
    return img.isNull() ? QSize() : img.size();
}

void ImageDataItem::loadImage(QString path)
{
    // Accepts a plain path or a file URL; a URL that is not a valid local one returns here and
    // leaves the current image in place.
    if (path.startsWith(QLatin1String("file://"))) {
        const QUrl url(path);
        if (!url.isValid() || !url.isLocalFile())
            return;
        path = url.toLocalFile();
    }
    QImage img;
    if (!img.load(path))
        qWarning() << "ImageDataItem::loadImage: cannot read" << path;
    // Reached after a failed load as well: the null image then replaces the old one, so the
    // display goes blank.
    setImage(QVariant::fromValue(img));
}

void ImageDataItem::paint(QPainter *painter)
{
    const QImage img = m_image.value<QImage>();
    if (img.isNull())
        return;
    const int w = int(width()), h = int(height());
    if (w == 0 || h == 0 || img.width() == 0 || img.height() == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    double left, right, top, bottom;
    const QRectF source = m_zoom.sourceRect(width(), height(), img.width(), img.height(), left, right, top, bottom);
    // The zoom hands back margins around the picture. With a width of 200 and margins of 10 left
    // and right, the image is drawn 180 wide from x = 10.
    const QRectF target(left, top, width() - (left + right), height() - (top + bottom));
    painter->drawImage(target, img, source);
}
