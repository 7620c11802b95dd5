// The result of one statement of the SQLCipher driver: its rows as read,
// parked between pages, and read on by its continuation.

#include "storage/sqlcipher_p.h"
#include "storage/sqlcipherdriver.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>

namespace storage {

using detail::metaTypeForDeclared;
using detail::sqliteMessage;

namespace {

// Type byte that opens each cell of a cached row. The row (7, NULL, "ab") takes 9 + 1 + 7 = 17
// bytes: a number is 1 + 8, a NULL the type byte alone, a text 1 + 4 for its length + 2. stepRow()
// writes this layout and locateCell() walks it, so both change together.
enum : char { kCellNull, kCellInteger, kCellFloat, kCellText, kCellBlob };

// Binds one value at a position counted from 1 and returns SQLite's result code. bindAll() and
// follow() share it, so a value keeps the same storage class when a continuation hands it back for
// comparison.
int bindSqlValue(sqlite3_stmt *stmt, int pos, const QVariant &v)
{
    // Tested before the type: a variant that has a type but no value must become NULL, not 0 or an
    // empty text.
    if (v.isNull())
        return sqlite3_bind_null(stmt, pos);
    switch (v.metaType().id()) {
    case QMetaType::Bool: return sqlite3_bind_int(stmt, pos, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, pos, v.toLongLong());
    case QMetaType::ULong:
    // SQLite integers are signed 64-bit, so values above 2^63 - 1 wrap: 2^64 - 1 is stored as -1.
    case QMetaType::ULongLong: return sqlite3_bind_int64(stmt, pos, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, pos, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes now; the local array is gone before the
        // statement is stepped. The same holds for the local strings below.
        return sqlite3_bind_blob64(stmt, pos, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        const QString s = v.toDateTime().toString(Qt::ISODateWithMs);
        // The length is in bytes, not characters: "abc" is passed as 6.
        return sqlite3_bind_text16(stmt, pos, s.constData(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(stmt, pos, s.constData(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString s = v.toString();
        return sqlite3_bind_text16(stmt, pos, s.constData(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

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

// The connection's settings belong to the driver, which a statement changes.
SqlCipherDriver *SqlCipherResult::driverOf() const
{
    return const_cast<SqlCipherDriver *>(static_cast<const SqlCipherDriver *>(driver()));
}

QStringList SqlCipherResult::placeholderNames() const
{
    QStringList names;
    const int count = boundValueCount();
    for (int i = 0; i < count; ++i) {
        const QString name = boundValueName(i);
        // Qt counts bound values from 0 and the names shown here from 1, so the third unnamed
        // value becomes "?3".
        names << (name.isEmpty() ? QStringLiteral("?%1").arg(i + 1) : name);
    }
    return names;
}

// Lets go of both statements and leaves the result with nothing to step: m_done keeps fetch() away
// from the null statement. Cached rows and the record stay; prepare() clears those itself.
void SqlCipherResult::finalize()
{
    m_empty = false;
    dropFollowUp();
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_done = true;
    m_parked = false;
}

// Afterwards stepping() means m_stmt again. Both exec() and finalize() come through here, so a
// continuation lasts for one execution and has to be set anew after each exec().
void SqlCipherResult::dropFollowUp()
{
    m_continuation.reset();
    if (m_followUp) {
        sqlite3_finalize(m_followUp);
        m_followUp = nullptr;
    }
    m_followUpText.clear();
    m_onFollowUp = false;
}

void SqlCipherResult::setContinuation(std::shared_ptr<ResultContinuation> continuation)
{
    m_continuation = std::move(continuation);
}

void SqlCipherResult::clearRows()
{
    m_rows.clear();
    m_base = 0;
}

// The message is read from the connection, which holds only that of its latest call. Build the
// error before the next SQLite call, as stepRow() does ahead of finish().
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
        setLastError(QSqlError(QStringLiteral("Driver not open"), QString(), QSqlError::ConnectionError));
        return false;
    }
    const void *tail = nullptr;
    // The size is in bytes and includes the terminating zero: a text of 8 characters is passed as
    // 18.
    const int rc =
        sqlite3_prepare16_v2(handle, query.constData(), int((query.size() + 1) * sizeof(QChar)), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        setLastError(makeError(QStringLiteral("Unable to execute statement"), QSqlError::StatementError, rc));
        finalize();
        return false;
    }
    // A piece holding only a comment or blanks compiles to no statement.
    m_empty = (m_stmt == nullptr);
    setLastError(QSqlError());
    return true;
}

// Binds the values in order and insists on an exact count, because SQLite would read a parameter
// left unbound as NULL without any error. Two values for three placeholders fail here before
// anything runs.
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
        const int rc = bindSqlValue(m_stmt, i + 1, values.at(i));
        if (rc != SQLITE_OK) {
            setLastError(makeError(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc));
            return false;
        }
    }
    return true;
}

// Runs the prepared statement from its start, and may be called again with new values. The result
// becomes active only at the end, so every early failure leaves it inactive with no row to fetch.
bool SqlCipherResult::exec()
{
    dropFollowUp();
    // SQLite refuses to bind to a statement that is still in the middle of a run, so the reset has
    // to come before bindAll().
    if (m_stmt)
        sqlite3_reset(m_stmt);
    clearRows();
    m_record.clear();
    m_done = true;
    m_parked = false;
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    // An empty statement succeeds as a non-query with no changes, so a script piece holding only a
    // comment does not count as an error.
    if (!m_stmt && m_empty) {
        setSelect(false);
        setActive(true);
        m_changes = 0;
        return true;
    }
    if (!m_stmt) {
        // After a failed prepare() its error is still set and says more than "No statement
        // prepared", so it is kept.
        if (lastError().isValid())
            return false;
        setLastError(QSqlError(QStringLiteral("No statement prepared"), QString(), QSqlError::StatementError));
        return false;
    }
    sqlite3_clear_bindings(m_stmt);
    if (!bindAll())
        return false;
    // Nothing is written that a power cut could take back after its commit.
    if (!driverOf()->mayRun(m_stmt)) {
        setLastError(QSqlError(QStringLiteral("Unable to execute statement"),
                               QStringLiteral("the commits to %1 cannot be made final on disk: %2")
                                   .arg(QString::fromUtf8(sqlite3_db_filename(db(), "main")), sqliteMessage(db())),
                               QSqlError::StatementError, QString::number(sqlite3_extended_errcode(db()))));
        return false;
    }
    // Has to precede the first step: stepRow() takes the number of cells to read from m_record.
    buildRecord();
    m_done = false;
    setLastError(QSqlError());
    // A statement without result columns runs to its end here; a query reads
    // its first rows, which also brings any error of the statement to light.
    const int limit = m_record.isEmpty() ? -1 : kRowsReadAtOnce;
    // A query is stepped up to 513 times, one more than the limit. With exactly 512 rows that last
    // step reports the end, so the statement is reset and the size known; with more, 513 rows are
    // cached and m_done stays false.
    for (int n = 0; limit < 0 || n <= limit; ++n) {
        const Step step = stepRow();
        if (step == Step::Failed) {
            clearRows();
            return false;
        }
        if (step == Step::Done)
            break;
    }
    // The key statement lets the driver give the connection its settings.
    driverOf()->statementRan(m_stmt);
    sqlite3 *handle = db();
    // The count and the row id belong to the connection, not to this statement, so they are copied
    // before another statement replaces them. After a plain SELECT they are still those of an
    // earlier write.
    m_changes = sqlite3_changes(handle);
    m_lastInsertId = sqlite3_last_insert_rowid(handle);
    if (m_record.isEmpty())
        clearRows();
    setSelect(!m_record.isEmpty());
    setActive(true);
    return true;
}

// Appends one field per result column, so m_record must be empty beforehand. SQLite gives no
// declared type for an expression such as count(*); the type is then looked up with an empty
// string.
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
    // Only the statement being stepped needs the reset: by the time a follow-up is in use, park()
    // has already reset m_stmt.
    sqlite3_reset(stepping());
    m_done = true;
    m_parked = false;
}

// Steps the current statement once and appends the row to m_rows. At the end and on an error it
// calls finish(), so m_done is then set and fetch() does not step again; after an error,
// lastError() holds the cause.
SqlCipherResult::Step SqlCipherResult::stepRow()
{
    int rc = sqlite3_step(stepping());
    // A follow-up that ran dry hands over to the next part of the order.
    while (rc == SQLITE_DONE && m_onFollowUp && m_continuation) {
        // Reset first, since follow() may bind new values to this same statement. The loop goes on
        // as long as each new part turns out empty, and ends with a row, an error or Complete.
        sqlite3_reset(m_followUp);
        const Follow next = follow(true);
        // rc is still SQLITE_DONE here, so the code below ends the result in the ordinary way.
        if (next == Follow::Complete)
            break;
        if (next == Follow::Failed) {
            finish();
            return Step::Failed;
        }
        rc = sqlite3_step(m_followUp);
    }
    if (rc == SQLITE_DONE) {
        finish();
        return Step::Done;
    }
    if (rc != SQLITE_ROW) {
        setLastError(makeError(QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
        finish();
        return Step::Failed;
    }
    // Asked again, because follow() may have replaced the statement since the first step.
    sqlite3_stmt *st = stepping();
    const int columns = m_record.count();
    QByteArray row;
    // Only a first guess at the size, 48 bytes for four columns; longer texts make the array grow.
    row.reserve(columns * 12);
    for (int c = 0; c < columns; ++c) {
        // The type is asked before the value, since reading a value may convert it and leave the
        // reported type undefined.
        const int type = sqlite3_column_type(st, c);
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(st, c);
            row.append(char(kCellInteger)).append(reinterpret_cast<const char *>(&v), sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, c);
            row.append(char(kCellFloat)).append(reinterpret_cast<const char *>(&v), sizeof v);
            break;
        }
        case SQLITE_NULL: row.append(char(kCellNull)); break;
        default: {
            // The archive stores UTF-8: texts are kept as stored and become
            // strings only when shown.
            const bool blob = type == SQLITE_BLOB;
            const char *p = blob ? static_cast<const char *>(sqlite3_column_blob(st, c))
                                 : reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            // Asked after the text or blob call, so that it counts the bytes of the form just
            // fetched, here UTF-8.
            const qint32 n = sqlite3_column_bytes(st, c);
            row.append(char(blob ? kCellBlob : kCellText)).append(reinterpret_cast<const char *>(&n), sizeof n);
            // SQLite returns a null pointer for an empty blob; its length 0 is recorded and
            // nothing is copied.
            if (n > 0)
                row.append(p, n);
            break;
        }
        }
    }
    m_rows.append(row);
    return Step::Row;
}

// Does nothing on a finished or already parked result. m_done stays false, so the next fetch()
// beyond the cache goes through resume(). The reset keeps the bound values, which resume() needs
// when it runs the statement again.
void SqlCipherResult::park()
{
    if (m_stmt && !m_done && !m_parked) {
        sqlite3_reset(stepping());
        m_parked = true;
    }
}

// Needs a continuation and at least one cached row. Both callers see to that: resume() checks for
// them, and a forward-only result always keeps its last row. It only prepares and binds; the
// caller does the stepping.
SqlCipherResult::Follow SqlCipherResult::follow(bool ranDry)
{
    ResultContinuation::Statement next;
    // The starting point is the last row read, not the row the query stands on, which may lie far
    // before it.
    if (!m_continuation->next(cells(m_rows.constLast()), ranDry, &next))
        return Follow::Complete;
    sqlite3 *handle = db();
    // Pages usually differ only in their values, so a statement with unchanged text is reset and
    // bound again instead of being compiled anew.
    if (!m_followUp || next.text != m_followUpText) {
        if (m_followUp) {
            sqlite3_finalize(m_followUp);
            m_followUp = nullptr;
        }
        m_onFollowUp = false;
        // The text stays empty until the new statement has passed both checks below, so a rejected
        // one is not mistaken for one to reuse.
        m_followUpText.clear();
        const int rc = sqlite3_prepare16_v2(handle, next.text.constData(), int((next.text.size() + 1) * sizeof(QChar)),
                                            &m_followUp, nullptr);
        if (rc != SQLITE_OK || !m_followUp) {
            setLastError(makeError(QStringLiteral("Unable to go on reading"), QSqlError::StatementError, rc));
            return Follow::Failed;
        }
        // stepRow() reads as many cells as m_record has fields, and names and types stay those of
        // the first statement, so the columns have to match.
        if (sqlite3_column_count(m_followUp) != m_record.count()) {
            setLastError(QSqlError(QStringLiteral("Unable to go on reading"),
                                   QStringLiteral("the follow-up statement has other columns"),
                                   QSqlError::StatementError));
            return Follow::Failed;
        }
        m_followUpText = next.text;
    } else {
        sqlite3_reset(m_followUp);
    }
    sqlite3_clear_bindings(m_followUp);
    const int parameters = sqlite3_bind_parameter_count(m_followUp);
    // Positions start at 1, hence one slot more than there are parameters; slot 0 is not used.
    QList<bool> bound(parameters + 1, false);
    for (const auto &[name, value] : std::as_const(next.values)) {
        const int pos = sqlite3_bind_parameter_index(m_followUp, name.toUtf8().constData());
        // A value whose name does not occur in this statement is skipped, so a continuation may
        // pass the same list with each of its statements. A name used twice has a single position
        // and is bound once.
        if (pos <= 0)
            continue;
        const int rc = bindSqlValue(m_followUp, pos, value);
        if (rc != SQLITE_OK) {
            setLastError(makeError(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc));
            return Follow::Failed;
        }
        bound[pos] = true;
    }
    // An unbound placeholder would read as NULL and silently change the rows.
    for (int pos = 1; pos <= parameters; ++pos) {
        if (!bound.at(pos)) {
            // A bare "?" has no name and so cannot be reached by the lookup above; a follow-up
            // statement that uses one ends here.
            const char *name = sqlite3_bind_parameter_name(m_followUp, pos);
            setLastError(QSqlError(QStringLiteral("Parameter count mismatch"),
                                   QStringLiteral("no value for %1").arg(QString::fromUtf8(name ? name : "?")),
                                   QSqlError::StatementError));
            return Follow::Failed;
        }
    }
    m_onFollowUp = true;
    return Follow::Started;
}

// With a continuation the rows after the last one read come from its
// statement. Without one the statement runs again from its start with the
// same bound values and the rows already read are stepped over; rows changed
// meanwhile may shift the rest by a row.
bool SqlCipherResult::resume()
{
    // A statement that was not parked still stands just after the last row read.
    if (!m_parked)
        return true;
    m_parked = false;
    if (m_continuation && !m_rows.isEmpty()) {
        const Follow next = follow(false);
        if (next == Follow::Started)
            return true;
        if (next == Follow::Failed)
            qWarning().noquote() << "A list could not read on:" << lastError().text();
        // park() has already reset the statement that was being read, so the flag is enough to end
        // the reading. The rows read so far remain available.
        m_done = true;
        return false;
    }
    // The rows dropped by a forward-only query count too: with m_base 513 and one row kept, 514
    // rows are skipped and the next step gives row 514.
    const int skip = m_base + int(m_rows.size());
    for (int n = 0; n < skip; ++n) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            continue;
        // Fewer rows than before is no error: the result simply ends here.
        if (rc != SQLITE_DONE)
            setLastError(makeError(QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
        finish();
        return false;
    }
    return true;
}

// Null for a row outside the cache, including the negative positions before the first and after
// the last row. The pointer holds only until m_rows changes.
const QByteArray *SqlCipherResult::cachedRow(int row) const
{
    const int index = row - m_base;
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return &m_rows.at(index);
}

namespace {

// The type byte of a cell of a row as read and where its value starts;
// kCellNull with a null value when the row has no such column.
char locateCell(const QByteArray &row, int column, const char **value)
{
    // Cells have no index, so the walk starts at the first one. For column 2 of (7, NULL, "ab") it
    // passes 9 bytes and then 1, finds the type byte at offset 10 and returns offset 11, where the
    // length begins.
    const char *p = row.constData();
    const char *end = p + row.size();
    for (int c = 0; p < end; ++c) {
        const char type = *p++;
        if (c == column) {
            *value = p;
            return type;
        }
        if (type == kCellInteger || type == kCellFloat) {
            p += 8;
        } else if (type == kCellText || type == kCellBlob) {
            qint32 n = 0;
            // Copied rather than read through a cast pointer, because the length may lie at an
            // unaligned address.
            std::memcpy(&n, p, sizeof n);
            p += sizeof n + n;
        }
    }
    *value = nullptr;
    return kCellNull;
}

} // namespace

QVariant SqlCipherResult::cell(const QByteArray &row, int column) const
{
    const char *p = nullptr;
    qint32 n = 0;
    switch (locateCell(row, column, &p)) {
    case kCellInteger: {
        qint64 v = 0;
        std::memcpy(&v, p, sizeof v);
        return QVariant(qlonglong(v));
    }
    case kCellFloat: {
        double v = 0;
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case kCellText: std::memcpy(&n, p, sizeof n); return QVariant(QString::fromUtf8(p + sizeof n, n));
    case kCellBlob: std::memcpy(&n, p, sizeof n); return QVariant(QByteArray(p + sizeof n, n));
    // A stored NULL has a position even as the last cell and becomes a null value of the column's
    // type; a column the row does not have gives an invalid variant.
    default: return p ? QVariant(m_record.field(column).metaType()) : QVariant();
    }
}

QVariantList SqlCipherResult::cells(const QByteArray &row) const
{
    QVariantList out;
    for (int c = 0; c < m_record.count(); ++c)
        out << cell(row, c);
    return out;
}

QVariant SqlCipherResult::data(int i)
{
    const QByteArray *row = cachedRow(at());
    if (!row || i < 0 || i >= m_record.count())
        return QVariant();
    return cell(*row, i);
}

bool SqlCipherResult::isNull(int i)
{
    const QByteArray *row = cachedRow(at());
    if (!row || i < 0 || i >= m_record.count())
        return true;
    const char *value = nullptr;
    // Looks at the type byte alone, so no text or blob is built just to answer this.
    return locateCell(*row, i, &value) == kCellNull;
}

// Reads on until row i is cached, including every row between. On failure the query's position
// stays as it was. A row below m_base was dropped by a forward-only query and cannot be had again.
bool SqlCipherResult::fetch(int i)
{
    if (i < 0 || i < m_base)
        return false;
    while (i >= m_base + m_rows.size()) {
        // The order matters: stepping a finished statement would start it over and append its
        // first rows again, and a parked one has to be put back in place before it is stepped.
        if (m_done || !resume() || stepRow() != Step::Row)
            return false;
        // A forward-only query never goes back: only the current row is kept.
        if (isForwardOnly() && m_rows.size() > 1) {
            // The sum of m_base and the number of rows stays the same: 0 + 514 becomes 513 + 1, so
            // the next row still gets the right number.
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

// Each round asks for one row past the cache until the statement ends, so a large result is read
// whole, and kept whole unless the query is forward-only. An empty result ends in fetch(-1), which
// is false.
bool SqlCipherResult::fetchLast()
{
    while (!m_done) {
        if (!fetch(m_base + int(m_rows.size())))
            break;
    }
    return fetch(m_base + int(m_rows.size()) - 1);
}

// May turn from -1 into the real count while rows are being fetched, as soon as the last one has
// been read.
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

// Releases the read lock but keeps the statement prepared, so exec() can run it again. Rows beyond
// those cached can no longer be fetched.
void SqlCipherResult::detachFromResultSet()
{
    if (m_stmt)
        finish();
}

ResultContinuation::~ResultContinuation() = default;

bool setQueryContinuation(const QSqlQuery &query, std::shared_ptr<ResultContinuation> continuation)
{
    auto *result = dynamic_cast<const SqlCipherResult *>(query.result());
    if (!result)
        return false;
    // QSqlQuery hands out its result only as const, hence the cast.
    const_cast<SqlCipherResult *>(result)->setContinuation(std::move(continuation));
    return true;
}

// Joins two counters, as neither is enough alone: data_version reacts to commits of other
// connections only, total_changes to rows changed through this one. "4:17" becomes "4:18" after a
// one-row update made here. Stamps compare only within the same connection.
QString changeStamp(const QSqlDatabase &db)
{
    const auto *driver = qobject_cast<const SqlCipherDriver *>(db.driver());
    sqlite3 *handle = driver ? driver->connection() : nullptr;
    if (!handle)
        return QString();
    qint64 version = -1;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return QStringLiteral("%1:%2").arg(version).arg(sqlite3_total_changes(handle));
}

} // namespace storage
