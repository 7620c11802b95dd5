#pragma once

#include "vdxcommon_global.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QString>

// The solver result CSV, built from a reply alone so it can be checked
// without a solver: header, data row, one beat of the three waves, footer.
namespace halvexcsv {

struct Input
{
    QJsonDocument reply;  // the last diameter reply; not an object: no result values
    QString documentData; // the document's general data line, already quoted by its export
    QString serialNumber;
    QString revision;
};

VDX_COMMON_EXPORT QString blankRow();
VDX_COMMON_EXPORT QString header(char separator);
VDX_COMMON_EXPORT QString headerData(const Input &in, const QString &blankRow, char separator);
VDX_COMMON_EXPORT QString curveHeader(const QString &blankRow, char separator);
VDX_COMMON_EXPORT QString curveRows(const Input &in, const QString &blankRow, char separator);
VDX_COMMON_EXPORT QString footer(const Input &in, const QString &blankRow, const QDateTime &now);
// The whole file's text with ';' as the separator.
VDX_COMMON_EXPORT QString text(const Input &in, const QDateTime &now);

} // namespace halvexcsv
