#pragma once

#include "vdxcommon_global.h"

#include <QHash>
#include <QSqlQueryModel>
#include <QVariant>

class QSqlQuery;

// The read-only list model behind every archive list: a fixed base SELECT
// whose columns become named roles, filter conditions turned into a WHERE
// clause whose values are always bound, sorting by a checked column name, and
// the cross-filter through which one list is narrowed to the rows of another.
class VDX_COMMON_EXPORT VDXQueryModel : public QSqlQueryModel
{
    Q_OBJECT
    Q_PROPERTY(QString sortColumn READ sortColumn WRITE setSortColumn NOTIFY sortColumnChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(bool sortCaseSensitive READ sortCaseSensitive WRITE setSortCaseSensitive NOTIFY sortCaseSensitiveChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QVariantList conditions READ conditions WRITE setConditions NOTIFY conditionsChanged)
    Q_PROPERTY(bool andPolicy READ andPolicy WRITE setAndPolicy NOTIFY andPolicyChanged)
    Q_PROPERTY(QString innerClause READ innerClause WRITE setInnerClause NOTIFY innerClauseChanged)

public:
    // Rows a run loads before it reports; views fetch the rest on demand.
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

    // Placeholder name to value of the last built statement.
    QHash<QString, QString> boundValues() const { return m_boundValues; }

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
    // A cheaper base of the same rows for counting them and for narrowing
    // other lists: the same FROM with only the columns the conditions,
    // the search and the cross-filter name. Empty: the base query itself.
    virtual QString narrowBaseQuery() const { return QString(); }

    // The statement of the accepted cross-filter, its placeholders renamed
    // so they cannot meet this list's own; empty when there is none.
    QString innerStatement() const { return m_innerStatement; }

private:
    struct Built;
    void appendCondition(const QVariantMap &c, Built &b);
    void bindAll(QSqlQuery &query, bool withInner);
    // " WHERE ..." with the conditions, the cross-filter marker and
    // groupClause; rebuilds boundValues.
    QString whereClause();
    bool roleExists(const QString &name) const;
    bool sortColumnAccepted() const;
    QString statementWithoutInner() const { return m_statementWithoutInner; }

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
    QHash<QString, QString> m_innerValues;
    QString m_lastExecutedQuery;
    QString m_statementWithoutInner;
};
