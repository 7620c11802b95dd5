#pragma once

#include "heartrate.h"
#include "solverresult.h"

// Judging the beats as a whole: robust mean of the per-beat augmentation
// values with the quality grade, flat stretches, and the stepped-foot check.
namespace halvex {

double robustMean(const double *beatValues30, double sum, double count, SolverResult *result);
double flatBeatFraction(const double *x830, const BeatLists &b);
double detectHuck(const double *x830, const BeatLists &b);

} // namespace halvex
