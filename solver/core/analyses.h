#pragma once

#include "solverresult.h"

#include <cstdint>

// The two waveform analyses the request handlers call. Each first writes -1
// into the whole record, then reports every outcome through it (errorCode,
// quality, values); neither throws, allocates beyond its call or keeps state.
namespace halvex {

// Diameter waveform: n samples (NaN = missing) with their times in ms. The
// second wave is not used by the handler (null arrays, count 0, switch 0).
// For sbp, dbp, map, height and weight the value -1 means "not given".
void diameterAnalysis(const double *diameter, const double *times, int32_t n, const double *secondWave,
                      const double *secondTimes, int32_t secondCount, double secondWaveSwitch, double sbp, double dbp,
                      double map, double age, double sex, double height, double weight, double calibration,
                      double bpLocation, SolverResult *result);

// Pressure waveform: 1000 samples at 100 Hz, or when `scrambled` the 2033
// byte values of a scrambled message unlocked with the 32-byte `key`.
void pressureAnalysis(double sbp, double dbp, const double *signal, int32_t length, double hr, double age, int32_t sex,
                      double height, double weight, int32_t calibration, int32_t huckDetection, double map,
                      SolverResult *result, bool scrambled, const uint8_t *key);

} // namespace halvex
