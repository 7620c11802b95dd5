#pragma once

#include <cmath>

// Synthetic radial pressure signal for the pressure-analysis tests and the
// benchmark. Model: every beat (period 60 / heartRate s) adds a systolic wave,
// a Gaussian of width 45 ms peaking 120 ms after the beat's start, and a
// reflected wave of 0.45 times its height, width 70 ms, peaking at 340 ms; the
// beats overlap, so each one's tail becomes the next one's diastolic decay.
// Samples are 100 Hz, 10 s, in the sensor's raw units 2000 + 800 * pressure
// shape. `ramp` adds a slow drift (units per second).
namespace vdxtest {

inline void syntheticPressure(double heartRate, double *out1000, double ramp = 0.0)
{
    const double T = 60.0 / heartRate;
    auto g = [](double t, double mu, double s) { return std::exp(-(t - mu) * (t - mu) / (2 * s * s)); };
    for (int i = 0; i < 1000; ++i) {
        const double t = i * 0.01 + 0.37;
        double v = 0.0;
        for (int k = -3; k <= 30; ++k) {
            const double tau = t - k * T;
            v += g(tau, 0.12, 0.045) + 0.45 * g(tau, 0.34, 0.07);
        }
        out1000[i] = 2000.0 + 800.0 * v + ramp * i * 0.01;
    }
}

} // namespace vdxtest
