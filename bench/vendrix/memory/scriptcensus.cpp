#include "scriptcensus.h"

#include <QQmlEngine>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4heap_p.h>
#include <QtQml/private/qv4mm_p.h>
#include <QtQml/private/qv4mmdefs_p.h>
#include <QtQml/private/qv4vtable_p.h>

#include <algorithm>
#include <bit>

namespace scriptcensus {

namespace {

// The live values of one chunk by kind; the number of slots they take.
qint64 countChunk(QV4::Chunk *chunk, QHash<QString, qint64> &byKind)
{
    using QV4::Chunk;
    qint64 used = 0;
    QV4::HeapItem *base = chunk->realBase();
    for (uint i = 0; i < Chunk::EntriesInBitmap; ++i) {
        for (quintptr bits = chunk->objectBitmap[i]; bits; bits &= bits - 1) {
            QV4::HeapItem *item = base + i * Chunk::Bits + std::countr_zero(bits);
            QV4::Heap::Base *value = *item;
            const QV4::VTable *vtable = value->internalClass ? value->internalClass->vtable : nullptr;
            byKind[QString::fromLatin1(vtable && vtable->className ? vtable->className : "?")] += 1;
        }
        used += std::popcount(chunk->objectBitmap[i] | chunk->extendsBitmap[i]);
    }
    return used;
}

} // namespace

Figures take(QQmlEngine *engine)
{
    Figures f;
    QV4::MemoryManager *mm = engine->handle()->memoryManager;
    for (QV4::Chunk *chunk : mm->blockAllocator.chunks) {
        ++f.chunks;
        if (countChunk(chunk, f.valuesByKind) * 10 <= QV4::Chunk::AvailableSlots)
            ++f.sparseChunks;
    }
    QHash<QString, qint64> classes;
    for (QV4::Chunk *chunk : mm->icAllocator.chunks) {
        ++f.classChunks;
        countChunk(chunk, classes);
    }
    for (auto it = classes.cbegin(); it != classes.cend(); ++it)
        f.valuesByKind[QStringLiteral("(class) ") + it.key()] += it.value();
    f.hugeItems = qint64(mm->hugeItemAllocator.chunks.size());
    return f;
}

QString growth(const Figures &before, const Figures &after, int top)
{
    QList<QPair<qint64, QString>> grown;
    for (auto it = after.valuesByKind.cbegin(); it != after.valuesByKind.cend(); ++it) {
        const qint64 more = it.value() - before.valuesByKind.value(it.key());
        if (more != 0)
            grown.append({more, it.key()});
    }
    std::sort(grown.begin(), grown.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QString text = QStringLiteral("  chunks %1 -> %2 (of them at most a tenth full %3 -> %4), class chunks %5 -> %6, "
                                  "huge items %7 -> %8\n")
                       .arg(before.chunks)
                       .arg(after.chunks)
                       .arg(before.sparseChunks)
                       .arg(after.sparseChunks)
                       .arg(before.classChunks)
                       .arg(after.classChunks)
                       .arg(before.hugeItems)
                       .arg(after.hugeItems);
    for (int i = 0; i < std::min<int>(top, grown.size()); ++i)
        text += QStringLiteral("  %1 %2\n").arg(grown.at(i).first, 7).arg(grown.at(i).second);
    return text;
}

} // namespace scriptcensus
