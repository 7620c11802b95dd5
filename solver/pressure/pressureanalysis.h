#pragma once

#include "solverresult.h"

#include <cstdint>

namespace halvex {

// The one entry of the pressure-waveform analysis: clears the record, checks
// every parameter, unscrambles the signal when asked and runs the analysis.
// signal: 1000 samples at 100 Hz, or (scrambled) the 2033 byte values of the
// scrambled message; length is read only when scrambled. key: 32 bytes, read
// only when scrambled. Everything is reported through the record.
void pressureAnalysis(double sbp, double dbp, const double *signal, int length, double hr, double age, int sex,
                      double height, double weight, int calibration, int huckDetection, double map,
                      SolverResult *result, bool scrambled, const uint8_t *key);

// The analysis proper on a private copy of the 1000 samples (overwritten).
void pressureAnalysisCore(double sbp, double dbp, double *samples, double hr, double age, int sex, double height,
                          double weight, int calibration, int huckDetection, double map, SolverResult *result);

} // namespace halvex
