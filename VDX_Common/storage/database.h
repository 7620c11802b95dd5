#pragma once

#include "vdxcommon_global.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

// The archive: one SQLCipher file in the data root, reached by every thread
// through its own connection to the same file with the same key.
namespace storage {

inline constexpr int kSchemaVersion = 501;

// "<data root>/vdx5.db".
VDX_COMMON_EXPORT QString getDatabaseFilePath();

// The calling thread's connection to the archive. The thread that opened the
// archive gets "vdxdb"; every other thread gets a connection of its own, made
// on first use and dropped when the thread ends. An invalid handle while no
// archive is open.
VDX_COMMON_EXPORT QSqlDatabase &db();

// Transactions on the calling thread's connection; the driver's answer.
VDX_COMMON_EXPORT bool transaction();
VDX_COMMON_EXPORT bool commit();
VDX_COMMON_EXPORT bool rollback();

// Begins a transaction on the calling thread's connection and rolls it back
// when it goes out of scope without a successful commit(). Inside another
// guard of the same connection it is a savepoint of that transaction: its
// commit keeps its changes for the outer guard to commit or roll back.
class VDX_COMMON_EXPORT TransactionGuard
{
public:
    TransactionGuard();
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Whether the transaction could be begun.
    bool isActive() const { return m_active; }
    // True when the commit succeeded; a failed commit is rolled back later.
    bool commit();
    void rollback();

private:
    QSqlDatabase m_db;
    QString m_savepoint;
    bool m_active = false;
};

// The one logger of failed queries: the statement text, the context with the
// driver's error, and per bound value its placeholder and type, never its
// content (values may be passwords or patient data).
VDX_COMMON_EXPORT void queryFailed(const QString &context, QSqlQuery &query);

// Start-up: check, restore, upgrade or create the archive, then open it.
// Where the user's archive can be neither opened nor restored, the start
// stops with a message and exit status 1 (see setStartStopNotice); it never
// makes an empty archive while one of this installation lies in "backup" or
// "faulty". One start at a time per data root.
// Joins the opening started by openDatabaseAhead() where there is one.
VDX_COMMON_EXPORT bool initDatabase();
// The same start-up on a worker thread from here on, while the calling thread
// (the GUI thread, with the data folders made and the settings loaded) goes
// on with the start: the integrity check and the key's derivation take most
// of a start's archive time. The archive is then the calling thread's, as
// after initDatabase(), which waits for it; so does db() on any thread that
// asks before. The operator's messages (a stop, a newer archive's warning)
// show on the calling thread once it waits, as they would have there.
VDX_COMMON_EXPORT void openDatabaseAhead();
// Whether that opening still runs after waiting up to `waitMs` for it to end,
// for a caller with other work to do meanwhile; false once it has ended or
// asks the calling thread for a message, which initDatabase() then shows.
VDX_COMMON_EXPORT bool openingAheadRuns(int waitMs);
// Shut-down: close every connection of this thread, back up and thin. False
// (logged) when the backup failed.
VDX_COMMON_EXPORT bool closeDatabase();
// Whether a shut-down backup of this run failed; the program then ends with
// a non-zero exit status.
VDX_COMMON_EXPORT bool shutdownBackupFailed();

// Sound: opens with the pass phrase, passes the integrity check and holds
// every table of the suite (see checkArchive).
VDX_COMMON_EXPORT bool isDBConsistent(const QFile &file);
// Where the archive is not sound, keeps it in "faulty" and puts the newest
// sound backup in its place; stops the start, changing nothing, when none is.
VDX_COMMON_EXPORT void checkForDBCorruption(QFile &file);
// The same, checked on the connection `connection`, which is left open when
// the archive is sound (true); false when it was not (and was recovered).
VDX_COMMON_EXPORT bool checkForDBCorruption(QFile &file, const QString &connection);
VDX_COMMON_EXPORT bool checkAndUpgradeDB(QFile &file);
VDX_COMMON_EXPORT bool updateDB(QSqlDatabase &db, const QString &resourcePath);
// Copies the archive into "backup" (whole or not at all) and thins the old
// backups; false when no backup could be taken.
VDX_COMMON_EXPORT bool backupDatabase();

// Makes a new archive at `path` from a create script. The archive is built
// under a name of this process and moved into place only when the whole
// script committed with the current schema version and every table is there,
// so a failed creation leaves no file behind that a later start could take
// for a current archive. An archive that is already at `path` stays.
VDX_COMMON_EXPORT bool createArchiveFile(const QString &path, const QString &scriptResource);

// Which of the backups (file names, newest first) the thinning deletes on
// `today`: the 30 newest stay, beyond them at most 10 spaced 1, 2, 4 ... days,
// and `keep` (the newest backup that opens) whatever its place.
VDX_COMMON_EXPORT QStringList backupsToDelete(const QStringList &namesNewestFirst, const QDate &today,
                                              const QString &keep = QString());

// Run on the starting thread when a start stops (see setStartStopNotice) or
// a newer archive is refused, after the operator's message and before the
// process ends: the program ends there the threads of its own start-up (the
// QML loader working ahead, the graphics trial), which the libraries'
// clean-up at exit must not find running. Nothing by default.
using StartStopCleanup = std::function<void()>;
VDX_COMMON_EXPORT void setStartStopCleanup(StartStopCleanup cleanup);

// Asked when the archive was written by a newer schema version; false ends
// the process. The default shows the modal archive version warning.
using VersionWarningHandler = std::function<bool(int archiveVersion)>;
VDX_COMMON_EXPORT void setVersionWarningHandler(VersionWarningHandler handler);

} // namespace storage
