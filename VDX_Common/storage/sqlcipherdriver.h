#pragma once

#include "vdxcommon_global.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>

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
    bool open(const QString &db, const QString &user, const QString &password,
              const QString &host, int port, const QString &connOpts) override;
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

private:
    bool execSimple(const char *sql, const QString &what);

    sqlite3 *m_db = nullptr;
};

// Result of one statement. Rows are fetched completely at execution, so a
// statement never keeps a read lock on the archive file after exec() returns
// and every row can be revisited.
class VDX_COMMON_EXPORT SqlCipherResult : public QSqlResult
{
public:
    explicit SqlCipherResult(const SqlCipherDriver *driver);
    ~SqlCipherResult() override;

    // Placeholder names of the bound values in binding order ("?" plus the
    // position where the statement used positional binding).
    QStringList placeholderNames() const;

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
    void finalize();
    bool run();
    bool bindAll();
    QSqlError makeError(const QString &text, QSqlError::ErrorType type, int code) const;
    sqlite3 *db() const;

    sqlite3_stmt *m_stmt = nullptr;
    QList<QVariantList> m_rows;
    QSqlRecord m_record;
    bool m_empty = false;
    int m_changes = 0;
    qint64 m_lastInsertId = 0;
};

// Makes "QSQLCIPHER" known to QSqlDatabase; safe to call more than once.
VDX_COMMON_EXPORT void registerSqlCipherDriver();

} // namespace storage
