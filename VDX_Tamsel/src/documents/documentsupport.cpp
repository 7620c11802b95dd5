#include "documentsupport.h"

#include <QDebug>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

namespace vdx::carotid {

bool readStoredProperties(QDataStream &in, QObject *object, const QSet<QByteArray> &absent)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isStored() || absent.contains(QByteArray(p.name())))
            continue;
        QVariant value;
        in >> value;
        if (in.status() != QDataStream::Ok) {
            qDebug().noquote() << QStringLiteral("Truncated stream data for class ") + QLatin1String(meta->className())
                                      + QStringLiteral(" at property ") + QLatin1String(p.name());
            return false;
        }
        p.write(object, value);
    }
    return true;
}

bool saveDocumentImage(const QImage &image, const QString &path)
{
    qDebug().noquote() << QStringLiteral("saving image at location: ") + path;
    return image.save(path);
}

QString cellsFollowed(const QStringList &cells, char sep)
{
    QString text;
    for (const QString &c : cells)
        text += c + QLatin1Char(sep);
    return text;
}

} // namespace vdx::carotid
