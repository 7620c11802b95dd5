/*
 * Fits the resistance R and time constant tau of a Windkessel model to a beat by trying a grid of
 * values. A triangular inflow is built from the heart rate and scaled to a fixed area, then drives
 * the simulation for each candidate. The curve with the smallest error is written to out; a
 * rejected input returns 0 and leaves out all zero.
 */
#include "arterialmodel.h"

#include "pressurenumeric.h"

#include <cmath>

namespace halvex {
namespace {

void simulate(const double *q, double R, double tau, double beat1, double *out)
{
    double P = 0.0;
    for (int t = 0; t < 100; ++t) {
        // One explicit Euler step of 0.012; P starts at zero and beat1 is added only on output.
        P = (R / tau * q[t] - P / tau) * 0.012 + P;
        out[t] = beat1 + P; // out position t + 1 (1-based)
    }
    out[100] = P;
}

} // namespace

int fitWindkessel(const double *beat, double crossIndex, double peakPressure, double aix, double hr, double *out)
{
    for (int i = 0; i < 101; ++i)
        out[i] = 0.0;
    // For hr = 60, tej is about 0.300, which gives N = 25 and pk = 7.
    const double tej = 60.0 / (hr / (0.0064 * hr + 0.0446) + hr);
    const int N = pnum::toIntSat(std::floor(tej / 0.012));
    const int pk = pnum::toIntSat(std::floor((tej / 3.0) / 0.012)) - 1;
    const int mode = aix > 0 ? 2 : (aix == 0 ? 3 : 1);
    const int ipk = mode == 3 ? pk + 1 : pk;
    // The inflow triangle must lie inside the 100 samples and have a peak;
    // otherwise there is no stroke to scale (and the scaling would not end).
    if (N < 2 || N > 100 || pk < 1 || ipk >= N)
        return 0;

    double q[100] = {};
    for (int t = 1; t < 100; ++t) {
        // The ramp climbs by 100 per sample and then falls to zero at N: with N = 25 and pk = 7,
        // from 700 at sample 7 by about 38.9 each.
        if (t < ipk)
            q[t] = 100.0 * t;
        else if (t <= N - 1)
            q[t] = (N - t) * (100.0 * pk / (N - pk));
    }
    auto sv = [&]() { return N * q[ipk] * 0.012 * 0.5; };
    while (sv() < 70) {
        for (int t = 1; t <= N - 1; ++t)
            q[t] *= 1.1;
    }
    // Growing must come first: its 10 % steps can overshoot to nearly 77, and the 1 % steps then
    // bring the area to between 69.3 and 70.
    while (sv() > 70) {
        for (int t = 1; t <= N - 1; ++t)
            q[t] *= 0.99;
    }

    int idx = 1;
    pnum::maxIndex100(beat, &idx);
    const double beat1 = beat[0];
    double sim[101];
    double bestErr = 100000.0, bestR = 0.05, bestTau = 0.03;
    if (mode == 3) {
        const double tau = tej / 10.0;
        bestTau = tau;
        for (int i = 0; i < 300; ++i) {
            const double R = 0.02 + 0.001 * i;
            simulate(q, R, tau, beat1, sim);
            double m = 0.0;
            for (int k = 0; k < N; ++k)
                if (sim[k] > m)
                    m = sim[k];
            const double err = std::fabs(peakPressure - m);
            if (err < bestErr) {
                bestErr = err;
                bestR = R;
            }
        }
    } else {
        // Written as a negation so that a NaN crossIndex is rejected too.
        if (mode == 2 && !(crossIndex >= 2.0))
            return 0;
        const int k = mode == 1 ? idx : pnum::toIntSat(crossIndex);
        // The three target samples k - 1, k, k + 1 must lie inside the beat.
        if (k < 2 || k > 99)
            return 0;
        for (int j = 0; j <= 20; ++j) {
            const double tau = 0.01 + 0.005 * j;
            for (int i = 0; i <= 60; ++i) {
                const double R = 0.02 + 0.005 * i;
                simulate(q, R, tau, beat1, sim);
                double err = 0.0;
                for (int m = k - 1; m <= k + 1; ++m) {
                    // The error is relative to the simulated value, and m is 1-based, hence the m
                    // - 1.
                    const double r = (sim[m - 1] - beat[m - 1]) / sim[m - 1];
                    err += r * r;
                }
                if (err < bestErr) {
                    bestErr = err;
                    bestR = R;
                    bestTau = tau;
                }
            }
        }
    }
    // sim holds the last candidate tried, so the best pair is simulated once more.
    simulate(q, bestR, bestTau, beat1, out);
    return 1;
}

} // namespace halvex
