#pragma once

namespace halvex {

inline constexpr int kMaxBeats = 30;

// Beat lists of the heart-rate estimate; arrays are filled from element 1
// (element 0 unused), so feet[k] is the 1-based sample number of onset k.
struct BeatLists
{
    int feet[kMaxBeats + 1];
    int peaks[kMaxBeats + 1];
    int rise[kMaxBeats + 1];
    int irregular[kMaxBeats + 1];
    int beatCount;
    int minRise;
    int medianInterval;
    int failed;
};

// Finds beat onsets and peaks on the prepared signal x (830 samples), rewrites
// x into the beat-by-beat calibrated signal (mmHg) and returns the heart rate.
double estimateHeartRate(double *x, double dbp, double sbp, const double *raw, BeatLists *beats);

} // namespace halvex
