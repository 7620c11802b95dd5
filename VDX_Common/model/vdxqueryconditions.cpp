// Turning the condition maps of a list into its statement text. Only our own
// fixed texts and names checked against the archive schema reach the text;
// every value is bound under a numbered placeholder.

#include "model/vdxquerymodel.h"

#include "storage/database.h"

#include <QDebug>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

namespace {

// A condition map may name its own table, so this list decides which names can reach the statement
// text; a name that is not here makes appendCondition drop the condition.
const QStringList &acceptedTables()
{
    static const QStringList tables{QStringLiteral("studies"),   QStringLiteral("documents"),
                                    QStringLiteral("patients"),  QStringLiteral("creators"),
                                    QStringLiteral("modifiers"), QStringLiteral("institutes"),
                                    QStringLiteral("protocols"), QStringLiteral("tags")};
    return tables;
}

// Columns of an archive table, read from the schema once per table.
bool isSchemaColumn(const QString &table, const QString &column)
{
    // The sets are kept for the life of the process, so a column added to a table after its first
    // lookup is not seen here.
    static QHash<QString, QSet<QString>> cache;
    // These two names are looked up under operators, so both share one cache entry and accept the
    // same columns.
    const QString real = (table == QLatin1String("creators") || table == QLatin1String("modifiers"))
                             ? QStringLiteral("operators")
                             : table;
    auto it = cache.find(real);
    if (it == cache.end() || it->isEmpty()) {
        QSet<QString> columns;
        QSqlQuery q(storage::db());
        // `real` is one of our own fixed names, never outside text.
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(real)))
            while (q.next())
                columns.insert(q.value(1).toString());
        it = cache.insert(real, columns);
    }
    // The comparison is case-sensitive, so a name must be spelt just as the schema spells it.
    return it->contains(column);
}

// Checks a "table.column" name by splitting it at the first dot. For "studies.id" the table is
// "studies" and "id" must be one of its columns; a second dot would count as part of the column
// name.
bool isTableRole(const QString &role)
{
    const qsizetype dot = role.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString table = role.left(dot);
    return acceptedTables().contains(table) && isSchemaColumn(table, role.mid(dot + 1));
}

// Returns -1 for a key that is absent or no whole number. A negative number passes through
// unchanged, and since the caller tests for >= 0 it also counts as no bound.
int boundOrMinusOne(const QVariantMap &c, const QString &key)
{
    if (!c.contains(key))
        return -1;
    bool ok = false;
    const int v = c.value(key).toInt(&ok);
    return ok ? v : -1;
}

// The longest text a search is matched against: the names, descriptions and
// identifiers are typed into text fields of at most 32767 characters (the
// toolkit's limit), and the longest, a full name, joins two of them with ", ".
constexpr qsizetype kLongestSearchedText = 2 * 32767 + 2;

// The form must stay in step with the ownPlaceholder pattern of the list model, which renames
// these names when another list takes the statement over.
QString placeholder(int n)
{
    return QStringLiteral(":pattern%1").arg(n);
}

// LIKE patterns match the operator's text literally: the wildcards and the
// escape character itself are escaped, the statement says ESCAPE '\'.
QString likeContains(const QString &text)
{
    // Searching for 50%_a gives %50\%\_a%: the outer two signs are wildcards, the inner ones plain
    // characters.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Expects a role that isTableRole has accepted; without a dot the whole text would come back as
// the table.
QString tableOfRole(const QString &role)
{
    return role.left(role.indexOf(QLatin1Char('.')));
}

} // namespace

// Gathers the parts while buildTerms walks the conditions. Clauses follow the and/or policy,
// imports and groups narrow the list under either policy, and n hands out the placeholder numbers
// for them all.
struct VDXQueryModel::Built
{
    QString joiner;
    QList<ConditionTerm> clauses; // each with its policy word
    QList<ConditionTerm> imports; // always joined with AND
    // Parts under one key are joined with OR, the groups with AND. The key is a column name or a
    // fixed word in angle brackets, which cannot meet a "table.column" key. The map is sorted, so
    // groups come out in key order, not in the order of the conditions.
    QMap<QString, ConditionTerm> groups;
    int n = 0;
};

// Picks the text by data_type and adds it to one part of b. A condition that is refused, or whose
// type is unknown, adds no text, and the remaining conditions still apply.
void VDXQueryModel::appendCondition(const QVariantMap &c, Built &b)
{
    const QString dataType = c.value(QStringLiteral("data_type")).toString();
    // Takes the next number, stores the value under it and returns the name, so a value reaches
    // the statement text only as a placeholder.
    auto bind = [this, &b](const QString &value) {
        const QString p = placeholder(b.n++);
        m_boundValues.insert(p, value);
        return p;
    };
    // The tables are overwritten, not merged, which works because each key is used with the same
    // tables every time.
    auto addToGroup = [&b](const QString &key, const QString &part, const QStringList &tables) {
        ConditionTerm &g = b.groups[key];
        if (!g.text.isEmpty())
            g.text += QLatin1String(" OR ");
        g.text += part;
        g.tables = tables;
    };
    // The joiner stands in front of the text, so a clause can only follow something; buildTerms
    // and joinWhere supply the "0" or "1" before it.
    auto addClause = [&b](const QString &text, const QString &table) { b.clauses.append({b.joiner + text, {table}}); };

    if (dataType == QLatin1String("date_range_relative")) {
        const QString role = c.value(QStringLiteral("table_role")).toString();
        if (!isTableRole(role)) {
            qDebug() << "Rejected column name:" << role;
            return;
        }
        const int min = boundOrMinusOne(c, QStringLiteral("min"));
        const int max = boundOrMinusOne(c, QStringLiteral("max"));
        // The sum and the negation are done in 64 bits, because max + 1 would overflow an int at
        // its largest value.
        const QString yearsTo = QString::number(-(qint64(max) + 1)) + QStringLiteral(" years");
        const QString yearsFrom = QString::number(-qint64(min)) + QStringLiteral(" years");
        if (min >= 0 && max >= 0) {
            if (min > max) {
                qDebug() << "Invalid range";
                return;
            }
            // For min 30 and max 40 the range runs from 41 years ago plus one day up to 30 years
            // ago. Someone who is 40 until tomorrow is still inside, someone who turns 41 today is
            // not.
            const QString to = bind(yearsTo);
            const QString plus = bind(QStringLiteral("+1 day"));
            const QString from = bind(yearsFrom);
            addClause(QStringLiteral("(%1 BETWEEN date('now', %2, %3) AND date('now', %4))").arg(role, to, plus, from),
                      tableOfRole(role));
        } else if (min >= 0) {
            // With min 18 alone, a date exactly 18 years back is still included.
            addClause(role + QStringLiteral(" <= date('now', %1)").arg(bind(yearsFrom)), tableOfRole(role));
        } else if (max >= 0) {
            // The strict comparison leaves out the day exactly max + 1 years back, as the added
            // day does in the two-sided range.
            addClause(role + QStringLiteral(" > date('now', %1)").arg(bind(yearsTo)), tableOfRole(role));
        } else {
            qDebug() << "Invalid range: neither bound given";
        }
    } else if (dataType == QLatin1String("date_range_absolute")) {
        const QString role = c.value(QStringLiteral("table_role")).toString();
        if (!isTableRole(role)) {
            qDebug() << "Rejected column name:" << role;
            return;
        }
        const QString from = bind(c.value(QStringLiteral("dateFrom")).toString());
        const QString to = bind(c.value(QStringLiteral("dateTo")).toString());
        addClause(QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(role, from, to), tableOfRole(role));
    } else if (dataType == QLatin1String("single_value")) {
        const QString table = c.value(QStringLiteral("table")).toString();
        if (!acceptedTables().contains(table)) {
            qDebug() << "Invalid table: " << table;
            return;
        }
        const QString name = c.value(QStringLiteral("table_column")).toString();
        if (!isSchemaColumn(table, name)) {
            qDebug() << "Rejected column name:" << name;
            return;
        }
        const QString column = table + QLatin1Char('.') + name;
        const QString type = c.value(QStringLiteral("comparison_type")).toString();
        const QString value = c.value(QStringLiteral("value")).toString();
        // The number is taken before the comparison type is known, so an unknown type leaves a gap
        // in the numbering; values are found by name, so a gap does not matter.
        const QString p = placeholder(b.n++);
        if (type == QLatin1String("equal") || type == QLatin1String("greater") || type == QLatin1String("smaller")) {
            const QString op = type == QLatin1String("equal")     ? QStringLiteral(" = ")
                               : type == QLatin1String("greater") ? QStringLiteral(" > ")
                                                                  : QStringLiteral(" < ");
            // Comparisons on the same column share a group and are alternatives under either
            // policy: two "equal" conditions on studies.id become studies.id = :pattern0 OR
            // studies.id = :pattern1.
            addToGroup(column, column + op + p, {table});
            m_boundValues.insert(p, value);
        } else if (type == QLatin1String("like")) {
            // Unlike the comparisons above, a LIKE is a clause of its own and follows the and/or
            // policy.
            addClause(column + QStringLiteral(" LIKE ") + p + QStringLiteral(" ESCAPE '\\'"), table);
            m_boundValues.insert(p, likeContains(value));
        } else {
            qDebug().nospace() << "Invalid comparison_type '" << qUtf8Printable(type) << "' for data type '"
                               << qUtf8Printable(dataType) << "'";
        }
    } else if (dataType == QLatin1String("operators")) {
        const QString col = c.value(QStringLiteral("table_column")).toString();
        if (!isSchemaColumn(QStringLiteral("creators"), col)) {
            qDebug() << "Rejected column name:" << col;
            return;
        }
        // One placeholder serves both comparisons below, so the value is bound once and a row
        // matches if either its creator or its modifier fits.
        const QString p = bind(c.value(QStringLiteral("value")).toString());
        addToGroup(QStringLiteral("<operators>"), QStringLiteral("creators.%1 = %2 OR modifiers.%1 = %2").arg(col, p),
                   {QStringLiteral("creators"), QStringLiteral("modifiers")});
    } else if (dataType == QLatin1String("custom")) {
        const QString text = c.value(QStringLiteral("pattern")).toString();
        // The text is measured before escaping makes it longer; 65536 characters are still
        // searched for, one more is not.
        if (text.size() > kLongestSearchedText) {
            // In none of the texts it is matched against, so it finds
            // nothing; its LIKE would only keep the engine busy, or fail.
            ++b.n;
            // A part that is never true empties the list when it stands alone, while another
            // search in the same group can still find rows.
            addToGroup(QStringLiteral("<custom>"), QStringLiteral("0"), {});
            return;
        }
        const QString p = bind(likeContains(text));
        const QString clause = getPatternClause(p);
        // A list without a search clause keeps every row rather than
        // producing an empty group.
        addToGroup(QStringLiteral("<custom>"), clause.isEmpty() ? QStringLiteral("1") : clause, {});
    } else if (dataType == QLatin1String("last_import")) {
        // The ids are written into the text instead of being bound, so each is parsed as a number
        // and printed again: "4, x,7" becomes "4, 7". With no number left the text is IN (), which
        // SQLite accepts and which matches no row.
        QStringList ids;
        const QStringList parts = c.value(QStringLiteral("value")).toString().split(QLatin1Char(','));
        for (const QString &part : parts) {
            bool ok = false;
            const qlonglong id = part.trimmed().toLongLong(&ok);
            if (ok)
                ids << QString::number(id);
        }
        b.imports.append({QStringLiteral(" AND (studies.id IN (%1))").arg(ids.join(QLatin1String(", "))),
                          {QStringLiteral("studies")}});
    }
}

QString VDXQueryModel::modifyQueryString(const QString &baseText)
{
    // whereClause also rebuilds the bound values, so they must be bound after this call. Its text
    // ends with the group clause, which has to come before ORDER BY.
    QString statement = baseText + whereClause();
    // The sort column goes into the text unquoted, so a name that fits no role is left out and the
    // rows come unsorted.
    if (!m_sortColumn.isEmpty() && sortColumnAccepted()) {
        statement += QStringLiteral(" ORDER BY ") + m_sortColumn;
        if (!m_sortCaseSensitive)
            statement += QStringLiteral(" COLLATE NOCASE");
        statement += m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    }
    return statement;
}

QList<VDXQueryModel::ConditionTerm> VDXQueryModel::buildTerms(QString *tail)
{
    Built b;
    b.joiner = m_andPolicy ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    // Placeholder numbers start again at 0 for each build, so values left from the last one would
    // be bound under the wrong names.
    m_boundValues.clear();
    for (const QVariant &element : std::as_const(m_conditions))
        appendCondition(element.toMap(), b);

    QList<ConditionTerm> terms;
    if (m_andPolicy) {
        terms = b.clauses;
    } else if (!b.clauses.isEmpty()) {
        // The "or" conditions form one alternative among themselves; grouped
        // conditions and the last import still narrow it.
        ConditionTerm alternative{QStringLiteral(" AND (0"), {}};
        // Each clause brings its leading OR, and the "0" before them changes nothing: two clauses
        // give AND (0 OR first OR second). The tables are collected without repeats.
        for (const ConditionTerm &c : std::as_const(b.clauses)) {
            alternative.text += c.text;
            for (const QString &t : c.tables)
                if (!alternative.tables.contains(t))
                    alternative.tables << t;
        }
        alternative.text += QLatin1Char(')');
        terms << alternative;
    }
    terms += b.imports;
    // The parentheses are needed because AND binds tighter than OR; without them one alternative
    // of a group would escape the other terms.
    for (auto it = b.groups.cbegin(); it != b.groups.cend(); ++it)
        terms << ConditionTerm{QStringLiteral(" AND (") + it->text + QLatin1Char(')'), it->tables};
    *tail = QStringLiteral("%1");
    // The ids of a last import are not bound, so a list with that condition alone gets no
    // collation.
    if (!m_boundValues.isEmpty())
        *tail += QStringLiteral(" COLLATE NOCASE");
    return terms;
}

QString VDXQueryModel::joinWhere(const QList<ConditionTerm> &terms, const QString &tail)
{
    // The constant 1 lets every term start with AND and keeps the clause valid when there are no
    // terms.
    QString where = QStringLiteral(" WHERE 1");
    for (const ConditionTerm &t : terms)
        where += t.text;
    return where + tail;
}

QString VDXQueryModel::whereClause()
{
    QString tail;
    const QList<ConditionTerm> terms = buildTerms(&tail);
    return joinWhere(terms, tail) + m_groupClause;
}
