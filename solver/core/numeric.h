#pragma once

// Small numeric routines shared by the pressure and diameter analyses.
// They work on caller-owned fixed-size arrays, never allocate and never throw.
// NaN marks a missing value; indices they report are 1-based. The tie and NaN
// rules are part of their contract: the analyses' results depend on them.
namespace halvex {

double getNaN();
bool isNaN(double x);
bool isInf(double x);

double atan2Safe(double y, double x);
double hypotSafe(double a, double b);
double powSafe(double base, double p);

struct Complex
{
    double re;
    double im;
};

// The "larger" of two complex numbers: by magnitude, then angle, then parts.
Complex maxComplex(Complex x, Complex y);

// NaN-skipping extrema. The first non-NaN element starts the search and only a
// strictly better element replaces it, so the first of equal extrema wins.
// An all-NaN array yields element 1 (NaN) with index 1.
double maxIndex100(const double x[100], int *index);
double max100(const double x[100]);
double maxIndex30(const double x[30], int *index);
double max30(const double x[30]);
double maxIndex128(const double x[128], int *index);
double max128(const double x[128]);
double min128(const double x[128]);
// Minimum of a 1 x n row; n is size[1]. Callers never pass n = 0.
double minRow(const double *x, const int size[2]);

// 1-based sample index where the beat crosses the level
// max - |f| * (max - min): before the peak for f > 0, after it otherwise.
double levelCrossingIndex100(const double x[100], double f, double *level);
// Value of the first local peak after a change of sign; 0 and index 1 if none.
double firstPeakAfterSignChange(const double *x, int n, int *index);

// Euclidean norm of x(start) ... x(start + n - 1) (1-based), scaled against
// overflow and underflow; n < 1 gives 0.
double norm2Scaled(int n, const double *x, int start);

// Ascending in place, NaN values last.
void sort30(double x[30]);
// Stable merge of the ascending runs x[offset, offset+np) and
// x[offset+np, offset+np+nq) (0-based), carrying idx along.
void mergeRuns(int *idx, double *x, int offset, int np, int nq, int *iwork, double *xwork);
// k-th smallest of v(1..n); reorders v. k outside 1..n gives NaN, first = last = 0.
double quickSelect(double *v, int k, int n, int *first, int *last);
// 1-based index of the median of v(lo..hi), hi - lo <= 4 (1-based bounds).
int medianOfFiveIndex(const double *v, int lo, int hi);

} // namespace halvex
