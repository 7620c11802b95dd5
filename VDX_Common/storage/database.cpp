/*
 * Gives each thread its own keyed connection to one SQLCipher archive and builds nestable
 * transactions on top. Opening records path, pass phrase, owner thread and a generation number
 * under a mutex; db() hands the owner the main handle and opens a connection for another thread on
 * demand, replacing one whose generation is out of date. Closing marks the archive shut first,
 * then releases this thread's connections, takes the backup, and only then forgets the pass
 * phrase.
 */
#include "storage/database.h"

#include "storage/datadirs.h"
#include "storage/passphrase.h"
#include "storage/sqlcipherdriver.h"
#include "storage/storage_p.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <QThreadStorage>

namespace storage {

namespace {

const char kMainConnection[] = "vdxdb";

// How long a statement waits for another connection's lock on the connections
// that this thread opens from here on (see StartBusyWait).
int &busyTimeoutOfNewConnections()
{
    thread_local int ms = kBusyTimeoutMs;
    return ms;
}

// The generation grows on every open and close, which is how a thread notices that its cached
// connection is stale: one made in generation 1 no longer matches after a close (2) and a
// reopening (3).
struct OpenArchive
{
    QMutex mutex;
    bool open = false;
    QThread *owner = nullptr;
    QString path;
    QString passphrase;
    int generation = 0;
};

OpenArchive &state()
{
    static OpenArchive s;
    return s;
}

// The static handle of the opening thread.
QSqlDatabase &mainHandle()
{
    static QSqlDatabase handle;
    return handle;
}

// The initial generation of -1 matches no archive, as the shared counter starts at 0 and only
// grows. A non-empty name means that a connection is registered under it.
struct ThreadConnection
{
    QSqlDatabase db;
    QString name;
    int generation = -1;

    // The handle must be released before removeDatabase(), since Qt expects no QSqlDatabase to
    // refer to a connection being removed.
    void drop()
    {
        if (name.isEmpty())
            return;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        name.clear();
    }
    ~ThreadConnection() { drop(); }
};

QThreadStorage<ThreadConnection *> &threadConnections()
{
    static QThreadStorage<ThreadConnection *> storage;
    return storage;
}

// Reset on every call, so whatever a caller assigned through the reference is not seen by the next
// one.
QSqlDatabase &invalidHandle()
{
    thread_local QSqlDatabase invalid;
    invalid = QSqlDatabase();
    return invalid;
}

} // namespace

QString getDatabaseFilePath()
{
    return getDataDirPath() + QStringLiteral("/vdx5.db");
}

// The lock ends before resolvePassphrase() runs, so the mutex is not held while the phrase is
// resolved.
QString currentPassphrase()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().passphrase.isEmpty())
            return state().passphrase;
    }
    return resolvePassphrase(false);
}

// The inner block destroys the local handle before the connection is removed; the false argument
// keeps the lookup from opening it.
void removeConnection(const QString &connectionName)
{
    {
        QSqlDatabase c = QSqlDatabase::database(connectionName, false);
        c.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// Affects only connections that this thread opens during the object's lifetime; for one already
// open, use setBusyTimeout(). Nested objects restore the earlier values in reverse order.
StartBusyWait::StartBusyWait(int ms) : m_previous(busyTimeoutOfNewConnections())
{
    busyTimeoutOfNewConnections() = ms;
}

StartBusyWait::~StartBusyWait()
{
    busyTimeoutOfNewConnections() = m_previous;
}

bool setBusyTimeout(const QSqlDatabase &connection, int ms)
{
    QSqlQuery q(connection);
    return q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

// On success the connection stays registered under its name and the caller has to remove it.
// Callers must not hold the state mutex, because currentPassphrase() locks it and it is not
// recursive. True means that the key was set: SQLCipher reports a wrong key only when a page is
// first read.
bool openKeyedConnection(const QString &connectionName, const QString &path, bool mayCreate, QString *error)
{
    registerSqlCipherDriver();
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLCIPHER"), connectionName);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("BUSY_TIMEOUT=%1").arg(busyTimeoutOfNewConnections())
                            + (mayCreate ? QString() : QStringLiteral(";OPEN_EXISTING=1")));
        if (!c.open()) {
            if (error)
                *error = QStringLiteral("Unable to open database");
        } else {
            QSqlQuery key(c);
            if (!key.exec(keyStatement(currentPassphrase()))) {
                if (error)
                    *error = QStringLiteral("Error setting encryption key: ") + key.lastError().driverText();
            } else {
                // Every page read is decrypted; a cache that holds the list
                // tables of a large archive spares that on every list run.
                QSqlQuery cache(c);
                // A negative size counts KiB, so this is 16 MiB. The result is ignored, as a
                // failure costs only speed.
                cache.exec(QStringLiteral("PRAGMA cache_size = -16384"));
                ok = true;
            }
        }
    }
    if (!ok)
        removeConnection(connectionName);
    return ok;
}

QSqlDatabase &db()
{
    awaitArchiveOpenAhead();
    OpenArchive &s = state();
    QString path;
    int generation = 0;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.open)
            return invalidHandle();
        if (QThread::currentThread() == s.owner)
            return mainHandle();
        // Copied so that the lock can be released before openKeyedConnection(), which takes the
        // same mutex for the pass phrase.
        path = s.path;
        generation = s.generation;
    }
    ThreadConnection *conn = threadConnections().localData();
    if (!conn) {
        conn = new ThreadConnection;
        threadConnections().setLocalData(conn);
    }
    // An empty name after a failed opening makes the next call try again, even within the same
    // generation.
    if (conn->generation != generation || conn->name.isEmpty()) {
        conn->drop();
        const QString name = QStringLiteral("%1_%2_%3")
                                 .arg(QLatin1String(kMainConnection))
                                 .arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16)
                                 .arg(generation);
        QString error;
        conn->generation = generation;
        if (openKeyedConnection(name, path, false, &error)) {
            conn->name = name;
            conn->db = QSqlDatabase::database(name, false);
        } else {
            qWarning().noquote() << "Unable to open the archive for this thread:" << error;
            conn->db = QSqlDatabase();
        }
    }
    return conn->db;
}

// These three calls leave the guards' depth alone, so a TransactionGuard made after transaction()
// still takes itself for the outermost and begins another one.
bool transaction()
{
    return db().transaction();
}

bool commit()
{
    return db().commit();
}

bool rollback()
{
    return db().rollback();
}

namespace {

// The guards open on each connection of this thread. A guard inside another
// one is a savepoint of the outer transaction, so that several saves can
// become one: nothing of them is stored before the outermost guard commits.
QHash<QString, int> &openGuards()
{
    thread_local QHash<QString, int> depth;
    return depth;
}

bool execOn(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    queryFailed(QStringLiteral("storage::TransactionGuard"), q);
    return false;
}

} // namespace

// The depth counts only guards that began successfully: the first starts the transaction, the
// second sets savepoint vdx_guard_1, the third vdx_guard_2. Guards must end in the reverse order
// of their creation.
TransactionGuard::TransactionGuard() : m_db(db())
{
    int &depth = openGuards()[m_db.connectionName()];
    if (depth == 0) {
        m_active = m_db.transaction();
    } else {
        m_savepoint = QStringLiteral("vdx_guard_%1").arg(depth);
        m_active = execOn(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    if (m_active)
        ++depth;
}

TransactionGuard::~TransactionGuard()
{
    rollback();
}

bool TransactionGuard::commit()
{
    if (!m_active)
        return false;
    const bool done =
        m_savepoint.isEmpty() ? m_db.commit() : execOn(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    // After a failed commit the guard stays active and counted, so the destructor or an explicit
    // rollback() still undoes its changes.
    if (done) {
        m_active = false;
        --openGuards()[m_db.connectionName()];
    }
    return done;
}

void TransactionGuard::rollback()
{
    if (!m_active)
        return;
    if (m_savepoint.isEmpty()) {
        m_db.rollback();
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; the RELEASE
        // takes it off, so the next guard at this depth can use the name again.
        execOn(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        execOn(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    m_active = false;
    --openGuards()[m_db.connectionName()];
}

void queryFailed(const QString &context, QSqlQuery &query)
{
    qDebug().noquote().nospace() << "Error executing query: " << query.lastQuery();
    QString error;
    QDebug(&error) << query.lastError();
    qDebug().noquote().nospace() << "Error details: " << context << " - " << error.trimmed();

    QStringList names;
    // The cast gives null for a result of another driver; the values are then listed by position,
    // as ?1, ?2 and so on.
    if (const auto *result = dynamic_cast<const SqlCipherResult *>(query.result()))
        names = result->placeholderNames();
    const QVariantList values = query.boundValues();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const QString name = i < names.size() ? names.at(i) : QStringLiteral("?%1").arg(i + 1);
        QString type = v.isValid() ? QString::fromLatin1(v.metaType().name()) : QStringLiteral("invalid");
        if (v.isValid() && v.isNull())
            type += QStringLiteral(", null");
        qDebug().noquote().nospace() << "Bound value: " << name << " (" << type << ")";
    }
}

void setArchivePassphrase(const QString &passphrase)
{
    QMutexLocker lock(&state().mutex);
    state().passphrase = passphrase;
}

// Must run on the thread that is to own the archive, once "vdxdb" is open there: the lookup at the
// end does not open it, and Qt hands a connection only to its own thread.
void markArchiveOpen(const QString &path, const QString &passphrase)
{
    QMutexLocker lock(&state().mutex);
    state().open = true;
    state().owner = QThread::currentThread();
    state().path = path;
    state().passphrase = passphrase;
    ++state().generation;
    mainHandle() = QSqlDatabase::database(QString::fromLatin1(kMainConnection), false);
}

// The generation stays the same, so other threads keep their connections. The former owner gets a
// connection of its own at its next db() call.
void handArchiveTo(QThread *thread)
{
    QMutexLocker lock(&state().mutex);
    if (!state().open || state().owner == thread)
        return;
    // A connection belongs to its driver's thread (QSqlDatabase::database()
    // gives it to no other); the driver is pushed by the thread it is on.
    if (QSqlDriver *driver = mainHandle().driver())
        driver->moveToThread(thread);
    state().owner = thread;
}

bool closeDatabase()
{
    {
        QMutexLocker lock(&state().mutex);
        // Set first, so that db() gives every thread an invalid handle from here on. Connections
        // cached by other threads are not closed here; they go when their thread ends or when db()
        // finds them stale after a reopening.
        state().open = false;
        state().owner = nullptr;
        ++state().generation;
    }
    if (ThreadConnection *conn = threadConnections().localData())
        conn->drop();
    mainHandle().close();
    mainHandle() = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(kMainConnection));
    // Runs without the mutex, so currentPassphrase() can be called meanwhile, and before the pass
    // phrase is cleared, as the copy is checked with the one in force.
    const bool backedUp = backupDatabase();
    QMutexLocker lock(&state().mutex);
    state().passphrase.clear();
    return backedUp;
}

} // namespace storage
