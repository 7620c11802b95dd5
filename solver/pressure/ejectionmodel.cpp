/*
 * Fits a three-term exponential pressure model of the ejection phase to a measured curve and
 * derives a resistance, a volume and the returned constant ca. The constructor solves the model
 * for one pair a, b. The fit scans a grid of such pairs and compares the area under model and
 * curve. Pressures, heart rate and augmentation then choose a band, which decides which of the
 * grid results are used.
 */
#include "arterialmodel.h"

#include "pressurenumeric.h"

#include <cmath>

namespace halvex {

int EjectionModel::ejectionSamples(double hr)
{
    const double tej = 60.0 / (hr / (0.0064 * hr + 0.0446) + hr) - 0.012;
    // The count is made odd because the 1-4-1 integration needs an even number of intervals. At a
    // rate of 70, tej / 0.012 is about 22.6, giving 24 and then 23.
    int n = pnum::toIntSat(std::floor(tej / 0.012)) + 2;
    if (n % 2 == 0)
        n -= 1;
    // Every array of the model holds 100 samples; a rate outside the accepted
    // range cannot reach past them.
    if (n > 99)
        n = 99;
    if (n < 3)
        n = 3;
    return n;
}

EjectionModel::EjectionModel(double a, double b, double x0, double meanPressure, double hr)
{
    T = 60.0 / hr - 0.012;
    tej = 60.0 / (hr / (0.0064 * hr + 0.0446) + hr) - 0.012;
    n = ejectionSamples(hr);
    s = std::sqrt((a + 0.01) / 0.01);
    lambda = s / (a * b);
    const double E = std::exp(lambda * tej);
    const double Q = (meanPressure / a) * T;
    const double X = x0 * a;
    const double Pp = (s + 1.0) / lambda * (E - 1.0);
    const double Qm = -(1.0 - s) / lambda * (1.0 / E - 1.0);
    const double Rr = Pp * (1.0 - s) / E;
    const double Sr = Qm * (s + 1.0) * E;
    const double U = tej * (s + 1.0) * E;
    const double V = tej * (1.0 - s) / E;
    const double D = Rr - Pp + Qm - Sr + U - V;
    // The constants meet three conditions: C0 + C1 + C2 = x0 * a, so the model starts at x0; (s +
    // 1) * E * C1 + (1 - s) / E * C2 + C0 = 0 at the end of ejection; and that expression,
    // integrated from 0 to tej, equals Q. C2 is divided by -D, which is why its terms have
    // opposite signs.
    C1 = ((1.0 - s) / E * Q - Q + Qm * X - V * X) / D;
    C0 = ((s + 1.0) * E * Q - (1.0 - s) / E * Q + Rr * X - Sr * X) / D;
    C2 = ((s + 1.0) * E * Q - Q + Pp * X - U * X) / (Pp - Rr - Qm + Sr - U + V);
}

double fitEjectionModel(const double *wk, double sbp, double dbp, double aix, double meanPressure, double hr,
                        double *svOut, double *rpOut)
{
    const double x0 = wk[0];
    const double PP = sbp - dbp;
    const int n = EjectionModel::ejectionSamples(hr);
    auto W = [wk](int k) { return wk[k - 1]; }; // 1-based
    double Sx = W(1) + 4.0 * W(3) + W(4);
    // Reads up to W(n + 1), so with n at its limit of 99 the curve must hold 100 samples.
    for (int k = 3; k <= n - 1; k += 2)
        Sx += W(k + 1) + 4.0 * W(k + 2) + W(k + 3);
    Sx *= 0.004;

    auto error = [&](double a, double b) {
        const EjectionModel m(a, b, x0, meanPressure, hr);
        double M[100];
        for (int t = 0; t < m.n; ++t)
            M[t] = (m.C2 * std::exp(-m.lambda * 0.012 * t) + m.C1 * std::exp(m.lambda * 0.012 * t) + m.C0) / a;
        double sm = 0.0;
        // Simpson's rule; the factor 0.004 below is the 0.012 s step divided by 3.
        for (int t = 1; t <= m.n - 2; t += 2)
            sm += M[t - 1] + 4.0 * M[t] + M[t + 1];
        return std::fabs(0.004 * sm - Sx);
    };

    double err[41];
    int best[41];
    double rp = 0.8;
    int start = 0, end = 141;
    for (int j = 0; j <= 40; ++j) {
        const double b = 0.8 + 0.05 * j;
        for (int i = start; i < end; ++i) {
            const double e = error(0.8 + 0.01 * i, b);
            if (i == start || e < err[j]) {
                err[j] = e;
                // Packs both grid positions into one number counted from 1: i is the remainder by
                // 141 and j the quotient, once 1 is subtracted.
                best[j] = 141 * j + i + 1;
            }
        }
        const int col = ((best[j] - 1) % 141 + 141) % 141;
        const double aStar = 0.8 + 0.01 * col;
        // The next row searches only about 15 values around this row's best a, from 0.1 below to
        // 0.05 above, shifted inward at the grid's ends. Each err[j] after the first is therefore
        // the minimum of its window, not of the full row.
        start = static_cast<int>(std::floor((aStar - 0.9) / 0.01));
        end = static_cast<int>(std::floor((aStar - 0.75) / 0.01));
        if (start < 0) {
            start = 0;
            end = 15;
        } else if (end > 141) {
            start = 126;
            end = 141;
        }
        if (aStar > rp)
            rp = aStar;
    }

    int base = 0;
    const bool midRate = hr >= 65 && hr <= 75;
    if (x0 < 70)
        base = midRate ? -1 : 0;
    else if (x0 >= 70 && x0 <= 80)
        base = midRate ? 0 : 1;
    else
        base = midRate ? 1 : 2;
    // Refers the augmentation to a rate of 75, at 0.005 per beat: 0.25 at a rate of 65 becomes
    // 0.20.
    const double wc = aix - ((75.0 - hr) * 0.5) / 100.0;
    const int c = wc < 0.1 ? base : base + 1;
    int e = c;
    if (wc >= 0.2 && c != 3)
        e = c + 1;
    if (x0 >= 95 && e != 3)
        e = e + 1;
    if (PP > 60 && hr < 70)
        e = 3;
    if (sbp < 120 && dbp <= 75 && wc < 0.15)
        e = e - 1;
    // For x0 65, rate 90, aix 0.05 and pressures 110 over 65, base is 0, wc is 0.125 and c is 1;
    // the low pressures make e 0 and the fast rate makes band -1.
    const int band = hr > 85 ? e - 1 : e;

    double ca = 0.8;
    if (band == 2) {
        ca = 0.8;
    } else if (band == 3) {
        if (x0 > 85)
            rp = rp + (x0 - 85.0) / 100.0;
        if (PP > 60 && hr < 70)
            rp = rp + (PP - 40.0) / 100.0;
        ca = 0.8;
    } else {
        int r0 = 2, r1 = 11;
        switch (band) {
        case -3:
            r0 = 31;
            r1 = 40;
            break;
        case -2:
            r0 = 21;
            r1 = 40;
            break;
        case -1:
            r0 = 11;
            r1 = 31;
            break;
        case 0:
            r0 = 2;
            r1 = 21;
            break;
        default: break;
        }
        int pick = -1;
        // Rows count from 1, so 11 to 31 mean b from 1.3 to 2.3. The smallest error below 1 wins;
        // if there is none, both results fall back to 0.8.
        for (int r = r0; r <= r1; ++r) {
            const int j = r - 1;
            if (err[j] < 1.0 && (pick < 0 || err[j] < err[pick]))
                pick = j;
        }
        const int L0 = pick >= 0 ? best[pick] - 1 : 0;
        rp = 0.8 + 0.01 * (L0 % 141);
        ca = 0.8 + 0.05 * (L0 / 141);
    }
    *rpOut = rp;
    *svOut = (meanPressure / rp) * (60.0 / hr - 0.012);
    return ca;
}

} // namespace halvex
