#pragma once

// Internal to the storage functions: the file steps out of which the archive's
// start-up, restore and backups are built, each one either done whole or
// leaving the previous state in place.

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/types.h>
#endif

namespace storage {

// The data root holds patient data: everything the suite makes in it is for
// its owner only.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Has the file's bytes on disk (flushed and synced).
bool syncFile(QFile &file);

// Runs `sync(i)` for every i below `count`, up to eight side by side: once
// the first wait has committed the file system's journal, which names them
// all, each further one only waits for the disk to empty its cache, and the
// disk empties it once for all the waits that reach it together, where one
// after the other each would pay for an emptying of its own. `sync` answers
// whether it succeeded, with errno set when not. The index of the first that
// failed, with its errno in `error`, or -1.
qsizetype syncSideBySide(qsizetype count, const std::function<bool(qsizetype)> &sync, int *error);

// Creates `path` when missing. Folders at and below the data root are made
// owner-only; missing folders above it get the system's default.
bool makeDirectory(const QString &path);

// Copies what is left of the opened `source` into the opened `target`, by the
// kernel where it can (the bytes never pass through this process), else
// through a buffer. Reading or Writing: the side that failed, with `why`.
enum class CopyFailure { None, Reading, Writing };
CopyFailure copyFileData(QFile &source, QFile &target, QString *why);

// Copies `from` into a new owner-only file `to` (replacing a leftover of that
// name) and has its bytes on disk before answering. On failure nothing of `to`
// remains and `error` says why.
bool copyFileDurably(const QString &from, const QString &to, QString *error);

// Writes `bytes` into a new owner-only file `path` (replacing a leftover of
// that name) and has them on disk before answering; nothing remains on failure.
bool writeFileDurably(const QString &path, const QByteArray &bytes, QString *error);

// A second name for `from` at `to`: a hard link where the file system has them
// (no bytes copied, no space needed), else a durable copy.
bool linkOrCopy(const QString &from, const QString &to, QString *error);

// Moves `from` over `to` in one step: at every moment `to` is either the old
// file or the new one.
bool replaceFile(const QString &from, const QString &to, QString *error);

// Has the folder's entries (a rename into it, a name made in it) on disk;
// false, with `error` naming the folder, when that failed.
bool syncDirectory(const QString &path, QString *error = nullptr);

// Has the bytes of the file at `path`, written by another hand (an encoder,
// an image writer), on disk; false, with `error` naming the file, when that
// failed.
bool syncFileAt(const QString &path, QString *error);

// Gives the file `from`, written whole, the new name `to`, with its bytes
// (unless `fromSynced`: its writer has them on disk already) and then its
// name on disk: what a row may name from then on. Refused when `to` exists.
// On failure nothing stays under either name and `error` names the path of
// the step that failed.
bool placeNewFile(const QString &from, const QString &to, bool fromSynced, QString *error);

#ifdef Q_OS_UNIX
// What the file system holds under a name, as a refusal tells it: "a
// symbolic link", "a pipe", "a device", ...
QString entryKind(mode_t mode);

enum class PlainOpen {
    Opened,
    Missing,  // nothing of that name
    NotPlain, // a link, a folder, a pipe, a device: `why` says which
    Failed,   // `why` says why
};

// Opens `name` for reading, relative to the folder open as `dirFd` (a path
// with AT_FDCWD), when it is itself a regular file. Nothing else is opened at
// all, since opening a device can already do something; a link or a pipe put
// in its place meanwhile is refused by the opening itself, which neither
// follows nor waits, and anything else by its identity.
PlainOpen openPlainFileAt(int dirFd, const QString &name, QFile &file, QString *why);

// The names in the folder open as `dirFd`, "." and ".." left out, and its
// sub-folders too (not links to them) unless `withFolders`. Unsorted.
QStringList entryNamesAt(int dirFd, bool withFolders);
#endif

} // namespace storage
