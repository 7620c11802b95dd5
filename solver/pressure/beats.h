#pragma once

#include "heartrate.h"

// Cutting beats out of the calibrated signal and bringing them onto the common
// 128-sample form (12 ms grid, aligned on the systolic peak).
namespace halvex {

void extractBeat(const double *x, int j, const BeatLists &b, double dbp, double sbp, double *beat128);
int extractBeatWithFootCheck(const double *x, int j, const BeatLists &b, double dbp, double sbp, double *beat128);
void lowPassBeat(const double *in128, double *out128);
void recalibrateUpstroke(const double *in128, double dbp, double sbp, double *out128);
void padBeat128(const double *in100, double *out128);
double norm100(const double *x100);

} // namespace halvex
