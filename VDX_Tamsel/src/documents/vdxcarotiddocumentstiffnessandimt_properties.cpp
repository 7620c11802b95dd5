// Property access of the stiffness-and-IMT document.

#include "vdxcarotiddocumentstiffnessandimt.h"

#include "documentsupport.h"

using vdx::carotid::assign;

// The setter compares first, so setting an equal series copies nothing. The const_cast is there
// because copyFrom takes a non-const pointer while the setter promises its caller a const
// reference. The Ptr form leaves the stored series as it is when given null, so emptying a series
// takes the reset form. None of the three emits a document signal itself, unlike the signalled
// setters further down.
#define VDX_DOC_SERIES(T, name, Name)                             \
    void VDXCarotidDocumentStiffnessAndIMT::set##Name(const T &v) \
    {                                                             \
        if (m_##name != v)                                        \
            m_##name.copyFrom(const_cast<T *>(&v));               \
    }                                                             \
    void VDXCarotidDocumentStiffnessAndIMT::set##Name##Ptr(T *v)  \
    {                                                             \
        if (v)                                                    \
            set##Name(*v);                                        \
    }                                                             \
    void VDXCarotidDocumentStiffnessAndIMT::reset##Name()         \
    {                                                             \
        m_##name.clear();                                         \
    }

// Each line makes three methods over one member: imt with Imt gives setImt, setImtPtr and
// resetImt, all working on m_imt. The second argument must be the member's name without its m_ and
// the third the ending of the method names, and the class must declare the member and all three
// methods, or the line does not compile. Both value types have to offer !=, copyFrom and clear.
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

#define VDX_DOC_SIGNALLED(T, name, Name)                   \
    void VDXCarotidDocumentStiffnessAndIMT::set##Name(T v) \
    {                                                      \
        if (assign(m_##name, v))                           \
            emit name##Changed();                          \
    }
#define VDX_DOC_PLAIN(T, name, Name)                       \
    void VDXCarotidDocumentStiffnessAndIMT::set##Name(T v) \
    {                                                      \
        assign(m_##name, v);                               \
    }

VDX_DOC_SIGNALLED(int, diastolicPressure, DiastolicPressure)
VDX_DOC_SIGNALLED(int, systolicPressure, SystolicPressure)
VDX_DOC_SIGNALLED(double, endTime, EndTime)
VDX_DOC_SIGNALLED(double, maxDuration, MaxDuration)
VDX_DOC_SIGNALLED(double, meanDiameter, MeanDiameter)
VDX_DOC_SIGNALLED(double, meanImt, MeanImt)
VDX_DOC_SIGNALLED(double, maxImt, MaxImt)
VDX_DOC_SIGNALLED(double, minImt, MinImt)
VDX_DOC_SIGNALLED(double, stdImt, StdImt)
VDX_DOC_SIGNALLED(double, meanDiastolicDiameter, MeanDiastolicDiameter)
VDX_DOC_SIGNALLED(double, meanSystolicDiameter, MeanSystolicDiameter)
VDX_DOC_SIGNALLED(double, distension, Distension)
VDX_DOC_SIGNALLED(double, lumenAreaVariation, LumenAreaVariation)
VDX_DOC_SIGNALLED(double, distensibility, Distensibility)
VDX_DOC_SIGNALLED(double, compliance, Compliance)
VDX_DOC_SIGNALLED(double, stiffness, Stiffness)
VDX_DOC_SIGNALLED(double, youngsModulus, YoungsModulus)
VDX_DOC_SIGNALLED(double, meanPosVel, MeanPosVel)
VDX_DOC_SIGNALLED(double, meanNegVel, MeanNegVel)
VDX_DOC_SIGNALLED(double, maxVel, MaxVel)
VDX_DOC_SIGNALLED(double, minVel, MinVel)
VDX_DOC_SIGNALLED(double, edVel, EdVel)
VDX_DOC_PLAIN(double, pwVelStartTime, PwVelStartTime)
VDX_DOC_PLAIN(double, pwVelEndTime, PwVelEndTime)
VDX_DOC_PLAIN(double, calibrationValue, CalibrationValue)
VDX_DOC_PLAIN(double, pressureVariation, PressureVariation)
VDX_DOC_PLAIN(double, calibrationValueDopplerX, CalibrationValueDopplerX)
VDX_DOC_PLAIN(double, calibrationValueDopplerY, CalibrationValueDopplerY)
VDX_DOC_PLAIN(bool, dopplerEnabled, DopplerEnabled)
#undef VDX_DOC_SIGNALLED
#undef VDX_DOC_PLAIN

void VDXCarotidDocumentStiffnessAndIMT::setImtEditing(const QVariantList &v)
{
    // The same rule as in the signalled setters made by the macro above: the signal goes out only
    // when assign returns true. Without that test it would go out on each call. The list comes by
    // const reference, where the macro's setters take their numbers by value.
    if (assign(m_imtEditing, v))
        emit imtEditingChanged();
}

void VDXCarotidDocumentStiffnessAndIMT::resetImtEditing()
{
    // The empty list goes through the setter and not straight into m_imtEditing, so a reset
    // signals under the same condition as any other change.
    setImtEditing({});
}

void VDXCarotidDocumentStiffnessAndIMT::setPulses(const QVariantList &v)
{
    // assign has already stored the list when the signal goes out, so a slot that reads the pulses
    // back gets the new ones.
    if (assign(m_pulses, v))
        emit pulsesChanged();
}

void VDXCarotidDocumentStiffnessAndIMT::resetPulses()
{
    // As with the IMT editing list, the reset relies on the setter for its signal; clearing
    // m_pulses directly would leave listeners with the old pulses.
    setPulses({});
}
