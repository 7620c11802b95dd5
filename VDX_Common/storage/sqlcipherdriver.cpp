#include "storage/sqlcipherdriver.h"

#include "storage/sqlcipher_p.h"

#include <sqlcipher/sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cctype>
#include <cstring>

namespace storage {

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;
constexpr int kSynchronousExtra = 3;

struct ConnectOptions
{
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    bool openExisting = false;
};

// Connection options as "KEY=VALUE;KEY=VALUE": BUSY_TIMEOUT (milliseconds) and
// OPEN_EXISTING (1: never create a missing file).
ConnectOptions parseOptions(const QString &options)
{
    ConnectOptions result;
    const QStringList parts = options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        bool ok = false;
        const int value = part.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok || value < 0)
            continue;
        if (key == QLatin1String("BUSY_TIMEOUT"))
            result.busyTimeoutMs = value;
        else if (key == QLatin1String("OPEN_EXISTING"))
            result.openExisting = value != 0;
    }
    return result;
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Skips blanks and comments.
const char *skipSpace(const char *p)
{
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return p;
        }
    }
}

// Takes `word` (any letter case) as a whole word at `p`.
bool takeWord(const char *&p, const char *word)
{
    const size_t n = std::strlen(word);
    if (sqlite3_strnicmp(p, word, int(n)) != 0 || isIdentifierChar(p[n]))
        return false;
    p += n;
    return true;
}

// "PRAGMA key ...", "PRAGMA main.key ...": the statement that gives SQLCipher
// the pass phrase, before which the file cannot be read.
bool isKeyStatement(const char *sql)
{
    if (!sql)
        return false;
    const char *p = skipSpace(sql);
    if (!takeWord(p, "pragma"))
        return false;
    p = skipSpace(p);
    const char *name = p;
    while (isIdentifierChar(*p) || *p == '"' || *p == '`' || *p == '[' || *p == ']')
        ++p;
    p = skipSpace(p);
    if (*p == '.') {
        name = skipSpace(p + 1);
    }
    p = name;
    return takeWord(p, "key");
}

} // namespace

namespace detail {

QString sqliteMessage(sqlite3 *db)
{
    if (!db)
        return QString();
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QMetaType metaTypeForDeclared(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QMetaType::fromType<qlonglong>();
    if (t.contains(QLatin1String("BOOL")))
        return QMetaType::fromType<bool>();
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUMERIC")))
        return QMetaType::fromType<double>();
    if (t.contains(QLatin1String("BLOB")))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<QString>();
}

} // namespace detail

using detail::metaTypeForDeclared;
using detail::sqliteMessage;

// ---------------------------------------------------------------- driver

SqlCipherDriver::SqlCipherDriver(QObject *parent) : QSqlDriver(parent) {}

SqlCipherDriver::~SqlCipherDriver()
{
    close();
}

bool SqlCipherDriver::hasFeature(DriverFeature f) const
{
    switch (f) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case LowPrecisionNumbers: return true;
    default: return false;
    }
}

bool SqlCipherDriver::open(const QString &db, const QString &, const QString &, const QString &, int,
                           const QString &connOpts)
{
    if (isOpen())
        close();
    const ConnectOptions options = parseOptions(connOpts);
    const QByteArray path = db.toUtf8();
    sqlite3 *handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE;
    if (!options.openExisting)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        setLastError(QSqlError(QStringLiteral("Error opening database"), sqliteMessage(handle),
                               QSqlError::ConnectionError, QString::number(rc)));
        if (handle)
            sqlite3_close(handle);
        setOpenError(true);
        return false;
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, options.busyTimeoutMs);
    m_durable = false;
    m_db = handle;
    setOpen(true);
    setOpenError(false);
    return true;
}

void SqlCipherDriver::close()
{
    if (!m_db)
        return;
    // Statements of results that are still alive keep the handle busy; v2 defers
    // the close until they are finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *SqlCipherDriver::createResult() const
{
    return new SqlCipherResult(this);
}

bool SqlCipherDriver::execSimple(const char *sql, const QString &what)
{
    if (!m_db)
        return false;
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        setLastError(
            QSqlError(what, QString::fromUtf8(err ? err : ""), QSqlError::TransactionError, QString::number(rc)));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// SQLite's defaults (a rollback journal, synchronous = FULL) sync the journal
// and the file, but not the folder after the journal's removal, which is the
// commit itself: a power cut after a reported commit can bring the journal
// back, and the next start plays the transaction back out. EXTRA syncs that
// folder too. (A write-ahead log would leave the last commits outside the
// archive file, which the backups copy alone.) The setting reads the file, so
// it can only follow the key.
bool SqlCipherDriver::makeDurable()
{
    if (m_durable)
        return true;
    if (!m_db)
        return false;
    if (sqlite3_exec(m_db, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA synchronous", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        m_durable = sqlite3_column_int(stmt, 0) == kSynchronousExtra;
    sqlite3_finalize(stmt);
    return m_durable;
}

// The key statement comes before anything can be read, so it is never made
// to wait for the setting (which reads the file).
bool SqlCipherDriver::mayRun(sqlite3_stmt *stmt)
{
    return m_durable || sqlite3_stmt_readonly(stmt) || isKeyStatement(sqlite3_sql(stmt)) || makeDurable();
}

void SqlCipherDriver::statementRan(sqlite3_stmt *stmt)
{
    // With a wrong pass phrase the setting fails as the next statement will;
    // the key set again right makes it.
    if (!m_durable && isKeyStatement(sqlite3_sql(stmt)))
        makeDurable();
}

// IMMEDIATE takes the write lock at once: two connections that both began
// deferred and then both want to write could otherwise never both finish.
// The setting cannot change inside a transaction, where the writes would then
// be refused.
bool SqlCipherDriver::beginTransaction()
{
    makeDurable();
    return execSimple("BEGIN IMMEDIATE", QStringLiteral("Unable to begin transaction"));
}

// A commit that fails names the file: its syncs may have failed.
bool SqlCipherDriver::commitTransaction()
{
    if (execSimple("COMMIT", QStringLiteral("Unable to commit transaction")))
        return true;
    const QSqlError failed = lastError();
    setLastError(QSqlError(
        QStringLiteral("Unable to commit transaction to %1").arg(QString::fromUtf8(sqlite3_db_filename(m_db, "main"))),
        failed.databaseText(), failed.type(), failed.nativeErrorCode()));
    return false;
}

bool SqlCipherDriver::rollbackTransaction()
{
    return execSimple("ROLLBACK", QStringLiteral("Unable to roll back transaction"));
}

QStringList SqlCipherDriver::tables(QSql::TableType type) const
{
    QStringList result;
    if (!isOpen())
        return result;
    QString sql;
    if (type == QSql::Tables)
        sql = QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    else if (type == QSql::Views)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
    else if (type == QSql::SystemTables)
        sql = QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sqlite_%' ORDER BY name");
    else
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name");
    QSqlQuery q(createResult());
    if (q.exec(sql)) {
        while (q.next())
            result << q.value(0).toString();
    }
    return result;
}

QSqlRecord SqlCipherDriver::record(const QString &tableName) const
{
    QSqlRecord rec;
    if (!isOpen())
        return rec;
    QSqlQuery q(createResult());
    // PRAGMA takes no parameters; the name goes in as a quoted identifier.
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tableName, TableName))))
        return rec;
    while (q.next()) {
        QSqlField field(q.value(1).toString(), metaTypeForDeclared(q.value(2).toString()), tableName);
        field.setRequired(q.value(3).toInt() != 0);
        field.setDefaultValue(q.value(4));
        rec.append(field);
    }
    return rec;
}

QString SqlCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    // Already quoted only when no lone double quote hides inside.
    if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('"')) && identifier.endsWith(QLatin1Char('"'))) {
        QString inner = identifier.mid(1, identifier.size() - 2);
        inner.remove(QLatin1String("\"\""));
        if (!inner.contains(QLatin1Char('"')))
            return identifier;
    }
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVariant SqlCipherDriver::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_db));
}

void parkQuery(const QSqlQuery &query)
{
    // The result is shared by every copy of the query; parking changes no
    // row that the copies can see.
    if (auto *result = dynamic_cast<const SqlCipherResult *>(query.result()))
        const_cast<SqlCipherResult *>(result)->park();
}

void registerSqlCipherDriver()
{
    static const bool registered = [] {
        QSqlDatabase::registerSqlDriver(QStringLiteral("QSQLCIPHER"), new QSqlDriverCreator<SqlCipherDriver>());
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace storage
