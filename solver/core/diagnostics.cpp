/*
 * Encodes text in the local 8-bit encoding, then writes and flushes it to standard error.
 */
#include "diagnostics.h"

#include <cstdio>

namespace halvex {

void writeDiagnostic(const QString &text, bool lineEnd)
{
    QByteArray line = text.toLocal8Bit();
    if (lineEnd)
        line.append('\n');
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace halvex
