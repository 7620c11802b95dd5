#include "documentsupport.h"

#include <QDebug>
#include <QStringList>
#include <QVariant>

namespace vdx::carotid {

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
