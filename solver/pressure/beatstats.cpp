/*
 * Condenses the beats of one recording into single figures: an outlier-resistant mean with a
 * quality grade, the share of beats with flat stretches, and a flag for abrupt drops into the
 * feet. The three functions do not call each other. Two of them read the signal through the
 * 1-based beat lists, and robustMean works on the per-beat values and writes grade and error code
 * into the result.
 */
#include "beatstats.h"

#include "pressurenumeric.h"
#include "signalprep.h"

#include <cmath>

namespace halvex {

double robustMean(const double *values, double a, double b, SolverResult *result)
{
    double sorted[kMaxBeats];
    for (int k = 0; k < kMaxBeats; ++k)
        sorted[k] = values[k];
    // The median below reads the first nb sorted entries, so unused entries must hold a large
    // filler such as 1000 to sort behind the real values.
    pnum::sort30(sorted);
    // The count is a whole number of beats, 1 to 30.
    const int nb = b >= 1 && b <= kMaxBeats ? static_cast<int>(b) : 0;
    if (nb == 0) {
        (*result)[ResultIndex::Quality] = -1;
        (*result)[ResultIndex::ErrorCode] = ErrorCode::BadSignalQuality;
        return -1;
    }
    const double f = nb % 2 == 1 ? sorted[nb / 2] : (sorted[nb / 2] + sorted[nb / 2 - 1]) * 0.5;
    double dev[kMaxBeats];
    // Deviations stay in the caller's order, so an index found in them also finds the value to
    // subtract from the sum.
    for (int k = 0; k < kMaxBeats; ++k)
        dev[k] = k < nb ? values[k] - f : 0.0;
    double remaining = b;
    (*result)[ResultIndex::Quality] = 1;
    auto absDev = [&dev](double *out) {
        for (int k = 0; k < kMaxBeats; ++k)
            out[k] = std::fabs(dev[k]);
    };
    double ad[kMaxBeats];
    absDev(ad);
    if (pnum::max30(ad) > 0.1) {
        if (b <= 2) {
            (*result)[ResultIndex::Quality] = -1;
            (*result)[ResultIndex::ErrorCode] = ErrorCode::BadSignalQuality;
            return -1;
        }
        int m = 0;
        // Each turn removes the value farthest from the median, until the rest lie within 0.1 or
        // half the beats are gone. With b = 5 the limit is 2.5, so up to three can go.
        while (m < b / 2) {
            absDev(ad);
            if (pnum::max30(ad) <= 0.1)
                break;
            int i = 1;
            pnum::maxIndex30(ad, &i);
            a -= values[i - 1];
            remaining -= 1;
            dev[i - 1] = 0.0;
            ++m;
        }
        // With 6 beats, one removal gives grade 1, two give 2 and three give 3. With 5 beats a
        // third removal leaves only two values and gives -1, though the mean is still returned.
        if (m < 2) {
            (*result)[ResultIndex::Quality] = 1;
        } else if (m < b / 2) {
            (*result)[ResultIndex::Quality] = 2;
        } else if (m <= b - 3) {
            (*result)[ResultIndex::Quality] = 3;
        } else {
            (*result)[ResultIndex::Quality] = -1;
            (*result)[ResultIndex::ErrorCode] = ErrorCode::BadSignalQuality;
        }
    }
    return a / remaining;
}

double flatBeatFraction(const double *x, const BeatLists &b)
{
    auto flatStep = [x](int s) {
        // The difference x(s + 1) - x(s), only between samples inside the signal.
        if (s < 1 || s + 1 > kGridSamples)
            return false;
        const double d = x[s] - x[s - 1];
        return d >= -0.01 && d <= 0.01;
    };
    int flat = 0;
    for (int k = 1; k <= b.beatCount; ++k) {
        const int v = b.peaks[k];
        int c1 = 0;
        for (int m = -10; m <= 9; ++m)
            c1 += flatStep(v + m) ? 1 : 0;
        const int f = b.feet[k + 1];
        // The last beat's window ends at its closing foot, because estimateHeartRate sets the
        // signal beyond it to zero and those equal samples would count as flat.
        const int L = k == b.beatCount ? 30 : 40;
        int c2 = 0;
        for (int l = 0; l <= L; ++l)
            if (f + l - 30 > 0)
                c2 += flatStep(f + l - 30) ? 1 : 0;
        if (c1 > 2 || c2 > 5)
            ++flat;
    }
    return b.beatCount > 0 ? static_cast<double>(flat) / b.beatCount : 0.0;
}

double detectHuck(const double *x, const BeatLists &b)
{
    int P[kMaxBeats];
    int K = 0;
    for (int i = 1; i <= kMaxBeats; ++i)
        if (b.feet[i] > 0)
            P[K++] = b.feet[i];
    if (K <= 2)
        return 1;
    double d[kMaxBeats];
    for (int i = 0; i < kMaxBeats; ++i)
        d[i] = 32767;
    // Takes the drop of the last step into each inner foot; the first and last feet are left out.
    // Six feet give four drops, and the filler 32767 sorts behind them.
    for (int i = 2; i <= K - 1; ++i) {
        const int s = P[i - 1];
        d[i - 2] = s >= 2 ? x[s - 2] - x[s - 1] : pnum::nan();
    }
    pnum::sort30(d);
    const int n = K - 2;
    const double med = n % 2 == 1 ? d[n / 2] : (d[n / 2 - 1] + d[n / 2]) / 2.0;
    return med > 1 ? 1 : 0;
}

} // namespace halvex
