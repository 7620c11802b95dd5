#pragma once

#include "fmdvalues.h"

#include <memory>

// The phase analysis both documents share. An FMD examination searches its
// maximum in the first 120 s of vasodilation and has a recovery phase; a
// vasodilation examination searches the whole phase and has none.
namespace fmdanalysis {

struct Phases
{
    double baseline = 0;      // B: the baseline window is [0, B]
    double dilationStart = 0; // S = B + I
    double dilation = 0;      // V
    double end = 0;           // E = S + V
    double maximumSpan = 0;   // the maximum window is [S, S + maximumSpan]
    bool recovery = false;    // FMD only: the recovery flags and diameter
};

Phases fmdPhases(const FmdValues &v);
Phases vasodilationPhases(const FmdValues &v);

// A copy of the mean-diameter series with the stretches the user excluded
// set to missing; entries with fewer than two numbers are ignored.
std::unique_ptr<VDXGraphValues> editedMeanDiameter(const FmdValues &v);

void computeAlerts(FmdValues &v, const Phases &p);
void computeImplicitValues(FmdValues &v, const Phases &p);
void computeResults(FmdValues &v, const Phases &p);

} // namespace fmdanalysis
