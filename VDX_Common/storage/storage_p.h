#pragma once

// Internal to the storage functions; not part of the library's interface.

#include "storage/recovery.h"

#include <QDir>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;

class QThread;

namespace storage {

QDir &logDirHandle();

// The pass phrase of the open archive, or the installation's one when no
// archive is open.
QString currentPassphrase();

// How long a start waits for another start of the same data root: long
// enough for its check and restore of a large archive.
inline constexpr int kStartLockWaitMs = 120000;

// How long the running program's statements wait for another connection's
// lock (another thread's, or another Vendrix's) before they fail.
inline constexpr int kBusyTimeoutMs = 5000;

// While alive, the connections this thread opens wait up to `ms` for a lock
// instead: a start waits for another Vendrix's write as long as it waits for
// another start.
class StartBusyWait
{
public:
    explicit StartBusyWait(int ms);
    ~StartBusyWait();
    StartBusyWait(const StartBusyWait &) = delete;
    StartBusyWait &operator=(const StartBusyWait &) = delete;

private:
    int m_previous;
};
// The wait of an open connection's statements from here on.
bool setBusyTimeout(const QSqlDatabase &connection, int ms);

// A start that waited `waitMs` for another Vendrix's write to the archive at
// `path` in vain.
QString archiveBusyMessage(const QString &path, int waitMs);
// Whether a failed statement's native error says another connection holds
// the lock it needed.
bool isBusyError(const QString &nativeErrorCode);

// Opens `connectionName` on `path` with the pass phrase applied. `mayCreate`
// false refuses to make a missing file. False (with `error`) on failure; the
// connection is then already removed.
bool openKeyedConnection(const QString &connectionName, const QString &path, bool mayCreate, QString *error);
void removeConnection(const QString &connectionName);

// Book-keeping of the start-up sequence: the pass phrase in force, and the
// archive opened as "vdxdb" on the calling thread.
void setArchivePassphrase(const QString &passphrase);
void markArchiveOpen(const QString &path, const QString &passphrase);
// Gives the open archive's "vdxdb" to `thread`, which uses it from then on;
// called on the thread that opened it, with none of its queries alive.
void handArchiveTo(QThread *thread);

// The archive opened ahead (see openDatabaseAhead): runs `work` on the thread
// that started the opening, where it waits for it, and returns once it ran;
// at once on any thread when no opening is under way. The operator's
// messages of the start need the GUI thread.
void onStartingThread(const std::function<void()> &work);
// Waits until an opening under way has ended; at once when none is. The
// starting thread runs meanwhile what the opening hands it.
void awaitArchiveOpenAhead();

// Runs a statement script: split at ";", each non-empty piece prepared and
// executed in order, stopping at the first failure (logged with `context`).
// `opened` tells whether the resource could be read at all.
bool runScript(QSqlDatabase &db, const QString &resource, const QString &context, bool *opened);

// Texts for the operator, translated in the context "QObject".
QString trText(const char *text);

// Whether a file can be made and written in `folder`; `reason` says why not.
bool canWriteIn(const QString &folder, QString *reason);
QString unwritableRootMessage(const QString &root, const QString &reason);

// Serialises the archive's start-up and shut-down backup between the
// processes of one data root ("<data root>/vdx5.lock"). A lock left by a
// process that died is taken over, also one it died while taking.
class ArchiveLock
{
public:
    ArchiveLock();
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock &) = delete;
    ArchiveLock &operator=(const ArchiveLock &) = delete;

    // Waits up to `timeoutMs` for another start. False with `error` when the
    // data root cannot be written or the other start did not finish in time.
    bool acquire(int timeoutMs, QString *error);
    void release();

private:
    std::unique_ptr<QLockFile> m_file;
};

// Ends a start that cannot open the user's archive (see setStartStopNotice).
[[noreturn]] void stopStart(const QString &message);
// Ends the process on the starting thread with `status`, after the program's
// clean-up (see setStartStopCleanup).
[[noreturn]] void endStart(int status);
void notifyStartStep(ArchiveStartStep step);

bool isNonEmptyFile(const QString &path);

// Archives and backups of this installation outside the archive's own place.
struct ArchiveHistory
{
    int backups = 0; // non-empty "*.db" in "backup"
    int faulty = 0;  // non-empty "*.db" in "faulty"
    bool any() const { return backups + faulty > 0; }
};
ArchiveHistory archiveHistory();

// Temporary files of a start or backup that was killed; only called while the
// archive lock is held, when no other start can own them.
void removeStartLeftovers();

// Forgets the restore report of an earlier start in this process.
void clearLastRestore();

// Puts the newest sound backup in place of the damaged archive, keeping the
// damaged one in "faulty"; stops the start when none is sound.
void recoverDamagedArchive(const QString &archivePath, ArchiveState state, const QString &detail);
// Puts the newest sound backup in place of a missing archive; stops the start
// when none is sound.
void restoreMissingArchive(const QString &archivePath);

} // namespace storage
