/*
 * Supplies small numeric kernels with fixed rules for NaN, infinity and ties. The routines share
 * no state and leave their input arrays unchanged; the median therefore selects on its own copy.
 * Extrema report 1-based positions.
 */
#include "pressurenumeric.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace halvex::pnum {

double roundHalfAway(double x)
{
    // The negated test also returns NaN and infinity here; from 2^52 on a double has no fraction
    // left to round.
    if (!(std::fabs(x) < 4503599627370496.0))
        return x;
    return std::round(x);
}

int toIntSat(double x)
{
    // NaN would fail both range tests and reach the cast, which is undefined for it. In range, the
    // cast truncates: -2.7 gives -2.
    if (isNaN(x))
        return 0;
    if (x >= 2147483647.0)
        return INT_MAX;
    if (x <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(x);
}

double maxIndexN(const double *x, int n, int *index)
{
    // A NaN as starting value would never be replaced, since comparisons with it are false; later
    // NaNs drop out the same way.
    int k = 0;
    while (k < n && isNaN(x[k]))
        ++k;
    // Also reached for n = 0, where x[0] is still read, so n must be at least 1.
    if (k == n) {
        if (index)
            *index = 1;
        return x[0];
    }
    double m = x[k];
    int best = k;
    for (int i = k + 1; i < n; ++i) {
        // The strict comparison keeps the first of equal maxima: {2, 5, 5} gives index 2.
        if (x[i] > m) {
            m = x[i];
            best = i;
        }
    }
    if (index)
        *index = best + 1;
    return m;
}

double minIndexN(const double *x, int n, int *index)
{
    int k = 0;
    while (k < n && isNaN(x[k]))
        ++k;
    if (k == n) {
        if (index)
            *index = 1;
        return x[0];
    }
    double m = x[k];
    int best = k;
    for (int i = k + 1; i < n; ++i) {
        if (x[i] < m) {
            m = x[i];
            best = i;
        }
    }
    if (index)
        *index = best + 1;
    return m;
}

Complex complexDivide(Complex num, Complex den)
{
    const double u = num.re, w = num.im, c = den.re, v = den.im;
    Complex z{0.0, 0.0};
    if (v == 0.0) {
        z.re = u / c;
        if (w == 0.0) {
            z.im = 0.0;
        } else {
            z.im = w / c;
            if (u == 0.0)
                z.re = 0.0;
        }
    } else if (c == 0.0) {
        z.re = w / v;
        if (u == 0.0) {
            z.im = 0.0;
        } else {
            z.im = -u / v;
            if (w == 0.0)
                z.re = 0.0;
        }
    } else {
        const double ac = std::fabs(c), av = std::fabs(v);
        // Dividing by the larger part keeps |r| below 1 and avoids squares that could overflow.
        // For (1+2i)/(3+4i), r = 0.75 and t = 6.25, giving 0.44+0.08i.
        if (ac > av) {
            const double r = v / c;
            const double t = r * v + c;
            z.re = (r * w + u) / t;
            z.im = (w - u * r) / t;
        } else if (ac < av || isNaN(ac) || isNaN(av)) {
            const double r = c / v;
            const double t = r * c + v;
            z.re = (u * r + w) / t;
            z.im = (w * r - u) / t;
        } else {
            // With equal magnitudes the ratio is just a sign, so halves suffice; two infinite
            // parts then do not produce inf/inf.
            const double sc = c > 0 ? 0.5 : -0.5;
            const double sv = v > 0 ? 0.5 : -0.5;
            z.re = (u * sc + w * sv) / ac;
            z.im = (w * sc - u * sv) / ac;
        }
    }
    return z;
}

double medianOfTen(const double *values)
{
    double mag[10];
    for (int i = 0; i < 10; ++i) {
        if (isNaN(values[i]))
            return nan();
        mag[i] = values[i];
    }
    int first = 0, last = 0;
    const double o = quickSelect(mag, 6, 10, &first, &last);
    // The run of equal values reaches back to the 5th place, so both middle values are the same.
    if (first < 6)
        return o;
    int f5 = 0, l5 = 0;
    const double s5 = quickSelect(mag, 5, last - 1, &f5, &l5);
    // The midpoint form below would compute inf - inf for two equal infinities.
    if (isInf(o))
        return (o + s5) / 2;
    return o + (s5 - o) * 0.5;
}

} // namespace halvex::pnum
