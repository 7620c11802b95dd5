/*
 * Holds the recorded series, the operator's input and the derived numbers of one analysis side by
 * side in plain members, and opens them to QML through Qt properties. Two macros write the
 * accessors: series and overlay lists are handed out as the member itself, single numbers by
 * value. computeImplicitValues() has to come before computeResults(), because the elastic results
 * rest on the cycle diameters. The export methods then read the same members, and the private
 * table helpers each add one section of text. Exclusions are applied to temporary copies, so
 * exporting leaves the recorded series whole.
 */
#pragma once

#include "graphics/graphicsmetatypes.h"
#include "model/studydocument.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What a carotid clip analysis in stiffness mode leaves behind: the per-frame
// diameter, IMT and Doppler velocity series of one recorded interval, its
// heart cycles, the operator's blood pressures and the results derived from
// them (diameters, IMT statistics, distension, compliance, distensibility,
// stiffness and Young's modulus), with the per-frame overlay records the
// review screen draws again.
//
// A pulse record is [foot time, peak time, end time, valid] in seconds; the
// last, incomplete cycle carries its peak time as end time. An IMT exclusion
// is [from, to] in seconds and applies to copies only: `imt` keeps every
// sample.
class VDXCarotidDocumentStiffnessAndIMT : public StudyDocument
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(StudyDocument)
    Q_PROPERTY(VDXGraphValues instantDiameter READ instantDiameter WRITE setInstantDiameter RESET resetInstantDiameter)
    Q_PROPERTY(VDXGraphValues *instantDiameter READ instantDiameterPtr WRITE setInstantDiameterPtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues imt READ imt WRITE setImt RESET resetImt)
    Q_PROPERTY(VDXGraphValues *imt READ imtPtr WRITE setImtPtr STORED false FINAL)
    Q_PROPERTY(
        VDXGraphValues velocityPositive READ velocityPositive WRITE setVelocityPositive RESET resetVelocityPositive)
    Q_PROPERTY(
        VDXGraphValues *velocityPositive READ velocityPositivePtr WRITE setVelocityPositivePtr STORED false FINAL)
    Q_PROPERTY(
        VDXGraphValues velocityNegative READ velocityNegative WRITE setVelocityNegative RESET resetVelocityNegative)
    Q_PROPERTY(
        VDXGraphValues *velocityNegative READ velocityNegativePtr WRITE setVelocityNegativePtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues velocityMax READ velocityMax WRITE setVelocityMax RESET resetVelocityMax)
    Q_PROPERTY(VDXGraphValues *velocityMax READ velocityMaxPtr WRITE setVelocityMaxPtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues velocityMin READ velocityMin WRITE setVelocityMin RESET resetVelocityMin)
    Q_PROPERTY(VDXGraphValues *velocityMin READ velocityMinPtr WRITE setVelocityMinPtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues velocityEd READ velocityEd WRITE setVelocityEd RESET resetVelocityEd)
    Q_PROPERTY(VDXGraphValues *velocityEd READ velocityEdPtr WRITE setVelocityEdPtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues pwVelBuffer READ pwVelBuffer WRITE setPwVelBuffer RESET resetPwVelBuffer)
    Q_PROPERTY(VDXGraphValues *pwVelBuffer READ pwVelBufferPtr WRITE setPwVelBufferPtr STORED false FINAL)
    Q_PROPERTY(int diastolicPressure READ diastolicPressure WRITE setDiastolicPressure NOTIFY diastolicPressureChanged)
    Q_PROPERTY(int systolicPressure READ systolicPressure WRITE setSystolicPressure NOTIFY systolicPressureChanged)
    Q_PROPERTY(
        QVariantList imtEditing READ imtEditing WRITE setImtEditing RESET resetImtEditing NOTIFY imtEditingChanged)
    Q_PROPERTY(QVariantList pulses READ pulses WRITE setPulses RESET resetPulses NOTIFY pulsesChanged)
    Q_PROPERTY(double endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(double maxDuration READ maxDuration WRITE setMaxDuration NOTIFY maxDurationChanged)
    Q_PROPERTY(double startTime READ startTime NOTIFY startTimeChanged STORED true FINAL)
    Q_PROPERTY(double pwVelStartTime READ pwVelStartTime WRITE setPwVelStartTime)
    Q_PROPERTY(double pwVelEndTime READ pwVelEndTime WRITE setPwVelEndTime)
    Q_PROPERTY(TimedList roisDiameter READ roisDiameter WRITE setRoisDiameter RESET resetRoisDiameter)
    Q_PROPERTY(TimedList *roisDiameter READ roisDiameterPtr WRITE setRoisDiameterPtr STORED false FINAL)
    Q_PROPERTY(TimedList pointsDiameterLI READ pointsDiameterLI WRITE setPointsDiameterLI RESET resetPointsDiameterLI)
    Q_PROPERTY(TimedList *pointsDiameterLI READ pointsDiameterLIPtr WRITE setPointsDiameterLIPtr STORED false FINAL)
    Q_PROPERTY(TimedList pointsDiameterMA READ pointsDiameterMA WRITE setPointsDiameterMA RESET resetPointsDiameterMA)
    Q_PROPERTY(TimedList *pointsDiameterMA READ pointsDiameterMAPtr WRITE setPointsDiameterMAPtr STORED false FINAL)
    Q_PROPERTY(TimedList calibrationLines READ calibrationLines WRITE setCalibrationLines RESET resetCalibrationLines)
    Q_PROPERTY(TimedList *calibrationLines READ calibrationLinesPtr WRITE setCalibrationLinesPtr STORED false FINAL)
    Q_PROPERTY(double calibrationValue READ calibrationValue WRITE setCalibrationValue)
    Q_PROPERTY(TimedList centerPoints READ centerPoints WRITE setCenterPoints RESET resetCenterPoints)
    Q_PROPERTY(TimedList *centerPoints READ centerPointsPtr WRITE setCenterPointsPtr STORED false FINAL)
    Q_PROPERTY(double meanDiameter READ meanDiameter WRITE setMeanDiameter NOTIFY meanDiameterChanged)
    Q_PROPERTY(double meanImt READ meanImt WRITE setMeanImt NOTIFY meanImtChanged)
    Q_PROPERTY(double maxImt READ maxImt WRITE setMaxImt NOTIFY maxImtChanged)
    Q_PROPERTY(double minImt READ minImt WRITE setMinImt NOTIFY minImtChanged)
    Q_PROPERTY(double stdImt READ stdImt WRITE setStdImt NOTIFY stdImtChanged)
    Q_PROPERTY(double meanDiastolicDiameter READ meanDiastolicDiameter WRITE setMeanDiastolicDiameter NOTIFY
                   meanDiastolicDiameterChanged)
    Q_PROPERTY(double meanSystolicDiameter READ meanSystolicDiameter WRITE setMeanSystolicDiameter NOTIFY
                   meanSystolicDiameterChanged)
    Q_PROPERTY(double distension READ distension WRITE setDistension NOTIFY distensionChanged)
    Q_PROPERTY(double pressureVariation READ pressureVariation WRITE setPressureVariation)
    Q_PROPERTY(
        double lumenAreaVariation READ lumenAreaVariation WRITE setLumenAreaVariation NOTIFY lumenAreaVariationChanged)
    Q_PROPERTY(double distensibility READ distensibility WRITE setDistensibility NOTIFY distensibilityChanged)
    Q_PROPERTY(double compliance READ compliance WRITE setCompliance NOTIFY complianceChanged)
    Q_PROPERTY(double stiffness READ stiffness WRITE setStiffness NOTIFY stiffnessChanged)
    Q_PROPERTY(double youngsModulus READ youngsModulus WRITE setYoungsModulus NOTIFY youngsModulusChanged)
    Q_PROPERTY(VDXGraphValues unfilteredDiameter READ unfilteredDiameter WRITE setUnfilteredDiameter RESET
                   resetUnfilteredDiameter)
    Q_PROPERTY(
        VDXGraphValues *unfilteredDiameter READ unfilteredDiameterPtr WRITE setUnfilteredDiameterPtr STORED false FINAL)
    Q_PROPERTY(double meanPosVel READ meanPosVel WRITE setMeanPosVel NOTIFY meanPosVelChanged)
    Q_PROPERTY(double meanNegVel READ meanNegVel WRITE setMeanNegVel NOTIFY meanNegVelChanged)
    Q_PROPERTY(double maxVel READ maxVel WRITE setMaxVel NOTIFY maxVelChanged)
    Q_PROPERTY(double minVel READ minVel WRITE setMinVel NOTIFY minVelChanged)
    Q_PROPERTY(double edVel READ edVel WRITE setEdVel NOTIFY edVelChanged)
    Q_PROPERTY(bool dopplerEnabled READ dopplerEnabled WRITE setDopplerEnabled)
    Q_PROPERTY(TimedList roisDoppler READ roisDoppler WRITE setRoisDoppler RESET resetRoisDoppler)
    Q_PROPERTY(TimedList *roisDoppler READ roisDopplerPtr WRITE setRoisDopplerPtr STORED false FINAL)
    Q_PROPERTY(TimedList dopplerX_CalibrationLines READ dopplerX_CalibrationLines WRITE setDopplerX_CalibrationLines
                   RESET resetDopplerX_CalibrationLines)
    Q_PROPERTY(TimedList *dopplerX_CalibrationLines READ dopplerX_CalibrationLinesPtr WRITE
                   setDopplerX_CalibrationLinesPtr STORED false FINAL)
    Q_PROPERTY(TimedList dopplerY_CalibrationLines READ dopplerY_CalibrationLines WRITE setDopplerY_CalibrationLines
                   RESET resetDopplerY_CalibrationLines)
    Q_PROPERTY(TimedList *dopplerY_CalibrationLines READ dopplerY_CalibrationLinesPtr WRITE
                   setDopplerY_CalibrationLinesPtr STORED false FINAL)
    Q_PROPERTY(double calibrationValueDopplerX READ calibrationValueDopplerX WRITE setCalibrationValueDopplerX)
    Q_PROPERTY(double calibrationValueDopplerY READ calibrationValueDopplerY WRITE setCalibrationValueDopplerY)
    Q_PROPERTY(TimedList pointsDoppler READ pointsDoppler WRITE setPointsDoppler RESET resetPointsDoppler)
    Q_PROPERTY(TimedList *pointsDoppler READ pointsDopplerPtr WRITE setPointsDopplerPtr STORED false FINAL)
    Q_PROPERTY(TimedList posPeakPointsDoppler READ posPeakPointsDoppler WRITE setPosPeakPointsDoppler RESET
                   resetPosPeakPointsDoppler)
    Q_PROPERTY(TimedList *posPeakPointsDoppler READ posPeakPointsDopplerPtr WRITE setPosPeakPointsDopplerPtr
                   STORED false FINAL)
    Q_PROPERTY(TimedList negPeakPointsDoppler READ negPeakPointsDoppler WRITE setNegPeakPointsDoppler RESET
                   resetNegPeakPointsDoppler)
    Q_PROPERTY(TimedList *negPeakPointsDoppler READ negPeakPointsDopplerPtr WRITE setNegPeakPointsDopplerPtr
                   STORED false FINAL)
    Q_PROPERTY(TimedList edPeakPointsDoppler READ edPeakPointsDoppler WRITE setEdPeakPointsDoppler RESET
                   resetEdPeakPointsDoppler)
    Q_PROPERTY(
        TimedList *edPeakPointsDoppler READ edPeakPointsDopplerPtr WRITE setEdPeakPointsDopplerPtr STORED false FINAL)
    Q_PROPERTY(TimedList updateLines READ updateLines WRITE setUpdateLines RESET resetUpdateLines)
    Q_PROPERTY(TimedList *updateLines READ updateLinesPtr WRITE setUpdateLinesPtr STORED false FINAL)
    Q_PROPERTY(TimedList zeroLines READ zeroLines WRITE setZeroLines RESET resetZeroLines)
    Q_PROPERTY(TimedList *zeroLines READ zeroLinesPtr WRITE setZeroLinesPtr STORED false FINAL)

public:
    static constexpr quint32 kClassMagic = 0x1502BA35;
    static constexpr quint32 kClassVersion = 3;
    static const QString kDocumentType;

    // By the usual QObject rule a parent given here deletes the document along with itself;
    // without one, the C++ code that creates the document has to delete it. The explicit keyword
    // stops a bare QObject pointer from being turned silently into a document.
    explicit VDXCarotidDocumentStiffnessAndIMT(QObject *parent = nullptr);
    ~VDXCarotidDocumentStiffnessAndIMT() override;

    quint32 getClassMagic() const override { return kClassMagic; }
    quint32 getClassVersion() const override { return kClassVersion; }
    bool importVersion(QDataStream &in, int version) override;
    Q_INVOKABLE QString getDocumentType() const override;
    Q_INVOKABLE QString getDocumentFriendlyType() const override;
    Q_INVOKABLE bool exportToUI() override;
    Q_INVOKABLE QString getPreview() override;
    void getDocValues(QMap<QString, QVariant> &values) override;
    QString exportGetHeaderDocument(char sep) override;
    QString exportGetResultsDocument(char sep) override;
    QString exportGetDataDocument(char sep) override;
    QString getReportTemplateLocation() override;
    QString getReportStyleLocation() override;
    bool fillReport(QMap<QString, QVariant> &fields, const QDir &folder) override;
    Q_INVOKABLE QString getGeneralDocumentData();

    // The source-file extensions (upper case; empty: no extension) for which
    // the plug-in offers this document.
    static const QList<QString> &supportedVideoFormats();

    // Cycle diameters, IMT statistics and velocity means over the analysed
    // interval; then the elastic results from them and the pressures.
    Q_INVOKABLE void computeImplicitValues();
    // Run this after computeImplicitValues(), whose diameters it takes as input together with both
    // pressures. A new pressure leaves the cycle diameters as they were, so it calls for this
    // second step but not for a new pass over the series.
    Q_INVOKABLE void computeResults();

    // The analysed interval [startTime, endTime], never starting before 0.
    double startTime() const;

    // The list comes back by value, so adding an exclusion to the returned list does not touch the
    // document. Read it, change the copy and hand it back through setImtEditing().
    QVariantList imtEditing() const { return m_imtEditing; }
    void setImtEditing(const QVariantList &v);
    void resetImtEditing();
    // Also a copy. Editing a record in it, for instance clearing the valid flag at index 3, has an
    // effect only once the whole list goes back through setPulses().
    QVariantList pulses() const { return m_pulses; }
    void setPulses(const QVariantList &v);
    void resetPulses();

// Declares the five accessors of one series or overlay list. The plain getter returns a reference
// and the Ptr getter an address, both of the member itself, so a caller can change samples in
// place without any setter running. The address is never null but dies with the document. Neither
// getter is const, so const methods such as frameTable() must use the m_ members directly. For
// zeroLines the macro gives zeroLines(), zeroLinesPtr(), setZeroLines(), setZeroLinesPtr() and
// resetZeroLines(); the last three need bodies elsewhere.
#define VDX_DOC_SERIES(T, name, Name) \
    T &name()                         \
    {                                 \
        return m_##name;              \
    }                                 \
    T *name##Ptr()                    \
    {                                 \
        return &m_##name;             \
    }                                 \
    void set##Name(const T &v);       \
    void set##Name##Ptr(T *v);        \
    void reset##Name();
    // The second argument must match a member without its m_ prefix, here m_instantDiameter, or
    // the getter does not compile. The third is the same name with a capital first letter, because
    // the property declarations spell out setInstantDiameter and resetInstantDiameter. A new
    // series therefore needs a member, a line here, its property lines and the three bodies.
    VDX_DOC_SERIES(VDXGraphValues, instantDiameter, InstantDiameter)
    VDX_DOC_SERIES(VDXGraphValues, imt, Imt)
    VDX_DOC_SERIES(VDXGraphValues, velocityPositive, VelocityPositive)
    VDX_DOC_SERIES(VDXGraphValues, velocityNegative, VelocityNegative)
    VDX_DOC_SERIES(VDXGraphValues, velocityMax, VelocityMax)
    VDX_DOC_SERIES(VDXGraphValues, velocityMin, VelocityMin)
    VDX_DOC_SERIES(VDXGraphValues, velocityEd, VelocityEd)
    VDX_DOC_SERIES(VDXGraphValues, pwVelBuffer, PwVelBuffer)
    VDX_DOC_SERIES(VDXGraphValues, unfilteredDiameter, UnfilteredDiameter)
    VDX_DOC_SERIES(TimedList, roisDiameter, RoisDiameter)
    VDX_DOC_SERIES(TimedList, pointsDiameterLI, PointsDiameterLI)
    VDX_DOC_SERIES(TimedList, pointsDiameterMA, PointsDiameterMA)
    VDX_DOC_SERIES(TimedList, calibrationLines, CalibrationLines)
    VDX_DOC_SERIES(TimedList, centerPoints, CenterPoints)
    VDX_DOC_SERIES(TimedList, roisDoppler, RoisDoppler)
    VDX_DOC_SERIES(TimedList, dopplerX_CalibrationLines, DopplerX_CalibrationLines)
    VDX_DOC_SERIES(TimedList, dopplerY_CalibrationLines, DopplerY_CalibrationLines)
    VDX_DOC_SERIES(TimedList, pointsDoppler, PointsDoppler)
    VDX_DOC_SERIES(TimedList, posPeakPointsDoppler, PosPeakPointsDoppler)
    VDX_DOC_SERIES(TimedList, negPeakPointsDoppler, NegPeakPointsDoppler)
    VDX_DOC_SERIES(TimedList, edPeakPointsDoppler, EdPeakPointsDoppler)
    VDX_DOC_SERIES(TimedList, updateLines, UpdateLines)
    VDX_DOC_SERIES(TimedList, zeroLines, ZeroLines)
#undef VDX_DOC_SERIES
#define VDX_DOC_NUMBER(T, name, Name) \
    T name() const                    \
    {                                 \
        return m_##name;              \
    }                                 \
    void set##Name(T v);
    VDX_DOC_NUMBER(int, diastolicPressure, DiastolicPressure)
    VDX_DOC_NUMBER(int, systolicPressure, SystolicPressure)
    VDX_DOC_NUMBER(double, endTime, EndTime)
    VDX_DOC_NUMBER(double, maxDuration, MaxDuration)
    VDX_DOC_NUMBER(double, meanDiameter, MeanDiameter)
    VDX_DOC_NUMBER(double, meanImt, MeanImt)
    VDX_DOC_NUMBER(double, maxImt, MaxImt)
    VDX_DOC_NUMBER(double, minImt, MinImt)
    VDX_DOC_NUMBER(double, stdImt, StdImt)
    VDX_DOC_NUMBER(double, meanDiastolicDiameter, MeanDiastolicDiameter)
    VDX_DOC_NUMBER(double, meanSystolicDiameter, MeanSystolicDiameter)
    VDX_DOC_NUMBER(double, distension, Distension)
    VDX_DOC_NUMBER(double, lumenAreaVariation, LumenAreaVariation)
    VDX_DOC_NUMBER(double, distensibility, Distensibility)
    VDX_DOC_NUMBER(double, compliance, Compliance)
    VDX_DOC_NUMBER(double, stiffness, Stiffness)
    VDX_DOC_NUMBER(double, youngsModulus, YoungsModulus)
    VDX_DOC_NUMBER(double, meanPosVel, MeanPosVel)
    VDX_DOC_NUMBER(double, meanNegVel, MeanNegVel)
    VDX_DOC_NUMBER(double, maxVel, MaxVel)
    VDX_DOC_NUMBER(double, minVel, MinVel)
    VDX_DOC_NUMBER(double, edVel, EdVel)
    VDX_DOC_NUMBER(double, pwVelStartTime, PwVelStartTime)
    VDX_DOC_NUMBER(double, pwVelEndTime, PwVelEndTime)
    VDX_DOC_NUMBER(double, calibrationValue, CalibrationValue)
    VDX_DOC_NUMBER(double, pressureVariation, PressureVariation)
    VDX_DOC_NUMBER(double, calibrationValueDopplerX, CalibrationValueDopplerX)
    VDX_DOC_NUMBER(double, calibrationValueDopplerY, CalibrationValueDopplerY)
    VDX_DOC_NUMBER(bool, dopplerEnabled, DopplerEnabled)
#undef VDX_DOC_NUMBER

signals:
    // These signals carry no value, so a receiver reads the property again through its getter.
    // Just the properties declared with NOTIFY have one. A QML binding to another property, such
    // as calibrationValue, pressureVariation or the series, is not told of a change and has to be
    // refreshed some other way.
    void diastolicPressureChanged();
    void systolicPressureChanged();
    void imtEditingChanged();
    void pulsesChanged();
    void endTimeChanged();
    void maxDurationChanged();
    // The start time has neither a setter nor a member of its own, so this signal has to come from
    // code that changes a value startTime() is worked out from.
    void startTimeChanged();
    void meanDiameterChanged();
    void meanImtChanged();
    void maxImtChanged();
    void minImtChanged();
    void stdImtChanged();
    void meanDiastolicDiameterChanged();
    void meanSystolicDiameterChanged();
    void distensionChanged();
    void lumenAreaVariationChanged();
    void distensibilityChanged();
    void complianceChanged();
    void stiffnessChanged();
    void youngsModulusChanged();
    void meanPosVelChanged();
    void meanNegVelChanged();
    void maxVelChanged();
    void minVelChanged();
    void edVelChanged();

private:
    // The diameter series with every excluded cycle cleared from its foot to
    // its end (end kept), and the IMT series with the exclusions cleared.
    VDXGraphValues diameterWithoutExcludedCycles() const;
    // Builds a new series on each call. Code that needs the cleared samples several times should
    // keep the result, as exportGetDataDocument() does before it starts on its tables.
    VDXGraphValues imtWithoutExclusions() const;
    // Takes no cleared series because it looks up the diameters in m_instantDiameter. A cycle that
    // is excluded from the frame table thus still shows its foot and peak diameters here.
    QString pulseTable(char sep) const;
    // The two series are the cleared copies made by the caller; the velocities and the unfiltered
    // diameter are read from the members. The diameter argument also sets the upper limit on the
    // number of rows, so passing a shorter series shortens the whole table.
    QString frameTable(char sep, const VDXGraphValues &diameter, const VDXGraphValues &imt) const;
    // Writes m_pwVelBuffer one sample to a row. The export adds this section only when the
    // EXPORT_DOPPLER_ENVELOPE switch is on.
    QString envelopeTable(char sep) const;
    // The series is a non-const reference, so drawing may alter it, while the method itself is
    // const. Inside a const method the members are const too and cannot be passed here; such a
    // caller has to hand over a copy.
    bool drawGraph(VDXGraphValues &series, bool timeLabels, const QString &path) const;

    // This series is the time base of the frame export: its frameFromTime() finds the last row and
    // its timeFromFrame() dates each one. The other per-frame series are read at the same index,
    // so sample 40 of the IMT or a velocity must belong to the same frame as diameter 40.
    VDXGraphValues m_instantDiameter;
    // Keeps the excluded samples as well, so that taking an exclusion out of m_imtEditing can
    // bring them back. Clear them in a copy, not here.
    VDXGraphValues m_imt;
    // The positive and negative parts are stored apart and added only for output. A frame that
    // lacks either of them gets an empty mean velocity cell, not the one part that was measured.
    VDXGraphValues m_velocityPositive;
    VDXGraphValues m_velocityNegative;
    // The next three series reach the frame table only when the DOPPLER_PEAKS switch is on. The
    // same switch governs the matching summary values m_maxVel, m_minVel and m_edVel.
    VDXGraphValues m_velocityMax;
    VDXGraphValues m_velocityMin;
    // Exported under the label "Minimum Positive Velocity", next to the separate column for
    // m_velocityMin. The two must not be swapped when the columns are rearranged.
    VDXGraphValues m_velocityEd;
    // Unlike the series above, this one is not matched to the diameter frames. Its first sample is
    // dated by m_pwVelStartTime and its last by m_pwVelEndTime, so replacing the samples calls for
    // setting both times as well.
    VDXGraphValues m_pwVelBuffer;
    // May hold fewer samples than the diameter series: the frame table then leaves the cells of
    // the remaining rows empty. It is written only when the EXPORT_CAR_UNF_DIAM switch is on.
    VDXGraphValues m_unfilteredDiameter;
    TimedList m_roisDiameter;
    TimedList m_pointsDiameterLI;
    TimedList m_pointsDiameterMA;
    TimedList m_calibrationLines;
    TimedList m_centerPoints;
    TimedList m_roisDoppler;
    TimedList m_dopplerX_CalibrationLines;
    TimedList m_dopplerY_CalibrationLines;
    TimedList m_pointsDoppler;
    TimedList m_posPeakPointsDoppler;
    TimedList m_negPeakPointsDoppler;
    TimedList m_edPeakPointsDoppler;
    TimedList m_updateLines;
    TimedList m_zeroLines;
    // Zero stands for a pressure that was not entered. The results row prints it as dashes and the
    // hand-off file as an empty cell, so this int does without the null value that the double
    // results use.
    int m_diastolicPressure = 0;
    int m_systolicPressure = 0;
    QVariantList m_imtEditing;
    // Records are QVariantLists inside a QVariantList, so their shape is not checked by the
    // compiler. The pulse table skips a record with fewer than four entries or with a false fourth
    // entry; a record such as [1.20, 1.35, 2.05, true] is exported with its foot at 1200 ms and
    // its peak at 1350 ms.
    QVariantList m_pulses;
    // In seconds, like the pulse times; the exports multiply by 1000 for their millisecond
    // columns. Moving it also changes which frames are written, since the frame table stops at the
    // frame of this time.
    double m_endTime = 0.0;
    double m_maxDuration = 10.0;
    // Both times are in seconds and belong to m_pwVelBuffer, not to the analysed interval from
    // startTime() to m_endTime.
    double m_pwVelStartTime = 0.0;
    double m_pwVelEndTime = 0.0;
    bool m_dopplerEnabled = false;
    // The results from here on begin at the null value, which marks them as not computed. That
    // keeps a missing result apart from a true 0.0, and the results row shows dashes for it. Test
    // with VDXModel::isValid() before doing arithmetic on any of them, as a null value would
    // otherwise enter the sum like a number.
    double m_calibrationValue = VDXModel::kNullValue;
    double m_meanDiameter = VDXModel::kNullValue;
    double m_meanImt = VDXModel::kNullValue;
    double m_maxImt = VDXModel::kNullValue;
    double m_minImt = VDXModel::kNullValue;
    double m_stdImt = VDXModel::kNullValue;
    // Goes out in the "Diastolic Diameter" column of the summary, in millimetres. The pulse table
    // uses the same label for the diameter at a single foot, so the two figures normally differ
    // from cycle to cycle.
    double m_meanDiastolicDiameter = VDXModel::kNullValue;
    double m_meanSystolicDiameter = VDXModel::kNullValue;
    double m_distension = VDXModel::kNullValue;
    // Has no column in the results row or the hand-off file and no change signal, unlike the
    // elastic results around it.
    double m_pressureVariation = VDXModel::kNullValue;
    double m_lumenAreaVariation = VDXModel::kNullValue;
    // Exported in units of 10-3 per kPa, and the compliance below in 10-6 m2 per kPa. The exports
    // print the stored numbers without scaling them, so the members must already hold these units.
    double m_distensibility = VDXModel::kNullValue;
    double m_compliance = VDXModel::kNullValue;
    double m_stiffness = VDXModel::kNullValue;
    double m_youngsModulus = VDXModel::kNullValue;
    // The mean velocity in the results row is this value plus m_meanNegVel. With 30.0 here and
    // -4.5 there it prints 25.5 to two decimals; if either is null, the column shows dashes.
    double m_meanPosVel = VDXModel::kNullValue;
    double m_meanNegVel = VDXModel::kNullValue;
    double m_maxVel = VDXModel::kNullValue;
    double m_minVel = VDXModel::kNullValue;
    double m_edVel = VDXModel::kNullValue;
    double m_calibrationValueDopplerX = VDXModel::kNullValue;
    double m_calibrationValueDopplerY = VDXModel::kNullValue;
};
