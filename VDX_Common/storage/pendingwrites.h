#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QString>

#include <memory>

// Files and folders that the suite writes outside the archive's transactions
// (recordings, media of a new study, exports beside a folder the user chose)
// are noted in the data root while they are being written: a process killed
// half way leaves the note, and the next start knows what it finds there and
// what to do with it. Nothing is ever removed that no note names, and a note
// is no more than a hint: what it names goes only when it is recognised again,
// by its name, its place and what it holds, as something the suite makes.
//
// A second run of the same user may start while the first one writes: the
// writer holds a lock on its note (or on the file or folder itself) for as
// long as the write lasts, and a start passes over whatever is held, so that
// it only ever takes up the work of a writer that is gone.
namespace storage {

// A lock of the system's on an open descriptor (flock): it goes when the
// descriptor closes, and with the process however that ends, so a writer that
// was killed never leaves a lock that looks alive, and a note of an older run,
// which nobody locks, reads as one whose writer is gone. The descriptor is
// closed on exec: a program the suite starts never inherits it.
class VDX_COMMON_EXPORT WriterLock
{
public:
    WriterLock() = default;
    ~WriterLock();
    WriterLock(WriterLock &&other) noexcept;
    WriterLock &operator=(WriterLock &&other) noexcept;
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    void release();
    // Whether `path` names the very file or folder held (never through a
    // link); false when nothing is held.
    bool isAt(const QString &path) const;

    // The writer's side: locks what `fd` (open on `path`) is, waiting while a
    // start looks at it, on a descriptor of the lock's own (`fd` may be closed
    // meanwhile). False when `path` no longer names it once locked (a start
    // took it for a leftover meanwhile): the writer makes it anew. True with
    // no lock held where the system has no such locks, or no descriptor was
    // left for it (logged): the write goes on as it did before locks.
    static bool lockForWriter(int fd, const QString &path, WriterLock *lock);
    // The same for the file or folder `path` (not a link), which the writer
    // has just made.
    static bool lockForWriter(const QString &path, WriterLock *lock);

    // The start's side. Claimed: nobody holds the entry `name` of the folder
    // open as `dirFd`, and `*lock` now does, for as long as it lives, so that
    // no writer and no other start takes it up meanwhile (an entry that
    // cannot be opened to be locked, a link, is claimed without a lock: no
    // writer of the suite's writes one). Held: its writer is at work, and it
    // is left as it is. Gone: nothing of that name is there any more.
    enum class Claim { Claimed, Held, Gone };
    static Claim claim(int dirFd, const QString &name, WriterLock *lock);
    // The same for the entry already open for reading as `fd`.
    static Claim claimOpen(int fd, int dirFd, const QString &name, WriterLock *lock);
    // The same for `path`.
    static Claim claim(const QString &path, WriterLock *lock);

private:
    int m_fd = -1;
};

enum class PendingKind {
    Remove,    // a temporary file or folder: it goes at the next start
    Recording, // a live recording: it stays, and is offered with its study
    Medium,    // a study's medium put whole in place before its row: it stays, with its row
};

// "<data root>/pending" (see ownWorkFolder): one small note per write in
// progress.
VDX_COMMON_EXPORT QString pendingWritesDirPath();

// A note on disk for as long as the object holds it, locked by it all that
// time. The note, and the folder's entry for it, are on disk when the
// constructor returns: a note repairs a write, so it must survive whatever
// the write may leave behind after a power failure.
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
    WriterLock m_lock;
};

// A note whose writer is gone: left by an earlier run, or by a run killed
// beside this one.
struct VDX_COMMON_EXPORT PendingNote
{
    PendingKind kind = PendingKind::Remove;
    QString path; // as the note has it: absolute, but not necessarily clean
    QString notePath;
    // Held while any copy of the note lives, so that no other start takes it
    // up at the same time.
    std::shared_ptr<const WriterLock> claim;
};

// The largest note read; a note holds one path.
inline constexpr qint64 kMaxNoteBytes = 64 * 1024;

// Notes of `kind` whose writers are gone, oldest first; a note whose writer
// still holds it is passed over, unread. A note is read as an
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
// writer still holds it is left to that writer. A note whose
// folder is absent (a drive not attached) is kept for a later start, and so
// is every note while no kind is registered. Answers how many files and
// folders were removed.
VDX_COMMON_EXPORT int removeInterruptedWrites();

} // namespace storage
