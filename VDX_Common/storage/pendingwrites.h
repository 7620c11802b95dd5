#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QString>

// Files and folders that the suite writes outside the archive's transactions
// (recordings, media of a new study, exports beside a folder the user chose)
// are noted in the data root while they are being written: a process killed
// half way leaves the note, and the next start knows what it finds there and
// what to do with it. Nothing is ever removed that no note names, and a note
// names only what the suite itself made.
namespace storage {

enum class PendingKind {
    Remove,    // a temporary file or folder: it goes at the next start
    Recording, // a live recording: it stays, and is offered with its study
    Medium,    // a study's medium put whole in place before its row: it stays, with its row
};

// "<data root>/pending": one small note per write in progress.
VDX_COMMON_EXPORT QString pendingWritesDirPath();

// A note on disk for as long as the object holds it.
class VDX_COMMON_EXPORT PendingWrite
{
public:
    PendingWrite() = default;
    // Notes `path` (made absolute); a note that cannot be written is logged
    // and the write goes on unnoted.
    PendingWrite(PendingKind kind, const QString &path);
    ~PendingWrite();
    PendingWrite(PendingWrite &&other) noexcept;
    PendingWrite &operator=(PendingWrite &&other) noexcept;
    PendingWrite(const PendingWrite &) = delete;
    PendingWrite &operator=(const PendingWrite &) = delete;

    bool isNoted() const { return !m_note.isEmpty(); }
    // The write has ended, whole or undone: the note goes.
    void forget();

private:
    QString m_note;
};

// A note left by an earlier run.
struct VDX_COMMON_EXPORT PendingNote
{
    PendingKind kind = PendingKind::Remove;
    QString path;
    QString notePath;
};

// Notes of `kind` left by earlier runs, oldest first; unreadable notes (a kill
// while one was written, before its write began) are removed on the way.
VDX_COMMON_EXPORT QList<PendingNote> leftoverNotes(PendingKind kind);
VDX_COMMON_EXPORT void dropNote(const PendingNote &note);

// Start-up: removes what every Remove note names and drops the note. A note
// whose folder is absent (a drive not attached) is kept for a later start.
// Answers how many files and folders were removed.
VDX_COMMON_EXPORT int removeInterruptedWrites();

} // namespace storage
