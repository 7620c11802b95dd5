/*
 * Transforms 128 real samples to a full complex spectrum and complex spectra back to 128 values.
 * The forward path packs the samples into 64 complex values, runs a 64-point transform in
 * bit-reversed order and then separates the result into 128 elements. The inverse works directly
 * on 128 points and carries the whole scaling. Both draw their factors from one table set, built
 * on first use and constant afterwards.
 */
#include "fft128.h"

#include <cmath>

namespace halvex {
namespace {

struct Tables
{
    double cos64[32];
    double msin64[32];
    double cos128[65];
    double sin128[65];
    int rev6[64];
    double aRe[64], aIm[64], bRe[64], bIm[64];

    Tables()
    {
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < 32; ++k) {
            cos64[k] = std::cos(2.0 * pi * k / 64.0);
            msin64[k] = -std::sin(2.0 * pi * k / 64.0);
        }
        for (int k = 0; k <= 64; ++k) {
            cos128[k] = std::cos(2.0 * pi * k / 128.0);
            sin128[k] = std::sin(2.0 * pi * k / 128.0);
        }
        for (int m = 0; m < 64; ++m) {
            int r = 0;
            // Reverses the six index bits, so 1 goes to 32 and 6 goes to 24.
            for (int b = 0; b < 6; ++b)
                if (m & (1 << b))
                    r |= 1 << (5 - b);
            rev6[m] = r;
        }
        for (int k = 0; k < 64; ++k) {
            const double t = 2.0 * pi * k / 128.0;
            // These are 1 - i * w and 1 + i * w with w = exp(-i * t), the weights that separate
            // the even and odd samples after the packed transform.
            aRe[k] = 1.0 - std::sin(t);
            aIm[k] = -std::cos(t);
            bRe[k] = 1.0 + std::sin(t);
            bIm[k] = std::cos(t);
        }
    }
};

const Tables &tables()
{
    // A function-local static is built once, even when several threads arrive first together.
    static const Tables t;
    return t;
}

// Radix-2 decimation-in-time butterflies over 64 values already in bit-reversed order.
void butterflies64(double *z)
{
    const Tables &t = tables();
    for (int s = 1; s < 64; s *= 2) {
        for (int j = 0; j < s; ++j) {
            // Spreads the table over the current block size: for s = 4 and j = 1, m is 8, an
            // eighth of a turn, matching blocks of 2 * s = 8 points.
            const int m = j * 32 / s;
            const double wr = t.cos64[m];
            const double wi = t.msin64[m];
            for (int a = j; a < 64; a += 2 * s) {
                const int b = a + s;
                const double vr = z[2 * b] * wr - z[2 * b + 1] * wi;
                const double vi = z[2 * b] * wi + z[2 * b + 1] * wr;
                const double ur = z[2 * a], ui = z[2 * a + 1];
                z[2 * a] = ur + vr;
                z[2 * a + 1] = ui + vi;
                z[2 * b] = ur - vr;
                z[2 * b + 1] = ui - vi;
            }
        }
    }
}

void forwardReal(const double *x, int n, double *out)
{
    const Tables &t = tables();
    for (int i = 0; i < 256; ++i)
        out[i] = 0.0;
    // Even samples become real parts and odd samples imaginary parts, which halves the transform
    // length. Positions from n on count as zero, so fftReal128 ignores the last three of 128
    // samples.
    for (int m = 0; m < 64; ++m) {
        const int i0 = 2 * m, i1 = 2 * m + 1;
        const double re = i0 < n ? x[i0] : 0.0;
        const double im = i1 < n ? x[i1] : 0.0;
        out[2 * t.rev6[m]] = re;
        out[2 * t.rev6[m] + 1] = im;
    }
    butterflies64(out);
    fftRealPostprocess128(out);
}

} // namespace

void fftRealPostprocess128(double *X)
{
    const Tables &t = tables();
    // The copy is needed because elements k and 64 - k are both read after the first of them has
    // been overwritten.
    double Z[128];
    for (int i = 0; i < 128; ++i)
        Z[i] = X[i];
    auto mulHalf = [](double ar, double ai, double br, double bi, double cr, double ci, double dr, double di,
                      double *outRe, double *outIm) {
        // 0.5 * (a*b + c*d)
        *outRe = 0.5 * ((ar * br - ai * bi) + (cr * dr - ci * di));
        *outIm = 0.5 * ((ar * bi + ai * br) + (cr * di + ci * dr));
    };
    // The packed element 0 holds the sum of the even samples as its real part and of the odd ones
    // as its imaginary part; their sum is element 0 and their difference element 64.
    X[0] = Z[0] + Z[1];
    X[1] = 0.0;
    X[128] = Z[0] - Z[1];
    X[129] = 0.0;
    // Each pass fills four elements: k, 64 - k, k + 64 and 128 - k. Elements 0, 32, 64 and 96 pair
    // with themselves and are set outside the loop.
    for (int k = 1; k < 32; ++k) {
        const int q = 64 - k;
        const double zkr = Z[2 * k], zki = Z[2 * k + 1];
        const double zqr = Z[2 * q], zqi = Z[2 * q + 1];
        // X[k], X[64-k]
        mulHalf(zkr, zki, t.aRe[k], t.aIm[k], zqr, -zqi, t.bRe[k], t.bIm[k], &X[2 * k], &X[2 * k + 1]);
        mulHalf(zqr, zqi, t.aRe[q], t.aIm[q], zkr, -zki, t.bRe[q], t.bIm[q], &X[2 * q], &X[2 * q + 1]);
        // X[k+64], X[128-k]: roles of A and B exchanged
        mulHalf(zkr, zki, t.bRe[k], t.bIm[k], zqr, -zqi, t.aRe[k], t.aIm[k], &X[2 * (k + 64)], &X[2 * (k + 64) + 1]);
        mulHalf(zqr, zqi, t.bRe[q], t.bIm[q], zkr, -zki, t.aRe[q], t.aIm[q], &X[2 * (128 - k)], &X[2 * (128 - k) + 1]);
    }
    // At k = 32 the first weight is 0 and the second is 2, so element 32 is just the conjugate of
    // the packed value and element 96 the value itself.
    X[64] = Z[64];
    X[65] = -Z[65];
    X[192] = Z[64];
    X[193] = Z[65];
}

void fftReal128(const double *x125, double *out)
{
    forwardReal(x125, 125, out);
}
void fftReal128Full(const double *x128, double *out)
{
    forwardReal(x128, 128, out);
}

// The input and output arrays must be different, since the reordering writes out before all of in
// has been read. The output is complex; callers wanting a real curve take the even positions.
void ifft128(const double *in, double *out)
{
    const Tables &t = tables();
    // Incremental reversed counter over 7 bits.
    int r = 0;
    for (int i = 0; i < 128; ++i) {
        out[2 * r] = in[2 * i];
        out[2 * r + 1] = in[2 * i + 1];
        // Adds 1 from the top bit downwards, so r runs 0, 64, 32, 96 and so on. After the last
        // value bit reaches 0, which ends the carry loop.
        int bit = 64;
        while (r & bit) {
            r ^= bit;
            bit >>= 1;
        }
        r |= bit;
    }
    for (int s = 1; s < 128; s *= 2) {
        for (int j = 0; j < s; ++j) {
            const int m = j * 64 / s;
            const double wr = t.cos128[m];
            // A positive sine, unlike the negated one in the forward table, makes this the inverse
            // direction.
            const double wi = t.sin128[m];
            for (int a = j; a < 128; a += 2 * s) {
                const int b = a + s;
                const double vr = out[2 * b] * wr - out[2 * b + 1] * wi;
                const double vi = out[2 * b] * wi + out[2 * b + 1] * wr;
                const double ur = out[2 * a], ui = out[2 * a + 1];
                out[2 * a] = ur + vr;
                out[2 * a + 1] = ui + vi;
                out[2 * b] = ur - vr;
                out[2 * b + 1] = ui - vi;
            }
        }
    }
    // The factor is 1 / 128, so a forward transform followed by this one returns the original
    // samples.
    for (int i = 0; i < 256; ++i)
        out[i] *= 0.0078125;
}

} // namespace halvex
