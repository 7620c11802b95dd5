#pragma once

// Bringing the central curve to the patient's pressures and onto the output
// grid of 10 ms.
namespace halvex {

void calibrateToMap(double hrEst, const double *in128, double minimum, double map, double *out128);
double smoothedPeak(const double *beat128);
void resampleTo150(const double *in128, double *out150);
double maxIndex150(const double *curve150, int *index);

} // namespace halvex
