#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Whether process `pid` exists and runs the program named `programName`.
// A pid of 0 or below never runs. A process that exists but whose name cannot
// be read (another user's, on a system that hides them) counts as running,
// so that a live instance is never taken for a stale one.
bool isProcessRunning(qint64 pid, const QString &programName);

// The folder that every user of this machine reaches, hidden by its dot name:
// "$VDX_LOCK_DIR" when that is set (tests), else "/var/tmp/.vendrix".
QString sharedHiddenFolder();

// Opens `path` (a folder) to every user, with the sticky bit so that nobody
// removes or replaces another user's file in it. Failures are not reported:
// the file operations that follow simply fail.
void shareFolder(const QString &path);

} // namespace platform
