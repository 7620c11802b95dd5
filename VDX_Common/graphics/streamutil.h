#pragma once

#include "model/storedvalue.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>

namespace vdx {

namespace detail {

inline quint64 streamedItemBytes(const QDataStream &in, const double *)
{
    return quint64(streamedRealSize(in));
}

// Type id and null flag at least.
inline quint64 streamedItemBytes(const QDataStream &, const QVariant *)
{
    return 5;
}

inline void readItem(QDataStream &in, double &value)
{
    in >> value;
}

inline void readItem(QDataStream &in, QVariant &value)
{
    readStoredValue(in, QMetaType::fromType<QVariant>(), value);
}

} // namespace detail

// Reads a list the way the toolkit's own container reader does, so stored
// lists inside our records behave exactly like plain lists: the list is
// cleared, a 32-bit count is read, and a failing element empties the list.
// Unlike the toolkit's reader it refuses a count the bytes left cannot hold
// (before allocating anything) and reads variants through the bounded reader.
// A status already set before the list survives.
template<typename T>
void readList(QDataStream &in, QList<T> &list)
{
    const QDataStream::Status before = in.status();
    if (!in.device() || !in.device()->isTransactionStarted())
        in.resetStatus();
    list.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() == QDataStream::Ok) {
        if (!countFits(in, count, detail::streamedItemBytes(in, static_cast<const T *>(nullptr)))) {
            in.setStatus(QDataStream::ReadCorruptData);
        } else {
            for (quint32 i = 0; i < count; ++i) {
                T value;
                detail::readItem(in, value);
                if (in.status() != QDataStream::Ok) {
                    list.clear();
                    break;
                }
                list.append(value);
            }
        }
    }
    if (before != QDataStream::Ok) {
        in.resetStatus();
        in.setStatus(before);
    }
}

} // namespace vdx
