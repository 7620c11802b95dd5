#pragma once

#include "vdxcommon_global.h"

#include <QDateTime>
#include <QString>

#include <functional>

// What the start-up finds in an archive file and what it did about it. Every
// start either opens the user's archive (restored from a backup where it was
// damaged or missing) or stops with a message that says where the files are;
// it never starts empty while an archive of this installation lies elsewhere.
namespace storage {

enum class ArchiveState {
    Unreadable, // missing, not an archive, or not with this pass phrase
    Damaged,    // opens with the pass phrase, but fails its check or lacks tables
    Sound,      // opens, passes the check, holds every table of the suite
};

// Checks one archive file with the pass phrase in force. `full` runs SQLite's
// integrity check over every page; without it only the opening, the schema
// and the tables are checked. `detail` says what was wrong.
VDX_COMMON_EXPORT ArchiveState checkArchive(const QString &path, bool full, QString *detail = nullptr);
// The same check on the connection `name`, which stays open when the archive
// is sound and `keepSound` is set: the opening derives the key from the pass
// phrase, a large share of a start's archive time, and is not repeated then.
VDX_COMMON_EXPORT ArchiveState checkArchiveOn(const QString &name, bool keepSound, const QString &path, bool full,
                                              QString *detail = nullptr);

// A backup put in place of a damaged or missing archive at this start.
struct VDX_COMMON_EXPORT RestoreReport
{
    QString backupPath; // the backup that was copied into place
    QDateTime takenAt;  // when it was taken (its name, else its file time)
    QString faultyPath; // where the damaged archive was kept; empty when it was missing

    bool isValid() const { return !backupPath.isEmpty(); }
    // The notice for the operator: which backup, taken when, that later
    // changes are not in it, and where the damaged archive went.
    QString message() const;
};

// The restore of this run's start-up; invalid when the archive opened as it was.
VDX_COMMON_EXPORT RestoreReport lastRestore();

// Points of the start-up at which a test can stop the process to show that
// every interruption leaves a usable state behind.
enum class ArchiveStartStep {
    DamagedKept,    // the damaged archive has its second name in "faulty"
    JournalMoved,   // its journal went to "faulty" with it
    RestoreCopied,  // the backup's copy lies beside the archive
    RestoreChecked, // the copy passed its check
    RestoreInPlace, // the copy replaced the archive
    KeyWritten,     // a new pass phrase lies in its temporary file
    ArchiveBuilt,   // a new archive lies complete under its temporary name
    UpgradeApplied, // the upgrade scripts ran, their transaction not yet committed
};
using ArchiveStartObserver = std::function<void(ArchiveStartStep)>;
VDX_COMMON_EXPORT void setArchiveStartObserver(ArchiveStartObserver observer);

// Stopping a start that cannot open the user's archive: the message goes to
// the log and, in a program with windows, into a message box; then the
// process ends with exit status 1. A handler replaces the message box.
using StartStopNotice = std::function<void(const QString &message)>;
VDX_COMMON_EXPORT void setStartStopNotice(StartStopNotice notice);

} // namespace storage
