/*
 * Formats numbers and pressures for output and builds the time-series section as separated text.
 * Each row index serves twice: as a second in the left block, with gaps filled from neighbouring
 * samples, and as a frame in the right block, with the samples as they are. The edited mean
 * diameter replaces the recorded one in both blocks. Missing values become empty cells, so the
 * columns stay aligned, and two configuration switches add peak columns and the Doppler envelope.
 */
#include "fmdexports.h"

#include "configswitch.h"
#include "fmdanalysis.h"
#include "model/csvtext.h"
#include "model/storedvalue.h"

#include <QDataStream>
#include <QMetaProperty>
#include <QTime>

#include <cmath>

namespace fmdexports {

namespace {

bool present(double x)
{
    return VDXModel::isValid(x);
}

// A sample of a series, bounded: past its end counts as missing.
double sampleAt(const VDXGraphValues &s, qsizetype i)
{
    // The bounds check lets the loops run over the frame count of one series while reading others
    // that may be shorter.
    const QList<double> &d = *s.data();
    return i >= 0 && i < d.size() ? d.at(i) : FmdValues::kMissing;
}

// The per-second gap rule: the sample, else the mean of its two neighbours,
// else whichever one is there; index 0 is never a neighbour.
double gapFilled(const VDXGraphValues &s, qsizetype i, qsizetype n)
{
    const double here = sampleAt(s, i);
    if (present(here))
        return here;
    // With 3.0 before and 3.2 after a gap, the result is 3.1. The limit n is the row count of the
    // export, not the length of s; sampleAt covers a shorter s.
    const double prev = i >= 2 ? sampleAt(s, i - 1) : FmdValues::kMissing;
    const double next = i < n - 1 ? sampleAt(s, i + 1) : FmdValues::kMissing;
    if (present(prev) && present(next))
        return (prev + next) / 2;
    // If both neighbours are missing, next is returned and is itself the missing value.
    return present(prev) ? prev : next;
}

QString clockText(const QTime &t, const QString &withHours, const QString &withoutHours)
{
    // Second 75 reads 01:15 and second 3675 reads 01:01:15.
    return t.toString(t.hour() != 0 ? withHours : withoutHours);
}

// Translated once, when the library is loaded.
const struct SeriesLabels
{
    QString notes = QObject::tr("NOTES:");
    QString averaged = QObject::tr("Shear Rate and Velocity values are always Time Averaged values.");
    QString datasets = QObject::tr("Two datasets are provided: one containing values sampled at one-second "
                                   "intervals, and another containing values computed on a per-image basis.");
    QString clock = QObject::tr("Time [min:sec]");
    QString ms = QObject::tr("Time [ms]");
    QString instant = QObject::tr("Instant Diameter [mm]");
    // The order must match the order in which timeSeriesSection writes its cells, in both blocks;
    // the peaks below follow the same rule.
    QStringList series = {QObject::tr("Mean Diameter [mm]"),
                          QObject::tr("Mean Positive Shear Rate [sec-1]"),
                          QObject::tr("Mean Negative Shear Rate [sec-1]"),
                          QObject::tr("Mean Positive Velocity [cm/sec]"),
                          QObject::tr("Mean Negative Velocity [cm/sec]"),
                          QObject::tr("Mean Velocity [cm/sec]")};
    QStringList peaks = {QObject::tr("Maximum Velocity [cm/sec]"), QObject::tr("Minimum Velocity [cm/sec]"),
                         QObject::tr("Minimum Positive Velocity [cm/sec]")};
} g_labels;

} // namespace

ExportNumbers::ExportNumbers()
{
    // Set before the probe and kept for the slow path, so neither way of writing puts separators
    // between thousands.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString probe = m_locale.toString(-1.5, 'f', 1);
    // Only a locale that writes "-1.5" with other marks is rewritten by hand;
    // digits of another script go through the locale itself.
    m_fast = probe.size() >= 4 && probe.endsWith(QLatin1String("1") + probe.at(probe.size() - 2) + QLatin1String("5"));
    if (m_fast) {
        // The probe ends in the digit 1, the decimal mark and the digit 5, so the mark is the last
        // but one character: a comma in "-1,5".
        m_point = probe.at(probe.size() - 2);
        // What precedes those three characters is the minus sign. It is a string because some
        // locales write it with more than one character.
        m_minus = probe.left(probe.size() - 3);
    }
}

// Does not test for a missing value; callers do that first, as text() does.
void ExportNumbers::append(QString &out, double value, int decimals) const
{
    if (!m_fast) {
        out += m_locale.toString(value, 'f', decimals);
        return;
    }
    // QString::number ignores the locale and writes a point and a plain hyphen, which are then
    // swapped where the locale differs: -0.25 becomes "-0,25" with a comma locale.
    QString t = QString::number(value, 'f', decimals);
    if (m_point != QLatin1Char('.')) {
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        // With zero decimals there is no point to replace.
        if (dot >= 0)
            t[dot] = m_point;
    }
    if (t.startsWith(QLatin1Char('-')) && m_minus != QLatin1String("-"))
        t.replace(0, 1, m_minus);
    out += t;
}

QString ExportNumbers::text(double value, int decimals, const QString &missing) const
{
    if (!present(value))
        return missing;
    QString t;
    append(t, value, decimals);
    return t;
}

QString pressureText(int value, const QString &missing, bool reportRule)
{
    // The two rules differ for negative numbers: -5 is absent in a report but is written as "-5"
    // elsewhere.
    const bool absent = reportRule ? value < 1 : value == 0;
    return absent ? missing : QString::number(value);
}

QString timeSeriesSection(const FmdValues &v, char separator)
{
    const QChar sep = QLatin1Char(separator);
    const bool peaks = vdx::configSwitchOn(QStringLiteral("DOPPLER_PEAKS"));
    const ExportNumbers num;
    const auto edited = fmdanalysis::editedMeanDiameter(v);
    // The instant diameter sets the number of rows; samples of other series beyond it are not
    // written.
    const qsizetype n = v.instantDiameter.data()->size();

    QString out;
    // The notes are sentences with commas: each stays one cell.
    out += vdx::csvField(g_labels.notes, sep) + QLatin1Char('\n') + vdx::csvField(g_labels.averaged, sep)
           + QLatin1Char('\n') + vdx::csvField(g_labels.datasets, sep) + QLatin1Char('\n') + QLatin1Char('\n');
    QStringList perSecond = QStringList{g_labels.clock} + g_labels.series;
    QStringList perImage = QStringList{g_labels.ms, g_labels.instant} + g_labels.series;
    if (peaks) {
        perSecond += g_labels.peaks;
        perImage += g_labels.peaks;
    }
    // The first separator closes the last per-second title, the second makes an empty column
    // between the blocks. The rows do the same with the extra separator after their per-second
    // block.
    out += vdx::csvJoin(perSecond, sep) + sep + sep + vdx::csvJoin(perImage, sep) + QLatin1Char('\n');

    // A length of 62.7 s gives per-second entries for seconds 0 to 62, provided there are that
    // many frames.
    const qsizetype lastSecond = qsizetype(std::floor(v.meanDiameter.actual_length()));
    // One separator for the clock cell and one per series, 1 + 6, plus 3 for the peaks. A new
    // column in the per-second block must be counted here too, or the later rows shift.
    const int emptyBlock = peaks ? 10 : 7;
    // A rough row size, reserved up front so that a long recording does not keep regrowing the
    // string.
    out.reserve(out.size() + n * (peaks ? 180 : 130));

    // The separator is written even without a value; that keeps the following cells under their
    // titles.
    const auto cell = [&](double value, int decimals) {
        if (present(value))
            num.append(out, value, decimals);
        out += sep;
    };
    // Needs both parts, since adding a missing marker to a real velocity would give a number that
    // looks valid.
    const auto sum = [&](double a, double b) { return present(a) && present(b) ? a + b : FmdValues::kMissing; };

    for (qsizetype j = 0; j < n; ++j) {
        // Row 3 shows second 3 on the left and frame 3 on the right; the two halves of a row are
        // not simultaneous.
        const qsizetype k = j;
        if (k <= lastSecond) {
            out += clockText(QTime(0, 0, 0).addSecs(int(k)), QStringLiteral("hh:mm:ss"), QStringLiteral("mm:ss"));
            out += sep;
            // The frame is looked up on the recorded series; the edited copy and the other series
            // are then read at that same index.
            const qsizetype i = v.meanDiameter.frameFromTime(double(k));
            cell(gapFilled(*edited, i, n), 6);
            cell(gapFilled(v.shearPositive, i, n), 4);
            cell(gapFilled(v.shearNegative, i, n), 4);
            const double vp = gapFilled(v.velocityPositive, i, n);
            const double vn = gapFilled(v.velocityNegative, i, n);
            cell(vp, 5);
            cell(vn, 5);
            cell(sum(vp, vn), 5);
            if (peaks) {
                cell(gapFilled(v.velocityMax, i, n), 5);
                cell(gapFilled(v.velocityMin, i, n), 5);
                cell(gapFilled(v.velocityEd, i, n), 5);
            }
        } else {
            out += QString(emptyBlock, sep);
        }
        out += sep;

        // The conversion cuts off fractions of a millisecond: 0.0336 s is written as 33.
        out += QString::number(uint(v.instantDiameter.timeFromFrame(int(j)) * 1000));
        out += sep;
        cell(sampleAt(v.instantDiameter, j), 6);
        cell(sampleAt(*edited, j), 6);
        cell(sampleAt(v.shearPositive, j), 4);
        cell(sampleAt(v.shearNegative, j), 4);
        const double vp = sampleAt(v.velocityPositive, j);
        const double vn = sampleAt(v.velocityNegative, j);
        cell(vp, 5);
        cell(vn, 5);
        cell(sum(vp, vn), 5);
        if (peaks) {
            cell(sampleAt(v.velocityMax, j), 5);
            cell(sampleAt(v.velocityMin, j), 5);
            // The last column is written without the cell helper so that no separator follows it.
            const double ed = sampleAt(v.velocityEd, j);
            if (present(ed))
                num.append(out, ed, 5);
        }
        out += QLatin1Char('\n');
    }

    if (vdx::configSwitchOn(QStringLiteral("EXPORT_DOPPLER_ENVELOPE"))) {
        out += QLatin1Char('\n');
        out += QLatin1Char('\n');
        out +=
            vdx::csvJoin(
                {QStringLiteral("Doppler Velocity"), QStringLiteral("Time [ms]"), QStringLiteral("Time [mm:ss]")}, sep)
            + QLatin1Char('\n');
        const QList<double> &env = *v.pwVelBuffer.data();
        // Adds the two time columns: 1.5 s gives 1500 and 00:01.500.
        const auto stamp = [&](double seconds) {
            const uint ms = uint(seconds * 1000);
            out += sep + QString::number(ms) + sep
                   + clockText(QTime(0, 0, 0).addMSecs(int(ms)), QStringLiteral("hh:mm:ss.zzz"),
                               QStringLiteral("mm:ss.zzz"));
        };
        for (qsizetype e = 0; e < env.size(); ++e) {
            // A missing sample still gets its line, so the line position keeps giving the sample's
            // place in the envelope.
            if (present(env.at(e)))
                num.append(out, env.at(e), 5);
            // Only the first and last lines carry times; the samples between them have none. An
            // envelope of one sample gets the start time only.
            if (e == 0)
                stamp(v.pwVelStartTime);
            else if (e == env.size() - 1)
                stamp(v.pwVelEndTime);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace fmdexports
