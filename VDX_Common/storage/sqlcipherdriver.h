#pragma once

#include "vdxcommon_global.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class QSqlQuery;

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

// Qt SQL driver over the system's SQLCipher library, registered as "QSQLCIPHER".
// Named placeholders are turned into positional ones by QSqlResult itself, so
// the statements only ever see "?" parameters.
class VDX_COMMON_EXPORT SqlCipherDriver : public QSqlDriver
{
    Q_OBJECT
public:
    explicit SqlCipherDriver(QObject *parent = nullptr);
    ~SqlCipherDriver() override;

    bool hasFeature(DriverFeature f) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;

    sqlite3 *connection() const { return m_db; }

    // Whether a commit on this connection is final on disk once it returns:
    // the rollback journal synced, and its removal, which is what commits,
    // synced in its folder too (synchronous = EXTRA). A connection becomes so
    // as soon as its key is set, or else before its first statement that
    // writes, which does not run where it cannot (see SqlCipherResult).
    bool isDurable() const { return m_durable; }
    // Asked by a result before its statement runs: false for a statement
    // that writes where the connection cannot be made durable.
    bool mayRun(sqlite3_stmt *stmt);
    // Told by a result whose statement ran to its end.
    void statementRan(sqlite3_stmt *stmt);

private:
    bool execSimple(const char *sql, const QString &what);
    bool makeDurable();

    sqlite3 *m_db = nullptr;
    bool m_durable = false;
};

// How a parked result reads on: the statement that yields the rows after the
// last row read, in the result's own order, so that no statement is run from
// its start again to reach rows it already gave.
class VDX_COMMON_EXPORT ResultContinuation
{
public:
    struct Statement
    {
        QString text;                           // with named placeholders (":name")
        QList<QPair<QString, QVariant>> values; // bound by name, with their types
    };
    virtual ~ResultContinuation();
    // The statement for the rows after `lastRow`. `ranDry`: the statement
    // this continuation gave before has no row left. False: no row follows.
    virtual bool next(const QVariantList &lastRow, bool ranDry, Statement *statement) = 0;
};

// Result of one statement. A result of up to kRowsReadAtOnce rows is read
// whole when the statement runs, so the statement lets go of the archive file
// before exec() returns and its size is known. A larger one is stepped on
// demand: rows are read as they are asked for and kept for revisiting (only
// the current one when the query is forward-only), and its size stays
// unknown (-1), since SQLite cannot tell it without reading every row.
class VDX_COMMON_EXPORT SqlCipherResult : public QSqlResult
{
public:
    static constexpr int kRowsReadAtOnce = 512;

    explicit SqlCipherResult(const SqlCipherDriver *driver);
    ~SqlCipherResult() override;

    // Placeholder names of the bound values in binding order ("?" plus the
    // position where the statement used positional binding).
    QStringList placeholderNames() const;

    // A statement that is partly read holds a read lock on the archive file,
    // which keeps every other connection from committing. A holder that goes
    // idle (a list waiting for its view to scroll) parks its result: the
    // statement is reset, the rows read so far stay, and the next row asked
    // for comes from the continuation's statement after the last row read;
    // without a continuation the statement runs again and skips the rows
    // already read.
    void park();
    // Set after exec(); a new exec() drops it.
    void setContinuation(std::shared_ptr<ResultContinuation> continuation);
    // Whether every row has been read (the statement is done).
    bool isComplete() const { return m_done; }

protected:
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int i) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    QVariant handle() const override;
    void detachFromResultSet() override;

private:
    enum class Step { Row, Done, Failed };
    enum class Follow { Started, Complete, Failed };

    void finalize();
    void dropFollowUp();
    // Makes the continuation's next statement the one that is stepped.
    Follow follow(bool ranDry);
    sqlite3_stmt *stepping() const { return m_onFollowUp ? m_followUp : m_stmt; }
    void clearRows();
    bool bindAll();
    void buildRecord();
    // Reads the next row of the statement into the cache.
    Step stepRow();
    // Puts a parked statement back after the rows already read.
    bool resume();
    void finish();
    const QByteArray *cachedRow(int row) const;
    // A cell of a row as read (see stepRow), and a whole row.
    QVariant cell(const QByteArray &row, int column) const;
    QVariantList cells(const QByteArray &row) const;
    QSqlError makeError(const QString &text, QSqlError::ErrorType type, int code) const;
    sqlite3 *db() const;
    SqlCipherDriver *driverOf() const;

    sqlite3_stmt *m_stmt = nullptr;
    std::shared_ptr<ResultContinuation> m_continuation;
    sqlite3_stmt *m_followUp = nullptr; // the continuation's statement, kept for the next page
    QString m_followUpText;
    bool m_onFollowUp = false;
    // Rows m_base ... m_base + size - 1, each its cells as read: a type byte,
    // then 8 bytes of a number or a length and the bytes of a text or blob.
    // A row becomes values only where a value is asked for.
    QList<QByteArray> m_rows;
    int m_base = 0;
    QSqlRecord m_record;
    bool m_empty = false;
    bool m_done = true;    // no further row can be read
    bool m_parked = false; // reset while rows remain
    int m_changes = 0;
    qint64 m_lastInsertId = 0;
};

// Parks the result behind `query` when it is one of this driver's (see
// SqlCipherResult::park); any other query is left alone.
VDX_COMMON_EXPORT void parkQuery(const QSqlQuery &query);
// Gives the executed `query` its continuation (see SqlCipherResult::park);
// false when it is no query of this driver.
VDX_COMMON_EXPORT bool setQueryContinuation(const QSqlQuery &query, std::shared_ptr<ResultContinuation> continuation);

// Changes whenever a row of the archive may have changed since it was last
// asked on this connection: a commit of any other connection, or a change
// made through this one. Empty when `db` is no connection of this driver.
VDX_COMMON_EXPORT QString changeStamp(const QSqlDatabase &db);

// Makes "QSQLCIPHER" known to QSqlDatabase; safe to call more than once.
VDX_COMMON_EXPORT void registerSqlCipherDriver();

} // namespace storage
