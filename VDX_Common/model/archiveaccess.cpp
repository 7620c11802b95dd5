/*
 * Checks the logged operator's rights and runs single SQL statements with bound values on the
 * shared database. The query helpers build on run(), which reports failures, and turn a failure
 * into -1. They do not check rights themselves, so callers ask mayRead() or mayWrite() first.
 */
#include "model/archiveaccess.h"

#include "model/currentoperator.h"
#include "storage/database.h"

#include <QDebug>
#include <QSqlQuery>

namespace vdx::archive {

// Without a logged operator the answer is no.
bool mayRead()
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth && auth->canReadArchives();
}

bool mayWrite()
{
    const vdx::CurrentOperator *auth = vdx::currentOperator();
    return auth && auth->canWriteArchives();
}

bool mayWrite(const QString &operation)
{
    if (mayWrite())
        return true;
    qDebug().noquote() << operation + QStringLiteral(" refused: the logged operator may not write the archive");
    return false;
}

int idFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return -1;
    bool ok = false;
    const qlonglong id = value.toLongLong(&ok);
    // The range test stops a wide number from wrapping into another row's id: 4294967297 would
    // become 1.
    if (!ok || id < INT_MIN || id > INT_MAX)
        return -1;
    return int(id);
}

bool run(QSqlQuery &query, const QString &sql, Bindings values, const QString &context)
{
    if (!query.prepare(sql)) {
        storage::queryFailed(context, query);
        return false;
    }
    for (const auto &[name, value] : values)
        query.bindValue(QString::fromLatin1(name), value);
    if (!query.exec()) {
        storage::queryFailed(context, query);
        return false;
    }
    return true;
}

int scalarInt(const QString &sql, Bindings values, const QString &context)
{
    QSqlQuery q(storage::db());
    if (!run(q, sql, values, context) || !q.next())
        return -1;
    bool ok = false;
    const int n = q.value(0).toInt(&ok);
    // NULL is tested separately, because its conversion to a number could pass for a real 0.
    return ok && !q.value(0).isNull() ? n : -1;
}

int firstId(const QString &sql, Bindings values, const QString &context)
{
    QSqlQuery q(storage::db());
    if (!run(q, sql, values, context) || !q.next())
        return -1;
    return idFromVariant(q.value(0));
}

// 0 means that the statement ran but matched no row.
int changedRows(const QString &sql, Bindings values, const QString &context)
{
    QSqlQuery q(storage::db());
    if (!run(q, sql, values, context))
        return -1;
    return q.numRowsAffected();
}

} // namespace vdx::archive
