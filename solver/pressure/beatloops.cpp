/*
 * Runs the detected beats through extraction, smoothing and calibration in three loops.
 * buildEnsemble must come before screenBeats, which drops the beats that stray from its average
 * and gives the rest an augmentation index. valueBeatsSecondLoop then computes a second index for
 * the survivors. The rejected marks in the pass state carry decisions from loop to loop; they are
 * set here but not cleared. Beat numbers run from 1.
 */
#include "beatloops.h"

#include "augmentation.h"
#include "beats.h"
#include "pressurenumeric.h"
#include "signalprep.h"
#include "transfernetwork.h"

namespace halvex {
namespace {

// Extract, smooth and recalibrate beat j; shifted one sample earlier and
// recalibrated again as an accepted beat is.
void standardBeat(const PassState &s, int j, double *beat)
{
    double raw[kBeatSamples];
    double smooth[kBeatSamples];
    extractBeat(s.x, j, *s.beats, s.dbp, s.sbp, raw);
    lowPassBeat(raw, smooth);
    recalibrateUpstroke(smooth, s.dbp, s.sbp, beat);
}

void prepareAccepted(const PassState &s, double *beat)
{
    if (s.shiftMode) {
        // The last sample stays where it is and so appears twice. The first sample is replaced, so
        // the levels are set again below.
        for (int k = 0; k < kBeatSamples - 1; ++k)
            beat[k] = beat[k + 1];
    }
    double tmp[kBeatSamples];
    recalibrateUpstroke(beat, s.dbp, s.sbp, tmp);
    for (int k = 0; k < kBeatSamples; ++k)
        beat[k] = tmp[k];
}

void centralBeat(const double *beat, double *cb)
{
    double c100[100];
    double padded[kBeatSamples];
    transferNetwork(beat, c100);
    padBeat128(c100, padded);
    lowPassBeat(padded, cb);
}

} // namespace

void buildEnsemble(const PassState &s, double *ensemble)
{
    for (int k = 0; k < kBeatSamples; ++k)
        ensemble[k] = 0.0;
    int count = 0;
    for (int j = 1; j <= s.beats->beatCount; ++j) {
        double beat[kBeatSamples];
        if (extractBeatWithFootCheck(s.x, j, *s.beats, s.dbp, s.sbp, beat) == 1)
            s.rejected[j] = 1;
        if (!s.rejected[j]) {
            double smooth[kBeatSamples];
            lowPassBeat(beat, smooth);
            for (int k = 0; k < kBeatSamples; ++k)
                ensemble[k] += smooth[k];
            ++count;
        }
    }
    // With no beat left the curve is NaN. The distance test in screenBeats cannot reject on NaN,
    // but those beats already carry their marks.
    for (int k = 0; k < kBeatSamples; ++k)
        ensemble[k] = count > 0 ? ensemble[k] / count : pnum::nan();
}

void screenBeats(const PassState &s, const double *ensemble, double *meanBeatSum, double *beatValues, double *valueSum,
                 int *acceptedCount)
{
    for (int j = 1; j <= s.beats->beatCount; ++j) {
        double beat[kBeatSamples];
        standardBeat(s, j, beat);
        double diff[100];
        for (int k = 0; k < 100; ++k)
            diff[k] = beat[k] - ensemble[k];
        // Compared before prepareAccepted, because the beats in the ensemble were not shifted
        // either.
        if (norm100(diff) > 40)
            s.rejected[j] = 1;
        if (s.rejected[j])
            continue;
        ++*acceptedCount;
        prepareAccepted(s, beat);
        for (int k = 0; k < 100; ++k)
            meanBeatSum[k] += beat[k];
        double cb[kBeatSamples];
        centralBeat(beat, cb);
        const double v = aixFourthDerivative(cb);
        // beatValues needs room for each accepted beat, and the caller must set the count and sums
        // to their start values. One NaN value makes the whole sum NaN.
        beatValues[*acceptedCount - 1] = v;
        *valueSum += v;
    }
}

void valueBeatsSecondLoop(const PassState &s, double aix1, double age, double quality, double *beatValues,
                          double *valueSum, int *count)
{
    for (int j = 1; j <= s.beats->beatCount; ++j) {
        if (s.rejected[j])
            continue;
        double beat[kBeatSamples];
        standardBeat(s, j, beat);
        prepareAccepted(s, beat);
        double cb[kBeatSamples];
        centralBeat(beat, cb);
        double infl = 0.0;
        double D3[100];
        double v = aixThirdDerivative(cb, &infl, D3);
        int iMax = 1;
        pnum::maxIndex100(cb, &iMax);
        int p = 1;
        pnum::firstPeakAfterSignChange(D3, iMax + 2, &p);
        if (p == 1) {
            if (aix1 < 0.05 && age >= 45 && quality > 1) {
                int jMin = 1;
                minIndexRow(D3, iMax, &jMin);
                // Halfway between the lowest third difference up to the peak and the inflection:
                // 14 and 17 give 15.5, rounded to 16 and read at cb[15].
                const int w = pnum::toIntSat(pnum::roundHalfAway((jMin + infl) * 0.5));
                const double mx = pnum::max100(cb);
                v = w >= 1 && w <= 100 ? (mx - cb[w - 1]) / (mx - cb[0]) : pnum::nan();
            } else if (!(aix1 < 0.1)) {
                // From 0.1 up, or when it is NaN, aix1 replaces the beat's own value; otherwise
                // the third-derivative value stands.
                v = aix1;
            }
        } else if (p > 1) {
            if (!(age >= 45 && aix1 < 0.1 && quality > 1))
                v = aix1;
        } else {
            v = aix1;
        }
        // A full table drops the value from the sum as well, so sum and count cover the same
        // beats.
        if (*count < kMaxBeats) {
            beatValues[*count] = v;
            ++*count;
            *valueSum += v;
        }
    }
}

} // namespace halvex
