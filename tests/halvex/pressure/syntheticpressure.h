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

inline double pressureShape(double t, double period)
{
    auto g = [](double t, double mu, double s) { return std::exp(-(t - mu) * (t - mu) / (2 * s * s)); };
    double v = 0.0;
    for (int k = -3; k <= 30; ++k) {
        const double tau = t - k * period;
        v += g(tau, 0.12, 0.045) + 0.45 * g(tau, 0.34, 0.07);
    }
    return v;
}

inline void syntheticPressure(double heartRate, double *out1000, double ramp = 0.0)
{
    for (int i = 0; i < 1000; ++i)
        out1000[i] = 2000.0 + 800.0 * pressureShape(i * 0.01 + 0.37, 60.0 / heartRate) + ramp * i * 0.01;
}

// One beat of the same model as the analysis cuts it: 100 samples of 12 ms from
// the foot (its lowest point), foot at dbp, peak at sbp, the next foot's level
// after one period.
inline void syntheticBeat(double heartRate, double dbp, double sbp, double *beat100)
{
    const double T = 60.0 / heartRate;
    double mn = 1e300, mx = -1e300, tFoot = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const double t = T * i / 1000.0 + 10.0 * T;
        const double v = pressureShape(t, T);
        if (v < mn) {
            mn = v;
            tFoot = t;
        }
        mx = v > mx ? v : mx;
    }
    for (int k = 0; k < 100; ++k) {
        const double t = k * 0.012 < T ? k * 0.012 : T;
        beat100[k] = dbp + (sbp - dbp) * (pressureShape(tFoot + t, T) - mn) / (mx - mn);
    }
}

} // namespace vdxtest
