// What a search of the study or document list narrows its rows by before
// its LIKE tests run: the archive's search tables (listsearch.sql) give the
// patients whose names hold every three-letter piece of the searched text,
// and a text that no identifier of the suite's form can hold is looked for
// among the other identifiers alone, by their own index. A study (or
// document) may match only through its identifier, its patient or its
// creator; the test keeps the rows that may, and the search decides.
//
// A page reads the list in its order and searches each row (when many rows
// may match, the page is full after a few), or gathers the rows that may
// match and reads the list in its order, looking each row's key up among
// them (a middling number), or reads those rows alone and sorts them (when
// they are few). The rows are the same every way; which is quickest is
// asked of the archive before the statement is built. A search's total is
// always counted from the rows that may match.

#include "model/listsearch_p.h"

#include "model/archiveaccess.h"
#include "storage/database.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace vdx::lists {

namespace {

// Names are read whole up to this many characters (listsearch.sql); a
// longer one is marked with the empty piece.
constexpr qsizetype kNameReadWhole = 258;

// Postings of a piece are counted up to this; a rarer piece leads.
constexpr int kPostingCap = 5000;
// A name is tested for at most this many pieces, the rarest: enough to keep
// few names, and any of them keeps every name that holds the text.
constexpr int kNamePieces = 4;

SearchPages &pagesRead()
{
    static SearchPages how = SearchPages::Quickest;
    return how;
}

// The search's text from a pattern of the conditions: between its two
// percent signs, each escaped character as itself. False for any other
// value (a wildcard of its own), which is then narrowed by nothing but the
// patients' names, tested as the search tests them.
bool needleOf(const QString &pattern, QString *needle)
{
    if (pattern.size() < 2 || !pattern.startsWith(QLatin1Char('%')) || !pattern.endsWith(QLatin1Char('%')))
        return false;
    QString out;
    for (qsizetype i = 1; i < pattern.size() - 1; ++i) {
        QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (++i >= pattern.size() - 1)
                return false;
            c = pattern.at(i);
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            return false;
        }
        out += c;
    }
    *needle = out;
    return true;
}

// Whether the engine reads `needle` as it stands: a NUL ends its LIKE
// pattern (which then finds the texts that end in what came before it), a
// lone surrogate is no character. A text it reads otherwise is narrowed by
// nothing, each row tested as the search tests it.
bool readAsItStands(const QString &needle)
{
    return QStringView(needle).isValidUtf16() && !needle.contains(QChar(0));
}

// The distinct three-character pieces of `text` as the archive's lower()
// and substr() make them: characters are code points, and only ASCII
// letters are folded, as LIKE folds them.
QStringList piecesOf(const QString &text)
{
    QList<uint> points = text.toUcs4();
    for (uint &c : points)
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    QStringList pieces;
    for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
        const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), 3);
        if (!pieces.contains(piece))
            pieces << piece;
    }
    return pieces;
}

// How many names hold each piece, counted up to kPostingCap; empty when the
// archive has no search tables.
QList<int> postings(const QStringList &pieces)
{
    if (pieces.isEmpty())
        return {};
    QStringList counts;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        counts << QStringLiteral("(SELECT count(*) FROM (SELECT 1 FROM patient_name_grams WHERE gram = ? LIMIT %1))")
                      .arg(kPostingCap);
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")));
    for (const QString &piece : pieces)
        q.addBindValue(piece);
    if (!q.exec() || !q.next())
        return {};
    QList<int> out;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        out << q.value(int(i)).toInt();
    return out;
}

// One searched text with the placeholders of its pieces.
struct Searched
{
    QString pattern;      // the placeholder of its LIKE pattern
    bool read = false;    // whether its pieces were found in the search tables
    bool suiteIds = true; // whether an identifier of the suite's form may hold it
    QStringList names;    // pieces a name is tested for, rarest first
};

// Whether `needle` may lie in an identifier of the suite's form, a letter or
// digit then digits only (as the partial indexes of listsearch.sql tell it):
// a part of one is empty, or an optional letter or digit and digits.
bool suiteIdMayHold(const QString &needle)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]?[0-9]*$"));
    return form.match(needle).hasMatch();
}

QString fullName(const char *alias)
{
    return QStringLiteral("ifnull(nullif(ifnull(%1.last_name,'') || ', ',', '),'') || ifnull(%1.first_name,'')")
        .arg(QLatin1String(alias));
}

// The patients whose names may hold the text.
QString patientsOf(const Searched &s)
{
    if (s.names.isEmpty())
        return QStringLiteral("SELECT sp.id FROM patients AS sp WHERE %1 LIKE %2 ESCAPE '\\'")
            .arg(fullName("sp"), s.pattern);
    QString out =
        QStringLiteral("SELECT sa.patient_id FROM patient_name_grams AS sa WHERE sa.gram = %1").arg(s.names.first());
    for (qsizetype i = 1; i < s.names.size(); ++i)
        out += QStringLiteral(" AND EXISTS (SELECT 1 FROM patient_name_grams AS sb WHERE sb.gram = %1 AND "
                              "sb.patient_id = sa.patient_id)")
                   .arg(s.names.at(i));
    // Names too long to be read whole are always tested.
    return out + QStringLiteral(" UNION ALL SELECT sm.patient_id FROM patient_name_grams AS sm WHERE sm.gram = ''");
}

// The operators whose names may hold the text: they are few, each is tested.
QString operatorsOf(const Searched &s)
{
    return QStringLiteral("SELECT so.id FROM operators AS so WHERE so.last_name || ', ' || so.first_name LIKE %1 "
                          "ESCAPE '\\'")
        .arg(s.pattern);
}

// The rows of `table` whose identifier may hold the text: those of a form
// other than the suite's, found by their own small index, where no
// identifier of the suite's form can hold it, else all.
QString identifiersOf(const Searched &s, const char *table)
{
    return QStringLiteral("SELECT si.id FROM %1 AS si WHERE %2si.id_vdx LIKE %3 ESCAPE '\\'")
        .arg(QLatin1String(table),
             s.suiteIds ? QString()
                        : QStringLiteral("NOT (si.id_vdx GLOB '[A-Za-z0-9]*' AND NOT si.id_vdx GLOB '?*[^0-9]*') AND "),
             s.pattern);
}

// A LIMIT that reads no row when no operator's name may hold the text.
QString operatorsLimit(const Searched &s)
{
    return QStringLiteral("(CASE WHEN EXISTS (%1) THEN -1 ELSE 0 END)").arg(operatorsOf(s));
}

// The studies that may match by their identifier or their patient.
QString studiesOf(const Searched &s)
{
    return QStringLiteral("SELECT ss.id FROM studies AS ss WHERE ss.patient_id IN (%1) UNION ALL %2")
        .arg(patientsOf(s), identifiersOf(s, "studies"));
}

// The rows that may match, from their candidates.
QString candidatesOf(SearchedList list, const Searched &s)
{
    if (list == SearchedList::Studies)
        return QStringLiteral("SELECT ss.id FROM studies AS ss WHERE ss.patient_id IN (%1) UNION ALL SELECT id FROM "
                              "(SELECT ss.id FROM studies AS ss WHERE ss.creator_id IN (%2) LIMIT %3) UNION ALL %4")
            .arg(patientsOf(s), operatorsOf(s), operatorsLimit(s), identifiersOf(s, "studies"));
    return QStringLiteral("SELECT sd.id FROM documents AS sd WHERE sd.study_id IN (%1) UNION ALL SELECT id FROM "
                          "(SELECT sd.id FROM documents AS sd WHERE sd.creator_id IN (%2) LIMIT %3) UNION ALL %4")
        .arg(studiesOf(s), operatorsOf(s), operatorsLimit(s), identifiersOf(s, "documents"));
}

int firstFreeNumber(const QHash<QString, QString> &bound)
{
    static const QRegularExpression numbered(QStringLiteral("^:pattern(\\d+)$"));
    int next = 0;
    for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
        const QRegularExpressionMatch m = numbered.match(it.key());
        if (m.hasMatch())
            next = std::max(next, m.captured(1).toInt() + 1);
    }
    return next;
}

// How the first page of a search is read quickest, from how many rows may
// match (c) among the list's rows (n). In units of a row that a list read
// in its order passes and looks up among gathered keys: reading the
// candidates and sorting them costs about 120 per candidate; reading the
// list in its order looking each row's key up among the candidates costs
// about one per row passed and 5 per candidate gathered; reading it in its
// order and searching each row's texts through its joins costs about 30 per
// row passed. A list read in its order passes about a page's rows times
// n / c before its page is full. The first is quickest below about 2.6 times
// the root of n, the last above about 18 times it for studies and 30 times
// it for documents. So measured, with a text found in one row in twenty, on
// archives of 100 000 and 1 000 000 studies: gathering the studies took 9 ms
// against 14 read in order at 16 times the root, 183 against 18 at 50 times
// it; the documents 19 against 27 at 27 times it, 510 against 45 at 87 times
// it. A row read in its order thus costs about 6 units, not 30, and a
// document, whose study's texts are searched too, somewhat more.
//
// Where only names may match, c is about the names that may match times
// the list's rows per patient; else the candidates are counted, each up to
// what matters.
SearchPages quickest(SearchedList list, const QList<Searched> &searched, const QString &candidates,
                     const QHash<QString, QString> &values)
{
    const char *table = list == SearchedList::Studies ? "studies" : "documents";
    QStringList others;
    for (const Searched &s : searched) {
        others << QStringLiteral("EXISTS (%1)").arg(operatorsOf(s))
               << (s.suiteIds ? QStringLiteral("1") : QStringLiteral("EXISTS (%1)").arg(identifiersOf(s, "studies")));
        if (list == SearchedList::Documents && !s.suiteIds)
            others << QStringLiteral("EXISTS (%1)").arg(identifiersOf(s, "documents"));
    }
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT (SELECT max(id) FROM %1), (SELECT max(id) FROM patients), %2")
                  .arg(QLatin1String(table), others.join(QStringLiteral(" OR "))));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec() || !q.next())
        return SearchPages::InListOrder;
    const double rows = std::max(1.0, q.value(0).toDouble());
    const double root = std::sqrt(rows);
    const int few = int(std::max(200.0, 2.6 * root));
    const double manyPerRoot = list == SearchedList::Studies ? 18 : 30;
    const int many = int(std::clamp(manyPerRoot * root, 2000.0, 100000.0));
    const bool namesOnly = !q.value(2).toBool();
    bool piecesRead = true;
    for (const Searched &s : searched)
        piecesRead = piecesRead && s.read;
    // With its WHERE the engine reads the rows one by one and stops at the
    // limit; without, it reads each part of a compound whole.
    const auto counted = [&q, &values](const QString &rows, int limit) {
        q.prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM (%1) WHERE 1 LIMIT %2)").arg(rows).arg(limit));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bindValue(it.key(), it.value());
        return q.exec() && q.next() ? q.value(0).toDouble() : -1.0;
    };
    double estimate = 0;
    if (namesOnly && piecesRead) {
        const double perPatient = rows / std::max(1.0, q.value(1).toDouble());
        // Past the switch-over the list is read in its order whatever the
        // rest would add, so no text's names are walked further.
        for (const Searched &s : searched) {
            if (estimate >= many)
                break;
            const int patients = int((many - estimate) / perPatient) + 1;
            estimate += std::max(0.0, counted(patientsOf(s), patients)) * perPatient;
        }
    } else {
        estimate = counted(candidates, many);
        if (estimate < 0)
            return SearchPages::InListOrder;
    }
    return estimate < few    ? SearchPages::FromCandidates
           : estimate < many ? SearchPages::ByCandidates
                             : SearchPages::InListOrder;
}

} // namespace

SearchNarrowing narrowSearch(SearchedList list, const QStringList &patterns, const QHash<QString, QString> &bound)
{
    SearchNarrowing out;
    if (patterns.isEmpty())
        return out;
    // The archive is asked nothing for an operator who may not read it; the
    // list then refuses its run anyway.
    const bool ask = vdx::archive::mayRead();
    int next = firstFreeNumber(bound);
    QList<Searched> searched;
    for (const QString &pattern : patterns) {
        Searched s{pattern, false, true, {}};
        QString needle;
        QStringList pieces;
        if (needleOf(bound.value(pattern), &needle) && readAsItStands(needle)) {
            // A text longer than any name read whole lies only in the names
            // marked as longer; its own pieces (as many as its characters)
            // would keep nothing more out and only take their time.
            pieces = QStringView(needle).toUcs4().size() > kNameReadWhole ? QStringList{QString()} : piecesOf(needle);
            s.suiteIds = suiteIdMayHold(needle);
        }
        // Without the search tables (an archive no upgrade reached) the
        // names are tested one by one, as the search tests them.
        const QList<int> counts = ask ? postings(pieces) : QList<int>(pieces.size(), 0);
        QList<QPair<int, QString>> byPostings;
        for (qsizetype i = 0; i < counts.size(); ++i)
            byPostings.append({counts.at(i), pieces.at(i)});
        std::stable_sort(byPostings.begin(), byPostings.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        s.read = ask && !byPostings.isEmpty();
        for (qsizetype i = 0; i < byPostings.size() && i < kNamePieces; ++i) {
            const QString placeholder = QStringLiteral(":pattern%1").arg(next++);
            out.values.insert(placeholder, byPostings.at(i).second);
            s.names << placeholder;
        }
        searched << s;
    }

    QStringList candidates;
    for (const Searched &s : std::as_const(searched))
        candidates << candidatesOf(list, s);
    const QString key = list == SearchedList::Studies ? QStringLiteral("studies.id") : QStringLiteral("documents.id");
    const QString all = candidates.join(QStringLiteral(" UNION ALL "));
    out.count = QStringLiteral(" AND (%1 IN (%2))").arg(key, all);
    QHash<QString, QString> values = bound;
    for (auto it = out.values.cbegin(); it != out.values.cend(); ++it)
        values.insert(it.key(), it.value());
    SearchPages how = pagesRead();
    if (how == SearchPages::Quickest)
        how = ask ? quickest(list, searched, all, values) : SearchPages::InListOrder;
    if (how == SearchPages::FromCandidates)
        out.page = out.count;
    // The plus keeps the engine from looking each candidate up in the table:
    // it reads the list in its order and looks each key up among them.
    else if (how == SearchPages::ByCandidates)
        out.page = QStringLiteral(" AND (+%1 IN (%2))").arg(key, all);
    return out;
}

void setSearchPages(SearchPages how)
{
    pagesRead() = how;
}

} // namespace vdx::lists
