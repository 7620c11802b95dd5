#pragma once

#include <QString>

namespace halvex {

// One diagnostic on the standard error stream, written in a single call so that
// lines from different connection threads never interleave.
void writeDiagnostic(const QString &text, bool lineEnd = true);

} // namespace halvex
