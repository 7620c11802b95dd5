/*
 * Derives the diameter, wall thickness and velocity statistics of a recording and, from them and
 * the blood pressures, the elastic properties of the artery. computeImplicitValues averages the
 * curves over the analysed time window, skipping rejected cycles and excluded wall-thickness
 * intervals, and stores the means. computeResults reads those stored means, so it has to run
 * afterwards, and again whenever a pressure changes. Missing input is carried through as the
 * marker from VDXModel::nullValue instead of a number. Older stored layouts are read by
 * importVersion, which then fills in values they did not hold.
 */
#include "vdxcarotiddocumentstiffnessandimt.h"

#include "documentsupport.h"
#include "model/storedvalue.h"

#include <QDebug>

#include <cmath>

namespace {

const QString g_friendlyType = QObject::tr("Stiffness and IMT");
// A file without extension counts as a video source.
const QList<QString> kVideoFormats{QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("DCM"), QString(),
                                   QStringLiteral("MOV")};

// Pressures are multiplied by this before use, so compliance is per kPa; the factors of 1000 in
// computeResults build on that unit.
constexpr double kMmHgToKPa = 0.133322368;
// Pi divided by 4, which turns a squared diameter directly into a circular area.
constexpr double kQuarterPi = 0.7853981633974483;
// Blood density in g/cm³ of the Bramwell-Hill pulse-wave velocity.
constexpr double kBloodDensity = 1.06;

// One heart cycle as times on the diameter curve: it starts at foot, reaches its maximum at peak
// and finishes at end. valid is the stored accept flag, not a check of the times.
struct Pulse
{
    double foot = 0.0;
    double peak = 0.0;
    double end = 0.0;
    bool valid = false;
};

// Unpacks the stored order foot, peak, end, flag. A record with fewer than four entries comes back
// with valid false and all times 0, so callers treat it like a rejected cycle.
Pulse pulseFrom(const QVariant &record)
{
    const QVariantList r = record.toList();
    Pulse p;
    if (r.size() < 4)
        return p;
    p.foot = r.at(0).toDouble();
    p.peak = r.at(1).toDouble();
    p.end = r.at(2).toDouble();
    p.valid = r.at(3).toBool();
    return p;
}

bool valid(double v)
{
    return VDXModel::isValid(v);
}

// A result that cannot be a measurement (a division by zero, the root of a
// negative number) is not one.
double finiteOrMissing(double v)
{
    return std::isfinite(v) ? v : VDXModel::nullValue();
}

} // namespace

const QString VDXCarotidDocumentStiffnessAndIMT::kDocumentType = QStringLiteral("StiffnessAndIMT");

VDXCarotidDocumentStiffnessAndIMT::VDXCarotidDocumentStiffnessAndIMT(QObject *parent)
    : StudyDocument(parent, -1, -1, -1, -1, QVariant(QImage()), QDateTime::currentDateTimeUtc(),
                    QDateTime::currentDateTimeUtc(), false)
{
    // startTime is calculated from endTime and maxDuration and has no stored value, so a change of
    // either is passed on as a change of startTime. Without these connections, bindings to
    // startTime would go stale.
    connect(this, &VDXCarotidDocumentStiffnessAndIMT::endTimeChanged, this,
            &VDXCarotidDocumentStiffnessAndIMT::startTimeChanged);
    connect(this, &VDXCarotidDocumentStiffnessAndIMT::maxDurationChanged, this,
            &VDXCarotidDocumentStiffnessAndIMT::startTimeChanged);
}

VDXCarotidDocumentStiffnessAndIMT::~VDXCarotidDocumentStiffnessAndIMT() = default;

const QList<QString> &VDXCarotidDocumentStiffnessAndIMT::supportedVideoFormats()
{
    return kVideoFormats;
}

QString VDXCarotidDocumentStiffnessAndIMT::getDocumentType() const
{
    return kDocumentType;
}

QString VDXCarotidDocumentStiffnessAndIMT::getDocumentFriendlyType() const
{
    return g_friendlyType;
}

// The window is the last maxDuration before endTime, cut off at the beginning of the recording: an
// end of 12 with a maximum of 10 starts at 2, an end of 6 starts at 0.
double VDXCarotidDocumentStiffnessAndIMT::startTime() const
{
    return qMax(0.0, m_endTime - m_maxDuration);
}

bool VDXCarotidDocumentStiffnessAndIMT::importVersion(QDataStream &in, int version)
{
    // Property names passed to readStoredProperties as absent from version 1. A property added to
    // the class later needs an entry in both sets, because neither old layout can contain it.
    static const QSet<QByteArray> kAbsentV1{"id_vdx",
                                            "creator_id",
                                            "last_modifier_id",
                                            "picture",
                                            "notes",
                                            "pointsDiameterMA",
                                            "calibrationLines",
                                            "calibrationValue",
                                            "centerPoints",
                                            "maxImt",
                                            "minImt",
                                            "stdImt",
                                            "velocityPositive",
                                            "velocityNegative",
                                            "velocityMax",
                                            "velocityMin",
                                            "velocityEd",
                                            "pwVelBuffer",
                                            "pwVelStartTime",
                                            "pwVelEndTime",
                                            "unfilteredDiameter",
                                            "meanPosVel",
                                            "meanNegVel",
                                            "maxVel",
                                            "minVel",
                                            "edVel",
                                            "dopplerEnabled",
                                            "roisDoppler",
                                            "dopplerX_CalibrationLines",
                                            "dopplerY_CalibrationLines",
                                            "calibrationValueDopplerX",
                                            "calibrationValueDopplerY",
                                            "pointsDoppler",
                                            "posPeakPointsDoppler",
                                            "negPeakPointsDoppler",
                                            "edPeakPointsDoppler",
                                            "updateLines",
                                            "zeroLines"};
    // Version 2 already holds the identifiers, picture, notes, calibration and wall-thickness
    // extremes that version 1 lacks, so those are not listed. It lacks "selected", which is not
    // among the names for version 1.
    static const QSet<QByteArray> kAbsentV2{"selected",
                                            "velocityPositive",
                                            "velocityNegative",
                                            "velocityMax",
                                            "velocityMin",
                                            "velocityEd",
                                            "pwVelBuffer",
                                            "pwVelStartTime",
                                            "pwVelEndTime",
                                            "unfilteredDiameter",
                                            "meanPosVel",
                                            "meanNegVel",
                                            "maxVel",
                                            "minVel",
                                            "edVel",
                                            "dopplerEnabled",
                                            "roisDoppler",
                                            "dopplerX_CalibrationLines",
                                            "dopplerY_CalibrationLines",
                                            "calibrationValueDopplerX",
                                            "calibrationValueDopplerY",
                                            "pointsDoppler",
                                            "posPeakPointsDoppler",
                                            "negPeakPointsDoppler",
                                            "edPeakPointsDoppler",
                                            "updateLines",
                                            "zeroLines"};
    const double missing = VDXModel::nullValue();
    if (version == 1) {
        if (!vdx::readStoredProperties(in, this, kAbsentV1))
            return false;
        // The calibration and the wall-thickness extremes were not in the stream, so they are
        // marked missing explicitly; otherwise the document could show what the object held before
        // as if it had been imported.
        setCalibrationValue(missing);
        setMaxImt(missing);
        setMinImt(missing);
        setStdImt(missing);
        setNotes(QString());
        return true;
    }
    if (version == 2) {
        in.setVersion(QDataStream::Qt_5_12);
        if (!vdx::readStoredProperties(in, this, kAbsentV2))
            return false;
        // Version 2 has no Doppler data, so the feature is switched off and both axis calibrations
        // are marked missing.
        setDopplerEnabled(false);
        setCalibrationValueDopplerX(missing);
        setCalibrationValueDopplerY(missing);
        return true;
    }
    return false;
}

// Recomputes the averages over the window from startTime to endTime and overwrites the stored
// ones. It leaves the elastic results alone, so computeResults must follow to bring them in line
// with the new means.
void VDXCarotidDocumentStiffnessAndIMT::computeImplicitValues()
{
    const double s = startTime();
    const double e = m_endTime;
    const double missing = VDXModel::nullValue();

    double diameterSum = 0.0;
    double systolicSum = 0.0;
    double diastolicSum = 0.0;
    int nD = 0;
    int nSD = 0;
    int nSystolic = 0;
    int nDiastolic = 0;
    // as_const keeps the range loop from detaching the shared Qt list, which would copy it for a
    // mere read.
    for (const QVariant &record : std::as_const(m_pulses)) {
        const Pulse p = pulseFrom(record);
        // Only cycles lying wholly inside the window count. With a window from 2 to 12, a cycle
        // from 1.8 to 2.6 and one from 11.5 to 12.3 are both skipped, while one starting exactly
        // at 2 is used.
        if (!p.valid || p.foot < s || p.end > e)
            continue;
        // The trailing incomplete cycle has a peak but no whole cycle to average.
        if (p.peak != p.end) {
            // The cycle means are averaged with equal weight, however long each cycle lasts: means
            // of 6.8 and 7.0 give 6.9.
            const double mean = m_instantDiameter.computeAverage(p.foot, p.end, false);
            if (valid(mean)) {
                diameterSum += mean;
                ++nD;
            }
        }
        // A cycle whose foot or peak was not measured adds nothing to that mean.
        const double systolic = m_instantDiameter.valueAt(p.peak);
        const double diastolic = m_instantDiameter.valueAt(p.foot);
        if (valid(systolic)) {
            systolicSum += systolic;
            ++nSystolic;
        }
        if (valid(diastolic)) {
            diastolicSum += diastolic;
            ++nDiastolic;
        }
        // Counts the cycles that passed the window test, including a trailing incomplete one. It
        // appears only in the debug output; the means divide by their own counters.
        ++nSD;
    }
    m_meanDiameter = nD > 0 ? diameterSum / nD : missing;
    m_meanSystolicDiameter = nSystolic > 0 ? systolicSum / nSystolic : missing;
    m_meanDiastolicDiameter = nDiastolic > 0 ? diastolicSum / nDiastolic : missing;
    qDebug().noquote() << QStringLiteral("nPulsesDiameter: ") + QString::number(nD)
                              + QStringLiteral("     nPulsesSysDiast: ") + QString::number(nSD);

    // All four wall-thickness statistics use the same series with the user's exclusions removed,
    // so mean, extremes and deviation describe the same samples.
    const VDXGraphValues imt = imtWithoutExclusions();
    m_meanImt = imt.computeAverage(s, e, true);
    m_maxImt = imt.computeMax(s, e);
    m_minImt = imt.computeMin(s, e);
    m_stdImt = imt.computeStd(s, e, true);

    m_meanPosVel = m_velocityPositive.computeAverage(s, e, true);
    m_meanNegVel = m_velocityNegative.computeAverage(s, e, true);
    m_maxVel = m_velocityMax.computeAverage(s, e, true);
    m_minVel = m_velocityMin.computeAverage(s, e, true);
    m_edVel = m_velocityEd.computeAverage(s, e, true);

    // Signals go out only after every member is updated, so a listener that reads several of them
    // sees one consistent set. They are emitted even if a value did not change.
    emit meanDiameterChanged();
    emit meanImtChanged();
    emit maxImtChanged();
    emit minImtChanged();
    emit stdImtChanged();
    emit meanDiastolicDiameterChanged();
    emit meanSystolicDiameterChanged();
    emit meanPosVelChanged();
    emit meanNegVelChanged();
    emit maxVelChanged();
    emit minVelChanged();
    emit edVelChanged();
}

// Each result builds on the previous ones, so the order matters and a missing input spreads to
// whatever depends on it. Example: diameters 7.0 and 6.5, pressures 120 and 80, wall thickness
// 0.7. The pressure change is 5.33 kPa, the area change 5.30, compliance 0.994, distensibility
// 29.96, stiffness 5.61 and Young's modulus about 361.
void VDXCarotidDocumentStiffnessAndIMT::computeResults()
{
    const double missing = VDXModel::nullValue();
    const double ds = m_meanSystolicDiameter;
    const double dd = m_meanDiastolicDiameter;
    const double imt = m_meanImt;
    // Both diameters take part in every result below.
    const bool diameters = valid(ds) && valid(dd);

    m_distension = diameters ? ds - dd : missing;
    // A pressure of 0 was never entered, so no pressure change is known.
    double dp = (m_systolicPressure - m_diastolicPressure) * kMmHgToKPa;
    // Equal or swapped pressures are rejected along with absent ones, so the divisor used for
    // compliance below is always positive when it is valid.
    if (m_systolicPressure == 0 || m_diastolicPressure == 0 || dp <= 0.0)
        dp = missing;
    m_pressureVariation = dp;
    m_lumenAreaVariation = diameters ? (ds * ds - dd * dd) * kQuarterPi : missing;
    m_compliance = valid(dp) && valid(m_lumenAreaVariation) ? finiteOrMissing(m_lumenAreaVariation / dp) : missing;
    const double ad = diameters ? dd * dd * kQuarterPi : missing;
    // Compliance relative to the diastolic area. The factor 1000 turns 1/kPa into 1/MPa, and both
    // formulas below expect that unit.
    m_distensibility = valid(m_compliance) && valid(ad) ? finiteOrMissing(m_compliance * 1000.0 / ad) : missing;
    // No pulse-wave velocity exists for a vessel that does not distend.
    m_stiffness = valid(m_distensibility) && m_distensibility > 0.0
                      ? finiteOrMissing(1.0 / std::sqrt(m_distensibility * kBloodDensity / 1000.0))
                      : missing;
    // The diastolic diameter is treated as the outer one and the wall is subtracted on both sides:
    // 6.5 with a thickness of 0.7 leaves 5.1, and the ring between them has an area of 12.75. If
    // an input is missing, inner is meaningless, but wall then ignores it.
    const double inner = dd - 2.0 * imt;
    const double wall = diameters && valid(imt) ? (dd * dd - inner * inner) * kQuarterPi : missing;
    // The 3000 offsets the 1/MPa unit, giving the modulus in kPa. A wall area or distensibility of
    // 0 makes the expression non-finite, and finiteOrMissing turns that into the missing marker.
    m_youngsModulus = valid(m_distensibility) && valid(ad) && valid(wall)
                          ? finiteOrMissing((ad / wall + 1.0) * (3000.0 / m_distensibility))
                          : missing;

    emit distensionChanged();
    emit lumenAreaVariationChanged();
    emit distensibilityChanged();
    emit complianceChanged();
    emit stiffnessChanged();
    emit youngsModulusChanged();
}

// Returns the diameter curve with the rejected cycles cut out and leaves the member untouched.
// computeImplicitValues does not use it; it skips rejected cycles by their flag.
VDXGraphValues VDXCarotidDocumentStiffnessAndIMT::diameterWithoutExcludedCycles() const
{
    VDXGraphValues copy(m_instantDiameter);
    for (const QVariant &record : m_pulses) {
        const Pulse p = pulseFrom(record);
        // The interval is open on the right so that a sample exactly at p.end, which may also be
        // the foot of the next cycle, is kept.
        if (!p.valid)
            copy.deleteIntervalOpenRight(p.foot, p.end);
    }
    return copy;
}

// Applies the user's exclusion intervals to a local series, so m_imt keeps its samples and an
// exclusion can be withdrawn by editing m_imtEditing. Entries with fewer than two bounds are
// ignored.
VDXGraphValues VDXCarotidDocumentStiffnessAndIMT::imtWithoutExclusions() const
{
    VDXGraphValues copy(m_imt);
    for (const QVariant &interval : m_imtEditing) {
        const QVariantList r = interval.toList();
        if (r.size() >= 2)
            copy.deleteInterval(r.at(0).toDouble(), r.at(1).toDouble());
    }
    return copy;
}
