#pragma once

#include "numeric.h"

// The pressure analysis' view of the shared numeric routines, plus the few
// kernels only it needs (any-length extrema, complex division, rounding).
namespace halvex::pnum {

using halvex::atan2Safe;
using halvex::Complex;
using halvex::firstPeakAfterSignChange;
using halvex::hypotSafe;
using halvex::isInf;
using halvex::isNaN;
using halvex::levelCrossingIndex100;
using halvex::max100;
using halvex::max128;
using halvex::max30;
using halvex::maxComplex;
using halvex::maxIndex100;
using halvex::maxIndex128;
using halvex::maxIndex30;
using halvex::min128;
using halvex::norm2Scaled;
using halvex::sort30;

inline double nan()
{
    return halvex::getNaN();
}
inline double minRow(const double *x, int n)
{
    const int size[2] = {1, n};
    return halvex::minRow(x, size);
}

// Nearest integer, halves away from zero; magnitudes of 2^52 and more unchanged.
double roundHalfAway(double x);
// Double to int with saturation at the int range (NaN gives 0).
int toIntSat(double x);

// First maximum / first minimum of n values skipping NaN (the rules of the
// fixed-length routines); index 1-based, may be null.
double maxIndexN(const double *x, int n, int *index);
double minIndexN(const double *x, int n, int *index);

// Complex quotient with the special cases for a real or imaginary divisor
// and Smith's method otherwise.
Complex complexDivide(Complex num, Complex den);

// Median of ten values (NaN if any is NaN) by selection of the 6th and 5th smallest.
double medianOfTen(const double *v);

} // namespace halvex::pnum
