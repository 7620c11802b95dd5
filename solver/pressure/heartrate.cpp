/*
 * Finds the feet and peaks of the pulse beats, calibrates the signal beat by beat to the two cuff
 * pressures and returns the heart rate. A slow running mean of the smoothed input triggers the
 * searches, which then look for extremes in the raw signal. The lists are trimmed so that each
 * beat has a closing foot, and the calibration, rise times and median interval build on them. On
 * failure it sets failed and returns 0, leaving x0 as it came in.
 */
#include "heartrate.h"

#include "pressurenumeric.h"
#include "signalprep.h"

#include <climits>
#include <cmath>

namespace halvex {

double estimateHeartRate(double *x0, double dbp, double sbp, const double *raw0, BeatLists *B)
{
    for (int k = 0; k <= kMaxBeats; ++k) {
        B->feet[k] = 0;
        B->peaks[k] = 0;
        B->rise[k] = 0;
        B->irregular[k] = 0;
    }
    B->beatCount = 0;
    B->minRise = 0;
    B->medianInterval = 0;
    B->failed = 0;

    const int N = kGridSamples;
    // 1-based views.
    auto X = [x0](int i) -> double & { return x0[i - 1]; };
    auto R = [raw0](int i) { return raw0[i - 1]; };

    double sm[kGridSamples + 1];
    sm[1] = X(1);
    sm[N] = X(N);
    for (int i = 2; i <= N - 1; ++i)
        sm[i] = (X(i - 1) + X(i) + X(i + 1)) / 3.0;

    double M = 0.0, Mprev = X(5), prevSlope = 0.0;
    int negRun = 0, posRun = 0;
    int footSlot = 1, peakSlot = 1, state = 0, lastUp = 0, lastPeakTurn = 0;
    int footIdx = 0, peakIdx = 0;

    for (int i = 1; i <= N; ++i) {
        // After the first sample, M rises exactly when sm[i] lies above the previous mean, so a
        // change of slope marks the signal crossing its own running mean.
        M = (100.0 * M + sm[i]) / 101.0;
        const double d = M - Mprev;
        if (d < 0)
            negRun = prevSlope > 0 ? 1 : (negRun == INT_MAX ? negRun : negRun + 1);
        if (d > 0)
            posRun = prevSlope < 0 ? 1 : (posRun == INT_MAX ? posRun : posRun + 1);

        // The mean turns upward when the signal climbs through it, shortly after the foot, so the
        // foot is the raw minimum of the last 11 samples. The test i > 10 keeps that window inside
        // the signal.
        if (prevSlope < 0 && d >= 0) {
            if (i > 10 && i - lastPeakTurn > 15 && state != 1) {
                double mn = 1000000.0;
                for (int s = i - 10; s <= i; ++s) {
                    if (R(s) < mn - 0.00001) {
                        mn = R(s);
                        footIdx = s;
                    }
                }
                B->feet[footSlot] = footIdx;
                // A new turn within 10 samples of the last one leaves the slot where it is, so a
                // later foot overwrites this one.
                if (std::abs(lastUp - i) > 10) {
                    ++footSlot;
                    state = 1;
                }
                lastUp = i;
                if (footSlot > kMaxBeats) {
                    B->failed = 1;
                    return 0.0;
                }
            }
        }
        // Needs a stored foot (state 1) and a second falling step of the mean; the peak is then
        // the raw maximum since that foot. State 2 blocks further peaks until the next foot.
        if (d <= 0 && negRun > 1 && posRun > 1 && i > 10 && lastUp > 0 && state == 1) {
            B->peaks[peakSlot] = i;
            double mx = -1000000.0;
            peakIdx = i;
            const int from = B->feet[peakSlot] >= 1 ? B->feet[peakSlot] : 1;
            for (int s = from; s <= i; ++s) {
                if (R(s) > mx + 0.00001) {
                    mx = R(s);
                    peakIdx = s;
                }
            }
            B->peaks[peakSlot] = peakIdx;
            if (std::abs(lastPeakTurn - i) > 20 && peakSlot < kMaxBeats) {
                ++peakSlot;
                state = 2;
            }
            lastPeakTurn = i;
        }
        prevSlope = d;
        Mprev = M;
    }

    int F = footSlot - 1;
    int P = peakSlot - 1;
    // Forces F = P + 1. Six feet with six peaks keep five peaks; six feet with four peaks keep
    // five feet.
    if (P >= F)
        P = F - 1;
    if (F - P > 1)
        F = P + 1;
    if (F <= 0 || P <= 0) {
        B->failed = 1;
        return 0.0;
    }
    // A foot search in which no sample undercut its start value (samples of a
    // million or more) leaves no valid sample number; such lists are unusable.
    for (int k = 1; k <= F; ++k) {
        if (B->feet[k] < 1 || B->feet[k] > N || (k <= P && (B->peaks[k] < B->feet[k] || B->peaks[k] > N))) {
            B->failed = 1;
            return 0.0;
        }
    }
    B->beatCount = P;

    const double pp = sbp - dbp;
    for (int j = 1; j <= N; ++j)
        X(j) = R(j);
    for (int k = 1; k <= P; ++k) {
        const int f = B->feet[k], p = B->peaks[k], fn = B->feet[k + 1];
        // Upstroke and downstroke each use their own minimum, so a drift between two feet is taken
        // out. With a raw minimum of 200, a peak of 600 and pressures 120 over 80, a raw 300
        // becomes 90.
        const double W = pnum::minRow(raw0 + f - 1, p - f + 1);
        const double V = R(p);
        for (int j = f; j <= p; ++j)
            X(j) = (R(j) - W) * pp / (V - W) + dbp;
        if (fn >= p + 1) {
            const double W2 = pnum::minRow(raw0 + p, fn - p);
            // The closing foot belongs to the next beat's upstroke; only the last beat has to
            // scale it itself.
            const int last = k == P ? fn : fn - 1;
            for (int j = p + 1; j <= last; ++j)
                X(j) = (R(j) - W2) * pp / (V - W2) + dbp;
        }
    }
    for (int j = 1; j < B->feet[1]; ++j)
        X(j) = 0.0;
    for (int j = B->feet[F] + 1; j <= N; ++j)
        X(j) = 0.0;

    int minRise = INT_MAX;
    for (int k = 1; k <= P; ++k) {
        B->rise[k] = B->peaks[k] - B->feet[k];
        if (B->rise[k] < minRise)
            minRise = B->rise[k];
    }
    B->minRise = minRise;

    double interval[kMaxBeats];
    double raw[kMaxBeats];
    // The filler sorts behind the real intervals, so the first S sorted entries are the ones the
    // median needs.
    for (int k = 0; k < kMaxBeats; ++k)
        interval[k] = 1001.0;
    for (int k = 1; k <= F - 1; ++k) {
        interval[k - 1] = B->feet[k + 1] - B->feet[k];
        raw[k - 1] = interval[k - 1];
    }
    pnum::sort30(interval);
    const int S = F - 1;
    double m = 0.0;
    if (S % 2 == 1)
        m = interval[S / 2];
    else
        m = (interval[S / 2 - 1] + interval[S / 2]) / 2.0;
    // A median of 70 samples is 0.84 s, which gives 71 beats per minute after rounding down.
    const double result = std::floor(60.0 / (m * 0.012));
    B->medianInterval = pnum::toIntSat(std::floor(m));
    for (int k = 1; k <= F - 1; ++k) {
        // Uses the unsorted copy so that the flag lands on the right beat; at a median of 70,
        // intervals under 49 or over 98 samples are irregular.
        if (raw[k - 1] < 0.7 * m || raw[k - 1] > 1.4 * m)
            B->irregular[k] = 1;
    }
    return result;
}

} // namespace halvex
