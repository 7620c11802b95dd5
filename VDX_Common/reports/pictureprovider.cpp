#include "reports/pictureprovider.h"

#include "storage/database.h"

#include <QMutex>
#include <QPainter>
#include <QQmlEngine>
#include <QSqlQuery>

namespace {

const char *const kTables[] = {"operators", "institutes", "protocols", "tags"};

QString defaultResource(const QString &table)
{
    static const QMap<QString, QString> names{{QStringLiteral("operators"), QStringLiteral("default_operator.png")},
                                              {QStringLiteral("institutes"), QStringLiteral("default_institute.png")},
                                              {QStringLiteral("protocols"), QStringLiteral("default_protocol.png")},
                                              {QStringLiteral("tags"), QStringLiteral("default_tag.png")}};
    return QStringLiteral(":/VDX_Common/images/") + names.value(table);
}

} // namespace

PictureProvider::PictureProvider() : QQuickImageProvider(QQuickImageProvider::Image)
{
    for (const char *t : kTables) {
        const QString table = QLatin1String(t);
        m_tables.insert(table);
        m_defaults.insert(table, QImage(defaultResource(table)));
    }
}

PictureProvider::~PictureProvider() = default;

PictureProvider *PictureProvider::pictureProvider()
{
    static QMutex mutex;
    static PictureProvider *provider = nullptr;
    QMutexLocker lock(&mutex);
    if (!provider)
        provider = new PictureProvider();
    return provider;
}

QImage PictureProvider::requestImage(const QString &id, QSize *, const QSize &requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    const QString table = parts.value(0);
    if (!m_tables.contains(table))
        return QImage();
    if (parts.size() < 2)
        return scaled(m_defaults.value(table), requestedSize);
    QSqlQuery q(storage::db());
    // Only one of the four known table names reaches the statement text.
    q.prepare(QStringLiteral("SELECT picture FROM %1 WHERE id = :id AND picture IS NOT NULL").arg(table));
    q.bindValue(QStringLiteral(":id"), parts.at(1));
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("PictureProvider::requestImage"), q);
        return scaled(m_defaults.value(table), requestedSize);
    }
    if (!q.next())
        return scaled(m_defaults.value(table), requestedSize);
    return scaled(QImage::fromData(q.value(0).toByteArray()), requestedSize);
}

QImage PictureProvider::scaled(const QImage &image, const QSize &requested)
{
    if (!requested.isValid() || requested.isNull())
        return image;
    QSize target = requested;
    QImage result;
    if (requested.width() == 0) {
        result = image.scaledToHeight(requested.height(), Qt::SmoothTransformation);
        target = result.size();
    } else if (requested.height() == 0) {
        result = image.scaledToWidth(requested.width(), Qt::SmoothTransformation);
        target = result.size();
    } else {
        result = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (result.size() == requested)
            return result;
    }
    QImage canvas(target, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    if (!result.isNull()) {
        // Centred on whole pixels, so the picture keeps its sharp edges.
        QPainter painter(&canvas);
        painter.drawImage(QPoint((target.width() - result.width()) / 2, (target.height() - result.height()) / 2),
                          result);
    }
    return canvas;
}

namespace vdx {

void registerPictureProvider(QQmlEngine *engine)
{
    if (engine)
        engine->addImageProvider(QStringLiteral("provider"), PictureProvider::pictureProvider());
}

} // namespace vdx
