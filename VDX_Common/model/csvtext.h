#pragma once

#include "vdxcommon_global.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Every CSV and TSV table the suite writes (document exports, merged results,
// the studies log, the solver results) puts its cells through these helpers,
// so that a note, a name or a tag can never shift the columns of a table or
// be run as a formula by the spreadsheet that opens it.
namespace vdx {

// ';' when the default locale writes a decimal comma (0.5 as "0,5"), else ','.
VDX_COMMON_EXPORT QChar csvSeparator();

// One cell: a text holding the separator, a double quote, a carriage return
// or a line feed is put in double quotes with each double quote doubled
// (RFC 4180); a text beginning with '=', '+', '-' or '@' gets a leading
// apostrophe first, unless it is only a number, a time or a missing-value
// mark ("-1.5", "+2e-3", "-.--"). Every other text is returned unchanged,
// so ordinary tables stay as they were byte for byte.
VDX_COMMON_EXPORT QString csvField(const QString &text, QChar separator);

// Each cell through csvField, each followed by the separator (the last one
// too), without a line end: the form of the export header and values lines.
VDX_COMMON_EXPORT QString csvCells(const QStringList &cells, QChar separator);

// The cells through csvField joined by the separator, without a line end.
VDX_COMMON_EXPORT QString csvJoin(const QStringList &cells, QChar separator);

// Writes a table as UTF-8 without byte-order mark, line feeds as the
// platform's line ends, all at once: a failed write keeps the file that was
// there. False when the file cannot be written.
VDX_COMMON_EXPORT bool writeTableFile(const QString &path, const QString &text);

} // namespace vdx
