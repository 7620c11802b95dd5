#pragma once

#include "solverresult.h"
#include "vararray.h"

// The diameter-waveform analysis behind the solver's diameter request:
// validation, resampling to 128 Hz, beat detection, tail fit, conversion to
// pressure, the recurrent network, scaling and the pressure analysis.
namespace halvex::diameter {

inline constexpr int kMinSamples = 54;
// Bounds that keep one call's work and memory in hand: more samples, a longer
// recorded span or a later time stamp than these is an argument out of range.
inline constexpr int kMaxSamples = 2000000;
inline constexpr double kMaxSpanMs = 300000.0;  // 5 minutes of recording
inline constexpr double kMaxTimeMs = 3600000.0; // the time base starts within the hour

// Calibration state 1..4 (1: the 120/80 default pressures).
int calibrationState(double sbp, double dbp, double map, double calibration, double bpLocation);
// ErrorCode of the entry's checks (0 when the call may go on).
int checkArguments(const double *times, int n, double sbp, double dbp, double map, double age, double sex,
                   double height, double weight, double calibration, double bpLocation);
void diameterAnalysisCore(const DoubleArray &wave, const DoubleArray &times, double sbp, double dbp, double map,
                          double age, double calibration, double bpLocation, SolverResult &result);

} // namespace halvex::diameter
