#pragma once

#include <QDataStream>
#include <QIODevice>
#include <QList>

namespace vdx {

// Reads a list the way the toolkit's own container reader does, so stored
// lists inside our records behave exactly like plain lists: the list is
// cleared, a 32-bit count is read, and a failing element empties the list.
// A status already set before the list survives.
template <typename T>
void readList(QDataStream& in, QList<T>& list)
{
    const QDataStream::Status before = in.status();
    if (!in.device() || !in.device()->isTransactionStarted())
        in.resetStatus();
    list.clear();
    quint32 count = 0;
    in >> count;
    if (in.status() == QDataStream::Ok) {
        for (quint32 i = 0; i < count; ++i) {
            T value;
            in >> value;
            if (in.status() != QDataStream::Ok) {
                list.clear();
                break;
            }
            list.append(value);
        }
    }
    if (before != QDataStream::Ok) {
        in.resetStatus();
        in.setStatus(before);
    }
}

} // namespace vdx
