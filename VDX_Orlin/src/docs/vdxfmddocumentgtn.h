/*
 * Declares the document of a GTN examination and the face it shows to QML. One FmdValues member
 * keeps the values, the accessor macros in the public section supply the methods, and the property
 * list names those methods for QML and for code that walks the meta-object. VDXOrlin creates the
 * document by its magic number or its type name; the compute methods then work on the object's own
 * state, and the preview, export and report methods hand it out. A value thus appears in several
 * places that must agree: the Q_PROPERTY, the macro line and, where there is a NOTIFY, the signal.
 */
#pragma once

#include "fmdvalues.h"
#include "model/studydocument.h"

#include <QtQml/qqmlregistration.h>

// One vasodilation (GTN) examination: a baseline phase followed directly by
// the vasodilation phase, without ischemia or recovery. Its dilation ratio
// is kept in `fmd` and shown as "Vasodilation".
class VDXFMDDocumentGTN : public StudyDocument
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(StudyDocument)
    Q_PROPERTY(VDXGraphValues instantDiameter READ instantDiameter WRITE setInstantDiameter RESET resetInstantDiameter)
    Q_PROPERTY(VDXGraphValues *instantDiameter READ instantDiameterPtr WRITE setInstantDiameterPtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues meanDiameter READ meanDiameter WRITE setMeanDiameter RESET resetMeanDiameter)
    Q_PROPERTY(VDXGraphValues *meanDiameter READ meanDiameterPtr WRITE setMeanDiameterPtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues shearPositive READ shearPositive WRITE setShearPositive RESET resetShearPositive)
    Q_PROPERTY(VDXGraphValues *shearPositive READ shearPositivePtr WRITE setShearPositivePtr STORED false FINAL)
    Q_PROPERTY(VDXGraphValues shearNegative READ shearNegative WRITE setShearNegative RESET resetShearNegative)
    Q_PROPERTY(VDXGraphValues *shearNegative READ shearNegativePtr WRITE setShearNegativePtr STORED false FINAL)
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
    Q_PROPERTY(QVariantList meanDiameterEditing READ meanDiameterEditing WRITE setMeanDiameterEditing RESET
                   resetMeanDiameterEditing)
    Q_PROPERTY(TimedList roisDiameter READ roisDiameter WRITE setRoisDiameter RESET resetRoisDiameter)
    Q_PROPERTY(TimedList *roisDiameter READ roisDiameterPtr WRITE setRoisDiameterPtr STORED false FINAL)
    Q_PROPERTY(TimedList roisDoppler READ roisDoppler WRITE setRoisDoppler RESET resetRoisDoppler)
    Q_PROPERTY(TimedList *roisDoppler READ roisDopplerPtr WRITE setRoisDopplerPtr STORED false FINAL)
    Q_PROPERTY(TimedList calibrationLines READ calibrationLines WRITE setCalibrationLines RESET resetCalibrationLines)
    Q_PROPERTY(TimedList *calibrationLines READ calibrationLinesPtr WRITE setCalibrationLinesPtr STORED false FINAL)
    Q_PROPERTY(TimedList dopplerX_CalibrationLines READ dopplerX_CalibrationLines WRITE setDopplerX_CalibrationLines
                   RESET resetDopplerX_CalibrationLines)
    Q_PROPERTY(TimedList *dopplerX_CalibrationLines READ dopplerX_CalibrationLinesPtr WRITE
                   setDopplerX_CalibrationLinesPtr STORED false FINAL)
    Q_PROPERTY(TimedList dopplerY_CalibrationLines READ dopplerY_CalibrationLines WRITE setDopplerY_CalibrationLines
                   RESET resetDopplerY_CalibrationLines)
    Q_PROPERTY(TimedList *dopplerY_CalibrationLines READ dopplerY_CalibrationLinesPtr WRITE
                   setDopplerY_CalibrationLinesPtr STORED false FINAL)
    Q_PROPERTY(double calibrationValue READ calibrationValue WRITE setCalibrationValue)
    Q_PROPERTY(double calibrationValueDopplerX READ calibrationValueDopplerX WRITE setCalibrationValueDopplerX)
    Q_PROPERTY(double calibrationValueDopplerY READ calibrationValueDopplerY WRITE setCalibrationValueDopplerY)
    Q_PROPERTY(TimedList pointsDiameter READ pointsDiameter WRITE setPointsDiameter RESET resetPointsDiameter)
    Q_PROPERTY(TimedList *pointsDiameter READ pointsDiameterPtr WRITE setPointsDiameterPtr STORED false FINAL)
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
    Q_PROPERTY(double fmd READ fmd WRITE setFmd)
    Q_PROPERTY(double baselineDuration READ baselineDuration WRITE setBaselineDuration)
    Q_PROPERTY(double vasodilationDuration READ vasodilationDuration WRITE setVasodilationDuration)
    Q_PROPERTY(double pwVelStartTime READ pwVelStartTime WRITE setPwVelStartTime)
    Q_PROPERTY(double pwVelEndTime READ pwVelEndTime WRITE setPwVelEndTime)
    Q_PROPERTY(double baselineDiameter READ baselineDiameter WRITE setBaselineDiameter)
    Q_PROPERTY(double maximumDiameter READ maximumDiameter WRITE setMaximumDiameter)
    Q_PROPERTY(double maximumTimeDiameter READ maximumTimeDiameter WRITE setMaximumTimeDiameter)
    Q_PROPERTY(double baselineShear READ baselineShear WRITE setBaselineShear)
    Q_PROPERTY(double maximumShear READ maximumShear WRITE setMaximumShear)
    Q_PROPERTY(double areaVasodilationShear READ areaVasodilationShear WRITE setAreaVasodilationShear)
    Q_PROPERTY(double areaVasodilationToMaxShear READ areaVasodilationToMaxShear WRITE setAreaVasodilationToMaxShear)
    Q_PROPERTY(double baselineShearNeg READ baselineShearNeg WRITE setBaselineShearNeg)
    Q_PROPERTY(
        bool baselineAlert READ baselineAlert WRITE setBaselineAlert NOTIFY baselineAlertChanged STORED false FINAL)
    Q_PROPERTY(
        bool baselineFault READ baselineFault WRITE setBaselineFault NOTIFY baselineFaultChanged STORED false FINAL)
    Q_PROPERTY(bool maximumFault READ maximumFault WRITE setMaximumFault NOTIFY maximumFaultChanged STORED false FINAL)
    Q_PROPERTY(bool videoDurationFault READ videoDurationFault WRITE setVideoDurationFault NOTIFY
                   videoDurationFaultChanged STORED false FINAL)
    Q_PROPERTY(bool dopplerEnabled READ dopplerEnabled WRITE setDopplerEnabled)
    Q_PROPERTY(int diastolicPressure READ diastolicPressure WRITE setDiastolicPressure NOTIFY diastolicPressureChanged)
    Q_PROPERTY(int systolicPressure READ systolicPressure WRITE setSystolicPressure NOTIFY systolicPressureChanged)
    Q_PROPERTY(double originalBaselineDuration READ originalBaselineDuration WRITE setOriginalBaselineDuration)
    Q_PROPERTY(
        double originalVasodilationDuration READ originalVasodilationDuration WRITE setOriginalVasodilationDuration)
    Q_PROPERTY(TimedList zeroLines READ zeroLines WRITE setZeroLines RESET resetZeroLines)
    Q_PROPERTY(TimedList *zeroLines READ zeroLinesPtr WRITE setZeroLinesPtr STORED false FINAL)
    Q_PROPERTY(TimedList updateLines READ updateLines WRITE setUpdateLines RESET resetUpdateLines)
    Q_PROPERTY(TimedList *updateLines READ updateLinesPtr WRITE setUpdateLinesPtr STORED false FINAL)
    Q_PROPERTY(double baselineVelocity READ baselineVelocity WRITE setBaselineVelocity)
    Q_PROPERTY(double maximumVelocity READ maximumVelocity WRITE setMaximumVelocity)
    Q_PROPERTY(double areaVasodilationVelocity READ areaVasodilationVelocity WRITE setAreaVasodilationVelocity)
    Q_PROPERTY(
        double areaVasodilationToMaxVelocity READ areaVasodilationToMaxVelocity WRITE setAreaVasodilationToMaxVelocity)
    Q_PROPERTY(double minMeanDiameterChartValue READ minMeanDiameterChartValue WRITE setMinMeanDiameterChartValue)
    Q_PROPERTY(double maxMeanDiameterChartValue READ maxMeanDiameterChartValue WRITE setMaxMeanDiameterChartValue)

public:
    // Identifies the class in VDXOrlin::createPluginStudyDocument(quint32), which compares the
    // number it gets with the FMD class's kMagic first and with this one second, and returns
    // nullptr when neither fits. The value must stay different from the FMD one, or this class
    // could no longer be reached by number. It must also stay the same once documents carry it,
    // because an old number would then find no class.
    static constexpr quint32 kMagic = 0xD013A737;
    // Handed out by getClassVersion(), while importVersion() receives a stored version beside the
    // stream and can tell another layout by it. That parameter is a signed int and this constant
    // is unsigned: in a direct comparison the int is converted, so a stored -1 would count as
    // 4294967295 and lie above 3.
    static constexpr quint32 kVersion = 3;
    // Static, so that the plug-in can list the type and compare it before a document exists. The
    // factory that takes a type name matches this string exactly, including upper and lower case.
    // The review screen is looked up by the literal "Vasodilation", so only that string leads to
    // the vasodilation screen.
    static QString documentType();
    // Returns a reference, not a copy, so the list behind it has to outlive the call; a list local
    // to the function would leave the caller with a dangling reference.
    static const QList<QString> &sourceExtensions();

    // The default argument is needed twice: a type that QML_ELEMENT makes creatable needs a
    // constructor callable without arguments, and the plug-in's factories pass no parent. An
    // object made that way has no QObject parent to delete it, so whoever receives it has to take
    // ownership.
    explicit VDXFMDDocumentGTN(QObject *parent = nullptr);
    ~VDXFMDDocumentGTN() override;

    // The virtual twin of kMagic: code that holds only a StudyDocument pointer gets the number of
    // the actual class, whereas the factory compares the constant because it has no object yet.
    quint32 getClassMagic() const override { return kMagic; }
    quint32 getClassVersion() const override { return kVersion; }
    // Each read moves the stream on, so fields have to be taken in the order and with the types
    // they were written in; one skipped or mistyped field shifts the rest. At QDataStream's
    // default precision a double takes eight bytes, so reading an int in its place leaves four
    // bytes behind, and the next field starts in the middle of the old one.
    bool importVersion(QDataStream &in, int storedVersion) override;
    // Gives the type through a base pointer and to QML, which cannot call the static
    // documentType() because that one is not invokable.
    Q_INVOKABLE QString getDocumentType() const override;
    // Text for display, kept apart from getDocumentType(): the type string is compared by the
    // factory and must not follow the user's language, whereas a shown name may.
    Q_INVOKABLE QString getDocumentFriendlyType() const override;
    // Returns nothing, so what it finds can be read only from the object. The alert and fault
    // properties are marked STORED false: code that honours the flag leaves them out when saving,
    // and a loaded document then needs them worked out again.
    Q_INVOKABLE void computeAlerts();
    Q_INVOKABLE void computeImplicitValues();
    // Leaves its outcome in the object as well. Properties such as fmd, baselineDiameter and
    // maximumDiameter have no NOTIFY signal, so a QML binding to them is not evaluated again when
    // a computation changes them; a screen has to read them anew after the call.
    Q_INVOKABLE void computeResults();
    Q_INVOKABLE bool exportToUI() override;
    Q_INVOKABLE QString getPreview() override;
    // Header, results and data are three separate strings that each take the separator, so they
    // fit together only if the caller passes the same character to all three. Text that itself
    // contains the separator splits a cell: with ',' the number 3,5 would read as the two cells 3
    // and 5.
    QString exportGetHeaderDocument(char sep) override;
    QString exportGetResultsDocument(char sep) override;
    QString exportGetDataDocument(char sep) override;
    QString getReportTemplateLocation() override;
    QString getReportStyleLocation() override;
    // The map belongs to the caller and is passed by reference, so entries put in here are still
    // there after the return. QMap::insert replaces the value of a key that already exists, so a
    // field name used twice keeps only the later value.
    bool fillReport(QMap<QString, QVariant> &fields, const QDir &folder) override;


    // A view of the live values, not a snapshot: later changes to the document show through the
    // reference, and it dangles once the document is deleted. Copy the FmdValues to keep a state.
    const FmdValues &values() const { return m; }

    // The macro kind has to fit the Q_PROPERTY of the same name, because the code moc generates
    // calls the methods named there and fails to compile without them. A SERIES entry needs the
    // value getter, setter and reset plus the two Ptr methods, a LIST entry the first three,
    // NUMBER and NOTIFIED entries a getter and setter. Each series is declared as two properties
    // of one name; only the value form is stored, so a walk that honours STORED meets the data
    // once. The second macro argument is the capitalised name used after "set" and "reset".
    VDX_FMD_SERIES(VDXGraphValues, instantDiameter, InstantDiameter)
    VDX_FMD_SERIES(VDXGraphValues, meanDiameter, MeanDiameter)
    VDX_FMD_SERIES(VDXGraphValues, shearPositive, ShearPositive)
    VDX_FMD_SERIES(VDXGraphValues, shearNegative, ShearNegative)
    VDX_FMD_SERIES(VDXGraphValues, velocityPositive, VelocityPositive)
    VDX_FMD_SERIES(VDXGraphValues, velocityNegative, VelocityNegative)
    VDX_FMD_SERIES(VDXGraphValues, velocityMax, VelocityMax)
    VDX_FMD_SERIES(VDXGraphValues, velocityMin, VelocityMin)
    VDX_FMD_SERIES(VDXGraphValues, velocityEd, VelocityEd)
    VDX_FMD_SERIES(VDXGraphValues, pwVelBuffer, PwVelBuffer)
    VDX_FMD_LIST(meanDiameterEditing, MeanDiameterEditing)
    VDX_FMD_SERIES(TimedList, roisDiameter, RoisDiameter)
    VDX_FMD_SERIES(TimedList, roisDoppler, RoisDoppler)
    VDX_FMD_SERIES(TimedList, calibrationLines, CalibrationLines)
    VDX_FMD_SERIES(TimedList, dopplerX_CalibrationLines, DopplerX_CalibrationLines)
    VDX_FMD_SERIES(TimedList, dopplerY_CalibrationLines, DopplerY_CalibrationLines)
    VDX_FMD_NUMBER(double, calibrationValue, CalibrationValue)
    VDX_FMD_NUMBER(double, calibrationValueDopplerX, CalibrationValueDopplerX)
    VDX_FMD_NUMBER(double, calibrationValueDopplerY, CalibrationValueDopplerY)
    VDX_FMD_SERIES(TimedList, pointsDiameter, PointsDiameter)
    VDX_FMD_SERIES(TimedList, pointsDoppler, PointsDoppler)
    VDX_FMD_SERIES(TimedList, posPeakPointsDoppler, PosPeakPointsDoppler)
    VDX_FMD_SERIES(TimedList, negPeakPointsDoppler, NegPeakPointsDoppler)
    VDX_FMD_SERIES(TimedList, edPeakPointsDoppler, EdPeakPointsDoppler)
    VDX_FMD_NUMBER(double, fmd, Fmd)
    VDX_FMD_NUMBER(double, baselineDuration, BaselineDuration)
    VDX_FMD_NUMBER(double, vasodilationDuration, VasodilationDuration)
    VDX_FMD_NUMBER(double, pwVelStartTime, PwVelStartTime)
    VDX_FMD_NUMBER(double, pwVelEndTime, PwVelEndTime)
    VDX_FMD_NUMBER(double, baselineDiameter, BaselineDiameter)
    VDX_FMD_NUMBER(double, maximumDiameter, MaximumDiameter)
    VDX_FMD_NUMBER(double, maximumTimeDiameter, MaximumTimeDiameter)
    VDX_FMD_NUMBER(double, baselineShear, BaselineShear)
    VDX_FMD_NUMBER(double, maximumShear, MaximumShear)
    VDX_FMD_NUMBER(double, areaVasodilationShear, AreaVasodilationShear)
    VDX_FMD_NUMBER(double, areaVasodilationToMaxShear, AreaVasodilationToMaxShear)
    VDX_FMD_NUMBER(double, baselineShearNeg, BaselineShearNeg)
    VDX_FMD_NOTIFIED(bool, baselineAlert, BaselineAlert)
    VDX_FMD_NOTIFIED(bool, baselineFault, BaselineFault)
    VDX_FMD_NOTIFIED(bool, maximumFault, MaximumFault)
    VDX_FMD_NOTIFIED(bool, videoDurationFault, VideoDurationFault)
    VDX_FMD_NUMBER(bool, dopplerEnabled, DopplerEnabled)
    VDX_FMD_NOTIFIED(int, diastolicPressure, DiastolicPressure)
    VDX_FMD_NOTIFIED(int, systolicPressure, SystolicPressure)
    VDX_FMD_NUMBER(double, originalBaselineDuration, OriginalBaselineDuration)
    VDX_FMD_NUMBER(double, originalVasodilationDuration, OriginalVasodilationDuration)
    VDX_FMD_SERIES(TimedList, zeroLines, ZeroLines)
    VDX_FMD_SERIES(TimedList, updateLines, UpdateLines)
    VDX_FMD_NUMBER(double, baselineVelocity, BaselineVelocity)
    VDX_FMD_NUMBER(double, maximumVelocity, MaximumVelocity)
    VDX_FMD_NUMBER(double, areaVasodilationVelocity, AreaVasodilationVelocity)
    VDX_FMD_NUMBER(double, areaVasodilationToMaxVelocity, AreaVasodilationToMaxVelocity)
    VDX_FMD_NUMBER(double, minMeanDiameterChartValue, MinMeanDiameterChartValue)
    VDX_FMD_NUMBER(double, maxMeanDiameterChartValue, MaxMeanDiameterChartValue)

signals:
    // One signal for each property with a NOTIFY, six in all. QML bindings to these properties
    // refresh only when the signal is emitted, so a change written straight into the values, past
    // the setter, has to emit it too. The two pressures are stored, unlike the four flags below.
    void diastolicPressureChanged();
    void systolicPressureChanged();
    void baselineAlertChanged();
    void baselineFaultChanged();
    void maximumFaultChanged();
    void videoDurationFaultChanged();

private:
    // Held by value, so the data live and die with the document and need no clean-up of their own.
    // values() is the read-only way in for other C++ code.
    FmdValues m;
};
