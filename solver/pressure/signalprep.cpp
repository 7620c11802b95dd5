/*
 * Brings a recording into the form the beat search expects. The calls build on each other: 1000
 * samples at 10 ms become 830 at 12 ms, a least-squares line is subtracted, and the rest is
 * stretched onto a fixed range. The line is fitted by a small two-column QR, and the stretch also
 * serves 128-sample beats.
 */
#include "signalprep.h"

#include "pressurenumeric.h"

#include <cmath>

namespace halvex {

using pnum::isNaN;

// Finds the enclosing input interval by bisection, then interpolates. For j = 1 on the 10 to 12 ms
// grids, tq = 0.012 falls between the samples at 0.01 and 0.02, so r = 0.2 and the result is 0.8 *
// in[1] + 0.2 * in[2].
void resampleGrid(const double *in, int nIn, double dtIn, double *out, int nOut, double dtOut)
{
    for (int j = 0; j < nOut; ++j) {
        const double tq = static_cast<double>(j) * dtOut;
        int low = 1, high = nIn;
        while (high > low + 1) {
            const int mid = (low + high) / 2;
            if (tq >= static_cast<double>(mid - 1) * dtIn)
                low = mid;
            else
                high = mid;
        }
        const double tLow = static_cast<double>(low - 1) * dtIn;
        const double r = (tq - tLow) / (static_cast<double>(low) * dtIn - tLow);
        const double y0 = in[low - 1];
        // The search never ends on the last sample for the grids used here.
        const double y1 = low < nIn ? in[low] : in[low - 1];
        // The exact cases copy a sample, so a non-finite neighbour with weight zero cannot spoil
        // it and equal neighbours gain no rounding error.
        if (r == 0.0)
            out[j] = y0;
        else if (r == 1.0)
            out[j] = y1;
        else if (y0 == y1)
            out[j] = y0;
        else
            out[j] = (1.0 - r) * y0 + r * y1;
    }
}

void resampleTo12ms(const double *in, double *out)
{
    // The last output time, 829 * 0.012 = 9.948 s, lies before the last input at 9.99 s, so
    // nothing is extrapolated.
    resampleGrid(in, kInputSamples, 0.01, out, kGridSamples, 0.012);
}

namespace {

// Householder reflector of x (length m, x[0] the diagonal element) in the
// way of the classic QR kernels: beta = -sign(alpha) * |x|, with lengths below
// 2^-970 computed on values scaled by 2^970 (at most 20 times).
void householder(double *x, int m, double *tau)
{
    double alpha = x[0];
    double xnorm = pnum::norm2Scaled(m - 1, x, 2);
    if (xnorm == 0.0) {
        *tau = 0.0;
        return;
    }
    // Taking the sign opposite to alpha makes alpha - beta a sum of magnitudes, free of
    // cancellation. For (3, 4), beta = -5, tau = 1.6 and the stored tail is 4 / 8 = 0.5.
    double beta = -std::copysign(pnum::hypotSafe(alpha, xnorm), alpha);
    const double safmin = 1.0020841800044864e-292;
    const double rsafmn = 1.0 / safmin;
    int knt = 0;
    if (std::fabs(beta) < safmin) {
        do {
            ++knt;
            for (int i = 1; i < m; ++i)
                x[i] *= rsafmn;
            beta *= rsafmn;
            alpha *= rsafmn;
        } while (std::fabs(beta) < safmin && knt < 20);
        xnorm = pnum::norm2Scaled(m - 1, x, 2);
        beta = -std::copysign(pnum::hypotSafe(alpha, xnorm), alpha);
    }
    *tau = (beta - alpha) / beta;
    const double scal = 1.0 / (alpha - beta);
    for (int i = 1; i < m; ++i)
        x[i] *= scal;
    // tau and the tail do not depend on the scale, so only beta has to be scaled back.
    for (int k = 0; k < knt; ++k)
        beta *= safmin;
    // The diagonal slot now holds the R entry; the reflector's own leading 1 is implied.
    x[0] = beta;
}

void applyReflector(const double *v, int m, double tau, double *y)
{
    if (tau == 0.0)
        return;
    // Starts with y[0] alone because v[0] counts as 1; the stored v[0] is the R entry and must not
    // be used.
    double w = y[0];
    for (int i = 1; i < m; ++i)
        w += v[i] * y[i];
    y[0] -= tau * w;
    for (int i = 1; i < m; ++i)
        y[i] -= tau * w * v[i];
}

} // namespace

void removeLinearTrend(const double *in, double *out)
{
    const int m = kGridSamples;
    double cols[2][kGridSamples];
    double b[kGridSamples];
    for (int j = 0; j < m; ++j) {
        // The ramp runs from 0 to 1, so its coefficient is the total rise over the signal and that
        // of the constant column is the value at the start.
        cols[0][j] = static_cast<double>(j + 1 - 1) / 829.0;
        cols[1][j] = 1.0;
        b[j] = in[j];
    }
    // Column pivoting: the column of larger norm first (the first on a tie).
    int perm[2] = {0, 1};
    const double n0 = pnum::norm2Scaled(m, cols[0], 1);
    const double n1 = pnum::norm2Scaled(m, cols[1], 1);
    // The constant column has norm sqrt(830), about 28.8, against about 16.6 for the ramp, so the
    // two are swapped here.
    if (n1 > n0) {
        perm[0] = 1;
        perm[1] = 0;
    }
    double *c0 = cols[perm[0]];
    double *c1 = cols[perm[1]];
    double tau0 = 0.0, tau1 = 0.0;
    householder(c0, m, &tau0);
    applyReflector(c0, m, tau0, c1);
    applyReflector(c0, m, tau0, b);
    // Starts one row down so that the first row of R stays as it is.
    householder(c1 + 1, m - 1, &tau1);
    applyReflector(c1 + 1, m - 1, tau1, b + 1);

    const double r00 = c0[0], r01 = c1[0], r11 = c1[1];
    double x0 = 0.0, x1 = 0.0;
    // A second diagonal entry this small relative to the first would mean dependent columns; the
    // fit then keeps only the first.
    const double tol = 830.0 * 2.220446049250313e-15 * std::fabs(r00);
    if (std::fabs(r11) > tol) {
        x1 = b[1] / r11;
        x0 = (b[0] - r01 * x1) / r00;
    } else if (r00 != 0.0) {
        x0 = b[0] / r00;
    }
    double coef[2];
    // Undoes the column swap, so a belongs to the ramp and c to the constant.
    coef[perm[0]] = x0;
    coef[perm[1]] = x1;
    const double a = coef[0], c = coef[1];
    for (int j = 0; j < m; ++j) {
        const double t = static_cast<double>(j + 1 - 1) / 829.0;
        out[j] = in[j] - (c * 1.0 + a * t);
    }
}

void rescaleToRange(const double *in, int n, double low, double high, double *out)
{
    int first = 0;
    while (first < n && isNaN(in[first]))
        ++first;
    double lo = in[0], hi = in[0];
    if (first < n) {
        lo = hi = in[first];
        for (int i = first + 1; i < n; ++i) {
            if (in[i] < lo)
                lo = in[i];
            if (in[i] > hi)
                hi = in[i];
        }
    }
    // The point of [lo, hi] nearest to zero: 0 if the range spans it, 5 for 5..9, -5 for -9..-5.
    // After the shift loS <= 0 <= hiS.
    const double c = std::fmax(std::fmin(0.0, hi), lo);
    const double hiS = hi - c;
    const double loS = lo - c;
    auto expOf = [](double v) {
        if (std::isinf(v) || isNaN(v))
            return 0;
        int e = 0;
        std::frexp(v, &e);
        return e;
    };
    const int e1 = expOf(std::fmax(std::fabs(hiS), std::fabs(loS)));
    const int e2 = expOf(std::fmax(std::fabs(low), std::fabs(high)));
    // Powers of two scale without rounding and keep the products below from overflowing or
    // underflowing.
    const double r1 = std::ldexp(1.0, e1 - 1);
    const double r2 = std::ldexp(1.0, e2 - 1);
    const double r3 = std::ldexp(1.0, (e1 + e2) / 2 - 1);
    if (hiS != loS || isNaN(hiS) || isNaN(loS)) {
        // Offset and slope of the line taking lo to low and hi to high, both divided by r2.
        // Stretching 0..10 onto 4..700 gives an effective slope of 69.6, so 5 maps to 352.
        const double z = (low / r3 * (hiS / r1) - high / r3 * (loS / r1)) / (hiS / r1 - loS / r1) * (r3 / r2);
        const double slope = (high / r2 - low / r2) / (hiS / r3 - loS / r3) / r3;
        for (int i = 0; i < n; ++i) {
            const double v = in[i] - c;
            double y = (v * slope + z) * r2;
            // Rounding may push an end slightly past its limit; NaN fails both tests and stays
            // NaN.
            if (y < low)
                y = low;
            else if (y > high)
                y = high;
            out[i] = y;
        }
    } else {
        // A constant input has no slope to compute, so its samples go to low.
        for (int i = 0; i < n; ++i) {
            const double v = in[i] - c;
            out[i] = isNaN(v) ? v : low;
        }
    }
}

void rescaleToRange830(const double *in, double *out)
{
    rescaleToRange(in, kGridSamples, 4.0, 700.0, out);
}
void rescaleToRange128(const double *in, double low, double high, double *out)
{
    rescaleToRange(in, kBeatSamples, low, high, out);
}

} // namespace halvex
