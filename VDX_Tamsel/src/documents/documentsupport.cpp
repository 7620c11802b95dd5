#include "documentsupport.h"

#include "model/storedvalue.h"

#include <QDebug>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

namespace vdx::carotid {

bool readStoredProperties(QDataStream &in, QObject *object, const QSet<QByteArray> &absent)
{
    const QMetaObject *meta = object->metaObject();
    QList<QPair<QMetaProperty, QVariant>> read;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isStored() || absent.contains(QByteArray(p.name())))
            continue;
        // Qt's own reader trusts the stream's counts; a crafted file must
        // not reach it.
        QVariant value;
        QString why;
        if (!vdx::readStoredValue(in, p, value, &why)) {
            const bool cut = in.status() == QDataStream::ReadPastEnd;
            qDebug().noquote() << QLatin1String(cut ? "Truncated" : "Refused") + QStringLiteral(" stream data for class ")
                                      + QLatin1String(meta->className()) + QStringLiteral(" at property ")
                                      + QLatin1String(p.name()) + (cut ? QString() : QStringLiteral(": ") + why);
            return false;
        }
        read.append({p, value});
    }
    // Nothing is applied unless every property was read.
    for (const auto &[property, value] : read)
        property.write(object, value);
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
