#pragma once

#include "analyses.h"
#include "solverresult.h"

#include <cstdint>

namespace halvex {

// pressureAnalysis, the entry, is declared with the other analysis in analyses.h.

// The analysis proper on a private copy of the 1000 samples (overwritten).
void pressureAnalysisCore(double sbp, double dbp, double *samples, double hr, double age, int sex, double height,
                          double weight, int calibration, int huckDetection, double map, SolverResult *result);

} // namespace halvex
