#pragma once

#include "vdxcommon_global.h"

#include <QString>
#include <QtGlobal>

// The run's log: one file per run in the data root's "log" folder, and the
// process-wide message handler that writes every Qt message into it.
namespace storage {

// Opens "<data root>/log/<yyyyMMddhhmmss>_log.txt", writes the first line,
// installs the handler and keeps the 200 newest logs. False when the file
// cannot be opened (nothing is installed then).
VDX_COMMON_EXPORT bool initLog();
// Closes the log; later messages go to standard error only.
VDX_COMMON_EXPORT void closeLog();
VDX_COMMON_EXPORT void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// Path of the open log file, empty when none is open.
VDX_COMMON_EXPORT QString currentLogFilePath();

// Deletes the oldest "*log.txt" files of the log folder beyond `keep`.
VDX_COMMON_EXPORT void pruneLogs(int keep = 200);

} // namespace storage
