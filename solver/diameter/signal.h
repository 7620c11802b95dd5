#pragma once

#include "vararray.h"

// Element-wise operations, resampling, NaN-aware reductions, smoothing and the
// pressure shaping helpers of the diameter analysis. Positions are 1-based
// wherever a routine reports one; NaN marks a missing sample throughout.
namespace halvex::diameter {

inline constexpr double kNaN = __builtin_nan("");

// --- time base and resampling ---
void diffColumn(const DoubleArray &x, DoubleArray &out);
void diffRow(const DoubleArray &x, DoubleArray &out);
void removeNaNColumn(const DoubleArray &x, DoubleArray &out, BoolArray &mask);
void removeNaNRow(const DoubleArray &x, DoubleArray &out);
void interpLinear(const double *x, const double *y, int n, const double *q, int m, double *out);
void resampleGrid(double tEnd, DoubleArray &grid);
void resampleDiameterWave(const DoubleArray &wave, const DoubleArray &timesMs, DoubleArray &signal);

// Row r of a matrix as a 1 x columns row, and back (as far as the row reaches).
void matrixRow(const DoubleArray &m, int r, DoubleArray &row);
void setMatrixRow(DoubleArray &m, int r, const DoubleArray &row);

// --- extremes and means (NaN skipped) ---
double extremeIndex(const double *x, int n, bool wantMax, int *index);
double maxRow(const DoubleArray &x);
double minRow(const DoubleArray &x);
double minRowIndex(const DoubleArray &x, int *index);
double maxColumnIndex(const DoubleArray &x, int *index);
void columnMax(const DoubleArray &m, DoubleArray &out);
void columnMeanOmitNaN(const DoubleArray &m, DoubleArray &out);
double blockedMeanOmitNaN(const double *x, int n);
double meanColumn(const DoubleArray &x);
int countNumbers(const double *x, int n);

// --- order statistics ---
double selectKth(double *x, int k, int n, int *first, int *last);
double medianOfValues(double *x, int m); // x reordered; NaN-free input
double medianOmitNaN(const double *x, int n);
double medianOmitNaN(const DoubleArray &x);
double medianOmitNaNColumn(const DoubleArray &x);
double medianRow(const DoubleArray &x);
double medianValidLength(const DoubleArray &m);
void countTrueByRow(const BoolArray &flags, IntArray &counts);

// --- smoothing and rescaling ---
void movingAverage5(const DoubleArray &x, DoubleArray &y);
void rescaleToUnit(const DoubleArray &x, DoubleArray &y);
void rescaleRange(double *x, int n, double low, double high);
void rescaleRange(DoubleArray &x, double low, double high);
void levelBeatEnds(double *x, int len);
void levelBeatEnds(DoubleArray &x);

// --- diameter to pressure ---
void areaToPressureCalibrated(const DoubleArray &row, double sbp, double dbp, int model, DoubleArray &out);
void areaToPressureDefault(const DoubleArray &row, int model, DoubleArray &out);

// Round half away from zero; magnitudes of 2^52 and more, and NaN, unchanged.
double roundHalfAway(double v);
// Binary exponent e of v = f * 2^e with 0.5 <= f < 1; 0 for 0, infinities and NaN.
int binaryExponent(double v);

} // namespace halvex::diameter
