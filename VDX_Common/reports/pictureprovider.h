#pragma once

#include "vdxcommon_global.h"

#include <QImage>
#include <QMap>
#include <QQuickImageProvider>
#include <QSet>
#include <QString>

class QQmlEngine;

// Serves the stored pictures of operators, institutes, protocols and tags as
// "image://provider/<table>/<row id>", scaled into the requested size, with a
// default picture per table for a row that has none. One instance for the
// process; the QML engine it is added to owns and deletes it.
class VDX_COMMON_EXPORT PictureProvider : public QQuickImageProvider
{
public:
    static PictureProvider *pictureProvider();
    ~PictureProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Scales `image` into `requested`: unchanged for a null or invalid size,
    // to the one given dimension keeping the aspect ratio, or centred on a
    // transparent canvas of exactly the requested size.
    static QImage scaled(const QImage &image, const QSize &requested);

private:
    PictureProvider();

    QMap<QString, QImage> m_defaults;
    QSet<QString> m_tables;
};

namespace vdx {

// Adds the picture provider to `engine` as image provider "provider" (the
// engine takes ownership). VDXCommon::init calls it first, for the host's engine.
VDX_COMMON_EXPORT void registerPictureProvider(QQmlEngine *engine);

} // namespace vdx
