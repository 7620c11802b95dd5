#pragma once

// Series of a made-up FMD protocol at 25 frames per second: a flat baseline
// diameter, a dilated plateau with one or two single-frame peaks, and a
// recovery plateau over the last 30 s.

#include "vdxfmddocumentfmd.h"
#include "vdxfmddocumentgtn.h"
#include "fmdreport.h"

#include <cmath>

namespace fmdtest {

constexpr double kFps = 25;
constexpr double kMissing = VDXModel::kNullValue;

inline int frame(double seconds)
{
    return int(std::lround(seconds * kFps));
}

// `n` samples of `value`.
inline void fill(VDXGraphValues &s, int n, double value)
{
    s.clear();
    s.setFps(kFps);
    for (int i = 0; i < n; ++i)
        s.append(value);
}

// Writes `value` into the frames of [from, to] (seconds, both included).
inline void put(VDXGraphValues &s, double from, double to, double value)
{
    for (int i = frame(from); i <= frame(to); ++i)
        s.insert(value, i);
}

struct Protocol
{
    double b = 60, i = 60, v = 300;
    double base = 4.00, plateau = 4.10, peak = 4.28, late = 4.40, recovery = 4.05;
    double peakAt = 60;     // s after the start of vasodilation
    double lateAt = 200;    // a higher peak the FMD document must not see after 120 s
    int validBaseline = -1; // valid baseline samples, -1: all of them

    double start() const { return b + i; }
    double end() const { return b + i + v; }

    VDXGraphValues meanSeries() const
    {
        VDXGraphValues s;
        fill(s, frame(end()) + 1, plateau);
        put(s, 0, start(), base);
        if (v > 0) {
            put(s, std::max(start(), end() - 30), end(), recovery);
            if (peakAt <= v)
                put(s, start() + peakAt, start() + peakAt, peak);
            if (lateAt <= v)
                put(s, start() + lateAt, start() + lateAt, late);
        }
        if (validBaseline >= 0)
            for (int k = validBaseline; k <= frame(b); ++k)
                s.insert(kMissing, k);
        return s;
    }

    template<class Doc>
    void apply(Doc &doc) const
    {
        VDXGraphValues mean = meanSeries();
        doc.setMeanDiameter(mean);
        doc.setInstantDiameter(mean);
        doc.setBaselineDuration(b);
        doc.setVasodilationDuration(v);
    }
};

} // namespace fmdtest
