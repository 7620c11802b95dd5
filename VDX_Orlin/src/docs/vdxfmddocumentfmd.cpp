/*
 * Keeps one FMD examination of three phases (baseline, ischemia, vasodilation) and turns it into
 * results, status flags, text exports and a report. All of it works on the one set of values `m`:
 * streams of older versions are read into it, fmdanalysis computes on it together with the phases,
 * and the outputs format what it holds at that moment. Ratios stay fractions in `m` and become
 * percents only in the preview, the CSV text and the report. Names and values of the exports are
 * matched by position alone, so a column has to be added, moved or removed in both lists.
 */
#include "vdxfmddocumentfmd.h"

#include "configswitch.h"
#include "fmdanalysis.h"
#include "fmdexports.h"
#include "fmdreport.h"
#include "documentnumbers.h"
#include "handofffile.h"
#include "model/csvtext.h"
#include "model/storedvalue.h"

#include <QDataStream>
#include <QDebug>
#include <QMetaType>

using fmdexports::ExportNumbers;
using vdx::plainNumber;
using fmdexports::pressureText;

namespace {

// Class constants, translated once when the library is loaded.
const QString g_type = QStringLiteral("FMD");
// Fixed at load time, while getPreview() translates its labels at each call. The type above is not
// translated, so it reads the same in every language.
const QString g_friendlyType = QObject::tr("FMD");
// The fourth entry is a null string, so code that walks the list must expect an entry without
// text.
const QList<QString> g_extensions = {QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("DCM"), QString(),
                                     QStringLiteral("MOV")};
// The 22 labels stand in the order of the cells in exportGetResultsDocument(); nothing but the
// position ties a label to its value.
const QStringList g_resultLabels = {
    QObject::tr("B-mode Calibration Value [px/mm]"),
    QObject::tr("Doppler X Calibration Value [px/sec]"),
    QObject::tr("Doppler Y Calibration Value [px/cm/sec]"),
    QObject::tr("Baseline Duration [sec]"),
    QObject::tr("Ischemia Duration [sec]"),
    QObject::tr("Vasodilation Duration [sec]"),
    QObject::tr("Total Duration [sec]"),
    QObject::tr("FMD [%]"),
    QObject::tr("FMDr [%]"),
    QObject::tr("Baseline Diameter [mm]"),
    QObject::tr("Maximum Diameter [mm]"),
    QObject::tr("Recovery Diameter [mm]"),
    QObject::tr("Maximum Diameter Time [sec]"),
    QObject::tr("Positive Shear Rate Baseline [sec-1]"),
    QObject::tr("Positive Shear Rate Maximum [sec-1]"),
    QObject::tr("Positive Shear Rate Area []"),
    QObject::tr("Positive Shear Rate Area to Maximum []"),
    QObject::tr("Negative Shear Rate Baseline [sec-1]"),
    QObject::tr("Positive Velocity Baseline [cm/sec]"),
    QObject::tr("Positive Velocity Maximum [cm/sec]"),
    QObject::tr("Positive Velocity Area [cm]"),
    QObject::tr("Positive Velocity Area to Maximum [cm]"),
};
// Appended after the result labels, systolic first, which is the order in which the results row
// adds its two pressure cells.
const QStringList g_pressureLabels = {QObject::tr("Systolic Pressure [mmHg]"),
                                      QObject::tr("Diastolic Pressure [mmHg]")};

// Asked by both the header and the results row, which must get the same answer: with the switch on
// for one and off for the other, one line would have 24 columns and the other 22.
bool pressureColumns()
{
    return vdx::configSwitchOn(QStringLiteral("ORLIN_PRESSURE_IN_FMD"));
}

} // namespace

QString VDXFMDDocumentFMD::documentType()
{
    return g_type;
}

const QList<QString> &VDXFMDDocumentFMD::sourceExtensions()
{
    return g_extensions;
}

// The picture is a null QImage inside a variant, so the variant has an image type from the start
// instead of being invalid. The two times come from separate calls and can differ slightly, so
// they should not be compared for equality to recognise a new document.
VDXFMDDocumentFMD::VDXFMDDocumentFMD(QObject *parent)
    : StudyDocument(parent, -1, -1, -1, -1, QVariant(QImage()), QDateTime::currentDateTimeUtc(),
                    QDateTime::currentDateTimeUtc(), false)
{
    fmdreport::registerStreamTypes();
}

VDXFMDDocumentFMD::~VDXFMDDocumentFMD() = default;

// Reads the two older layouts by property name and leaves other versions to the base class. Each
// layout has its own set of names to skip; the sets also differ from those of the vasodilation
// document, so they can't be merged into one.
bool VDXFMDDocumentFMD::importVersion(QDataStream &in, int storedVersion)
{
    if (storedVersion == 1) {
        static const QSet<QByteArray> skip = {"id_vdx",
                                              "creator_id",
                                              "last_modifier_id",
                                              "picture",
                                              "notes",
                                              "calibrationLines",
                                              "dopplerX_CalibrationLines",
                                              "dopplerY_CalibrationLines",
                                              "calibrationValue",
                                              "calibrationValueDopplerX",
                                              "calibrationValueDopplerY",
                                              "posPeakPointsDoppler",
                                              "negPeakPointsDoppler",
                                              "updateLines",
                                              "velocityMax",
                                              "velocityMin",
                                              "velocityEd",
                                              "pwVelBuffer",
                                              "pwVelStartTime",
                                              "pwVelEndTime",
                                              "edPeakPointsDoppler"};
        // A failed read returns before the calibration is reset, so the three calibration values
        // are then not cleared here.
        if (!vdx::readStoredProperties(in, this, skip))
            return false;
        // The three calibration values are among the skipped names of version 1. Setting them to
        // missing keeps a document that already held a calibration from carrying it over to the
        // recording just read.
        m.calibrationValue = m.calibrationValueDopplerX = m.calibrationValueDopplerY = FmdValues::kMissing;
        return true;
    }
    // Unlike version 1, this set doesn't name the calibration values and lines, so there is no
    // reset to missing after the read. The format has to be set before the first property is read,
    // because it decides how Qt types are decoded from the bytes.
    if (storedVersion == 2) {
        // Written in the Qt 5.12 stream format; the stream stays in it.
        in.setVersion(QDataStream::Qt_5_12);
        static const QSet<QByteArray> skip = {"selected",
                                              "minMeanDiameterChartValue",
                                              "maxMeanDiameterChartValue",
                                              "posPeakPointsDoppler",
                                              "negPeakPointsDoppler",
                                              "updateLines",
                                              "velocityMax",
                                              "velocityMin",
                                              "velocityEd",
                                              "pwVelBuffer",
                                              "pwVelStartTime",
                                              "pwVelEndTime",
                                              "edPeakPointsDoppler"};
        return vdx::readStoredProperties(in, this, skip);
    }
    return VDXModel::importVersion(in, storedVersion);
}

QString VDXFMDDocumentFMD::getDocumentType() const
{
    return g_type;
}

QString VDXFMDDocumentFMD::getDocumentFriendlyType() const
{
    return g_friendlyType;
}

// The analysis gets `m` itself and not the document, so the notifying setters are not involved and
// the signals have to be sent here. They go out on each call, even for a flag that kept its value;
// a slot connected to them must not take a signal as proof of a change.
void VDXFMDDocumentFMD::computeAlerts()
{
    fmdanalysis::computeAlerts(m, fmdanalysis::fmdPhases(m));
    emit baselineAlertChanged();
    emit baselineFaultChanged();
    emit maximumFaultChanged();
    emit recoveryAlertChanged();
    emit recoveryFaultChanged();
    emit videoDurationFaultChanged();
}

// The phases are derived from `m` anew on each call, here as in computeAlerts() and
// computeResults(), so a changed duration counts at the next call without any cache to clear.
void VDXFMDDocumentFMD::computeImplicitValues()
{
    fmdanalysis::computeImplicitValues(m, fmdanalysis::fmdPhases(m));
}

// Sends no signal itself, in line with the silent setters of the numbers; whoever shows the
// results has to read them again after the call.
void VDXFMDDocumentFMD::computeResults()
{
    fmdanalysis::computeResults(m, fmdanalysis::fmdPhases(m));
}

// Builds two lines, names and values, with 20 entries each. The names are fixed keys and not
// translated. The order is not that of the CSV columns: the time of the maximum comes before the
// diameters here and after them there. The pressures are part of it whatever the pressure switch
// says.
bool VDXFMDDocumentFMD::exportToUI()
{
    using vdx::handOffNumber;
    static const QStringList names = {"B-modeCalibrationValue",
                                      "DopplerXCalibrationValue",
                                      "DopplerYCalibrationValue",
                                      "BaselineDuration",
                                      "IschemiaDuration",
                                      "VasodilationDuration",
                                      "TotalDuration",
                                      "FMD",
                                      "FMDr",
                                      "MaximumDiameterTime",
                                      "BaselineDiameter",
                                      "MaximumDiameter",
                                      "RecoveryDiameter",
                                      "PositiveShearRateBaseline",
                                      "PositiveShearRateMaximum",
                                      "PositiveShearRateArea",
                                      "PositiveShearRateAreatoMaximum",
                                      "NegativeShearRateBaseline",
                                      "SystolicPressure",
                                      "DiastolicPressure"};
    // The durations start at 0 and not at the missing marker, so a new document gives a total of
    // 0. Phases of 60, 300 and 240 seconds give 600.
    const double total = m.baselineDuration + m.ischemiaDuration + m.vasodilationDuration;
    // FMD and FMDr are passed as the stored fractions, without the factor 100 that the CSV text
    // applies. An entry moved here must move in the names above as well.
    const QStringList values = {handOffNumber(m.calibrationValue, 2),
                                handOffNumber(m.calibrationValueDopplerX, 2),
                                handOffNumber(m.calibrationValueDopplerY, 2),
                                handOffNumber(m.baselineDuration, 2),
                                handOffNumber(m.ischemiaDuration, 2),
                                handOffNumber(m.vasodilationDuration, 2),
                                handOffNumber(total, 2),
                                handOffNumber(m.fmd, 2),
                                handOffNumber(m.fmdr, 2),
                                fmdreport::handOffTime(m.maximumTimeDiameter),
                                handOffNumber(m.baselineDiameter, 3),
                                handOffNumber(m.maximumDiameter, 3),
                                handOffNumber(m.recoveryDiameter, 3),
                                handOffNumber(m.baselineShear, 1),
                                handOffNumber(m.maximumShear, 1),
                                handOffNumber(m.areaVasodilationShear, 1),
                                handOffNumber(m.areaVasodilationToMaxShear, 1),
                                handOffNumber(m.baselineShearNeg, 1),
                                pressureText(m.systolicPressure, QString(), false),
                                pressureText(m.diastolicPressure, QString(), false)};
    qDebug() << "VDXFMDDocumentFMD::exportToUI";
    // The outcome of the writing is handed on to the caller as it is.
    return vdx::writeHandOffFile(this, names.join(QStringLiteral(", ")) + QLatin1Char('\n'),
                                 values.join(QStringLiteral(", ")) + QLatin1Char('\n'));
}

// Returns rich text. A stored ratio of 0.08 is shown as "8.00 %"; a missing one is tested before
// the multiplication, since a scaled marker need not be recognisable any more. QString::number
// writes a decimal point in every locale.
QString VDXFMDDocumentFMD::getPreview()
{
    return QStringLiteral("<b>") + tr("FMD") + QStringLiteral(": </b>")
           + (VDXModel::isValid(m.fmd) ? QString::number(m.fmd * 100, 'f', 2) + QStringLiteral(" %<br>")
                                       : QStringLiteral("-.-- <br>"))
           + QStringLiteral("<b>") + tr("FMDr") + QStringLiteral(": </b>")
           + (VDXModel::isValid(m.fmdr) ? QString::number(m.fmdr * 100, 'f', 2) + QStringLiteral(" %<br>")
                                        : QStringLiteral("-.-- <br>"))
           + QStringLiteral("<b>") + tr("Baseline Diameter [mm]") + QStringLiteral(": </b>")
           + (VDXModel::isValid(m.baselineDiameter) ? QString::number(m.baselineDiameter, 'f', 3)
                                                    : QStringLiteral("-.--- <br>"));
}

// The labels are copied first, so that adding the pressures doesn't lengthen the shared list with
// each export.
QString VDXFMDDocumentFMD::exportGetHeaderDocument(char sep)
{
    QStringList labels = g_resultLabels;
    if (pressureColumns())
        labels += g_pressureLabels;
    return vdx::csvJoin(labels, QLatin1Char(sep)) + QLatin1Char('\n');
}

// Gives one row under the labels of exportGetHeaderDocument(). The dashed texts are passed along
// for values that may be missing; the durations and their total go without one, as they start at
// 0.
QString VDXFMDDocumentFMD::exportGetResultsDocument(char sep)
{
    const ExportNumbers n;
    const QString d2 = QStringLiteral("-.--");
    const QString d3 = QStringLiteral("-.---");
    const QString d1 = QStringLiteral("-.-");
    // Turns 0.08 into 8 but hands a missing value on unscaled, so that the marker itself reaches
    // the formatting and not a hundred times the marker.
    const auto percent = [](double r) { return VDXModel::isValid(r) ? r * 100 : r; };
    QStringList cells = {n.text(m.calibrationValue, 2, d2),
                         n.text(m.calibrationValueDopplerX, 2, d2),
                         n.text(m.calibrationValueDopplerY, 3, d2),
                         n.text(m.baselineDuration, 2),
                         n.text(m.ischemiaDuration, 2),
                         n.text(m.vasodilationDuration, 2),
                         n.text(m.baselineDuration + m.ischemiaDuration + m.vasodilationDuration, 2),
                         n.text(percent(m.fmd), 2, d2),
                         n.text(percent(m.fmdr), 2, d2),
                         n.text(m.baselineDiameter, 3, d3),
                         n.text(m.maximumDiameter, 3, d3),
                         n.text(m.recoveryDiameter, 3, d3),
                         n.text(m.maximumTimeDiameter, 2, QStringLiteral("---")),
                         n.text(m.baselineShear, 2, d1),
                         n.text(m.maximumShear, 2, d1),
                         n.text(m.areaVasodilationShear, 1, d1),
                         n.text(m.areaVasodilationToMaxShear, 1, d1),
                         n.text(m.baselineShearNeg, 2, d1),
                         n.text(m.baselineVelocity, 2, d1),
                         n.text(m.maximumVelocity, 2, d1),
                         n.text(m.areaVasodilationVelocity, 1, d1),
                         n.text(m.areaVasodilationToMaxVelocity, 1, d1)};
    // Same switch and same order as in the header, which brings the row to 24 cells.
    if (pressureColumns()) {
        cells += pressureText(m.systolicPressure, QStringLiteral("---"), false);
        cells += pressureText(m.diastolicPressure, QStringLiteral("---"), false);
    }
    return cells.join(QLatin1Char(sep)) + QLatin1Char('\n');
}

// The series come from `m` alone, without the phases, through the routine that the vasodilation
// document uses too.
QString VDXFMDDocumentFMD::exportGetDataDocument(char sep)
{
    return fmdexports::timeSeriesSection(m, sep);
}

// The layout is asked for anew here, in the style and picture getters and in fillReport(). All
// four must follow the same choice, or the template would be filled with the pictures of the other
// layout.
QString VDXFMDDocumentFMD::getReportTemplateLocation()
{
    return fmdreport::tovennaSheet() ? QStringLiteral(":/VDX_Orlin_report/report_tovenna/fmdNoDopplerReport.html")
                                     : QStringLiteral(":/VDX_Orlin/fmdReport.html");
}

QString VDXFMDDocumentFMD::getReportStyleLocation()
{
    return fmdreport::tovennaSheet() ? QStringLiteral(":/VDX_Orlin_report/report_tovenna/report.css")
                                     : QStringLiteral(":/VDX_Orlin/report.css");
}

// Only the co-branded sheet names a picture folder among the resources; the graphs of the normal
// report are written by fillReport().
QString VDXFMDDocumentFMD::getReportImgLocation()
{
    return fmdreport::tovennaSheet() ? QStringLiteral(":/VDX_Orlin_report/report_tovenna/img") : QString();
}

// Fills the template's fields first and writes the pictures last, because the sheet's pictures are
// drawn with the help of the finished fields.
bool VDXFMDDocumentFMD::fillReport(QMap<QString, QVariant> &fields, const QDir &folder)
{
    // An empty mean diameter series is taken as the sign that the examination's data are not in
    // memory yet. With points present nothing is loaded, so the report shows the values as they
    // stand, edits included.
    if (m.meanDiameter.data()->isEmpty())
        load(id());
    fmdreport::insertCommonFields(m, fields);
    const QString d2 = QStringLiteral("-.--");
    // Recovery diameter and FMDr are inserted here and not with the common fields, as a
    // vasodilation examination has no recovery phase.
    fields.insert(QStringLiteral("recoveryDiameter"), plainNumber(m.recoveryDiameter, 3, d2));
    fields.insert(QStringLiteral("fmdr"), plainNumber(VDXModel::isValid(m.fmdr) ? m.fmdr * 100 : m.fmdr, 2, d2));
    fmdreport::insertDopplerFields(m, fields);

    // The sheet gets its two dot pictures and leaves here, so the graphs over time are not written
    // for it.
    if (fmdreport::tovennaSheet())
        return fmdreport::writeSheetImages(m, fields, folder);
    // The span must be the sum of the listed phases, given in the order they were recorded: phases
    // of 60, 300 and 240 seconds go with a span of 600.
    return fmdreport::writeGraphs(m, folder, m.baselineDuration + m.ischemiaDuration + m.vasodilationDuration,
                                  {m.baselineDuration, m.ischemiaDuration, m.vasodilationDuration});
}
