#pragma once

// Small NaN-aware numeric kernels of the pressure analysis. Every rule here
// (which element wins a tie, what a NaN yields, which index is reported) is
// part of what makes the analysis reproducible, so callers rely on it.
namespace halvex::pnum {

double nan();
bool isNaN(double x);
bool isInf(double x);
double atan2Safe(double y, double x);
double hypotSafe(double a, double b);
// Nearest integer, halves away from zero; magnitudes of 2^52 and more unchanged.
double roundHalfAway(double x);
// Double to int with saturation at the int range (NaN gives 0).
int toIntSat(double x);

// First-maximum / first-minimum scans that skip NaN; index is 1-based.
double maxIndexN(const double *x, int n, int *index);
double minIndexN(const double *x, int n, int *index);
inline double maxIndex100(const double *x, int *i) { return maxIndexN(x, 100, i); }
inline double max100(const double *x) { return maxIndexN(x, 100, nullptr); }
inline double maxIndex30(const double *x, int *i) { return maxIndexN(x, 30, i); }
inline double max30(const double *x) { return maxIndexN(x, 30, nullptr); }
inline double maxIndex128(const double *x, int *i) { return maxIndexN(x, 128, i); }
inline double max128(const double *x) { return maxIndexN(x, 128, nullptr); }
inline double min128(const double *x) { return minIndexN(x, 128, nullptr); }
double minRow(const double *x, int n);

double levelCrossingIndex100(const double *x, double f, double *level);
double firstPeakAfterSignChange(const double *x, int n, int *index);
double norm2Scaled(int n, const double *x, int start);

// Ascending, NaN last, stable.
void sort30(double *x);

struct Complex { double re; double im; };
Complex complexDivide(Complex num, Complex den);
Complex maxComplex(Complex x, Complex y);

// Median of n values without NaN handling beyond "NaN in, NaN out".
double medianOfTen(const double *v);

} // namespace halvex::pnum
