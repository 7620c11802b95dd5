// Running a list: the statement of its first page, the pages after it from
// the last row shown, and the total counted beside the screens.

#include "model/vdxquerymodel.h"

#include "model/archiveaccess.h"
#include "storage/database.h"
#include "storage/sqlcipherdriver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QSqlQuery>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Counts run beside the screens, each on its thread's own connection; one
// per list at most is current. The threads stay, and with them their keyed
// connections, while the program runs.
QThreadPool &countPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// The page cache of a count's connection while it counts.
constexpr int kCountCacheKiB = 65536;

const char kAfterKey[] = ":vdx_after_key";
const char kAfterRow[] = ":vdx_after_row";

} // namespace

// Pages a list from the last row it read: the rows after it in the list's
// order (the sort, then the key, both the same way), so no page runs the
// statement from its start. Rows whose sort value is NULL come first when
// ascending and last when descending; they are read as a part of their own,
// by the key alone.
class VDXQueryModel::Keyset : public storage::ResultContinuation
{
public:
    QString head; // select + where, before the condition on the position
    QString tail; // group + order, after it
    bool having = false;
    QString sort; // the sort's expression, empty: the key alone orders
    QString collation;
    bool descending = false;
    QString key;
    int keyColumn = -1;
    int sortColumn = -1;
    QList<QPair<QString, QVariant>> values;

    bool next(const QVariantList &last, bool ranDry, Statement *out) override
    {
        QString position;
        QList<QPair<QString, QVariant>> bound = values;
        const QVariant row = last.value(keyColumn);
        const QString after = descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
        if (sort.isEmpty()) {
            if (ranDry)
                return false;
            position = key + after + QLatin1String(kAfterRow);
            bound.append({QString::fromLatin1(kAfterRow), row});
        } else if (ranDry) {
            // The part of the order that ran dry was the one before the nulls
            // (descending) or the nulls themselves (ascending).
            if (m_nulls == descending)
                return false;
            m_nulls = descending;
            position = QStringLiteral("(%1) IS %2NULL").arg(sort, descending ? QString() : QStringLiteral("NOT "));
        } else if (last.value(sortColumn).isNull()) {
            m_nulls = true;
            position = QStringLiteral("(%1) IS NULL AND %2%3%4").arg(sort, key, after, QLatin1String(kAfterRow));
            bound.append({QString::fromLatin1(kAfterRow), row});
        } else {
            m_nulls = false;
            position = QStringLiteral("((%1)%2, %3)%4(%5, %6)")
                           .arg(sort, collation, key, after, QLatin1String(kAfterKey), QLatin1String(kAfterRow));
            bound.append({QString::fromLatin1(kAfterKey), last.value(sortColumn)});
            bound.append({QString::fromLatin1(kAfterRow), row});
        }
        out->text =
            having ? head + tail.left(m_groupLength) + QStringLiteral(" HAVING ") + position + tail.mid(m_groupLength)
                   : head + QStringLiteral(" AND (") + position + QLatin1Char(')') + tail;
        out->values = bound;
        return true;
    }
    void setGroupLength(qsizetype n) { m_groupLength = n; }

private:
    bool m_nulls = false;
    qsizetype m_groupLength = 0;
};

VDXQueryModel::ListStatement VDXQueryModel::listStatement(const QList<ConditionTerm> &terms, const QString &tail) const
{
    ListStatement s;
    s.select = m_baseQuery;
    s.where = joinWhere(terms, tail);
    s.group = m_groupClause;
    s.key = m_autoKey;
    s.keyColumn = m_autoKeyColumn;
    s.table = m_autoTable;
    return s;
}

void VDXQueryModel::rebuildQuery()
{
    m_lastExecutedQuery.clear();
    if (m_baseQuery.isEmpty()) {
        qDebug() << "No base query set!";
        return;
    }
    if (m_roles.isEmpty()) {
        qDebug() << "No roles available!";
        return;
    }
    // The statement by the rules (a GROUP BY over the whole result, then the
    // order) is what the list shows of itself; a run reads the same rows
    // through the list's own statement, page by page.
    const QString rules = modifyQueryString(m_baseQuery);
    QString tail;
    const QList<ConditionTerm> terms = buildTerms(&tail);
    const ListStatement list = listStatement(terms, tail);
    for (auto it = list.values.cbegin(); it != list.values.cend(); ++it)
        m_boundValues.insert(it.key(), it.value());
    const QString inner = getInnerClause();
    const QString where = QString(list.where).replace(QLatin1String("%1"), inner);
    const QString ownCountWhere = list.countWhere.isEmpty() ? list.where : list.countWhere;

    bool keyed = !list.key.isEmpty() && list.keyColumn >= 0;
    const QString direction = m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    const QString collation = m_sortCaseSensitive ? QString() : QStringLiteral(" COLLATE NOCASE");
    QString order;
    QString sortExpression;
    int sortColumn = -1;
    if (!m_sortColumn.isEmpty() && sortColumnAccepted()) {
        sortColumn = uniqueRoleColumn(m_sortColumn);
        sortExpression = list.expressions.value(m_sortColumn, m_sortColumn);
        if (sortColumn < 0 && !list.table.isEmpty() && m_sortColumn.startsWith(list.table + QLatin1Char('.'))) {
            sortColumn = uniqueRoleColumn(m_sortColumn.mid(list.table.size() + 1));
            sortExpression = m_sortColumn;
        }
        // A sort whose value cannot be read back from the row cannot say
        // where the next page starts.
        if (sortColumn < 0)
            keyed = false;
        order = QStringLiteral(" ORDER BY ") + m_sortColumn + collation + direction;
        if (keyed)
            order += QStringLiteral(", ") + list.key + direction;
    } else if (keyed) {
        order = QStringLiteral(" ORDER BY ") + list.key + QStringLiteral(" ASC");
    }
    const QString text = list.select + where + list.group + order;
    QSqlQuery q(storage::db());
    q.prepare(text);
    bindAll(q, !inner.isEmpty());

    const QString rulesWithoutInner = QString(rules).replace(QLatin1String("%1"), QString());
    m_statementWithoutInner = list.narrow.isEmpty()
                                  ? rulesWithoutInner
                                  : list.narrow + QString(list.where).replace(QLatin1String("%1"), QString());
    // A count that a set of keys leads looks each key up in the index led by
    // the key; the others read the rows in the order of their keys. A
    // cross-filter that gives no keys (the studies of the documents) leads
    // the count by its own index instead.
    const bool innerByKeys = !inner.isEmpty() && list.innerByKeys && !list.keyedNarrow.isEmpty();
    const bool keyedWhere = !list.keyedCountWhere.isEmpty() && (inner.isEmpty() || list.innerByKeys);
    const bool byKeys = innerByKeys || keyedWhere;
    const QString countWhere = keyedWhere ? list.keyedCountWhere : ownCountWhere;
    m_countStatementWithoutInner =
        list.narrow.isEmpty() ? rulesWithoutInner
        : list.keyedCountWhere.isEmpty()
            ? list.narrow + QString(ownCountWhere).replace(QLatin1String("%1"), QString())
            : list.keyedNarrow + QString(list.keyedCountWhere).replace(QLatin1String("%1"), QString());
    m_lastExecutedQuery = readable(rulesWithoutInner);
    m_lastPageStatement = readable(text);

    QHash<QString, QString> values = m_boundValues;
    if (!inner.isEmpty())
        for (auto it = m_innerValues.cbegin(); it != m_innerValues.cend(); ++it)
            values.insert(it.key(), it.value());
    const ShownRows wanted{list.select + where + list.group, values};

    if (!vdx::archive::mayRead()) {
        qDebug() << "List refused: the logged operator may not read the archive";
        return;
    }
    if (!q.exec()) {
        storage::queryFailed(QStringLiteral("VDXQueryModel::rebuildQuery()"), q);
        if (!(wanted == m_shown)) {
            clearRows();
            m_shown = wanted;
        }
        return;
    }
    m_shown = wanted;
    if (keyed) {
        auto keyset = std::make_shared<Keyset>();
        keyset->head = list.select + where;
        keyset->tail = list.group + order;
        keyset->having = !list.group.isEmpty();
        keyset->setGroupLength(list.group.size());
        keyset->sort = sortColumn >= 0 ? sortExpression : QString();
        keyset->collation = collation;
        keyset->descending = sortColumn >= 0 && m_sortOrder == Qt::DescendingOrder;
        keyset->key = list.key;
        keyset->keyColumn = list.keyColumn;
        keyset->sortColumn = sortColumn;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            keyset->values.append({it.key(), it.value()});
        storage::setQueryContinuation(q, keyset);
    }
    // A newer run makes the count of an earlier one worthless.
    ++m_countGeneration;
    if (m_latestCount)
        m_latestCount->store(m_countGeneration);

    m_filling = true;
    setQuery(std::move(q));
    while (QSqlQueryModel::rowCount() < kPrefetchRows && canFetchMore())
        QSqlQueryModel::fetchMore();
    m_filling = false;
    storage::parkQuery(query());

    const QString counted =
        QStringLiteral("SELECT count(*) FROM (%1)")
            .arg((byKeys                  ? list.keyedNarrow
                  : list.narrow.isEmpty() ? list.select
                                          : list.narrow)
                 + QString(countWhere)
                       .replace(QLatin1String("%1"), inner.isEmpty() ? QString() : getCountInnerClause(innerByKeys))
                 + list.group);
    m_lastCountStatement = readable(counted);
    const QString stamp = storage::changeStamp(storage::db());
    const int size = query().size();
    m_readWhole = size >= 0;
    const bool sameList = m_kept.text == counted && m_kept.values == values;
    if (m_readWhole) {
        m_count = size;
        m_countExact = true;
        m_kept = {counted, values, stamp, size};
    } else if (sameList && m_kept.stamp == stamp) {
        m_count = m_kept.total;
        m_countExact = true;
    } else {
        // Until the total arrives the list says what it knows: the total of
        // the same list before the last change, else the rows it holds.
        m_count = sameList ? m_kept.total : QSqlQueryModel::rowCount();
        m_countExact = false;
        startCount(counted, values, stamp);
    }
    emit countChanged();
    emit queryChanged();
}

void VDXQueryModel::clearRows()
{
    ++m_countGeneration;
    if (m_latestCount)
        m_latestCount->store(m_countGeneration);
    // The base class's own clear: this class's clear() empties the conditions.
    QSqlQueryModel::clear();
    m_readWhole = false;
    m_count = 0;
    m_countExact = true;
    emit countChanged();
}

void VDXQueryModel::startCount(const QString &text, const QHash<QString, QString> &values, const QString &stamp)
{
    if (!m_latestCount)
        m_latestCount = std::make_shared<std::atomic_int>(m_countGeneration);
    const int generation = m_countGeneration;
    const std::shared_ptr<std::atomic_int> latest = m_latestCount;
    auto *watcher = new QFutureWatcher<int>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, text, values, stamp] {
        const int total = watcher->result();
        watcher->deleteLater();
        if (generation != m_countGeneration || total < 0)
            return;
        m_count = total;
        m_countExact = true;
        m_kept = {text, values, stamp, total};
        emit countChanged();
    });
    watcher->setFuture(QtConcurrent::run(&countPool(), [text, values, generation, latest]() -> int {
        // Queued behind the count of a newer run of the same list: not needed.
        if (latest->load() != generation)
            return -1;
        QSqlDatabase &db = storage::db();
        if (!db.isValid())
            return -1;
        // A count reads far more of the archive than a page, each part once
        // but the patients and studies it meets in no order a small cache
        // keeps: a larger one while it runs spares reading and decrypting
        // pages twice, and its memory goes back when the count ends (a
        // change to the archive empties it before the next count anyway).
        QSqlQuery cache(db);
        cache.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCountCacheKiB));
        int total = -1;
        {
            QSqlQuery q(db);
            q.prepare(text);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                q.bindValue(it.key(), it.value());
            if (q.exec() && q.next())
                total = q.value(0).toInt();
            else
                storage::queryFailed(QStringLiteral("VDXQueryModel::rebuildQuery()"), q);
        }
        cache.exec(QStringLiteral("PRAGMA shrink_memory"));
        return total;
    }));
}

void VDXQueryModel::bindAll(QSqlQuery &query, bool withInner)
{
    bindQueryValues(query);
    if (withInner)
        for (auto it = m_innerValues.cbegin(); it != m_innerValues.cend(); ++it)
            query.bindValue(it.key(), it.value());
}

void VDXQueryModel::fetchMore(const QModelIndex &parent)
{
    if (m_filling) {
        QSqlQueryModel::fetchMore(parent);
        return;
    }
    // A view's request reads one page, one statement from the last row on;
    // until the view asks again the list holds no lock on the archive file.
    for (int step = 0; step < 2 && canFetchMore(parent); ++step)
        QSqlQueryModel::fetchMore(parent);
    storage::parkQuery(query());
    // A list read to its end knows its total before any count comes.
    const int size = query().size();
    if (!m_countExact && size >= 0) {
        ++m_countGeneration;
        if (m_latestCount)
            m_latestCount->store(m_countGeneration);
        m_count = size;
        m_countExact = true;
        emit countChanged();
    }
}
