/*
 * Sharpens the shoulder of a pressure curve on its way up to the peak. It locates the shoulder
 * from the augmentation fraction, strengthens and turns selected spectrum elements, transforms
 * back, and splices the result into the original curve around that point. A last series of
 * corrections keeps the neighbouring samples rising through the shoulder. Sample and element
 * numbers count from 1 here, while the arrays passed in and out count from 0.
 */
#include "enhancement.h"

#include "fft128.h"
#include "pressurenumeric.h"

#include <cmath>

namespace halvex {
namespace {

using C = pnum::Complex;

C mul(C a, C b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
C scale(C a, double s)
{
    return {a.re * s, a.im * s};
}
C add(C a, C b)
{
    return {a.re + b.re, a.im + b.im};
}
C sub(C a, C b)
{
    return {a.re - b.re, a.im - b.im};
}

void copyUnchanged(const double *P, double *E)
{
    for (int k = 0; k < 128; ++k)
        E[k] = P[k];
}

} // namespace

void enhanceCentralCurve(const double *P0, double aix, double *E)
{
    auto P = [P0](int j) { return P0[j - 1]; }; // 1-based
    int c = 1;
    const double mx = pnum::maxIndex128(P0, &c);
    const double mn = pnum::min128(P0);
    // The shoulder lies this far below the peak: with a peak of 120, a minimum of 80 and aix 0.2,
    // L is just under 112.
    const double L = mx - std::fabs(aix) * (mx - mn) - 0.00001;
    if (!(aix > 0)) {
        copyUnchanged(P0, E);
        return;
    }
    int d = c;
    // The scan runs on to the curve's start, so the earliest upward crossing of L wins; d is
    // whichever of its two samples lies nearer to L.
    for (int j = c; j >= 2; --j) {
        if (P(j) > L && P(j - 1) <= L)
            d = std::fabs(P(j) - L) > std::fabs(P(j - 1) - L) ? j - 1 : j;
    }
    // An inflection within the first three samples leaves nothing to sharpen;
    // one so late that the reshaping would reach past the curve's end is left
    // alone as well.
    if (d <= 3 || d + 3 > 128) {
        copyUnchanged(P0, E);
        return;
    }

    double S2[256];
    fftReal128(P0, S2);
    double S1[256];
    for (int i = 0; i < 256; ++i)
        S1[i] = S2[i];
    auto S1at = [&S1](int m) { return C{S1[2 * (m - 1)], S1[2 * (m - 1) + 1]}; };
    auto S2at = [&S2](int m) { return C{S2[2 * (m - 1)], S2[2 * (m - 1) + 1]}; };
    auto setS2 = [&S2](int m, C v) {
        S2[2 * (m - 1)] = v.re;
        S2[2 * (m - 1) + 1] = v.im;
    };

    double h = 1.0;
    if (aix > 0.4)
        h = 1.7;
    else if (aix > 0.25)
        h = 1.5;
    else if (aix >= 0.1 && aix < 0.15)
        h = 0.95;
    if (P(d + 1) - P(d - 1) > 4)
        h = h + 0.7;
    int m0 = 28;
    if (d > 9) {
        m0 = 28;
    } else {
        m0 = 39 - d;
        h = h + aix;
    }
    if (aix > 0.3 && d < 11)
        m0 = m0 + 1;
    // The element to change moves down as the shoulder comes later: d = 12 gives 16, while d = 7
    // gives 32 - 7 = 25.
    const int m = m0 - d;

    double cs = 0.0, sn = 0.0;
    bool rotate = true;
    C source{0.0, 0.0};
    if (aix < 0.1) {
        // The constants are cosine and sine of one angle, here 15 degrees and below about 25.7 and
        // 36, so multiplying by them turns the phase and leaves the magnitude to gain.
        cs = 0.9659258262890683;
        sn = 0.25881904510252074;
        source = m >= 1 ? S1at(m) : C{0, 0};
    } else if (d == 12 || d == 13) {
        cs = 0.9009688679024191;
        sn = 0.4338837391175581;
        source = m >= 1 ? S2at(m) : C{0, 0};
    } else if (aix > 0.1 && c - d > 2 && d > 6) {
        cs = 0.8090169943749475;
        sn = 0.5877852522924731;
        source = m >= 1 ? S1at(m) : C{0, 0};
    } else {
        rotate = false;
    }
    // The harmonic and its double must be spectrum elements (an inflection at
    // sample 28 or later has none); without them the spectral step is skipped.
    if (rotate && m >= 1 && 2 * m <= 128) {
        const double gain = h + 0.2;
        const C nm = scale(mul(source, C{cs, sn}), gain);
        setS2(m, nm);
        const C s2m = S2at(2 * m);
        const double t2 = pnum::atan2Safe(s2m.im, s2m.re);
        const double t1 = pnum::atan2Safe(nm.im, nm.re);
        // Element 2m keeps its own magnitude, times gain, but takes the phase of the new element
        // m.
        const C v = scale(mul(mul(s2m, C{std::cos(t2), -std::sin(t2)}), C{std::cos(t1), std::sin(t1)}), gain);
        setS2(2 * m, v);
    }

    double y[256];
    ifft128(S2, y);
    // The mirrored elements were not changed along with these, so the inverse is in general
    // complex and the splice needs complex arithmetic.
    C Y[129];
    for (int k = 1; k <= 128; ++k)
        Y[k] = {y[2 * (k - 1)], y[2 * (k - 1) + 1]};
    const C Pd{P(d), 0.0};
    // Scales by P(d) / Y[d], read at each call, so the value at d becomes P(d).
    auto spliced = [&](int j) { return pnum::complexDivide(mul(Pd, Y[j]), Y[d]); };

    int N = d - 2;
    // Walking left from the shoulder, the original curve takes over at the first sample where the
    // spliced one no longer stands 0.3 above it.
    for (int j = d - 2; j >= 1; --j) {
        if (spliced(j).re < P(j) + 0.3) {
            N = j;
            break;
        }
    }
    const int spliceEnd = c - d <= 3 ? c - 2 : d + 2;
    const int restFrom = c - d <= 3 ? c - 1 : d + 3;
    for (int j = 1; j <= N; ++j)
        Y[j] = {P(j), 0.0};
    for (int j = N + 1; j <= spliceEnd; ++j)
        Y[j] = spliced(j);
    for (int j = restFrom; j <= 128; ++j)
        Y[j] = {P(j), 0.0};

    // So near the start there is no room for a splice, so the original returns with just a 1
    // percent step on each side of d.
    if (d <= 6) {
        for (int j = 1; j <= 128; ++j)
            Y[j] = {P(j), 0.0};
        Y[d - 1] = scale(Y[d], 0.99);
        Y[d + 1] = scale(Y[d], 1.01);
    }
    const double G = Y[d].re;
    // Sample d - 2 is settled before d - 1, which is interpolated from it. With G = 110 and
    // neighbours 100 and 109, the last step of 1 is under 15 percent of 10, so Y[d - 1] becomes
    // 108.
    if (Y[d - 2].re > G)
        Y[d - 2] = scale(Y[d], 0.99);
    if (0.15 * std::fabs(G - Y[d - 2].re) > std::fabs(G - Y[d - 1].re) || Y[d - 1].re >= G)
        Y[d - 1] = sub(Y[d], scale(sub(Y[d], Y[d - 2]), 0.2));
    if (G >= Y[d + 2].re - 0.3 * (Y[d + 3].re - Y[d + 2].re))
        Y[d + 2] = pnum::maxComplex(scale(Y[d + 3], 0.985), add(Y[d], C{0.5, 0.0}));
    if (0.1 * std::fabs(G - Y[d + 2].re) > std::fabs(G - Y[d + 1].re) || Y[d + 1].re <= G)
        Y[d + 1] = add(Y[d], scale(sub(Y[d + 2], Y[d]), 0.4));
    // Limits the step into d - 2 to 1.8 times the original one; beyond that the sample is placed
    // between its neighbours.
    if (Y[d - 2].re - Y[d - 3].re > 1.8 * (P(d - 2) - P(d - 3)))
        Y[d - 2] = sub(Y[d - 1], scale(sub(Y[d - 1], Y[d - 3]), 0.25));
    for (int k = 1; k <= 128; ++k)
        E[k - 1] = Y[k].re;
}

} // namespace halvex
