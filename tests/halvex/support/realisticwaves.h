#pragma once

// Realistic arterial waves for the solver's sweep tests: built in the time
// domain beat by beat, unlike the networks' own training generators (which
// work in the frequency domain), with their own shapes, parameters and seeds.
//
// A peripheral (radial) beat: a gamma-shaped upstroke reaching its peak 80 to
// 150 ms after the foot (shorter at faster rates), a late-systolic reflected
// shoulder, a dicrotic notch at the end of ejection (ejection time falling
// with heart rate), a dicrotic wave and an exponential diastolic run-off that
// carries into the next beat, so no stretch of the wave is flat. The carotid
// beat is the same build with the shoulder nearer the peak and no
// amplification of the peak. Noisy waves add 0.5 mmHg of white noise and a
// 2 mmHg slow wander (respiration).

#include <cmath>
#include <cstdint>
#include <vector>

namespace realwave {

struct Level
{
    double sbp;
    double dbp;
    double age;
};

inline const Level kLevels[3] = {{110, 70, 30}, {125, 78, 50}, {150, 90, 68}};

class Noise
{
public:
    explicit Noise(uint64_t seed) : m_s(seed * 0x2545F4914F6CDD1Dull + 0x1234567ull) {}
    double uniform()
    {
        m_s = m_s * 6364136223846793005ull + 1442695040888963407ull;
        return double((m_s >> 11) + 1) / 9007199254740994.0;
    }
    double gauss()
    {
        const double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t m_s;
};

struct BeatShape
{
    double rise;      // foot to peak, s
    double sharpness; // gamma exponent of the upstroke
    double shoulderAt, shoulderWidth, shoulder;
    double notchAt, notchDepth;
    double dicroticAt, dicrotic;
    double runoff, tau; // diastolic run-off level and decay time, s
};

// `carotid` chooses the central (carotid) form; `level` 0..2 ages the wall:
// a stiffer wall brings the reflected wave earlier and larger.
inline BeatShape beatShape(double heartRate, int level, bool carotid)
{
    const double f = (std::fmin(std::fmax(heartRate, 45.0), 140.0) - 45.0) / 95.0;
    BeatShape s;
    s.rise = 0.150 - 0.070 * f;
    s.sharpness = 3.0 + 0.4 * level;
    const double ejection = std::fmax(0.17, 0.413 - 0.0017 * heartRate); // a published regression of ejection time
    const double lag = (carotid ? 0.085 : 0.125) - 0.018 * level;
    s.shoulderAt = std::fmin(s.rise + lag * (1.0 - 0.45 * f), ejection - 0.035);
    s.shoulderWidth = 0.055 - 0.015 * f;
    s.shoulder = (carotid ? 0.55 : 0.48) + 0.12 * level;
    s.notchAt = ejection;
    s.notchDepth = 0.10;
    s.dicroticAt = ejection + 0.045;
    s.dicrotic = 0.16;
    s.runoff = 0.55;
    s.tau = 1.1 + 0.25 * level;
    return s;
}

// One beat's contribution at time t after its foot (t may be negative).
inline double beatValue(const BeatShape &s, double t)
{
    if (t <= 0)
        return 0.0;
    auto g = [t](double c, double w) { return std::exp(-0.5 * ((t - c) / w) * ((t - c) / w)); };
    const double x = t / s.rise;
    const double up = std::pow(x, s.sharpness) * std::exp(s.sharpness * (1.0 - x));
    // Run-off: rises with ejection and decays exponentially through diastole.
    const double on = 1.0 / (1.0 + std::exp(-(t - s.rise) / 0.03));
    const double runoff = s.runoff * on * std::exp(-std::fmax(t - s.rise, 0.0) / s.tau);
    return up + s.shoulder * g(s.shoulderAt, s.shoulderWidth) - s.notchDepth * g(s.notchAt, 0.018)
           + s.dicrotic * g(s.dicroticAt, 0.035) + runoff;
}

// Pressure at time t (s) of a wave whose beats start at multiples of the
// period after `t0`; normalised by `lo`/`hi` of the clean beat.
struct Wave
{
    double heartRate;
    BeatShape shape;
    double lo = 0, hi = 1;

    Wave(double rate, int level, bool carotid) : heartRate(rate), shape(beatShape(rate, level, carotid))
    {
        lo = 1e300;
        hi = -1e300;
        const double T = 60.0 / rate;
        for (int i = 0; i < 2000; ++i) {
            const double v = raw(40 * T + T * i / 2000.0);
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
    }
    double raw(double t) const
    {
        const double T = 60.0 / heartRate;
        double v = 0.0;
        const int last = int(std::floor(t / T));
        for (int k = last; k >= last - 40; --k)
            v += beatValue(shape, t - k * T);
        return v;
    }
    // 0 at the foot, 1 at the peak.
    double unit(double t) const { return (raw(t) - lo) / (hi - lo); }
};

// The 1000 samples (100 Hz) of a pressure request, mmHg.
inline std::vector<double> pressureSignal(double heartRate, int level, bool noisy)
{
    const Level &L = kLevels[level];
    const Wave w(heartRate, level, false);
    Noise n(uint64_t(heartRate * 10) * 7 + uint64_t(level) * 3 + (noisy ? 1 : 0));
    const double phase = 6.283185307179586 * n.uniform();
    const double offset = 0.29 * 60.0 / heartRate; // the record starts mid-beat
    std::vector<double> s(1000);
    for (int i = 0; i < 1000; ++i) {
        const double t = i * 0.01;
        double v = L.dbp + (L.sbp - L.dbp) * w.unit(t + offset + 40 * 60.0 / heartRate);
        if (noisy)
            v += 0.5 * n.gauss() + 2.0 * std::sin(6.283185307179586 * 0.23 * t + phase);
        s[size_t(i)] = v;
    }
    return s;
}

struct DiameterWave
{
    std::vector<double> diameter; // mm
    std::vector<double> timesMs;
};

// A carotid diameter recording: the carotid pressure wave through an
// exponential pressure-area law, P = Pd exp(beta (A / Ad - 1)).
inline DiameterWave diameterSignal(double heartRate, int level, bool noisy, double fps, double seconds = 30.0)
{
    const Level &L = kLevels[level];
    const Wave w(heartRate, level, true);
    Noise n(uint64_t(heartRate * 10) * 11 + uint64_t(level) * 5 + (noisy ? 1 : 0) + uint64_t(fps));
    const double phase = 6.283185307179586 * n.uniform();
    const double beta = 3.6 + 0.8 * level, dd = 6.4 + 0.4 * level;
    const double offset = 0.41 * 60.0 / heartRate;
    DiameterWave d;
    const int count = int(seconds * fps);
    for (int i = 0; i < count; ++i) {
        const double t = i / fps;
        double p = L.dbp + (L.sbp - L.dbp) * w.unit(t + offset + 40 * 60.0 / heartRate);
        if (noisy)
            p += 0.5 * n.gauss() + 2.0 * std::sin(6.283185307179586 * 0.23 * t + phase);
        const double area = 1.0 + std::log(p / L.dbp) / beta;
        d.diameter.push_back(dd * std::sqrt(area));
        d.timesMs.push_back(t * 1000.0);
    }
    return d;
}

// The rates the sweep visits: 45 to 140 per minute in steps of 5.
inline std::vector<double> sweepRates()
{
    std::vector<double> r;
    for (int hr = 45; hr <= 140; hr += 5)
        r.push_back(hr);
    return r;
}

// Tolerance of a reported heart rate: 1 per minute, or one step of the 12 ms
// beat grid around the true rate when that is wider.
inline double rateTolerance(double heartRate)
{
    const double m = 60.0 / (heartRate * 0.012);
    return std::fmax(1.0, 60.0 / (std::floor(m) * 0.012) - 60.0 / (std::ceil(m + 1e-9) * 0.012));
}

} // namespace realwave
