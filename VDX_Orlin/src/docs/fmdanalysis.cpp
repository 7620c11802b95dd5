/*
 * Turns the phase durations and recorded series held in FmdValues into validity flags, phase
 * values and final ratios and areas. A Phases value, built once per examination kind, fixes the
 * time windows that the three compute steps share. They hand results to each other through fields
 * of the same FmdValues, so the order is computeAlerts, computeImplicitValues, computeResults,
 * with the same Phases each time. Results that cannot be computed become kMissing, which the next
 * step tests before using them.
 */
#include "fmdanalysis.h"

#include <algorithm>

namespace fmdanalysis {

namespace {

constexpr double kMissing = FmdValues::kMissing;
// Also the shortest vasodilation that can have a recovery value: computeAlerts faults the recovery
// below it.
constexpr double kMaximumSearch = 120; // s of vasodilation searched by the FMD document
constexpr double kRecoverySpan = 30;   // s at the end of vasodilation
constexpr double kShortRecording = 10;

bool present(double x)
{
    return VDXModel::isValid(x);
}

double validSeconds(const VDXGraphValues &s, double from, double to)
{
    // Dividing the sample count by the frame rate gives seconds of usable signal, wherever the
    // gaps lie: 500 valid samples at 25 fps count as 20 s.
    return s.countValidData(from, to, true) / s.fps();
}

Phases phases(const FmdValues &v, double ischemia, bool capped)
{
    Phases p;
    p.baseline = v.baselineDuration;
    p.dilation = v.vasodilationDuration;
    p.dilationStart = v.baselineDuration + ischemia;
    p.end = p.dilationStart + p.dilation;
    // With the cap, a vasodilation of 180 s is searched for 120 s and one of 90 s for its full 90
    // s; without it, 180 s stays 180 s.
    p.maximumSpan = capped && p.dilation >= kMaximumSearch ? kMaximumSearch : p.dilation;
    p.recovery = capped;
    return p;
}

} // namespace

Phases fmdPhases(const FmdValues &v)
{
    return phases(v, v.ischemiaDuration, true);
}

Phases vasodilationPhases(const FmdValues &v)
{
    // Zero ischemia makes the dilation start right where the baseline ends.
    return phases(v, 0, false);
}

std::unique_ptr<VDXGraphValues> editedMeanDiameter(const FmdValues &v)
{
    // The exclusions are cut from a copy, so the recorded series stays whole and the user's
    // editing can change later.
    auto edited = std::make_unique<VDXGraphValues>(v.meanDiameter);
    for (const QVariant &entry : v.meanDiameterEditing) {
        const QVariantList pair = entry.toList();
        if (pair.size() < 2)
            continue;
        bool okFrom = false;
        bool okTo = false;
        const double from = pair.at(0).toDouble(&okFrom);
        const double to = pair.at(1).toDouble(&okTo);
        if (okFrom && okTo)
            edited->deleteInterval(from, to);
    }
    return edited;
}

void computeAlerts(FmdValues &v, const Phases &p)
{
    // An examination ending before 10 s is flagged throughout without looking at the series. The
    // recovery flags are touched only when the examination has that phase.
    if (p.end < kShortRecording) {
        v.baselineAlert = v.baselineFault = v.maximumFault = true;
        v.videoDurationFault = true;
        if (p.recovery)
            v.recoveryAlert = v.recoveryFault = true;
        return;
    }
    const auto mean = editedMeanDiameter(v);
    const double baseline = validSeconds(*mean, 0, p.baseline);
    // The alert warns and the fault suppresses the value: 12 valid seconds set the alert alone, 3
    // set both.
    v.baselineAlert = baseline < 20;
    v.baselineFault = baseline < 5;
    // A single valid sample in the search window is enough for a maximum.
    v.maximumFault =
        p.dilation == 0 || mean->countValidData(p.dilationStart, p.dilationStart + p.maximumSpan, true) < 1;
    if (p.recovery) {
        // The window is the last 30 s of vasodilation, clamped so that it never reaches back
        // before its start. A vasodilation under 120 s sets both flags however good the signal is.
        const double r = validSeconds(*mean, std::max(p.dilationStart, p.end - kRecoverySpan), p.end);
        v.recoveryAlert = r < 20 || p.dilation < kMaximumSearch;
        v.recoveryFault = r < 5 || p.dilation < kMaximumSearch;
    }
    v.videoDurationFault = false;
}

void computeImplicitValues(FmdValues &v, const Phases &p)
{
    // Same limit as in computeAlerts; each value is overwritten so that none from an earlier run
    // survives.
    if (p.end < kShortRecording) {
        v.baselineDiameter = v.maximumDiameter = v.maximumTimeDiameter = kMissing;
        if (p.recovery)
            v.recoveryDiameter = kMissing;
        v.baselineShear = v.maximumShear = v.baselineShearNeg = kMissing;
        v.baselineVelocity = v.maximumVelocity = kMissing;
        return;
    }
    const double maxFrom = p.dilationStart;
    const double maxTo = p.dilationStart + p.maximumSpan;

    const auto mean = editedMeanDiameter(v);
    // Relies on the faults computeAlerts has just set for the same phases.
    v.baselineDiameter = v.baselineFault ? kMissing : mean->computeAverage(0, p.baseline, true);
    v.maximumDiameter = v.maximumFault ? kMissing : mean->computeMax(maxFrom, maxTo);
    if (p.recovery)
        v.recoveryDiameter = v.recoveryFault
                                 ? kMissing
                                 : mean->computeAverage(std::max(p.dilationStart, p.end - kRecoverySpan), p.end, true);
    // Kept because computeResults ends its "to max" areas at this time.
    v.maximumTimeDiameter = v.maximumFault ? kMissing : mean->computeMaxTime(maxFrom, maxTo);

    const bool usable = v.dopplerEnabled && !v.videoDurationFault;
    // Both baselines are judged on the shear series, the velocity's too.
    const bool shortBaseline = validSeconds(v.shearPositive, 0, p.baseline) < 5;
    // The velocity maximum follows this test too, so shear and velocity maxima are present or
    // missing together.
    const bool noMaximum = v.shearPositive.countValidData(maxFrom, maxTo, true) < 1 || p.dilation == 0;
    const bool baselineOk = usable && !shortBaseline;
    const bool maximumOk = usable && !noMaximum;
    v.baselineShear = baselineOk ? v.shearPositive.computeAverage(0, p.baseline, true) : kMissing;
    v.maximumShear = maximumOk ? v.shearPositive.computeMax(maxFrom, maxTo) : kMissing;
    // The negative shear has its own 5 s test, independent of the positive series.
    v.baselineShearNeg = usable && validSeconds(v.shearNegative, 0, p.baseline) >= 5
                             ? v.shearNegative.computeAverage(0, p.baseline, true)
                             : kMissing;
    v.baselineVelocity = baselineOk ? v.velocityPositive.computeAverage(0, p.baseline, true) : kMissing;
    v.maximumVelocity = maximumOk ? v.velocityPositive.computeMax(maxFrom, maxTo) : kMissing;
}

void computeResults(FmdValues &v, const Phases &p)
{
    // A relative change as a fraction: 4.0 to 4.4 mm gives 0.1. A zero base gives missing instead
    // of a division by zero.
    const auto ratio = [](double top, double base) {
        return present(top) && present(base) && base != 0 ? (top - base) / base : kMissing;
    };
    v.fmd = ratio(v.maximumDiameter, v.baselineDiameter);
    if (p.recovery)
        v.fmdr = ratio(v.maximumDiameter, v.recoveryDiameter);

    const double from = p.dilationStart;
    // The areas cover the whole vasodilation, not the capped search: with 180 s, the maximum comes
    // from the first 120 s but the area from all 180.
    const double to = p.dilationStart + p.dilation;
    const bool dilation = p.dilation != 0;
    // The peak only decides whether there is an area; it does not enter the sum.
    const auto area = [&](const VDXGraphValues &s, double base, double peak) {
        return present(base) && dilation && present(peak) ? s.computeArea(from, to, base) : kMissing;
    };
    // The upper limit is the time of the maximum diameter, not of the series' own peak, so a
    // missing diameter maximum leaves these areas missing.
    const auto areaToMax = [&](const VDXGraphValues &s, double base) {
        return present(base) && present(v.maximumDiameter) && dilation
                   ? s.computeArea(from, v.maximumTimeDiameter, base)
                   : kMissing;
    };
    v.areaVasodilationShear = area(v.shearPositive, v.baselineShear, v.maximumShear);
    v.areaVasodilationToMaxShear = areaToMax(v.shearPositive, v.baselineShear);
    v.areaVasodilationVelocity = area(v.velocityPositive, v.baselineVelocity, v.maximumVelocity);
    v.areaVasodilationToMaxVelocity = areaToMax(v.velocityPositive, v.baselineVelocity);
}

} // namespace fmdanalysis
