#pragma once

// Signal preparation of the pressure analysis: the 100 Hz input onto the 12 ms
// grid, the straight-line trend removed, the result stretched onto [4, 700].
namespace halvex {

inline constexpr int kInputSamples = 1000;
inline constexpr int kGridSamples = 830;
inline constexpr int kBeatSamples = 128;

// Linear interpolation of a grid of nIn samples dtIn apart onto nOut samples dtOut apart.
void resampleGrid(const double *in, int nIn, double dtIn, double *out, int nOut, double dtOut);
void resampleTo12ms(const double *in1000, double *out830);
void removeLinearTrend(const double *in830, double *out830);
void rescaleToRange830(const double *in830, double *out830);
// Linear stretch of n samples onto [low, high] with power-of-two prescaling.
void rescaleToRange(const double *in, int n, double low, double high, double *out);
void rescaleToRange128(const double *in128, double low, double high, double *out128);

} // namespace halvex
