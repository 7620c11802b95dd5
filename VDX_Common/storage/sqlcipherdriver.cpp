#include "storage/sqlcipherdriver.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace storage {

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

QString sqliteMessage(sqlite3 *db)
{
    if (!db)
        return QString();
    return QString::fromUtf8(sqlite3_errmsg(db));
}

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

QMetaType metaTypeForDeclared(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QMetaType::fromType<qlonglong>();
    if (t.contains(QLatin1String("BOOL")))
        return QMetaType::fromType<bool>();
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC")))
        return QMetaType::fromType<double>();
    if (t.contains(QLatin1String("BLOB")))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<QString>();
}

} // namespace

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
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool SqlCipherDriver::open(const QString &db, const QString &, const QString &,
                           const QString &, int, const QString &connOpts)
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
        setLastError(QSqlError(what, QString::fromUtf8(err ? err : ""),
                               QSqlError::TransactionError, QString::number(rc)));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// IMMEDIATE takes the write lock at once: two connections that both began
// deferred and then both want to write could otherwise never both finish.
bool SqlCipherDriver::beginTransaction()
{
    return execSimple("BEGIN IMMEDIATE", QStringLiteral("Unable to begin transaction"));
}

bool SqlCipherDriver::commitTransaction()
{
    return execSimple("COMMIT", QStringLiteral("Unable to commit transaction"));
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
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    else if (type == QSql::Views)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
    else if (type == QSql::SystemTables)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sqlite_%' ORDER BY name");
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
    if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('"'))
        && identifier.endsWith(QLatin1Char('"'))) {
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

// ---------------------------------------------------------------- result

SqlCipherResult::SqlCipherResult(const SqlCipherDriver *driver) : QSqlResult(driver) {}

SqlCipherResult::~SqlCipherResult()
{
    finalize();
}

sqlite3 *SqlCipherResult::db() const
{
    const auto *d = static_cast<const SqlCipherDriver *>(driver());
    return d ? d->connection() : nullptr;
}

QStringList SqlCipherResult::placeholderNames() const
{
    QStringList names;
    const int count = boundValueCount();
    for (int i = 0; i < count; ++i) {
        const QString name = boundValueName(i);
        names << (name.isEmpty() ? QStringLiteral("?%1").arg(i + 1) : name);
    }
    return names;
}

void SqlCipherResult::finalize()
{
    m_empty = false;
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_done = true;
    m_parked = false;
}

void SqlCipherResult::clearRows()
{
    m_rows.clear();
    m_base = 0;
}

QSqlError SqlCipherResult::makeError(const QString &text, QSqlError::ErrorType type, int code) const
{
    return QSqlError(text, sqliteMessage(db()), type, QString::number(code));
}

bool SqlCipherResult::reset(const QString &query)
{
    if (!prepare(query))
        return false;
    return exec();
}

bool SqlCipherResult::prepare(const QString &query)
{
    finalize();
    clearRows();
    m_record.clear();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    sqlite3 *handle = db();
    if (!handle) {
        setLastError(QSqlError(QStringLiteral("Driver not open"), QString(),
                               QSqlError::ConnectionError));
        return false;
    }
    const void *tail = nullptr;
    const int rc = sqlite3_prepare16_v2(handle, query.constData(),
                                        int((query.size() + 1) * sizeof(QChar)), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        setLastError(makeError(QStringLiteral("Unable to execute statement"),
                               QSqlError::StatementError, rc));
        finalize();
        return false;
    }
    // A piece holding only a comment or blanks compiles to no statement.
    m_empty = (m_stmt == nullptr);
    setLastError(QSqlError());
    return true;
}

bool SqlCipherResult::bindAll()
{
    const QList<QVariant> &values = boundValues();
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != values.size()) {
        setLastError(QSqlError(QStringLiteral("Parameter count mismatch"),
                               QStringLiteral("%1 bound, %2 expected").arg(values.size()).arg(expected),
                               QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, pos);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(m_stmt, pos, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(m_stmt, pos, v.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, pos, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, pos, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QString s = v.toDateTime().toString(Qt::ISODateWithMs);
                rc = sqlite3_bind_text16(m_stmt, pos, s.constData(), int(s.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QTime: {
                const QString s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
                rc = sqlite3_bind_text16(m_stmt, pos, s.constData(), int(s.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString s = v.toString();
                rc = sqlite3_bind_text16(m_stmt, pos, s.constData(), int(s.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setLastError(makeError(QStringLiteral("Unable to bind parameters"),
                                   QSqlError::StatementError, rc));
            return false;
        }
    }
    return true;
}

bool SqlCipherResult::exec()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
    clearRows();
    m_record.clear();
    m_done = true;
    m_parked = false;
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (!m_stmt && m_empty) {
        setSelect(false);
        setActive(true);
        m_changes = 0;
        return true;
    }
    if (!m_stmt) {
        if (lastError().isValid())
            return false;
        setLastError(QSqlError(QStringLiteral("No statement prepared"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    sqlite3_clear_bindings(m_stmt);
    if (!bindAll())
        return false;
    buildRecord();
    m_done = false;
    setLastError(QSqlError());
    // A statement without result columns runs to its end here; a query reads
    // its first rows, which also brings any error of the statement to light.
    const int limit = m_record.isEmpty() ? -1 : kRowsReadAtOnce;
    for (int n = 0; limit < 0 || n <= limit; ++n) {
        const Step step = stepRow();
        if (step == Step::Failed) {
            clearRows();
            return false;
        }
        if (step == Step::Done)
            break;
    }
    sqlite3 *handle = db();
    m_changes = sqlite3_changes(handle);
    m_lastInsertId = sqlite3_last_insert_rowid(handle);
    if (m_record.isEmpty())
        clearRows();
    setSelect(!m_record.isEmpty());
    setActive(true);
    return true;
}

void SqlCipherResult::buildRecord()
{
    const int columns = sqlite3_column_count(m_stmt);
    for (int c = 0; c < columns; ++c) {
        const auto *name = static_cast<const QChar *>(sqlite3_column_name16(m_stmt, c));
        const auto *decl = static_cast<const QChar *>(sqlite3_column_decltype16(m_stmt, c));
        const QString colName = name ? QString(name) : QString();
        const QString declared = decl ? QString(decl) : QString();
        m_record.append(QSqlField(colName, metaTypeForDeclared(declared)));
    }
}

// The statement is reset as soon as its last row was read, so a finished
// query never holds a lock on the file.
void SqlCipherResult::finish()
{
    sqlite3_reset(m_stmt);
    m_done = true;
    m_parked = false;
}

SqlCipherResult::Step SqlCipherResult::stepRow()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) {
        finish();
        return Step::Done;
    }
    if (rc != SQLITE_ROW) {
        setLastError(makeError(QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
        finish();
        return Step::Failed;
    }
    const int columns = m_record.count();
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_INTEGER:
            row << QVariant(qlonglong(sqlite3_column_int64(m_stmt, c)));
            break;
        case SQLITE_FLOAT:
            row << QVariant(sqlite3_column_double(m_stmt, c));
            break;
        case SQLITE_BLOB: {
            const int n = sqlite3_column_bytes(m_stmt, c);
            const char *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, c));
            row << QVariant(p ? QByteArray(p, n) : QByteArray(""));
            break;
        }
        case SQLITE_NULL:
            row << QVariant(m_record.field(c).metaType());
            break;
        default: {
            const auto *p = static_cast<const QChar *>(sqlite3_column_text16(m_stmt, c));
            const int bytes = sqlite3_column_bytes16(m_stmt, c);
            row << QVariant(QString(p, bytes / int(sizeof(QChar))));
            break;
        }
        }
    }
    m_rows.append(row);
    return Step::Row;
}

void SqlCipherResult::park()
{
    if (m_stmt && !m_done && !m_parked) {
        sqlite3_reset(m_stmt);
        m_parked = true;
    }
}

// The statement runs again from its start with the same bound values; the
// rows already read are stepped over. Rows changed meanwhile may shift the
// rest by a row, which a list refreshed after every change never shows.
bool SqlCipherResult::resume()
{
    if (!m_parked)
        return true;
    m_parked = false;
    const int skip = m_base + int(m_rows.size());
    for (int n = 0; n < skip; ++n) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            continue;
        if (rc != SQLITE_DONE)
            setLastError(makeError(QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
        finish();
        return false;
    }
    return true;
}

const QVariantList *SqlCipherResult::cachedRow(int row) const
{
    const int index = row - m_base;
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return &m_rows.at(index);
}

QVariant SqlCipherResult::data(int i)
{
    const QVariantList *row = cachedRow(at());
    if (!row || i < 0 || i >= row->size())
        return QVariant();
    return row->at(i);
}

bool SqlCipherResult::isNull(int i)
{
    const QVariantList *row = cachedRow(at());
    if (!row || i < 0 || i >= row->size())
        return true;
    return row->at(i).isNull();
}

bool SqlCipherResult::fetch(int i)
{
    if (i < 0 || i < m_base)
        return false;
    while (i >= m_base + m_rows.size()) {
        if (m_done || !resume() || stepRow() != Step::Row)
            return false;
        // A forward-only query never goes back: only the current row is kept.
        if (isForwardOnly() && m_rows.size() > 1) {
            m_base += int(m_rows.size()) - 1;
            m_rows.remove(0, m_rows.size() - 1);
        }
    }
    setAt(i);
    return true;
}

bool SqlCipherResult::fetchFirst()
{
    return fetch(0);
}

bool SqlCipherResult::fetchLast()
{
    while (!m_done) {
        if (!fetch(m_base + int(m_rows.size())))
            break;
    }
    return fetch(m_base + int(m_rows.size()) - 1);
}

int SqlCipherResult::size()
{
    if (!isSelect() || !m_done)
        return -1;
    return m_base + int(m_rows.size());
}

int SqlCipherResult::numRowsAffected()
{
    return m_changes;
}

QSqlRecord SqlCipherResult::record() const
{
    return isActive() && isSelect() ? m_record : QSqlRecord();
}

QVariant SqlCipherResult::lastInsertId() const
{
    if (!isActive())
        return QVariant();
    return QVariant(qlonglong(m_lastInsertId));
}

QVariant SqlCipherResult::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_stmt));
}

void SqlCipherResult::detachFromResultSet()
{
    if (m_stmt)
        finish();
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
        QSqlDatabase::registerSqlDriver(QStringLiteral("QSQLCIPHER"),
                                        new QSqlDriverCreator<SqlCipherDriver>());
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace storage
