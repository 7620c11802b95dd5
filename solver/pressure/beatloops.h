#pragma once

#include "heartrate.h"

// The per-pass beat loops of the pressure analysis.
namespace halvex {

struct PassState
{
    const double *x; // calibrated signal, 830 samples
    const BeatLists *beats;
    int *rejected; // 1-based flags, kMaxBeats + 1 entries; set flags stay set
    double dbp;
    double sbp;
    bool shiftMode;
};

// Mean of the smoothed raw beats; the foot check may set rejected flags.
void buildEnsemble(const PassState &s, double *ensemble128);

// Screens the beats against the ensemble and values the accepted ones.
// beatValues30 must hold 1000 in every entry on entry.
void screenBeats(const PassState &s, const double *ensemble128, double *meanBeatSum128, double *beatValues30,
                 double *valueSum, int *acceptedCount);

// Second loop: values every beat not rejected by the third-difference method
// with its fallbacks. beatValues30 must hold 1000 on entry.
void valueBeatsSecondLoop(const PassState &s, double aix1, double age, double quality, double *beatValues30,
                          double *valueSum, int *count);

} // namespace halvex
