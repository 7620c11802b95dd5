#pragma once

// Internal to the list filters: the test that a search of the study or
// document list is preceded by, so that the search itself runs on few rows.

#include "vdxcommon_global.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vdx::lists {

enum class SearchedList { Studies, Documents };

struct SearchNarrowing
{
    // " AND (...)" before the search: for the list's pages, which read their
    // rows in the list's order (many rows found: then empty, the search
    // alone tests each row) or from the candidates of the search (fewer),
    // whichever the archive's rows make quickest.
    QString page;
    // The same test from the candidates alone, for counting the rows.
    QString count;
    // The placeholders the two add, with their values.
    QHash<QString, QString> values;
};

// For a search by the LIKE patterns bound to `patterns` (placeholders of
// `bound`, the values bound so far). Whatever the archive holds, the rows
// that pass both tests and the search are those the search alone finds: the
// tests only keep rows that may match.
SearchNarrowing narrowSearch(SearchedList list, const QStringList &patterns, const QHash<QString, QString> &bound);

// How the pages of a search read their rows: whichever is quickest, or one
// way always (so that the tests compare each with the rules). In the list's
// order searching each row, in the list's order looking each row up among
// the candidates, or from the candidates alone.
enum class SearchPages { Quickest, InListOrder, ByCandidates, FromCandidates };
VDX_COMMON_EXPORT void setSearchPages(SearchPages how);

} // namespace vdx::lists
