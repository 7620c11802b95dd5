#pragma once

// Crafted values and older records of the kind a hostile exchange folder
// carries: counts far beyond the bytes that follow, and types no entity holds.
// Shared by the reader tests and the stream fuzz corpus.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

namespace hostile {

// The type number of an outline in the stream format `v` (the older format
// numbered the GUI types from 64).
inline quint32 polygonTypeId(QDataStream::Version v)
{
    return v < QDataStream::Qt_6_0 ? quint32(QMetaType::QPolygonF - QMetaType::FirstGuiType + 64)
                                   : quint32(QMetaType::QPolygonF);
}

// An outline that claims 2^32 - 1 points and holds one.
inline QByteArray endlessPolygon(QDataStream::Version v)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(v);
    out << polygonTypeId(v) << qint8(0) << quint32(0xFFFFFFFF) << 1.0 << 2.0;
    return bytes;
}

// A bit array of length -1 (the length is 64 bits wide from the Qt 6 format on).
inline QByteArray bitArrayOfLengthMinusOne(QDataStream::Version v)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(v);
    out << quint32(QMetaType::QBitArray) << qint8(0);
    if (v < QDataStream::Qt_6_0)
        out << quint32(0xFFFFFFFF);
    else
        out << qint64(-1);
    out << quint8(0xFF);
    return bytes;
}

// An older record whose first value is `value`: with the endless outline,
// 33 bytes in all.
inline QByteArray olderRecord(quint32 magic, quint32 version, const QByteArray &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version;
    out.writeRawData(value.constData(), int(value.size()));
    return bytes;
}

} // namespace hostile
