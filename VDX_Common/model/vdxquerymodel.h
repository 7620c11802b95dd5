#pragma once

#include "vdxcommon_global.h"

#include <QHash>
#include <QSqlQueryModel>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

class QSqlQuery;

// The read-only list model behind every archive list: a fixed base SELECT
// whose columns become named roles, filter conditions turned into a WHERE
// clause whose values are always bound, sorting by a checked column name, and
// the cross-filter through which one list is narrowed to the rows of another.
class VDX_COMMON_EXPORT VDXQueryModel : public QSqlQueryModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sortColumn READ sortColumn WRITE setSortColumn NOTIFY sortColumnChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(bool sortCaseSensitive READ sortCaseSensitive WRITE setSortCaseSensitive NOTIFY sortCaseSensitiveChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QVariantList conditions READ conditions WRITE setConditions NOTIFY conditionsChanged)
    Q_PROPERTY(bool andPolicy READ andPolicy WRITE setAndPolicy NOTIFY andPolicyChanged)
    Q_PROPERTY(QString innerClause READ innerClause WRITE setInnerClause NOTIFY innerClauseChanged)

public:
    // Rows a run loads before it reports; views fetch the rest on demand,
    // a page of about as many rows per request.
    static constexpr int kPrefetchRows = 512;

    explicit VDXQueryModel(QObject *parent = nullptr);
    ~VDXQueryModel() override;

    bool setBaseQuery(const QString &text);
    QString baseQuery() const { return m_baseQuery; }
    void setGroupClause(const QString &clause) { m_groupClause = clause; }

    QString sortColumn() const { return m_sortColumn; }
    void setSortColumn(const QString &value);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder value);
    bool sortCaseSensitive() const { return m_sortCaseSensitive; }
    void setSortCaseSensitive(bool value);
    int count() const { return m_count; }
    void setCount(int value);
    QVariantList conditions() const { return m_conditions; }
    void setConditions(const QVariantList &value);
    bool andPolicy() const { return m_andPolicy; }
    void setAndPolicy(bool value);
    QString innerClause() const { return m_innerClause; }
    // Accepts only the text that another live list gave out as its last
    // statement; that list's statement and bound values are taken over, so
    // nothing written by a screen ever becomes SQL text.
    void setInnerClause(const QString &value);

    // One part of the WHERE text that the conditions make, AND-ed with the
    // others; `tables` are the tables and aliases its text names (none for a
    // search, whose clause names the list's own columns).
    struct ConditionTerm
    {
        QString text; // with its leading " AND "
        QStringList tables;
    };

    // How a run reads the list's rows. The statement is select + where (its
    // %1 marker replaced by the cross-filter) + group + the order.
    struct ListStatement
    {
        QString select; // "SELECT ... FROM ... ", no WHERE
        QString where;  // " WHERE ..." with the marker %1
        QString group;  // " GROUP BY ..." or empty
        // The same rows with fewer columns, for counting them and for
        // narrowing another list (with the same where; the group only for
        // counting). Empty: select.
        QString narrow;
        // The where that finds the same rows quickest as a whole, for
        // counting them and for another list that takes them all at once
        // (the cross-filter marker as in where). Empty: where.
        QString countWhere;
        // The narrow statement's columns and FROM reading the table through
        // the index led by its key, for a count that a set of keys leads:
        // each key is looked up there. Empty where the archive has no such
        // index or a search leads the count.
        QString keyedNarrow;
        // countWhere with the set of keys that its associations give named
        // bare, to be looked up through keyedNarrow; empty where no
        // association narrows the rows or keyedNarrow is empty.
        QString keyedCountWhere;
        // Whether the count's cross-filter clause narrows the rows by a set
        // of their keys.
        bool innerByKeys = false;
        // Values of placeholders the statement adds to those of the
        // conditions.
        QHash<QString, QString> values;
        // A unique expression of a row that is never null, and the result
        // column that holds it: a page then goes on from the last row shown.
        // Empty: every page runs the statement from its start.
        QString key;
        int keyColumn = -1;
        // The expression behind a role, where it is not the role's name.
        QHash<QString, QString> expressions;
        // A table whose columns a sort may name as "table.column".
        QString table;
    };

    // " WHERE 1" with `terms`, then `tail`.
    static QString joinWhere(const QList<ConditionTerm> &terms, const QString &tail);

    // Placeholder name to value of the last built statement.
    QHash<QString, QString> boundValues() const { return m_boundValues; }
    // Whether `count` is the exact number of rows of the last run. A result
    // larger than the first page is counted after that page is shown; until
    // then `count` is the number of rows loaded, or the total of the same
    // list before the archive last changed.
    bool countExact() const { return m_countExact; }
    // The statement of the last run's first page, its values written in as
    // literals: what the logs and the benchmarks show of a run.
    QString lastPageStatement() const { return m_lastPageStatement; }
    // The statement that counts the last run's rows, written the same way.
    QString lastCountStatement() const { return m_lastCountStatement; }

    Q_INVOKABLE QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }
    Q_INVOKABLE QVariantMap get(int idx) const;
    Q_INVOKABLE void connectRebuildQuery();
    Q_INVOKABLE void disconnectRebuildQuery();
    Q_INVOKABLE void clear() override;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE QString getLastExecutedQuery() const { return m_lastExecutedQuery; }
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

public slots:
    void rebuildQuery();

signals:
    void sortColumnChanged();
    void sortOrderChanged();
    void sortCaseSensitiveChanged();
    void updated();
    void countChanged();
    void conditionsChanged();
    void andPolicyChanged();
    void innerClauseChanged();
    void queryChanged();

protected:
    void queryChange() override;
    virtual QString modifyQueryString(const QString &baseText);
    virtual void bindQueryValues(QSqlQuery &query);
    virtual QString getInnerClause();
    virtual QString getPatternClause(const QString &placeholder);
    // The statement a run uses for the conditions as built (the head "1", the
    // terms, then `tail`: the marker and the collation). The default is the
    // base query with them and the group clause; a list of one table whose
    // integer key `id` is a result column pages by that key.
    virtual ListStatement listStatement(const QList<ConditionTerm> &terms, const QString &tail) const;

    // The statement of the accepted cross-filter, its placeholders renamed
    // so they cannot meet this list's own; empty when there is none.
    QString innerStatement() const { return m_innerStatement; }
    // The same rows as a statement that finds them quickest as a whole (see
    // ListStatement::countWhere), under the same names.
    QString innerCountStatement() const { return m_innerCountStatement; }
    // The cross-filter for counting the list: the rows of the other list
    // taken all at once; `byKeys` where the count looks the set of keys it
    // gives up through the list's keyed narrow statement (see
    // ListStatement::keyedNarrow and innerByKeys). The default is
    // getInnerClause.
    virtual QString getCountInnerClause(bool byKeys);
    // Whether the list the cross-filter comes from was read whole by its
    // last run: its rows are few, and looking them up is cheaper than
    // testing every row of this list against them.
    bool innerIsSmall() const { return m_innerSmall; }

private:
    struct Built;
    class Keyset;
    void appendCondition(const QVariantMap &c, Built &b);
    void bindAll(QSqlQuery &query, bool withInner);
    // " WHERE ..." with the conditions, the cross-filter marker and
    // groupClause; rebuilds boundValues.
    QString whereClause();
    // The conditions as terms, and the text after them; rebuilds boundValues.
    QList<ConditionTerm> buildTerms(QString *tail);
    bool roleExists(const QString &name) const;
    bool sortColumnAccepted() const;
    // The column of a role that only one column has, else -1.
    int uniqueRoleColumn(const QString &name) const;
    QString readable(const QString &statement) const;
    // Empties the list after a failed run, and forgets any count under way.
    void clearRows();
    // Counts the rows of a large result beside the screens; the total comes
    // as countChanged, unless a newer run came first.
    void startCount(const QString &text, const QHash<QString, QString> &values, const QString &stamp);

    QHash<int, QByteArray> m_roles;
    QString m_baseQuery;
    QString m_sortColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortCaseSensitive = true;
    int m_count = 0;
    QVariantList m_conditions;
    bool m_andPolicy = true;
    QHash<QString, QString> m_boundValues;
    QString m_groupClause;
    QString m_innerClause;
    QString m_innerStatement;
    QString m_innerCountStatement;
    QHash<QString, QString> m_innerValues;
    QString m_lastExecutedQuery;
    QString m_statementWithoutInner;
    QString m_countStatementWithoutInner;
    QString m_lastPageStatement;
    QString m_lastCountStatement;
    bool m_innerSmall = false;
    // Set by a run whose first page held every row of the result.
    bool m_readWhole = false;
    bool m_filling = false;
    bool m_countExact = true;
    // The row key of a list of one table (see listStatement).
    QString m_autoKey;
    int m_autoKeyColumn = -1;
    QString m_autoTable;
    // The last exact total, with what it counted and when.
    struct KeptCount
    {
        QString text;
        QHash<QString, QString> values;
        QString stamp;
        int total = -1;
    } m_kept;
    int m_countGeneration = 0;
    std::shared_ptr<std::atomic_int> m_latestCount;
    // What the rows on show were read by: the statement without its order,
    // and its values. A failed run of the same (its order alone changed)
    // leaves them, as they still match; any other failed run empties the
    // list rather than leave rows on show that its conditions would not keep.
    struct ShownRows
    {
        QString statement;
        QHash<QString, QString> values;
        bool operator==(const ShownRows &) const = default;
    } m_shown;
};
