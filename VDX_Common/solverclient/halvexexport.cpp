// The result CSV and the saved request/reply files of the solver client.
#include "solverclient/halvexclient.h"
#include "solverclient/halvexresultcsv.h"

#include "model/csvtext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QTextStream>

#include <cmath>
#include <optional>

namespace {

// One column of the result part. header() and headerData() both walk the same table, which keeps
// each label above its value; a new column needs an entry here and nothing else.
struct ResultColumn
{
    // Source text, translated when the header is written, so it follows the language in use at
    // export.
    const char *label;
    const char *key; // nullptr: no value the solver computes
    int decimals;
    // Applied before rounding: a ratio of 0.253 with scale 100 and 3 decimals is written as
    // 25.300.
    double scale;
};

// The solver reports the two ratios as fractions; the columns are labelled in percent.
const ResultColumn kResultColumns[] = {
    {QT_TRANSLATE_NOOP("HalvexClient", "Central systolic BP [mmHg]"), "cSBP", 1, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Central diastolic BP [mmHg]"), "cDBP", 1, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Stroke Volume [ml]"), "sv", 1, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Heart Rate [1/min]"), "hr", 0, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "PWV [m/s]"), "pwv", 3, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Aix [%]"), "aix", 3, 100.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Aix@75 [%]"), nullptr, 3, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Reflection Magnitude [%]"), "refMag", 3, 100.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Ampl Forward Prop Wave [mmHg]"), "pf_amp", 2, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Ampl Backward Prop Wave [mmHg]"), "pb_amp", 2, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Inflection Point BP [mmHg]"), "iBP", 2, 1.0},
    {QT_TRANSLATE_NOOP("HalvexClient", "Peripheral Resistance [s*mmHg/ml]"), "rp", 2, 1.0},
};

// The values for these 16 labels arrive as one prepared text, Input::documentData. Its cells must
// keep this order, and it must end with a separator, since headerData appends the first result
// directly to it.
const char *const kDocumentColumns[] = {
    QT_TRANSLATE_NOOP("HalvexClient", "Document ID"),        QT_TRANSLATE_NOOP("HalvexClient", "Document Type"),
    QT_TRANSLATE_NOOP("HalvexClient", "Document Date"),      QT_TRANSLATE_NOOP("HalvexClient", "Document Time"),
    QT_TRANSLATE_NOOP("HalvexClient", "Document Tags"),      QT_TRANSLATE_NOOP("HalvexClient", "Patient ID"),
    QT_TRANSLATE_NOOP("HalvexClient", "Patient First Name"), QT_TRANSLATE_NOOP("HalvexClient", "Patient Middle Name"),
    QT_TRANSLATE_NOOP("HalvexClient", "Patient Last Name"),  QT_TRANSLATE_NOOP("HalvexClient", "Patient Birth Date"),
    QT_TRANSLATE_NOOP("HalvexClient", "Patient Sex"),        QT_TRANSLATE_NOOP("HalvexClient", "Study ID"),
    QT_TRANSLATE_NOOP("HalvexClient", "Study Type"),         QT_TRANSLATE_NOOP("HalvexClient", "Study Date"),
    QT_TRANSLATE_NOOP("HalvexClient", "Study Time"),         QT_TRANSLATE_NOOP("HalvexClient", "Study Protocols"),
};

// The order must match the cells that curveRows writes: time, mean, forward, backward.
const char *const kCurveColumns[] = {
    QT_TRANSLATE_NOOP("HalvexClient", "Time [ms]"),
    QT_TRANSLATE_NOOP("HalvexClient", "Central Mean Wave [mmHg]"),
    QT_TRANSLATE_NOOP("HalvexClient", "Central Forward Wave [mmHg]"),
    QT_TRANSLATE_NOOP("HalvexClient", "Central Backward Wave [mmHg]"),
};

QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// -1 is the solver's "not computed"; a missing or non-numeric value is no number either.
std::optional<double> resultNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double v = value.toDouble();
    if (v == -1.0 || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// No value gives an empty text, so the cell stays empty and the cells after it keep their columns.
QString formatted(const QLocale &locale, std::optional<double> v, int decimals)
{
    return v ? locale.toString(*v, 'f', decimals) : QString();
}

// Flushes even after a short write and reports both kinds of failure, since buffered bytes may
// fail only when they reach the disk. A failure can leave a partial file behind.
bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}

// The context must be the one used in the QT_TRANSLATE_NOOP entries; with another, the lookup
// would fall back to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("HalvexClient", text);
}

} // namespace

namespace halvexcsv {

// 21 separators make 22 empty cells. The separator is fixed to a semicolon here, whatever the
// other sections are given.
QString blankRow()
{
    return QString(21, QLatin1Char(';')) + QLatin1Char('\n');
}

QString header(char separator)
{
    QStringList labels;
    for (const char *label : kDocumentColumns)
        labels << tr(label);
    for (const ResultColumn &c : kResultColumns)
        labels << tr(c.label);
    return vdx::csvCells(labels, QLatin1Char(separator)) + QLatin1Char('\n');
}

// Without a reply object the row holds the document cells alone. A column without a key, or with a
// value that is no number, still gets its separator.
QString headerData(const Input &in, const QString &blankRow, char separator)
{
    QString row = in.documentData;
    if (in.reply.isObject()) {
        const QJsonObject reply = in.reply.object();
        const QLocale locale = numberLocale();
        for (const ResultColumn &c : kResultColumns) {
            std::optional<double> v;
            if (c.key)
                v = resultNumber(reply.value(QLatin1String(c.key)));
            // Scaling comes after resultNumber has sorted out -1: scaled first, it would be -100
            // and pass for a result.
            if (v)
                *v *= c.scale;
            row += formatted(locale, v, c.decimals) + QLatin1Char(separator);
        }
    }
    return row + QLatin1Char('\n') + blankRow + blankRow + blankRow;
}

// Adds no line break of its own: blankRow, put after the labels, ends the line.
QString curveHeader(const QString &blankRow, char separator)
{
    QStringList labels;
    for (const char *label : kCurveColumns)
        labels << tr(label);
    return vdx::csvCells(labels, QLatin1Char(separator)) + blankRow;
}

// Needs both curves in the reply; without them, or with something other than arrays, there are no
// rows.
QString curveRows(const Input &in, const QString &blankRow, char separator)
{
    if (!in.reply.isObject())
        return {};
    const QJsonObject reply = in.reply.object();
    if (!reply.contains(QLatin1String("cCurve")) || !reply.contains(QLatin1String("cForwardWave")))
        return {};
    const QJsonArray mean = reply.value(QLatin1String("cCurve")).toArray();
    const QJsonArray forward = reply.value(QLatin1String("cForwardWave")).toArray();
    const std::optional<double> hr = resultNumber(reply.value(QLatin1String("hr")));
    // A missing, zero or negative heart rate falls back to 1, which avoids a division by zero and
    // raises the limit below to 6000 rows.
    const double divisor = hr && *hr > 0 ? *hr : 1.0;
    // Samples lie 10 ms apart, so a minute holds 6000 and one beat 6000 / rate, rounded up: at 72
    // beats per minute 83.3 becomes 84 rows, from 0 to 830 ms.
    const qsizetype beat = qsizetype(std::ceil(6000.0 / divisor));
    // The shortest of the three, so that no row reads past the end of either curve.
    const qsizetype n = std::min({mean.size(), forward.size(), beat});

    const QLocale locale = numberLocale();
    const QString sep{QChar(QLatin1Char(separator))};
    QString rows;
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<double> m = resultNumber(mean.at(i));
        const std::optional<double> f = resultNumber(forward.at(i));
        // The backward wave is what the forward wave leaves of the mean: 95.5 - 80.25 = 15.25. If
        // either sample is missing, the cell stays empty.
        const std::optional<double> b = m && f ? std::optional<double>(*m - *f) : std::nullopt;
        rows += locale.toString(qlonglong(i * 10)) + sep + formatted(locale, m, 2) + sep + formatted(locale, f, 2) + sep
                + formatted(locale, b, 2) + sep + blankRow;
    }
    return rows;
}

// The month name is English whatever the locale of the numbers. The time is passed in, so the
// function reads no clock itself.
QString footer(const Input &in, const QString &blankRow, const QDateTime &now)
{
    const QString when = QLocale(QLocale::English).toString(now, QStringLiteral("d MMMM yyyy h:mm:ss"))
                         + QLatin1Char(' ') + now.timeZoneAbbreviation();
    // The version and revision are the solver's own texts: whatever they
    // hold stays in one cell.
    const QChar sep = QLatin1Char(';');
    return blankRow + blankRow
           + vdx::csvField(tr("Halvex version ") + in.serialNumber + tr(" Revision ") + in.revision, sep) + blankRow
           + vdx::csvField(tr("Exported on ") + when, sep) + blankRow;
}

// Uses the semicolon throughout because blankRow is fixed to it; another separator would mix two
// in one file.
QString text(const Input &in, const QDateTime &now)
{
    const QString blank = blankRow();
    return header(';') + headerData(in, blank, ';') + curveHeader(blank, ';') + curveRows(in, blank, ';')
           + footer(in, blank, now);
}

} // namespace halvexcsv

namespace {
// The values must stand in the order of Input's members: the three texts have the same type, so a
// swap would compile unnoticed.
halvexcsv::Input csvInput(const HalvexClient &c)
{
    return {c.lastReply(), c.studyDocumentData(), c.serialNumber(), c.revision()};
}
} // namespace

// The section methods from here to exportGetFooter only pass the client's current data on; the
// format itself lives in halvexcsv, which exportResults uses too.
QString HalvexClient::exportGetHeader(char separator) const
{
    return halvexcsv::header(separator);
}

QString HalvexClient::exportGetHeaderData(const QString &blankRow, char separator) const
{
    return halvexcsv::headerData(csvInput(*this), blankRow, separator);
}

QString HalvexClient::exportGetDocument(const QString &blankRow, char separator) const
{
    return halvexcsv::curveHeader(blankRow, separator);
}

QString HalvexClient::exportGetDocumentData(const QString &blankRow, char separator) const
{
    return halvexcsv::curveRows(csvInput(*this), blankRow, separator);
}

QString HalvexClient::exportGetFooter(const QString &blankRow) const
{
    return halvexcsv::footer(csvInput(*this), blankRow, QDateTime::currentDateTime());
}

// Replaces an existing file. It does not ask for a reply first: without one the file holds the
// headers, the document data and the footer.
bool HalvexClient::exportResults(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile()) {
        qDebug() << "solver result export: not a local file:" << fileUrl;
        return false;
    }
    const QString text = halvexcsv::text(csvInput(*this), QDateTime::currentDateTime());
    QFile file(fileUrl.toLocalFile());
    // In text mode the line ends become CR LF on Windows, so the sections write a plain newline.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << "solver result export: cannot write" << file.fileName() << file.errorString();
        return false;
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(false);
    out << text;
    out.flush();
    // Checks the stream and the file: the stream hands its text to the file's buffer, and a full
    // disk may show only when that is flushed.
    if (out.status() != QTextStream::Ok || !file.flush()) {
        qDebug() << "solver result export: write failed" << file.fileName() << file.errorString();
        return false;
    }
    file.close();
    // Sent after the close, so a listener finds the finished file.
    emit filesSaved();
    return true;
}

// Here fileUrl names a folder, not a file. The request is saved before it is sent, so a failed
// calculation still leaves its _in.json behind.
QVariant HalvexClient::calculateAndSaveDiameterResults(const QVariant &jsonVariant, const QUrl &fileUrl)
{
    if (!m_socket.isEncrypted()) {
        qDebug() << "The Halvex is not running!";
        return {};
    }
    // The same bytes are saved and sent, so the file shows exactly what the solver received.
    const QByteArray text = requestText(jsonVariant);
    const QString folder = QFileInfo(fileUrl.toLocalFile()).absoluteFilePath();
    // Taken once, so the _in and _out files of one calculation share a name.
    const QString stamp = getCurrentTimestamp();
    const QString inPath = folder + QStringLiteral("/_") + stamp + QStringLiteral("_in.json");
    if (!writeText(inPath, text)) {
        qDebug() << "Failed to save file:" << inPath;
        return {};
    }
    qDebug() << "File saved successfully:" << inPath;
    if (exchangeDiameter(text).isEmpty()) {
        qDebug() << "Calculate error:" << m_lastError;
        return {};
    }
    const QString outPath = folder + QStringLiteral("/_") + stamp + QStringLiteral("_out.json");
    // If this fails the caller gets an empty value, but m_lastReply keeps the result and
    // exportResults can still write it.
    if (!writeText(outPath, m_lastReply.toJson(QJsonDocument::Indented))) {
        qDebug() << "Failed to save file:" << outPath;
        return {};
    }
    emit filesSaved();
    qDebug() << "File saved successfully:" << outPath;
    return m_lastReply.toVariant();
}
