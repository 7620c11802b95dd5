/*
 * Splits a pressure beat into a forward and a backward wave, and reshapes the shoulder of a
 * central beat. The first routine builds a flow curve from a closed-form model, smooths and scales
 * it, takes an impedance from the ratio of the pressure and flow spectra, and combines both curves
 * into the two waves. The second locates the shoulder from the augmentation index, alters two
 * spectral bins, splices the resulting curve into the beat around that point and then corrects its
 * neighbours.
 */
#include "varanalysis.h"

#include "numeric.h"
#include "pressure/fft128.h"
#include "pressure/pressurenumeric.h"

#include <algorithm>
#include <cmath>

namespace halvex::diameter {

namespace {
constexpr double dt = 0.012;

using halvex::Complex;

Complex mul(Complex a, Complex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
Complex scale(double s, Complex a)
{
    return {s * a.re, s * a.im};
}
Complex sub(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
Complex add(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
Complex bin(const double *spec, int j)
{
    return {spec[2 * j], spec[2 * j + 1]};
}
void setBin(double *spec, int j, Complex c)
{
    spec[2 * j] = c.re;
    spec[2 * j + 1] = c.im;
}

double nanMax(const double *x, int n)
{
    int i = 0;
    return pnum::maxIndexN(x, n, &i);
}
} // namespace

double waveSeparationVar(const double p[128], const double *modelCurve, double meanPressure, double hr, double rp,
                         double ca, double forward[128], double backward[128], double *tForwardMax,
                         double *tBackwardMax, double *tBackwardStart, double *pfAmp, double *pbAmp, double *zcOut)
{
    // Model inflow over the ejection period.
    const double Te = 60.0 / (hr / (0.0064 * hr + 0.0446) + hr) - dt;
    int Ns = int(std::floor(Te / dt)) + 2;
    if (Ns % 2 == 0)
        Ns -= 1;
    Ns = std::clamp(Ns, 0, 100);
    const double V = (60.0 / hr - dt) * meanPressure / rp;
    const double s = std::sqrt((rp + 0.01) / 0.01);
    const double lambda = s / (rp * ca);
    const double D = std::exp(lambda * Te);
    const double g = rp * modelCurve[0];
    const double F = (1 - s) / D;
    const double Gc = -((1 - s) / lambda) * (1 / D - 1);
    const double I = ((1 + s) / lambda) * (D - 1);
    const double D2 = (1 + s) * D;
    // H, J and K solve three linear conditions by Cramer's rule: the model starts at g, is zero at
    // Te, and its integral from 0 to Te equals V. A term changed in one but not the others breaks
    // these conditions; the divisor of J is den with its sign reversed.
    const double den = I * F - I + Gc - Gc * D2 + Te * D2 - Te * F;
    const double H = (V * F - V + Gc * g - Te * F * g) / den;
    const double J = (D2 * V - V + I * g - Te * D2 * g) / (I - I * F - Gc + Gc * D2 - Te * D2 + Te * F);
    const double K = (D2 * V - V * F + g * I * F - Gc * D2 * g) / den;
    double model[100] = {};
    for (int i = 0; i < Ns; ++i)
        model[i] = (1 - s) * J * std::exp(-lambda * dt * i) + (1 + s) * H * std::exp(lambda * dt * i) + K;
    // backward doubles as the flow buffer, so it must not overlap p, which is still read below.
    double *f = backward;
    f[0] = 0;
    for (int i = 0; i < 100; ++i)
        f[i + 1] = model[i];
    for (int i = 101; i < 128; ++i)
        f[i] = 0;
    double dp[127];
    for (int k = 0; k < 127; ++k)
        dp[k] = p[k + 1] - p[k];
    int up = 1;
    pnum::maxIndexN(dp, 127, &up);
    const int L = std::max(2, std::min(up, 6));
    for (int k = 1; k <= 126; ++k)
        f[k] = (1 - 1.0 / L) * f[k - 1] + (1.0 / L) * f[k];
    // This second pass fades out: M falls by L/9 a step until it is 1, where f[k] passes
    // unchanged. With L = 6 that holds from k = 8 on.
    double M = L;
    for (int k = 1; k <= 126; ++k) {
        M = std::max(M - L / 9.0, 1.0);
        f[k] = (1 - 1 / M) * f[k - 1] + (1 / M) * f[k];
    }
    const double N = nanMax(f, 128), P = halvex::min128(f);
    for (int k = 0; k < 128; ++k)
        f[k] = (f[k] - P) * 100 / (N - P);

    // Characteristic impedance from the lowest ten harmonics.
    double Pp[256], Pf[256];
    halvex::fftReal128Full(p, Pp);
    halvex::fftReal128Full(f, Pf);
    double a[10];
    bool anyNaN = false;
    for (int k = 0; k < 10; ++k) {
        const Complex z = pnum::complexDivide(bin(Pp, k), bin(Pf, k));
        a[k] = halvex::hypotSafe(z.re, z.im);
        anyNaN = anyNaN || std::isnan(a[k]);
    }
    // One NaN ratio leaves the median NaN; the comparisons below then fail, zc stays 0 and Zc is
    // NaN.
    double med = halvex::getNaN();
    if (!anyNaN) {
        double w10[10];
        std::copy(a, a + 10, w10);
        int f1 = 0, l1 = 0;
        const double u = halvex::quickSelect(w10, 6, 10, &f1, &l1);
        std::copy(a, a + 10, w10);
        const double w = halvex::quickSelect(w10, 5, 10, &f1, &l1);
        med = ((u < 0) != (w < 0) || std::isinf(u)) ? (u + w) / 2 : u + (w - u) / 2;
    }
    double zsum = 0;
    int zc = 0;
    for (int k = 0; k < 10; ++k)
        if (a[k] < 3 * med) {
            zsum += a[k];
            ++zc;
        }
    const double Zc = zc > 0 ? zsum / zc : halvex::getNaN();

    // Forward must come first, because backward[k] is the same element as f[k]. Here the two waves
    // add up to p; the shift below gives that up so that forward starts at p[0].
    for (int k = 0; k < 128; ++k) {
        forward[k] = (p[k] + Zc * f[k]) / 2;
        backward[k] = (p[k] - Zc * f[k]) / 2;
    }
    const double f0 = forward[0];
    for (int k = 0; k < 128; ++k)
        forward[k] = forward[k] - f0 + p[0];
    // Fades from the measured pressure to the computed wave. With L = 2, sample 0 is p itself and
    // samples 1, 2 and 3 take 75, 50 and 25 percent of it.
    for (int k = 0; k <= L - 2; ++k)
        forward[k] = p[k];
    forward[L - 1] = 0.75 * p[L - 1] + 0.25 * forward[L - 1];
    forward[L] = 0.5 * p[L] + 0.5 * forward[L];
    forward[L + 1] = 0.25 * p[L + 1] + 0.75 * forward[L + 1];
    int jf = 1, jb = 1;
    const double Fmax = halvex::maxIndex128(forward, &jf), Bmax = halvex::maxIndex128(backward, &jb);
    *tForwardMax = (jf - 1) * dt;
    *tBackwardMax = (jb - 1) * dt;
    // A first excess at sample 20 gives 19 * 0.012 = 0.228 s, one sample before it. Without one,
    // 100 gives 1.188 s.
    int j = 100;
    for (int i = 0; i <= 100; ++i)
        if (p[i] - forward[i] > 0.05) {
            j = i;
            break;
        }
    *tBackwardStart = (j - 1) * dt;
    *pbAmp = Bmax - halvex::min128(backward);
    *pfAmp = Fmax - halvex::min128(forward);
    *zcOut = Zc;
    return *pbAmp / *pfAmp;
}

void enhanceCentralCurveVar(const double p[128], double aix, double out[128])
{
    std::copy(p, p + 128, out);
    int k = 1;
    const double pmax = halvex::maxIndex128(p, &k);
    const double pmin = halvex::min128(p);
    // With a peak of 120, a minimum of 80 and aix 0.2 the level is just under 112. The small
    // offset makes a sample lying exactly on it count as above.
    const double v = pmax - std::fabs(aix) * (pmax - pmin) - 1e-5;
    if (!(aix > 0))
        return;
    auto P = [&](int j) { return p[j - 1]; };
    int d = k;
    // A match does not end the loop, so the crossing farthest before the peak wins; of its two
    // samples the one closer to v is taken.
    for (int j = k; j >= 2; --j)
        if (P(j) > v && v >= P(j - 1))
            d = std::fabs(P(j) - v) > std::fabs(P(j - 1) - v) ? j - 1 : j;
    // Too early an inflection, or one without room for the local corrections.
    if (d <= 3 || d + 3 > 128)
        return;
    double A[256], B[256];
    halvex::fftReal128(p, A);
    std::copy(A, A + 256, B);
    double h = aix > 0.4 ? 1.7 : aix > 0.25 ? 1.5 : (aix >= 0.1 && aix < 0.15) ? 0.95 : 1.0;
    if (P(d + 1) - P(d - 1) > 4)
        h += 0.7;
    int m0 = 28;
    if (d <= 9) {
        m0 = 39 - d;
        h += aix;
    }
    if (aix > 0.3 && d < 11)
        m0 += 1;
    const int m = m0 - d;
    const double s = h + 0.2;
    // A bin outside the spectrum leaves it unchanged.
    if (m >= 1 && 2 * m <= 128) {
        // The rotation factors have unit length, so they turn the phase and leave the gain to s.
        // An unmatched case keeps the spectrum.
        bool matched = true;
        Complex rot{};
        if (aix < 0.1)
            rot = mul({0.9659258262890683, 0.25881904510252074}, bin(A, m - 1));
        else if (d == 12 || d == 13)
            rot = mul({0.9009688679024191, 0.4338837391175581}, bin(B, m - 1));
        else if (aix > 0.1 && k - d > 2 && d > 6)
            rot = mul({0.8090169943749475, 0.5877852522924731}, bin(A, m - 1));
        else
            matched = false;
        if (matched) {
            setBin(B, m - 1, scale(s, rot));
            const Complex bm = bin(B, m - 1), b2 = bin(B, 2 * m - 1);
            // phi gives the second bin the phase of the first. The mirrored bins are not changed
            // to match, so the inverse transform is complex in general, and only its real part
            // reaches the output.
            const double phi = halvex::atan2Safe(bm.im, bm.re) - halvex::atan2Safe(b2.im, b2.re);
            setBin(B, 2 * m - 1, mul(scale(s, b2), {std::cos(phi), std::sin(phi)}));
        }
    }
    double y[256];
    halvex::ifft128(B, y);
    auto Yf = [&](int j) { return Complex{y[2 * (j - 1)], y[2 * (j - 1) + 1]}; };
    const Complex yd = Yf(d);
    auto spliced = [&](int j) { return pnum::complexDivide(scale(P(d), Yf(j)), yd); };
    int n = d - 3;
    // Walks back from d - 2 to the first sample where the new curve is less than 0.3 above the
    // old; the splice starts just after it, or at d - 1 if none qualifies.
    for (int i = 0; i <= d - 3; ++i) {
        const int j = d - 2 - i;
        if (spliced(j).re < P(j) + 0.3) {
            n = d - 3 - i;
            break;
        }
    }
    Complex Y[129];
    for (int j = 1; j <= 128; ++j)
        Y[j] = {P(j), 0.0};
    const int spliceEnd = k - d <= 3 ? k - 2 : d + 2;
    for (int j = n + 2; j <= spliceEnd; ++j)
        Y[j] = spliced(j);
    if (d <= 6) {
        for (int j = 1; j <= 128; ++j)
            Y[j] = {P(j), 0.0};
        Y[d - 1] = scale(0.99, Y[d]);
        Y[d + 1] = scale(1.01, Y[d]);
    }
    const double H = Y[d].re;
    if (Y[d - 2].re > H)
        Y[d - 2] = scale(0.99, Y[d]);
    const double I = Y[d - 2].re, J = Y[d - 1].re;
    // With 90, 99 and 100 at d - 2, d - 1 and d, 1.5 exceeds 1, so d - 1 becomes 98. Later
    // corrections read earlier results, so their order matters.
    if (0.15 * std::fabs(H - I) > std::fabs(H - J) || J >= H)
        Y[d - 1] = sub(Y[d], scale(0.2, sub(Y[d], Y[d - 2])));
    const double Mv = Y[d + 2].re, Lv = Y[d + 3].re;
    if (H >= Mv - 0.3 * (Lv - Mv))
        Y[d + 2] = halvex::maxComplex(scale(0.985, Y[d + 3]), {H + 0.5, Y[d].im});
    const double Vv = Y[d + 2].re, Wv = Y[d + 1].re;
    if (0.1 * std::fabs(H - Vv) > std::fabs(H - Wv) || H >= Wv)
        Y[d + 1] = add(Y[d], scale(0.4, sub(Y[d + 2], Y[d])));
    const double X = Y[d - 3].re;
    if (Y[d - 2].re - X > 1.8 * (P(d - 2) - P(d - 3)))
        Y[d - 2] = sub(Y[d - 1], scale(0.25, sub(Y[d - 1], Y[d - 3])));
    for (int j = 1; j <= 128; ++j)
        out[j - 1] = Y[j].re;
}

} // namespace halvex::diameter
