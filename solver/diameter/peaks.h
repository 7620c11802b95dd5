#pragma once

#include "vararray.h"

namespace halvex::diameter {

// Local maxima of y: finite peaks, +inf samples and turning points (1-based, ascending).
void scanLocalMaxima(const double *y, int n, IntArray &finitePeaks, IntArray &infinitePeaks, IntArray &turningPoints);

// Peaks with prominence >= minProminence; minDistance < 0 means no distance limit.
void findPeaks(const double *y, int n, double minProminence, double minDistance, DoubleArray &positions,
               DoubleArray &prominences);

// Every rise-and-fall peak and every +inf element, ascending (1-based).
void findLocalPeaks(const double *y, int n, IntArray &positions);

// One foot per positive window start by the intersecting-tangent rule.
void findPulseFeet(const DoubleArray &starts, const DoubleArray &y, DoubleArray &feet);

// Cuts the 128 Hz signal into screened beats, one row per pair of feet. When
// `peaksHidden` is given it tells whether the beats came faster than the
// minimum peak distance can separate: at least half of the beats that survive
// the screens hold a systolic peak that the distance limit removed (one
// standing out at least half as far as the kept peaks do), so the rows span
// two beats each and their rate would be half the true one.
void detectBeats(const DoubleArray &x, DoubleArray &beats, bool *peaksHidden = nullptr);

// Reshapes one beat's tail; out receives the NaN-free samples with the new tail.
void crossFadeSegments(const DoubleArray &beat, DoubleArray &out);

} // namespace halvex::diameter
