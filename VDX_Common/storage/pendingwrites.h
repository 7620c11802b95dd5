#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QString>

// Files and folders that the suite writes outside the archive's transactions
// (recordings, media of a new study, exports beside a folder the user chose)
// are noted in the data root while they are being written: a process killed
// half way leaves the note, and the next start knows what it finds there and
// what to do with it. Nothing is ever removed that no note names, and a note
// is no more than a hint: what it names goes only when it is recognised again,
// by its name, its place and what it holds, as something the suite makes.
namespace storage {

enum class PendingKind {
    Remove,    // a temporary file or folder: it goes at the next start
    Recording, // a live recording: it stays, and is offered with its study
    Medium,    // a study's medium put whole in place before its row: it stays, with its row
};

// "<data root>/pending" (see ownWorkFolder): one small note per write in
// progress.
VDX_COMMON_EXPORT QString pendingWritesDirPath();

// A note on disk for as long as the object holds it.
class VDX_COMMON_EXPORT PendingWrite
{
public:
    PendingWrite() = default;
    // Notes `path`, its folder named as the file system names it (links on
    // the way resolved, those within the data root aside), so that the next
    // start finds it again by a path that passes through no link. A note that
    // cannot be written is logged and the write goes on unnoted.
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
    QString path; // as the note has it: absolute, but not necessarily clean
    QString notePath;
};

// The largest note read; a note holds one path.
inline constexpr qint64 kMaxNoteBytes = 64 * 1024;

// Notes of `kind` left by earlier runs, oldest first. A note is read as an
// entry of a foreign folder is: only a regular file of at most kMaxNoteBytes,
// opened without following a link and without waiting; anything else in its
// place (a link, a pipe, a device, an oversized or unreadable file) is
// removed on the way, never read, and the start goes on.
VDX_COMMON_EXPORT QList<PendingNote> leftoverNotes(PendingKind kind);
VDX_COMMON_EXPORT void dropNote(const PendingNote &note);
// Drops a note whose path is not honoured, logging in one line what it named
// and why it stays as it is.
VDX_COMMON_EXPORT void refuseNote(const PendingNote &note, const QString &why);

// A kind of temporary file or folder that the suite writes and that a Remove
// note may name. The storage functions know none of them: the layers that
// write them register them at start-up, before the archive opens.
class VDX_COMMON_EXPORT LeftoverKind
{
public:
    virtual ~LeftoverKind() = default;

    enum class Removal { Removed, Refused, Failed };

    // True when `fileName` is a name this kind writes.
    virtual bool hasItsName(const QString &fileName) const = 0;
    // True when `path` (absolute, clean, reached through no link, bearing
    // this kind's name) lies where this kind writes; false with `why`.
    virtual bool isInItsPlace(const QString &path, QString *why) const = 0;
    // Removes `path`, the file or folder itself (not a link), when it holds
    // nothing but what this kind writes: Refused with `why` and nothing
    // touched otherwise; Failed with `why` when not all of it went.
    virtual Removal removeWhole(const QString &path, QString *why) const = 0;
};

// Registers `kind` (not owned; it lives as long as the process) once.
VDX_COMMON_EXPORT void addLeftoverKind(const LeftoverKind *kind);
VDX_COMMON_EXPORT void withdrawLeftoverKind(const LeftoverKind *kind);

// Start-up: removes what the Remove notes name, each recognised again at this
// moment as what a registered kind writes, in its place, reached through no
// link (a link there goes itself, never what it points at), and never the
// data root, a folder holding it, the archive or a storage folder; any other
// note is refused and dropped, what it names left as it is. A note whose
// folder is absent (a drive not attached) is kept for a later start, and so
// is every note while no kind is registered. Answers how many files and
// folders were removed.
VDX_COMMON_EXPORT int removeInterruptedWrites();

} // namespace storage
