// The export sections and the hand-off columns of the stiffness-and-IMT
// document.

#include "vdxcarotiddocumentstiffnessandimt.h"

#include "configswitch.h"
#include "documentnumbers.h"
#include "handofffile.h"
#include "model/csvtext.h"

#include <QDebug>
#include <QLocale>
#include <QTime>

namespace {

// Column labels, translated once when the plug-in library is loaded.
const QString g_calibration = QObject::tr("Calibration Value [px/mm]");
// Heads two different things: the mean over the interval in the results row, and the single
// frame's IMT in the frame table. A change of wording affects both. The same holds for the mean
// velocity label.
const QString g_meanImt = QObject::tr("Mean IMT [mm]");
const QString g_minImt = QObject::tr("Minimum IMT [mm]");
const QString g_maxImt = QObject::tr("Maximum IMT [mm]");
const QString g_stdImt = QObject::tr("Std Dev IMT [mm]");
const QString g_meanDiameter = QObject::tr("Mean Diameter [mm]");
const QString g_systolicDiameter = QObject::tr("Systolic Diameter [mm]");
const QString g_diastolicDiameter = QObject::tr("Diastolic Diameter [mm]");
const QString g_systolicPressure = QObject::tr("Systolic Pressure [mmHg]");
const QString g_diastolicPressure = QObject::tr("Diastolic Pressure [mmHg]");
const QString g_distension = QObject::tr("Distension [mm]");
const QString g_distensibility = QObject::tr("Distensibility [10-3*kPa-1]");
const QString g_compliance = QObject::tr("Compliance [10-6*m2*kPa-1]");
const QString g_stiffness = QObject::tr("Stiffness [m/s]");
const QString g_youngsModulus = QObject::tr("Young's Modulus [kPa]");
const QString g_meanVelocity = QObject::tr("Mean Velocity [cm/sec]");
const QString g_maxVelocity = QObject::tr("Maximum Velocity [cm/sec]");
const QString g_minVelocity = QObject::tr("Minimum Velocity [cm/sec]");
const QString g_minPosVelocity = QObject::tr("Minimum Positive Velocity [cm/sec]");
const QString g_startTime = QObject::tr("Start Analysis Time [ms]");
const QString g_endTime = QObject::tr("End Analysis Time [ms]");
const QString g_diastolicTime = QObject::tr("Diastolic Diameter Time [ms]");
const QString g_systolicTime = QObject::tr("Systolic Diameter Time [ms]");
const QString g_interval = QObject::tr("Interval of analysis");
const QString g_time = QObject::tr("Time [ms]");
const QString g_diameter = QObject::tr("Diameter [mm]");
const QString g_unfilteredDiameter = QObject::tr("Unfiltered Diameter [mm]");

// The number of dashes follows the decimals of most columns, but the velocity columns use this
// shortest form although they print two decimals.
const QString kDash1 = QStringLiteral("-.-");
const QString kDash2 = QStringLiteral("-.--");
const QString kDash3 = QStringLiteral("-.---");

// The header row, the results row and the frame table all ask this one function, which keeps their
// optional columns in step. A column added under the switch has to be added to both the labels and
// the cells.
bool peaksOn()
{
    return vdx::configSwitchOn(QStringLiteral("DOPPLER_PEAKS"));
}

// An entered 120 prints as "120", and 0 as three dashes, because 0 means that no pressure was
// given.
QString pressureText(int mmHg)
{
    return mmHg == 0 ? QStringLiteral("---") : QString::number(mmHg);
}

// Starts from the default locale, so the decimal mark follows the user's settings. Group
// separators are switched off, since 12500 written as "12,500" would clash with a comma used as
// the column separator.
QLocale exportLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// Six significant digits without trailing zeros: 2500.0 becomes "2500" and 2533.5 keeps its half,
// with the locale's decimal mark.
QString shortest(double value)
{
    return exportLocale().toString(value, 'g', 6);
}

// A data cell: empty when the sample was not measured.
QString cell(double value, int decimals)
{
    return vdx::exportNumber(value, decimals, QString());
}

// The check comes first because the null value is an ordinary double: added to a velocity, it
// would give a number that no longer counts as null.
double sum(double a, double b)
{
    return VDXModel::isValid(a) && VDXModel::isValid(b) ? a + b : VDXModel::nullValue();
}

// Hours appear only when there are some: 65250 ms gives "01:05.250" and 3600000 ms gives
// "01:00:00.000". QTime wraps at midnight, so the text suits times below 24 hours.
QString clockText(quint32 ms)
{
    const QTime t = QTime(0, 0).addMSecs(int(ms));
    return t.toString(t.hour() != 0 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("mm:ss.zzz"));
}

// Cuts off the fraction where the interval tests round: 0.0336 s gives 33 here but 34 with
// qRound64(). The argument must not be negative, as the result is unsigned.
quint32 truncatedMs(double seconds)
{
    return quint32(seconds * 1000.0);
}

} // namespace

// The order of the labels must match the cells of exportGetResultsDocument() one by one, because
// only the position ties a value to its name. There are 16 fixed columns, and 19 with the peak
// velocities.
QString VDXCarotidDocumentStiffnessAndIMT::exportGetHeaderDocument(char sep)
{
    QStringList labels{g_calibration,      g_meanImt,           g_minImt,           g_maxImt,
                       g_stdImt,           g_meanDiameter,      g_systolicDiameter, g_diastolicDiameter,
                       g_systolicPressure, g_diastolicPressure, g_distension,       g_distensibility,
                       g_compliance,       g_stiffness,         g_youngsModulus,    g_meanVelocity};
    if (peaksOn())
        labels << g_maxVelocity << g_minVelocity << g_minPosVelocity;
    return vdx::csvJoin(labels, QLatin1Char(sep)) + QLatin1Char('\n');
}

// Every cell is written even when its value is missing, with dashes in its place, so later values
// never slide under the wrong label.
QString VDXCarotidDocumentStiffnessAndIMT::exportGetResultsDocument(char sep)
{
    QStringList cells{vdx::exportNumber(m_calibrationValue, 2, kDash2),
                      vdx::exportNumber(m_meanImt, 3, kDash3),
                      vdx::exportNumber(m_minImt, 3, kDash3),
                      vdx::exportNumber(m_maxImt, 3, kDash3),
                      vdx::exportNumber(m_stdImt, 3, kDash3),
                      vdx::exportNumber(m_meanDiameter, 2, kDash2),
                      vdx::exportNumber(m_meanSystolicDiameter, 2, kDash2),
                      vdx::exportNumber(m_meanDiastolicDiameter, 2, kDash2),
                      pressureText(m_systolicPressure),
                      pressureText(m_diastolicPressure),
                      vdx::exportNumber(m_distension, 3, kDash3),
                      vdx::exportNumber(m_distensibility, 2, kDash2),
                      vdx::exportNumber(m_compliance, 3, kDash3),
                      vdx::exportNumber(m_stiffness, 3, kDash3),
                      vdx::exportNumber(m_youngsModulus, 1, kDash1),
                      vdx::exportNumber(sum(m_meanPosVel, m_meanNegVel), 2, kDash1)};
    if (peaksOn())
        cells << vdx::exportNumber(m_maxVel, 2, kDash1) << vdx::exportNumber(m_minVel, 2, kDash1)
              << vdx::exportNumber(m_edVel, 2, kDash1);
    return vdx::csvJoin(cells, QLatin1Char(sep)) + QLatin1Char('\n');
}

QString VDXCarotidDocumentStiffnessAndIMT::exportGetDataDocument(char sep)
{
    // The cleared copies are made once and lent to frameTable() by reference. The members stay
    // untouched, so an export does not change what a later call sees.
    const VDXGraphValues diameter = diameterWithoutExcludedCycles();
    const VDXGraphValues imt = imtWithoutExclusions();
    const QChar s = QLatin1Char(sep);
    // Each section opens with newlines of its own, which sets it apart from whatever text stands
    // before it.
    QString text = QStringLiteral("\n\n\n") + vdx::csvJoin({g_startTime, g_endTime}, s) + QLatin1Char('\n');
    text += shortest(startTime() * 1000.0) + s + shortest(m_endTime * 1000.0) + QLatin1Char('\n');
    text += pulseTable(sep);
    text += frameTable(sep, diameter, imt);
    if (vdx::configSwitchOn(QStringLiteral("EXPORT_DOPPLER_ENVELOPE")))
        text += envelopeTable(sep);
    return text;
}

QString VDXCarotidDocumentStiffnessAndIMT::pulseTable(char sep) const
{
    const QChar s = QLatin1Char(sep);
    QString text =
        QStringLiteral("\n\n\n")
        + vdx::csvJoin({g_diastolicDiameter, g_systolicDiameter, g_diastolicTime, g_systolicTime, g_interval}, s)
        + QLatin1Char('\n');
    // Both sides of the comparison are rounded to whole milliseconds. A foot stored as 1.1999999 s
    // and a start of 1.2 s both become 1200, so tiny floating-point differences do not push a
    // pulse out of the interval.
    const qint64 startMs = qRound64(startTime() * 1000.0);
    const qint64 endMs = qRound64(m_endTime * 1000.0);
    for (const QVariant &record : m_pulses) {
        const QVariantList r = record.toList();
        // The size is tested first, as at(3) on a shorter list would be out of range.
        if (r.size() < 4 || !r.at(3).toBool())
            continue;
        const double foot = r.at(0).toDouble();
        const double peak = r.at(1).toDouble();
        const qint64 footMs = qRound64(foot * 1000.0);
        const qint64 peakMs = qRound64(peak * 1000.0);
        // Needs the foot and the peak inside the interval; the end of the cycle is not looked at.
        // For an interval of 2000 to 6000 ms, a pulse with its foot at 5900 and its peak at 6050
        // is still listed, but flagged 0.
        const bool inside = footMs >= startMs && peakMs <= endMs;
        text += cell(m_instantDiameter.valueAt(foot), 6) + s + cell(m_instantDiameter.valueAt(peak), 6) + s
                + shortest(double(footMs)) + s + shortest(double(peakMs)) + s + QString::number(inside ? 1 : 0)
                + QLatin1Char('\n');
    }
    return text;
}

QString VDXCarotidDocumentStiffnessAndIMT::frameTable(char sep, const VDXGraphValues &diameter,
                                                      const VDXGraphValues &imt) const
{
    const QChar s = QLatin1Char(sep);
    const bool unfiltered = vdx::configSwitchOn(QStringLiteral("EXPORT_CAR_UNF_DIAM"));
    const bool peaks = peaksOn();
    // The header is built from the same switches, in the same order, as the rows below. Both
    // switches are read once before the loop, so one table cannot change its columns halfway.
    QStringList header{g_time, g_diameter};
    if (unfiltered)
        header << g_unfilteredDiameter;
    header << g_meanImt << g_meanVelocity;
    if (peaks)
        header << g_maxVelocity << g_minVelocity << g_minPosVelocity;
    header << g_interval;
    QString text = QStringLiteral("\n\n\n") + vdx::csvJoin(header, s) + QLatin1Char('\n');
    const QList<double> &samples = *diameter.data();
    if (samples.isEmpty())
        return text;
    // The other series may be shorter than the diameter series. With 300 diameters and 280 IMT
    // samples, rows 280 to 299 get a null value, which prints as an empty cell and keeps the
    // columns aligned.
    const auto at = [](const VDXGraphValues &series, qsizetype i) {
        const QList<double> &d = *series.data();
        return i < d.size() ? d.at(i) : VDXModel::nullValue();
    };
    const qint64 startMs = qRound64(startTime() * 1000.0);
    const qint64 endMs = qRound64(m_endTime * 1000.0);
    // The last index is included. With 300 samples, an end time at frame 250 gives 251 rows, and
    // one at frame 320 is held to index 299. Rows begin at frame 0, so frames before the start
    // time are listed too and marked 0 in the last column.
    const qsizetype last = qMin<qsizetype>(m_instantDiameter.frameFromTime(m_endTime), samples.size() - 1);
    for (qsizetype i = 0; i <= last; ++i) {
        const double seconds = m_instantDiameter.timeFromFrame(int(i));
        QString row = QString::number(truncatedMs(seconds)) + s + cell(samples.at(i), 6) + s;
        if (unfiltered)
            row += cell(at(m_unfilteredDiameter, i), 6) + s;
        row += cell(at(imt, i), 6) + s;
        row += cell(sum(at(m_velocityPositive, i), at(m_velocityNegative, i)), 5) + s;
        if (peaks)
            row += cell(at(m_velocityMax, i), 5) + s + cell(at(m_velocityMin, i), 5) + s + cell(at(m_velocityEd, i), 5)
                   + s;
        // Rounded, unlike the time printed in the first column, so that the flag is worked out in
        // the same way as the two interval limits. Both limits count as inside.
        const qint64 ms = qRound64(seconds * 1000.0);
        row += QString::number(ms >= startMs && ms <= endMs ? 1 : 0) + QLatin1Char('\n');
        text += row;
    }
    return text;
}

QString VDXCarotidDocumentStiffnessAndIMT::envelopeTable(char sep) const
{
    const QChar s = QLatin1Char(sep);
    QString text = QStringLiteral("\n\n")
                   + vdx::csvJoin({QObject::tr("Doppler Velocity"), g_time, QObject::tr("Time [mm:ss]")}, s)
                   + QLatin1Char('\n');
    const QList<double> &samples = *m_pwVelBuffer.data();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        text += cell(samples.at(i), 5);
        // Only the first and last rows carry times; the rows between hold the velocity alone. A
        // buffer with one sample takes this branch and therefore shows the start time, not the end
        // time.
        if (i == 0) {
            const quint32 ms = truncatedMs(m_pwVelStartTime);
            text += s + QString::number(ms) + s + clockText(ms);
        } else if (i == samples.size() - 1) {
            const quint32 ms = truncatedMs(m_pwVelEndTime);
            text += s + QString::number(ms) + s + clockText(ms);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Writes 15 columns with fixed English names, so the reader of the file does not depend on the
// interface language. The mean and peak velocities are left out, and the distension has two
// decimals here against three in the results row.
bool VDXCarotidDocumentStiffnessAndIMT::exportToUI()
{
    qDebug() << "VDXCarotidDocumentStiffnessAndIMT::exportToUI";
    const QString header = QStringLiteral(
        "CalibrationValue, MeanIMT, MinimumIMT, MaximumIMT, StdDevIMT, MeanDiameter, SystolicDiameter, "
        "DiastolicDiameter, SystolicPressure, DiastolicPressure, Distension, Distensibility, Compliance, Stiffness, "
        "YoungModulus\n");
    const auto pressure = [](int mmHg) { return mmHg == 0 ? QString() : QString::number(mmHg); };
    // Must stay in the order of the names in the header string above, which is plain text and is
    // not checked against this list.
    const QStringList values{vdx::handOffNumber(m_calibrationValue, 2),
                             vdx::handOffNumber(m_meanImt, 3),
                             vdx::handOffNumber(m_minImt, 3),
                             vdx::handOffNumber(m_maxImt, 3),
                             vdx::handOffNumber(m_stdImt, 3),
                             vdx::handOffNumber(m_meanDiameter, 2),
                             vdx::handOffNumber(m_meanSystolicDiameter, 2),
                             vdx::handOffNumber(m_meanDiastolicDiameter, 2),
                             pressure(m_systolicPressure),
                             pressure(m_diastolicPressure),
                             vdx::handOffNumber(m_distension, 2),
                             vdx::handOffNumber(m_distensibility, 2),
                             vdx::handOffNumber(m_compliance, 3),
                             vdx::handOffNumber(m_stiffness, 3),
                             vdx::handOffNumber(m_youngsModulus, 1)};
    // The outcome of the file write is passed straight back, so the caller learns of a failure
    // only from this return value.
    return vdx::writeHandOffFile(this, header, values.join(QStringLiteral(", ")) + QLatin1Char('\n'));
}

// Fixes the separator to a semicolon, so QML can ask for the text without choosing one.
QString VDXCarotidDocumentStiffnessAndIMT::getGeneralDocumentData()
{
    return exportGetResultsGeneral(';');
}
