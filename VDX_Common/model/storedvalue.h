#pragma once

#include "vdxcommon_global.h"

#include <QDataStream>
#include <QMetaType>
#include <QPolygonF>
#include <QSet>
#include <QString>
#include <QVariant>

class QMetaProperty;
class QObject;
struct QMetaObject;

// Bounded readers of the values stored in entity streams and exchange files.
//
// The toolkit's own readers trust the file: a list reserves whatever count the
// file claims and a variant loads whatever type id it names. These readers
// check the type id against the types entities hold before loading anything,
// refuse a count or length that the bytes left in the stream cannot hold, and
// read the containers themselves. A refused value leaves the stream status at
// ReadCorruptData (a cut one at ReadPastEnd) and says why.
namespace vdx {

// Reads one stored variant. `declared` is the type the value must have: the
// same type, another plain number (converted when it is applied), or, for a
// declared QVariant, any type an entity holds.
VDX_COMMON_EXPORT bool readStoredValue(QDataStream &in, QMetaType declared, QVariant &value, QString *reason = nullptr);
VDX_COMMON_EXPORT bool readStoredValue(QDataStream &in, const QMetaProperty &property, QVariant &value,
                                       QString *reason = nullptr);

// Reads one value of an older record, which older readers take whatever its
// type (any type an entity holds). A refused or cut value is logged, naming
// the class and the value's place in the record (`field`), and answers false.
VDX_COMMON_EXPORT bool readOlderValue(QDataStream &in, QVariant &value, const QMetaObject &meta, const char *field);

// Lets values of a user type through; its stream operator must itself read
// through the bounded readers below.
VDX_COMMON_EXPORT void acceptStoredType(QMetaType type);

// Whether `count` items of at least `itemBytes` bytes each can still follow
// in the stream (always true on a sequential device, which is read item by
// item and so stays bounded by what actually arrives).
VDX_COMMON_EXPORT bool countFits(const QDataStream &in, quint64 count, quint64 itemBytes);

// The bytes one streamed double takes at the stream's precision.
VDX_COMMON_EXPORT int streamedRealSize(const QDataStream &in);

// Turns the variants that older screens stored as script values back into the
// plain variants they hold, in place: the variant's header, the script
// value's type name and its flag are dropped.
VDX_COMMON_EXPORT void unwrapScriptValues(QByteArray &bytes);

VDX_COMMON_EXPORT void readString(QDataStream &in, QString &s);
VDX_COMMON_EXPORT void readBytes(QDataStream &in, QByteArray &b);
VDX_COMMON_EXPORT void readPolygon(QDataStream &in, QPolygonF &polygon);
VDX_COMMON_EXPORT void readVariantList(QDataStream &in, QVariantList &list);

// Reader of an older exchange stream: one variant per stored property of
// `object`, in meta-object order from objectName on, except the `absent`
// ones. False at the first value that cannot be read, and then no property is
// changed.
VDX_COMMON_EXPORT bool readStoredProperties(QDataStream &in, QObject *object, const QSet<QByteArray> &absent);

} // namespace vdx
