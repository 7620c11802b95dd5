/*
 * Holds a list's settings, exposes the columns of its query as named roles and lets one list be
 * narrowed to the rows of another. The setters for sorting, conditions and policy store a changed
 * value and emit a signal, which connectRebuildQuery ties to a new run. setBaseQuery has to
 * succeed first, because data, get and the sort check work from the roles it learns. A registry of
 * live lists lets setInnerClause recognise another list's last statement and copy that list's text
 * and values under names of their own.
 */
#include "model/vdxquerymodel.h"

#include "model/archiveaccess.h"
#include "storage/database.h"
#include "storage/sqlcipherdriver.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Every live list, so that a cross-filter text can be traced back to the
// list that built it (GUI thread only, like the lists themselves).
QList<VDXQueryModel *> &liveModels()
{
    // Created on first use, so it exists before the first list enters itself, even one built
    // during static initialisation.
    static QList<VDXQueryModel *> models;
    return models;
}

const QRegularExpression &ownPlaceholder()
{
    // The digits are captured so that a renamed placeholder keeps its number.
    static const QRegularExpression re(QStringLiteral(":pattern(\\d+)\\b"));
    return re;
}

// Quotes are doubled as SQL asks: O'Neil becomes 'O''Neil'.
QString sqlLiteral(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

VDXQueryModel::VDXQueryModel(QObject *parent) : QSqlQueryModel(parent)
{
    liveModels().append(this);
    connectRebuildQuery();
}

VDXQueryModel::~VDXQueryModel()
{
    // setInnerClause reads through every pointer in the registry, so a list must leave it before
    // it is gone.
    liveModels().removeAll(this);
}

void VDXQueryModel::connectRebuildQuery()
{
    // Without this, a second call would double each connection and run the query twice for every
    // change.
    disconnectRebuildQuery();
    // A direct connection runs the query inside the setter. To change several settings with one
    // run, disconnect, set them, connect again and call refresh, since connecting alone does not
    // run anything.
    connect(this, &VDXQueryModel::sortColumnChanged, this, &VDXQueryModel::rebuildQuery, Qt::DirectConnection);
    connect(this, &VDXQueryModel::sortOrderChanged, this, &VDXQueryModel::rebuildQuery, Qt::DirectConnection);
    connect(this, &VDXQueryModel::sortCaseSensitiveChanged, this, &VDXQueryModel::rebuildQuery, Qt::DirectConnection);
    connect(this, &VDXQueryModel::andPolicyChanged, this, &VDXQueryModel::rebuildQuery, Qt::DirectConnection);
    connect(this, &VDXQueryModel::conditionsChanged, this, &VDXQueryModel::rebuildQuery, Qt::DirectConnection);
}

void VDXQueryModel::disconnectRebuildQuery()
{
    disconnect(this, &VDXQueryModel::sortColumnChanged, this, &VDXQueryModel::rebuildQuery);
    disconnect(this, &VDXQueryModel::sortOrderChanged, this, &VDXQueryModel::rebuildQuery);
    disconnect(this, &VDXQueryModel::sortCaseSensitiveChanged, this, &VDXQueryModel::rebuildQuery);
    disconnect(this, &VDXQueryModel::andPolicyChanged, this, &VDXQueryModel::rebuildQuery);
    disconnect(this, &VDXQueryModel::conditionsChanged, this, &VDXQueryModel::rebuildQuery);
}

void VDXQueryModel::setSortColumn(const QString &value)
{
    if (m_sortColumn == value)
        return;
    m_sortColumn = value;
    emit sortColumnChanged();
}

void VDXQueryModel::setSortOrder(Qt::SortOrder value)
{
    if (m_sortOrder == value)
        return;
    m_sortOrder = value;
    emit sortOrderChanged();
}

void VDXQueryModel::setSortCaseSensitive(bool value)
{
    if (m_sortCaseSensitive == value)
        return;
    m_sortCaseSensitive = value;
    emit sortCaseSensitiveChanged();
}

void VDXQueryModel::setCount(int value)
{
    if (m_count == value)
        return;
    m_count = value;
    emit countChanged();
}

void VDXQueryModel::setConditions(const QVariantList &value)
{
    if (m_conditions == value)
        return;
    m_conditions = value;
    emit conditionsChanged();
}

void VDXQueryModel::setAndPolicy(bool value)
{
    if (m_andPolicy == value)
        return;
    m_andPolicy = value;
    emit andPolicyChanged();
}

void VDXQueryModel::setInnerClause(const QString &value)
{
    // The same text again changes nothing, even if the other list has since run with new values:
    // what was copied stays as it was.
    if (m_innerClause == value)
        return;
    QString statement;
    QString countStatement;
    QHash<QString, QString> values;
    if (!value.isEmpty()) {
        const VDXQueryModel *source = nullptr;
        // The list itself is passed over, so it cannot become its own filter. If several lists
        // last ran the same text, the last one in the registry is used.
        for (const VDXQueryModel *m : liveModels())
            if (m != this && !m->m_lastExecutedQuery.isEmpty() && m->m_lastExecutedQuery == value)
                source = m;
        // A refusal returns before any member is touched, so the earlier cross-filter stays in
        // force and no signal is sent.
        if (!source) {
            qDebug() << "Cross-filter refused: the text is no statement of a list";
            return;
        }
        statement = source->m_statementWithoutInner;
        // Both lists number their placeholders from 0, so :pattern3 of the other list becomes
        // :inner3 here and cannot pick up this list's value. The keys of the values below are
        // renamed the same way.
        statement.replace(ownPlaceholder(), QStringLiteral(":inner\\1"));
        countStatement = source->m_countStatementWithoutInner;
        countStatement.replace(ownPlaceholder(), QStringLiteral(":inner\\1"));
        for (auto it = source->m_boundValues.cbegin(); it != source->m_boundValues.cend(); ++it) {
            QString name = it.key();
            name.replace(ownPlaceholder(), QStringLiteral(":inner\\1"));
            values.insert(name, it.value());
        }
    }
    // An empty value skips the search above and arrives here with empty texts and values, which
    // removes the cross-filter.
    m_innerClause = value;
    m_innerStatement = statement;
    m_innerCountStatement = countStatement;
    m_innerValues = values;
    m_innerSmall = false;
    for (const VDXQueryModel *m : liveModels())
        if (m != this && !value.isEmpty() && m->m_lastExecutedQuery == value)
            m_innerSmall = m->m_readWhole;
    // connectRebuildQuery does not tie this signal to a run, unlike those for sorting and
    // conditions.
    emit innerClauseChanged();
}

bool VDXQueryModel::setBaseQuery(const QString &text)
{
    // Cleared first and set again only near the end, so a failed call leaves no base query behind.
    m_baseQuery.clear();
    QSqlQuery q(storage::db());
    if (!q.exec(text)) {
        storage::queryFailed(QStringLiteral("VDXQueryModel::setBaseQuery()"), q);
        return false;
    }
    // Taken now because q may be run again below with the wrapped statement; the roles come from
    // the text as given.
    const QSqlRecord record = q.record();
    if (!vdx::archive::mayRead()) {
        // Roles are learnt from the statement, but nobody who may not read
        // the archive gets its rows.
        if (!q.exec(QStringLiteral("SELECT * FROM (%1) WHERE 0").arg(text))) {
            storage::queryFailed(QStringLiteral("VDXQueryModel::setBaseQuery()"), q);
            return false;
        }
    }
    // setQuery itself calls the virtual queryChange and fetchMore, so the flag is up for exactly
    // that call.
    m_filling = true;
    setQuery(std::move(q));
    m_filling = false;
    storage::parkQuery(query());
    if (lastError().isValid())
        return false;
    m_baseQuery = text;
    // Column i gets role Qt::UserRole + 1 + i, so the first column is 257 and the second 258. data
    // and uniqueRoleColumn reverse this sum and must change with it.
    m_roles.clear();
    for (int i = 0; i < record.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, record.fieldName(i).toUtf8());
    // A list of one table whose integer primary key is the column id pages
    // by it; any other base query runs from its start for every page.
    m_autoKey.clear();
    m_autoKeyColumn = -1;
    m_autoTable.clear();
    // The table name must end the text, so a WHERE, an alias or a second table after FROM rules
    // out paging by key. "SELECT id, name FROM studies" captures "studies".
    static const QRegularExpression single(QStringLiteral("^\\s*SELECT\\s+.*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = single.match(text);
    const int idColumn = uniqueRoleColumn(QStringLiteral("id"));
    if (m.hasMatch() && idColumn >= 0 && !text.contains(QLatin1String(" JOIN "), Qt::CaseInsensitive)) {
        const QString table = m.captured(1);
        QSqlQuery info(storage::db());
        // `table` passed the identifier pattern above.
        if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            while (info.next())
                if (info.value(1).toString() == QLatin1String("id") && info.value(5).toInt() == 1
                    && info.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
                    m_autoKey = table + QStringLiteral(".id");
                    m_autoKeyColumn = idColumn;
                    m_autoTable = table;
                }
    }
    return true;
}

// Returns -1 both for an unknown name and for one that several columns share, as neither points to
// one column.
int VDXQueryModel::uniqueRoleColumn(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    int column = -1;
    for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it) {
        if (it.value() != utf8)
            continue;
        if (column >= 0)
            return -1;
        column = it.key() - Qt::UserRole - 1;
    }
    return column;
}

QString VDXQueryModel::readable(const QString &statement) const
{
    // The two sets can be merged because their names start with :pattern and :inner and so never
    // meet.
    QHash<QString, QString> values = m_boundValues;
    for (auto it = m_innerValues.cbegin(); it != m_innerValues.cend(); ++it)
        values.insert(it.key(), it.value());
    static const QRegularExpression names(QStringLiteral(":(pattern|inner)\\d+\\b"));
    QString out;
    // The text is copied in one pass from match to match, so a value that itself contains
    // ":pattern1" is not replaced again. A name without a value stays as it is.
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = names.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += statement.mid(last, m.capturedStart() - last);
        const auto found = values.constFind(m.captured(0));
        out += found != values.cend() ? sqlLiteral(found.value()) : m.captured(0);
        last = m.capturedEnd();
    }
    return out + statement.mid(last);
}

bool VDXQueryModel::roleExists(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    for (const QByteArray &role : m_roles)
        if (role == utf8)
            return true;
    return false;
}

// Accepts a role name, or one behind a prefix: "studies.name" passes if "name" is a role. The
// prefix is checked only for its form, letters, digits and underscores, not against the tables.
bool VDXQueryModel::sortColumnAccepted() const
{
    if (roleExists(m_sortColumn))
        return true;
    static const QRegularExpression prefixed(QStringLiteral("^[A-Za-z0-9_]+\\.(.+)$"));
    const QRegularExpressionMatch m = prefixed.match(m_sortColumn);
    return m.hasMatch() && roleExists(m.captured(1));
}

void VDXQueryModel::refresh()
{
    rebuildQuery();
}

void VDXQueryModel::bindQueryValues(QSqlQuery &query)
{
    for (auto it = m_boundValues.cbegin(); it != m_boundValues.cend(); ++it)
        query.bindValue(it.key(), it.value());
}

QString VDXQueryModel::getInnerClause()
{
    return QString();
}

QString VDXQueryModel::getCountInnerClause(bool)
{
    return getInnerClause();
}

QString VDXQueryModel::getPatternClause(const QString &)
{
    return QString();
}

QVariant VDXQueryModel::data(const QModelIndex &item, int role) const
{
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(item, role);
    // For the named roles the column comes from the role and the item gives only the row: role 258
    // reads column 1. Qt::UserRole itself gives -1 and so an empty value.
    const int column = role - Qt::UserRole - 1;
    if (column < 0)
        return QVariant();
    return QSqlQueryModel::data(index(item.row(), column), Qt::DisplayRole);
}

// A row outside the list still gives a map with every role name, each with an invalid value.
// Columns that share a name end up as one entry.
QVariantMap VDXQueryModel::get(int idx) const
{
    QVariantMap map;
    for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(index(idx, 0), it.key()));
    return map;
}

// Overrides the base class method without calling it: the roles, base query, sorting and
// cross-filter stay. While the signals are connected, this can run the query twice, once for the
// conditions and once for the policy.
void VDXQueryModel::clear()
{
    if (!m_conditions.isEmpty()) {
        m_conditions.clear();
        emit conditionsChanged();
    }
    setAndPolicy(true);
}

// Called by QSqlQueryModel when its query is set, so updated is also sent during setBaseQuery,
// before the new roles are in place.
void VDXQueryModel::queryChange()
{
    emit updated();
}
