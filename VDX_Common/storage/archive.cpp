// Start-up of the archive: consistency check, recovery from backups (see
// recovery.cpp), schema upgrade and creation.

#include "storage/database.h"

#include "storage/configmap.h"
#include "storage/datadirs.h"
#include "storage/documentfiles.h"
#include "storage/fileops.h"
#include "storage/passphrase.h"
#include "storage/pendingwrites.h"
#include "storage/recovery.h"
#include "storage/sqlcipherdriver.h"
#include "storage/storage_p.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlError>

#include <QThread>

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace storage {

namespace {

const char kCheckConnection[] = "test_vdxdb";
const char kUpgradeScript[] = ":/sql/update500.sql";
const char kIndexScript[] = ":/sql/update501.sql";
const char kSearchScript[] = ":/sql/listsearch.sql";
const char kSearchFillScript[] = ":/sql/listsearch_fill.sql";
// A table of the search script: when it is missing, the script's tables are
// made and filled in one go.
const char kSearchTable[] = "patient_name_grams";
const char kCreateConnection[] = "create_vdxdb";

bool defaultVersionWarning(int archiveVersion)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning() << "Archive written by a newer schema version" << archiveVersion
                   << "- no window system to ask, going on";
        return true;
    }
    const auto tr = trText;
    QMessageBox box;
    box.setText(tr("<b>ARCHIVE VERSION WARNING</b>"));
    box.setInformativeText(tr("Your archive has been modified by a more recent version of Vendrix")
                           + QStringLiteral("<br><br>") + tr("Your archive version is:")
                           + QStringLiteral(" %1<br>").arg(archiveVersion) + tr("Current software version is:")
                           + QStringLiteral(" %2<br><br>").arg(kSchemaVersion)
                           + tr("This can cause software malfunction and data loss") + QStringLiteral("<br>"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

VersionWarningHandler &versionWarning()
{
    static VersionWarningHandler handler = defaultVersionWarning;
    return handler;
}

// Closes and removes a check connection on every path out of a check.
struct ConnectionScope
{
    QString name;
    bool active = false;
    ~ConnectionScope()
    {
        if (active)
            removeConnection(name);
    }
};

bool hasTable(QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// The lists' indexes and search tables that the archive lacks; the search
// tables are filled where this made them.
bool updateListTables(QSqlDatabase &db)
{
    const bool searchMade = hasTable(db, QString::fromLatin1(kSearchTable));
    return updateDB(db, QString::fromLatin1(kIndexScript)) && updateDB(db, QString::fromLatin1(kSearchScript))
           && (searchMade || updateDB(db, QString::fromLatin1(kSearchFillScript)));
}

} // namespace

bool createArchiveFile(const QString &path, const QString &scriptResource)
{
    // A name of this process: a second start never works on or removes it.
    const QString partial = path + QStringLiteral(".creating-%1").arg(QCoreApplication::applicationPid());
    const auto dropPartial = [&partial] {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
    };
    dropPartial();
    QString error;
    {
        // Owner-only from the first byte; SQLite gives its journal the same mode.
        QFile seed(partial);
        if (!seed.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) {
            qDebug().noquote() << "Unable to create the new archive " + partial + ": " + seed.errorString();
            return false;
        }
    }
    if (!openKeyedConnection(QString::fromLatin1(kCreateConnection), partial, false, &error)) {
        dropPartial();
        if (error == QLatin1String("Unable to open database"))
            qFatal("initDatabase: Unable to open database");
        qDebug().noquote() << error;
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::database(QString::fromLatin1(kCreateConnection), false);
        bool opened = false;
        ok = runScript(c, scriptResource, QStringLiteral("storage::initDatabase"), &opened);
        if (!opened)
            qFatal("SQL");
        if (ok) {
            QSqlQuery version(c);
            ok = version.exec(QStringLiteral("PRAGMA user_version")) && version.next()
                 && version.value(0).toInt() == kSchemaVersion;
        }
        // A new archive gets the lists' indexes and search tables before
        // anyone can open it.
        if (ok)
            ok = updateListTables(c);
    }
    removeConnection(QString::fromLatin1(kCreateConnection));
    QString detail;
    if (ok && checkArchive(partial, false, &detail) != ArchiveState::Sound) {
        qDebug().noquote() << "The new archive is incomplete: " + detail;
        ok = false;
    }
    if (ok) {
        notifyStartStep(ArchiveStartStep::ArchiveBuilt);
        if (isNonEmptyFile(path)) {
            // Never over an archive: it is the one to open.
            dropPartial();
            return true;
        }
        // A journal beside a missing archive is no one's; left there, SQLite
        // would play it into the new file.
        QFile::remove(path + QStringLiteral("-journal"));
        ok = replaceFile(partial, path, &error);
        if (!ok)
            qDebug().noquote() << "Unable to move the new archive into place: " + path + ": " + error;
        else
            syncDirectory(QFileInfo(path).absolutePath());
    }
    if (!ok) {
        dropPartial();
        qDebug() << "Archive creation failed, no archive was written";
    }
    return ok;
}

void setVersionWarningHandler(VersionWarningHandler handler)
{
    versionWarning() = handler ? std::move(handler) : VersionWarningHandler(defaultVersionWarning);
}

bool runScript(QSqlDatabase &db, const QString &resource, const QString &context, bool *opened)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "error opening resource file: " + QString::number(file.error());
        if (opened)
            *opened = false;
        return false;
    }
    if (opened)
        *opened = true;
    const QString script = QString::fromUtf8(file.readAll());
    const QStringList pieces = script.split(QLatin1Char(';'));
    // A trigger's body holds statements of its own: the pieces of one
    // statement are joined until they make a whole one. Every other
    // statement is one piece, as it always was.
    QString statement;
    for (const QString &piece : pieces) {
        statement += piece;
        if (statement.trimmed().isEmpty()) {
            statement.clear();
            continue;
        }
        if (!sqlite3_complete((statement + QLatin1Char(';')).toUtf8().constData())) {
            statement += QLatin1Char(';');
            continue;
        }
        QSqlQuery q(db);
        if (!q.prepare(statement.trimmed()) || !q.exec()) {
            queryFailed(context, q);
            return false;
        }
        statement.clear();
    }
    if (!statement.trimmed().isEmpty()) {
        QSqlQuery q(db);
        q.prepare(statement.trimmed());
        queryFailed(context, q);
        return false;
    }
    return true;
}

bool updateDB(QSqlDatabase &db, const QString &resourcePath)
{
    bool opened = false;
    const bool ok = runScript(db, resourcePath, QStringLiteral("DB Update"), &opened);
    if (!opened)
        qFatal("DB Update");
    return ok;
}

namespace {

// Begins the upgrade's transaction, which takes the archive's write lock.
// Another Vendrix that writes (an import holds its transaction for as long as
// it runs) is waited for as long as another start would be; the wait is
// logged when it begins, and a start that waited in vain says so.
bool beginUpgrade(QSqlDatabase &c, const QString &path)
{
    setBusyTimeout(c, 0);
    bool begun = c.transaction();
    if (!begun && isBusyError(c.lastError().nativeErrorCode())) {
        qWarning().noquote() << QStringLiteral("Another Vendrix is writing the archive %1: this start waits up to %2 "
                                               "seconds for it to finish")
                                    .arg(path)
                                    .arg(kStartLockWaitMs / 1000);
        setBusyTimeout(c, kStartLockWaitMs);
        begun = c.transaction();
        if (!begun && isBusyError(c.lastError().nativeErrorCode())) {
            const QString name = c.connectionName();
            c = QSqlDatabase();
            removeConnection(name);
            stopStart(archiveBusyMessage(path, kStartLockWaitMs));
        }
    }
    // The upgrade's own statements and its commit wait as every other does.
    setBusyTimeout(c, kBusyTimeoutMs);
    return begun;
}

// Brings the archive open on connection `name` to this schema version. On a
// failure to start a transaction the connection is closed and removed before
// the start stops.
bool upgradeOnConnection(const QString &name, const QString &path)
{
    QSqlDatabase c = QSqlDatabase::database(name, false);
    if (!beginUpgrade(c, path)) {
        const QString why = c.lastError().text();
        c = QSqlDatabase();
        removeConnection(name);
        qDebug() << "SQL transaction";
        stopStart(trText("The archive %1 cannot be changed (%2). Vendrix needs to write to its data folder: make "
                         "it writable, or free space on its disk.")
                      .arg(path, why));
    }
    int version = 0;
    {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            c.rollback();
            return false;
        }
        version = q.value(0).toInt();
    }
    if (version >= kSchemaVersion + 1
        && vdx::configSettingValue(QStringLiteral("CHECK_DATABASE_VERSION")) == QVariant(true)) {
        onStartingThread([version] {
            if (!versionWarning()(version))
                endStart(0);
        });
    }
    // A newer version's archive is left as that version made it.
    if (version > kSchemaVersion) {
        c.rollback();
        return true;
    }
    const auto schemaVersion = [&c] {
        QSqlQuery q(c);
        return q.exec(QStringLiteral("PRAGMA schema_version")) && q.next() ? q.value(0).toLongLong() : -1;
    };
    const qint64 schemaBefore = schemaVersion();
    const bool old = version <= 500;
    // An old archive gets the schema and the lists' indexes and search
    // tables in this one transaction; a current one what of them it lacks,
    // once. They change no stored row and the archive's triggers keep the
    // search tables in step with every writer, so the archive stays of this
    // version to every reader, the programs before them included.
    if ((old && !updateDB(c, QString::fromLatin1(kUpgradeScript))) || !updateListTables(c)) {
        c.rollback();
        return false;
    }
    if (old) {
        QSqlQuery mark(c);
        if (!mark.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion))) {
            c.rollback();
            return false;
        }
    } else if (schemaVersion() == schemaBefore) {
        c.rollback();
        return true;
    }
    notifyStartStep(ArchiveStartStep::UpgradeApplied);
    if (old)
        qDebug() << "Database updated to version" << kSchemaVersion;
    else
        qDebug() << "Database indexes for the lists made";
    return c.commit();
}

} // namespace

bool checkAndUpgradeDB(QFile &file)
{
    const QString name = QString::fromLatin1(kCheckConnection);
    QString error;
    if (!openKeyedConnection(name, file.fileName(), false, &error)) {
        qDebug().noquote() << error;
        return false;
    }
    ConnectionScope scope{name, true};
    return upgradeOnConnection(name, file.fileName());
}

namespace {

// An opening of the archive on a worker thread and what it hands the thread
// that started it. Never freed: a stop ends the program on the starting
// thread while the worker waits.
struct OpeningAhead
{
    std::mutex mutex;
    std::condition_variable changed;
    QThread *starter = nullptr;
    std::thread::id worker;
    std::thread thread;
    const std::function<void()> *work = nullptr;
    bool workDone = false;
    bool done = false;
    bool result = false;
};

std::atomic<OpeningAhead *> g_ahead{nullptr};

bool openArchive();

} // namespace

void openDatabaseAhead()
{
    if (g_ahead.load())
        return;
    auto *ahead = new OpeningAhead;
    ahead->starter = QThread::currentThread();
    // Its lock before the worker can hand anything over.
    std::unique_lock<std::mutex> lock(ahead->mutex);
    g_ahead.store(ahead);
    ahead->thread = std::thread([ahead] {
        const bool ok = openArchive();
        if (ok)
            handArchiveTo(ahead->starter);
        std::lock_guard<std::mutex> done(ahead->mutex);
        ahead->done = true;
        ahead->result = ok;
        ahead->changed.notify_all();
    });
    ahead->worker = ahead->thread.get_id();
}

void onStartingThread(const std::function<void()> &work)
{
    OpeningAhead *ahead = g_ahead.load();
    if (!ahead || std::this_thread::get_id() != ahead->worker) {
        work();
        return;
    }
    std::unique_lock<std::mutex> lock(ahead->mutex);
    ahead->changed.wait(lock, [ahead] { return !ahead->work; });
    ahead->work = &work;
    ahead->workDone = false;
    ahead->changed.notify_all();
    ahead->changed.wait(lock, [ahead] { return ahead->workDone; });
    ahead->work = nullptr;
    ahead->changed.notify_all();
}

void awaitArchiveOpenAhead()
{
    OpeningAhead *ahead = g_ahead.load();
    if (!ahead || std::this_thread::get_id() == ahead->worker)
        return;
    const bool starter = QThread::currentThread() == ahead->starter;
    std::unique_lock<std::mutex> lock(ahead->mutex);
    while (!ahead->done) {
        ahead->changed.wait(lock, [&] { return ahead->done || (starter && ahead->work && !ahead->workDone); });
        if (!ahead->done) {
            const std::function<void()> *work = ahead->work;
            lock.unlock();
            (*work)();
            lock.lock();
            ahead->workDone = true;
            ahead->changed.notify_all();
        }
    }
    if (starter && ahead->thread.joinable())
        ahead->thread.join();
}

bool openingAheadRuns(int waitMs)
{
    OpeningAhead *ahead = g_ahead.load();
    if (!ahead || std::this_thread::get_id() == ahead->worker)
        return false;
    std::unique_lock<std::mutex> lock(ahead->mutex);
    return !ahead->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                    [ahead] { return ahead->done || (ahead->work && !ahead->workDone); });
}

bool initDatabase()
{
    if (OpeningAhead *ahead = g_ahead.load()) {
        awaitArchiveOpenAhead();
        // A later opening (after a close) is this thread's own again.
        g_ahead.store(nullptr);
        return ahead->result;
    }
    return openArchive();
}

namespace {

bool openArchive()
{
    registerSqlCipherDriver();
    clearLastRestore();
    const QString path = getDatabaseFilePath();

    // Two starts at once would each find no archive and make one.
    ArchiveLock lock;
    QString error;
    if (!lock.acquire(kStartLockWaitMs, &error))
        stopStart(error);
    // The check reads the archive while another Vendrix may be writing it:
    // it waits for that writer as long as for another start, and never takes
    // an archive it could not read for a damaged one.
    std::optional<StartBusyWait> writerWait;
    writerWait.emplace(kStartLockWaitMs);
    removeStartLeftovers();

    const bool existing = isNonEmptyFile(path);
    if (existing && !QFileInfo(path).isWritable())
        stopStart(trText("The archive %1 cannot be written. Vendrix needs to write to it: make the file "
                         "writable and start again.")
                      .arg(path));
    const ArchiveHistory history = archiveHistory();
    const QString passphrase = resolvePassphrase(!existing && !history.any(), &error);
    if (passphrase.isEmpty())
        stopStart(error);
    setArchivePassphrase(passphrase);

    // One keyed connection serves the check, the upgrade and the main work:
    // each opening derives the key again, which is most of a start's archive
    // time.
    const QString name = QStringLiteral("vdxdb");
    QFile file(path);
    bool opened = false;
    if (existing) {
        opened = checkForDBCorruption(file, name);
    } else if (history.any()) {
        // An empty archive here would hide every backup behind it.
        restoreMissingArchive(path);
    } else if (!createArchiveFile(path, QStringLiteral(":/sql/create.sql"))) {
        stopStart(trText("A new archive could not be made at %1. The log in %2 says why.")
                      .arg(path, getLogDir().absolutePath()));
    }

    if (!opened && !openKeyedConnection(name, path, false, &error)) {
        if (error == QLatin1String("Unable to open database"))
            qFatal("initDatabase: Unable to open database");
        qDebug().noquote() << error;
        return false;
    }
    if ((existing || history.any()) && !upgradeOnConnection(name, path)) {
        removeConnection(name);
        qFatal("Updating DB Failed");
    }
    writerWait.reset();
    // From here on the connection is the running program's.
    setBusyTimeout(QSqlDatabase::database(name, false), kBusyTimeoutMs);
    markArchiveOpen(path, passphrase);
    finishInterruptedDocumentWrites();
    removeInterruptedWrites();
    removeMovedAsideStudyStorageDirs();
    return true;
}

} // namespace

} // namespace storage
