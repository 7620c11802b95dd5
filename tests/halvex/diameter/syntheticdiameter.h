#pragma once

#include <cmath>
#include <vector>

// Synthetic arterial diameter recordings (mm, times in ms) for the diameter
// analysis tests and benchmark: a systolic distension, a reflected shoulder and
// a small diastolic wave per beat, at a fixed heart rate.
namespace diametertest {

struct Wave
{
    std::vector<double> diameter;
    std::vector<double> timesMs;
};

inline Wave syntheticDiameter(double heartRate, double seconds, double sampleHz = 100.0, double meanMm = 6.5,
                              double swingMm = 0.6)
{
    Wave w;
    const double period = 60.0 / heartRate;
    const double s = std::fmin(1.0, period / 0.8); // systole shortens with the period
    const int n = int(seconds * sampleHz);
    auto gauss = [](double t, double c, double width) { return std::exp(-((t - c) / width) * ((t - c) / width)); };
    for (int i = 0; i < n; ++i) {
        const double t = i / sampleHz;
        const double tb = std::fmod(t, period);
        const double shape =
            gauss(tb, 0.12 * s, 0.05 * s) + 0.45 * gauss(tb, 0.25 * s, 0.07 * s) + 0.15 * gauss(tb, 0.42 * s, 0.06 * s);
        w.diameter.push_back(meanMm + swingMm * shape);
        w.timesMs.push_back(t * 1000.0);
    }
    return w;
}

} // namespace diametertest
