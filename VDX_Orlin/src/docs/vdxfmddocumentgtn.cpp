/*
 * Keeps one vasodilation examination, which has two phases (baseline and vasodilation) and no
 * ischemia or recovery, and produces its results, flags, exports and report. It shares the value
 * set and the fmdanalysis, fmdexports and fmdreport routines with the FMD document; passing the
 * two-phase description and two-part sums is what sets it apart. The vasodilation ratio is kept as
 * a fraction in `m.fmd`, the member that holds FMD in the other document. Labels, keys and values
 * are paired by position, so the lists have to be changed together.
 */
#include "vdxfmddocumentgtn.h"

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

using fmdexports::ExportNumbers;
using vdx::plainNumber;
using fmdexports::pressureText;

namespace {

// Class constants, translated once when the library is loaded.
const QString g_type = QStringLiteral("Vasodilation");
// Shown to the user and translated, while the type above stays the same text in every language.
const QString g_friendlyType = QObject::tr("Vasodilation");
// Holds a null string between "DCM" and "MOV", which code going through the list must be ready
// for.
const QList<QString> g_extensions = {QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("DCM"), QString(),
                                     QStringLiteral("MOV")};
// These 17 labels follow the cells of exportGetResultsDocument() one by one. Ischemia, FMDr,
// recovery diameter and the two areas up to the maximum, which the FMD document exports, have no
// column here.
const QStringList g_resultLabels = {
    QObject::tr("B-mode Calibration Value [px/mm]"),
    QObject::tr("Doppler X Calibration Value [px/sec]"),
    QObject::tr("Doppler Y Calibration Value [px/cm/sec]"),
    QObject::tr("Baseline Duration [sec]"),
    QObject::tr("Vasodilation Duration [sec]"),
    QObject::tr("Total Duration [sec]"),
    QObject::tr("Vasodilation [%]"),
    QObject::tr("Baseline Diameter [mm]"),
    QObject::tr("Maximum Diameter [mm]"),
    QObject::tr("Maximum Diameter Time [sec]"),
    QObject::tr("Positive Shear Rate Baseline [sec-1]"),
    QObject::tr("Positive Shear Rate Maximum [sec-1]"),
    QObject::tr("Positive Shear Rate Area []"),
    QObject::tr("Negative Shear Rate Baseline [sec-1]"),
    QObject::tr("Positive Velocity Baseline [cm/sec]"),
    QObject::tr("Positive Velocity Maximum [cm/sec]"),
    QObject::tr("Positive Velocity Area [cm]"),
};
const QStringList g_pressureLabels = {QObject::tr("Systolic Pressure [mmHg]"),
                                      QObject::tr("Diastolic Pressure [mmHg]")};

// Reads the same switch as the FMD document, so the pressure columns appear or vanish for both
// kinds of examination together.
bool pressureColumns()
{
    return vdx::configSwitchOn(QStringLiteral("ORLIN_PRESSURE_IN_FMD"));
}

} // namespace

QString VDXFMDDocumentGTN::documentType()
{
    return g_type;
}

const QList<QString> &VDXFMDDocumentGTN::sourceExtensions()
{
    return g_extensions;
}

// The stream types are registered by each constructor, so either document can be the first one
// created and still read its stream.
VDXFMDDocumentGTN::VDXFMDDocumentGTN(QObject *parent)
    : StudyDocument(parent, -1, -1, -1, -1, QVariant(QImage()), QDateTime::currentDateTimeUtc(),
                    QDateTime::currentDateTimeUtc(), false)
{
    fmdreport::registerStreamTypes();
}

VDXFMDDocumentGTN::~VDXFMDDocumentGTN() = default;

// Tries the two older layouts and gives other versions to the base class. Compared with the FMD
// document, the peak points of both signs and the update lines are not skipped in either version,
// nor are the chart limits in version 2; copying a set from there would leave out those
// properties.
bool VDXFMDDocumentGTN::importVersion(QDataStream &in, int storedVersion)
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
                                              "velocityMax",
                                              "velocityMin",
                                              "velocityEd",
                                              "pwVelBuffer",
                                              "pwVelStartTime",
                                              "pwVelEndTime",
                                              "edPeakPointsDoppler"};
        // On failure the method ends here, and the calibration values are not touched by the reset
        // below.
        if (!vdx::readStoredProperties(in, this, skip))
            return false;
        // Version 1 skips the calibration values, so a document that is read into a second time
        // would otherwise keep the old calibration next to the new recording.
        m.calibrationValue = m.calibrationValueDopplerX = m.calibrationValueDopplerY = FmdValues::kMissing;
        return true;
    }
    // The calibration is not among the skipped names here, so it is not reset afterwards.
    if (storedVersion == 2) {
        // Written in the Qt 5.12 stream format; the stream stays in it.
        in.setVersion(QDataStream::Qt_5_12);
        static const QSet<QByteArray> skip = {"selected",    "velocityMax",    "velocityMin",  "velocityEd",
                                              "pwVelBuffer", "pwVelStartTime", "pwVelEndTime", "edPeakPointsDoppler"};
        return vdx::readStoredProperties(in, this, skip);
    }
    return VDXModel::importVersion(in, storedVersion);
}

QString VDXFMDDocumentGTN::getDocumentType() const
{
    return g_type;
}

QString VDXFMDDocumentGTN::getDocumentFriendlyType() const
{
    return g_friendlyType;
}

// Four signals and not six: the recovery flags belong to a phase this examination lacks and keep
// their start values. The signals are sent on each call, changed or not, because the analysis
// works on `m` and not through the notifying setters.
void VDXFMDDocumentGTN::computeAlerts()
{
    fmdanalysis::computeAlerts(m, fmdanalysis::vasodilationPhases(m));
    emit baselineAlertChanged();
    emit baselineFaultChanged();
    emit maximumFaultChanged();
    emit videoDurationFaultChanged();
}

// Has to use the same phase description as the alerts and the results; with the three-phase one,
// the ischemia duration, which stays 0 here, would come into play.
void VDXFMDDocumentGTN::computeImplicitValues()
{
    fmdanalysis::computeImplicitValues(m, fmdanalysis::vasodilationPhases(m));
}

// The ratio goes to `m.fmd`, from where the preview, the CSV text and the hand-off file take it
// under the name of vasodilation. No signal is sent from here.
void VDXFMDDocumentGTN::computeResults()
{
    fmdanalysis::computeResults(m, fmdanalysis::vasodilationPhases(m));
}

// Writes 16 untranslated keys and their 16 values as two lines. The time of the maximum stands
// before the diameters, other than in the CSV columns, and the pressures are written without
// asking the switch.
bool VDXFMDDocumentGTN::exportToUI()
{
    using vdx::handOffNumber;
    static const QStringList names = {"B-modeCalibrationValue", "DopplerXCalibrationValue",  "DopplerYCalibrationValue",
                                      "BaselineDuration",       "VasodilationDuration",      "TotalDuration",
                                      "Vasodilation",           "MaximumDiameterTime",       "BaselineDiameter",
                                      "MaximumDiameter",        "PositiveShearRateBaseline", "PositiveShearRateMaximum",
                                      "PositiveShearRateArea",  "NegativeShearRateBaseline", "SystolicPressure",
                                      "DiastolicPressure"};
    // The total is the sum of two phases, so 60 and 300 seconds give 360. The ratio is passed as
    // the stored fraction, not as a percent.
    const QStringList values = {handOffNumber(m.calibrationValue, 2),
                                handOffNumber(m.calibrationValueDopplerX, 2),
                                handOffNumber(m.calibrationValueDopplerY, 2),
                                handOffNumber(m.baselineDuration, 2),
                                handOffNumber(m.vasodilationDuration, 2),
                                handOffNumber(m.baselineDuration + m.vasodilationDuration, 2),
                                handOffNumber(m.fmd, 2),
                                fmdreport::handOffTime(m.maximumTimeDiameter),
                                handOffNumber(m.baselineDiameter, 3),
                                handOffNumber(m.maximumDiameter, 3),
                                handOffNumber(m.baselineShear, 1),
                                handOffNumber(m.maximumShear, 1),
                                handOffNumber(m.areaVasodilationShear, 1),
                                handOffNumber(m.baselineShearNeg, 1),
                                pressureText(m.systolicPressure, QString(), false),
                                pressureText(m.diastolicPressure, QString(), false)};
    qDebug() << "VDXFMDDocumentGTN::exportToUI";
    return vdx::writeHandOffFile(this, names.join(QStringLiteral(", ")) + QLatin1Char('\n'),
                                 values.join(QStringLiteral(", ")) + QLatin1Char('\n'));
}

// A ratio of 0.15 is shown as "15.00 %". Missing values are sorted out before the multiplication
// and shown as dashes.
QString VDXFMDDocumentGTN::getPreview()
{
    return QStringLiteral("<b>") + tr("Vasodilation") + QStringLiteral(": </b>")
           + (VDXModel::isValid(m.fmd) ? QString::number(m.fmd * 100, 'f', 2) + QStringLiteral(" %<br>")
                                       : QStringLiteral("-.--- <br>"))
           + QStringLiteral("<b>") + tr("Baseline Diameter [mm]") + QStringLiteral(": </b>")
           + (VDXModel::isValid(m.baselineDiameter) ? QString::number(m.baselineDiameter, 'f', 3)
                                                    : QStringLiteral("-.--- <br>"));
}

// Works on a copy of the labels, as the list is shared by all documents of this kind and must not
// grow with each export.
QString VDXFMDDocumentGTN::exportGetHeaderDocument(char sep)
{
    QStringList labels = g_resultLabels;
    if (pressureColumns())
        labels += g_pressureLabels;
    return vdx::csvJoin(labels, QLatin1Char(sep)) + QLatin1Char('\n');
}

// Gives one row with a cell for each label of the header, 17 or, with the pressures, 19.
// Calibration Y has three decimals asked for here and two in the hand-off file, so the two outputs
// need not show the same digits.
QString VDXFMDDocumentGTN::exportGetResultsDocument(char sep)
{
    const ExportNumbers n;
    const QString d2 = QStringLiteral("-.--");
    const QString d1 = QStringLiteral("-.-");
    // A missing ratio is passed on without the factor 100, so the formatting gets the unchanged
    // marker together with the dashes to use; 0.15 goes in as 15.
    QStringList cells = {n.text(m.calibrationValue, 2, d2),
                         n.text(m.calibrationValueDopplerX, 2, d2),
                         n.text(m.calibrationValueDopplerY, 3, d2),
                         n.text(m.baselineDuration, 2),
                         n.text(m.vasodilationDuration, 2),
                         n.text(m.baselineDuration + m.vasodilationDuration, 2),
                         n.text(VDXModel::isValid(m.fmd) ? m.fmd * 100 : m.fmd, 2, d2),
                         n.text(m.baselineDiameter, 3, d2),
                         n.text(m.maximumDiameter, 3, d2),
                         n.text(m.maximumTimeDiameter, 2, QStringLiteral("---")),
                         n.text(m.baselineShear, 2, d2),
                         n.text(m.maximumShear, 2, d2),
                         n.text(m.areaVasodilationShear, 1, d2),
                         n.text(m.baselineShearNeg, 2, d1),
                         n.text(m.baselineVelocity, 2, d1),
                         n.text(m.maximumVelocity, 2, d1),
                         n.text(m.areaVasodilationVelocity, 1, d1)};
    // The pressures come last and systolic first, as in the header; both methods ask the same
    // switch so that the columns match.
    if (pressureColumns()) {
        cells += pressureText(m.systolicPressure, QStringLiteral("---"), false);
        cells += pressureText(m.diastolicPressure, QStringLiteral("---"), false);
    }
    return cells.join(QLatin1Char(sep)) + QLatin1Char('\n');
}

QString VDXFMDDocumentGTN::exportGetDataDocument(char sep)
{
    return fmdexports::timeSeriesSection(m, sep);
}

// There is one layout only: the switch for the co-branded sheet is not asked here, in the style
// getter or in fillReport(), so the three agree whatever it says.
QString VDXFMDDocumentGTN::getReportTemplateLocation()
{
    return QStringLiteral(":/VDX_Orlin/vasodilationReport.html");
}

QString VDXFMDDocumentGTN::getReportStyleLocation()
{
    return QStringLiteral(":/VDX_Orlin/report.css");
}

// Puts the fields in place and then writes the graphs, whose outcome is the result of the whole
// method.
bool VDXFMDDocumentGTN::fillReport(QMap<QString, QVariant> &fields, const QDir &folder)
{
    // Only a document without mean diameter points is loaded; one that has them is reported from
    // memory, with changes not yet saved.
    if (m.meanDiameter.data()->isEmpty())
        load(id());
    fmdreport::insertCommonFields(m, fields);
    fmdreport::insertDopplerFields(m, fields);
    // The first value is the length of the time axis and must equal the sum of the phases in the
    // list: 360 seconds for phases of 60 and 300. The ischemia duration is left out of both.
    return fmdreport::writeGraphs(m, folder, m.baselineDuration + m.vasodilationDuration,
                                  {m.baselineDuration, m.vasodilationDuration});
}
