#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// What the three carotid documents share beside their base class.
namespace vdx::carotid {

// Stores `value` when it differs from `member`; true when it did.
template<typename T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

// Saves a frame with the format its file name gives (the documents' own
// study pictures); false when it cannot be written.
bool saveDocumentImage(const QImage &image, const QString &path);

// Every cell followed by `sep` (the last one too), without a line end.
QString cellsFollowed(const QStringList &cells, char sep);

} // namespace vdx::carotid
