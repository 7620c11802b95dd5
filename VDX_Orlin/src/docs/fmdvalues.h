#pragma once

#include "graphics/timedlist.h"
#include "graphics/vdxgraphvalues.h"
#include "model/vdxmodel.h"

#include <QVariantList>

// Everything an FMD or vasodilation examination keeps. Both document classes
// hold one of these; each declares the part its stream carries, in its own
// order. A vasodilation document leaves the ischemia and recovery members
// at their start values.
struct FmdValues
{
    static constexpr double kMissing = VDXModel::kNullValue;

    VDXGraphValues instantDiameter;
    VDXGraphValues meanDiameter;
    VDXGraphValues shearPositive;
    VDXGraphValues shearNegative;
    VDXGraphValues velocityPositive;
    VDXGraphValues velocityNegative;
    VDXGraphValues velocityMax;
    VDXGraphValues velocityMin;
    VDXGraphValues velocityEd;
    VDXGraphValues pwVelBuffer;
    QVariantList meanDiameterEditing;
    TimedList roisDiameter;
    TimedList roisDoppler;
    TimedList calibrationLines;
    TimedList dopplerX_CalibrationLines;
    TimedList dopplerY_CalibrationLines;
    TimedList pointsDiameter;
    TimedList pointsDoppler;
    TimedList zeroLines;
    TimedList posPeakPointsDoppler;
    TimedList negPeakPointsDoppler;
    TimedList edPeakPointsDoppler;
    TimedList updateLines;

    double calibrationValue = kMissing;
    double calibrationValueDopplerX = kMissing;
    double calibrationValueDopplerY = kMissing;
    double fmd = kMissing;
    double fmdr = kMissing;
    double baselineDuration = 0;
    double ischemiaDuration = 0;
    double vasodilationDuration = 0;
    double baselineDiameter = kMissing;
    double maximumDiameter = kMissing;
    double recoveryDiameter = kMissing;
    double maximumTimeDiameter = kMissing;
    double baselineShear = kMissing;
    double maximumShear = kMissing;
    double areaVasodilationShear = kMissing;
    double areaVasodilationToMaxShear = kMissing;
    double baselineShearNeg = kMissing;
    // The analysis screen writes both before the first save; until then the
    // envelope starts and ends at the recording's start.
    double pwVelStartTime = 0;
    double pwVelEndTime = 0;
    double originalBaselineDuration = 0;
    double originalIschemiaDuration = 0;
    double originalVasodilationDuration = 0;
    double baselineVelocity = kMissing;
    double maximumVelocity = kMissing;
    double areaVasodilationVelocity = kMissing;
    double areaVasodilationToMaxVelocity = kMissing;
    double minMeanDiameterChartValue = 0;
    double maxMeanDiameterChartValue = 0;
    bool dopplerEnabled = false;
    int diastolicPressure = 0;
    int systolicPressure = 0;

    bool baselineAlert = false;
    bool baselineFault = false;
    bool maximumFault = false;
    bool recoveryAlert = false;
    bool recoveryFault = false;
    bool videoDurationFault = false;
};

// Accessors of the document properties, all reading and writing `m`.
// Series and lists: stored when different, no signal; the pointer twin (for
// QML) gives the held object and copies a non-null one into it.
#define VDX_FMD_SERIES(T, name, Name)     \
public:                                   \
    T &name()                             \
    {                                     \
        return m.name;                    \
    }                                     \
    const T &name() const                 \
    {                                     \
        return m.name;                    \
    }                                     \
    void set##Name(const T &v)            \
    {                                     \
        if (&v != &m.name && m.name != v) \
            m.name = const_cast<T &>(v);  \
    }                                     \
    void reset##Name()                    \
    {                                     \
        m.name.clear();                   \
    }                                     \
    T *name##Ptr()                        \
    {                                     \
        return &m.name;                   \
    }                                     \
    void set##Name##Ptr(T *p)             \
    {                                     \
        if (p && p != &m.name)            \
            m.name = *p;                  \
    }

#define VDX_FMD_LIST(name, Name)          \
public:                                   \
    QVariantList name() const             \
    {                                     \
        return m.name;                    \
    }                                     \
    void set##Name(const QVariantList &v) \
    {                                     \
        if (m.name != v)                  \
            m.name = v;                   \
    }                                     \
    void reset##Name()                    \
    {                                     \
        m.name.clear();                   \
    }

// Numbers and dopplerEnabled change silently.
#define VDX_FMD_NUMBER(T, name, Name) \
public:                               \
    T name() const                    \
    {                                 \
        return m.name;                \
    }                                 \
    void set##Name(T v)               \
    {                                 \
        if (m.name != v)              \
            m.name = v;               \
    }

// The pressures and the status flags tell of a change.
#define VDX_FMD_NOTIFIED(T, name, Name) \
public:                                 \
    T name() const                      \
    {                                   \
        return m.name;                  \
    }                                   \
    void set##Name(T v)                 \
    {                                   \
        if (m.name == v)                \
            return;                     \
        m.name = v;                     \
        emit name##Changed();           \
    }
