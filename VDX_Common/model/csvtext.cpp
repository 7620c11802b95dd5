#include "model/csvtext.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace vdx {

QChar csvSeparator()
{
    const QString half = QLocale().toString(0.5, 'g', 6);
    return half.size() > 1 && half.at(1) == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
}

namespace {

// Signed numbers, times and the missing-value marks: nothing a spreadsheet
// could run, and negative results must keep their sign unchanged.
bool isPlainSignedValue(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-][0-9.,:eE+-]*$"));
    return plain.match(text).hasMatch();
}

bool startsFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c == QLatin1Char('=') || c == QLatin1Char('@'))
        return true;
    return (c == QLatin1Char('+') || c == QLatin1Char('-')) && !isPlainSignedValue(text);
}

} // namespace

QString csvField(const QString &text, QChar separator)
{
    QString cell = startsFormula(text) ? QLatin1Char('\'') + text : text;
    const bool quote = cell.contains(separator) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n'))
                       || cell.contains(QLatin1Char('\r'));
    if (!quote)
        return cell;
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString csvCells(const QStringList &cells, QChar separator)
{
    QString out;
    for (const QString &cell : cells)
        out += csvField(cell, separator) + separator;
    return out;
}

QString csvJoin(const QStringList &cells, QChar separator)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString &cell : cells)
        quoted << csvField(cell, separator);
    return quoted.join(separator);
}

bool writeTableFile(const QString &path, const QString &text)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << text;
    out.flush();
    if (out.status() != QTextStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace vdx
