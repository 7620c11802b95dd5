#pragma once

#include <algorithm>

// The solver's one result record: a flat array of 469 doubles filled in place by
// both analyses. Every element an analysis does not compute reads -1.
namespace halvex {

inline constexpr int kSolverResultSize = 469;
inline constexpr int kCurveLength = 150; // samples of each curve, 0.01 s apart

namespace ResultIndex {
enum : int {
    Hr = 0,
    Sv = 1,
    Ca = 2,
    Rp = 3,
    Aix = 4,
    CDBP = 5,
    CSBP = 6,
    IBP = 7,
    TCSBP = 8,
    TIBP = 9,
    CCurve = 10, // 150 samples
    ErrorCode = 160,
    Quality = 161,
    RefMag = 162,
    CForwardWave = 163, // 150 samples
    TMaxPf = 313,
    TMaxPb = 314,
    TBeginPb = 315,
    PfAmp = 316,
    PbAmp = 317,
    Pwv = 318,
    CCurveEnh = 319, // 150 samples
};
} // namespace ResultIndex

struct SolverResult
{
    double values[kSolverResultSize];

    double *data() { return values; }
    const double *data() const { return values; }
    double &operator[](int i) { return values[i]; }
    double operator[](int i) const { return values[i]; }
    void clear() { std::fill(values, values + kSolverResultSize, -1.0); }
};

// Outcome codes held in ResultIndex::ErrorCode.
namespace ErrorCode {
enum : int {
    NoError = 0,
    BadSignalQuality = 1,
    StrokeVolume = 2,
    InputSignal = 3,
    InputParameters = 4,
};
} // namespace ErrorCode

} // namespace halvex
