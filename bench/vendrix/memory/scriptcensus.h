#pragma once

// What the script engine's heap holds: its 64 KB chunks of small values
// and of internal classes, how full they are, and its live values by kind
// ("Object", "String", "QObjectWrapper", ...). A chunk stays as long as one
// value in it lives, so a chunk nearly empty that a round leaves behind
// tells a value that outlives the screen that made it.

#include <QHash>
#include <QString>

class QQmlEngine;

namespace scriptcensus {

struct Figures
{
    int chunks = 0;
    // Chunks with at most a tenth of their slots used.
    int sparseChunks = 0;
    int classChunks = 0;
    qint64 hugeItems = 0;
    QHash<QString, qint64> valuesByKind;
};

// Read from the GUI thread between two collections (the engine's heap is
// not walked while it runs).
Figures take(QQmlEngine *engine);
// The kinds that grew from `before` to `after`, most first, at most `top`.
QString growth(const Figures &before, const Figures &after, int top);

} // namespace scriptcensus
