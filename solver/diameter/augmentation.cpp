/*
 * Measures how far a beat's inflection point lies below its peak, as a share of the beat's height,
 * and reduces a table of up to 30 values to one mean. The beat part looks for the inflection in
 * finite differences around the peak, with several fallbacks. The table part drops values far from
 * the median and writes a quality grade and an error code into the result record. Positions such
 * as k, d, q and p count from 1, so they are lowered by one to index an array.
 */
#include "varanalysis.h"

#include "numeric.h"

#include <algorithm>
#include <cmath>

namespace halvex::diameter {

namespace {
int signOf(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

void negate(double *d, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = -d[i];
}
} // namespace

double beatAugmentationIndex(const double x[128])
{
    int k = 1;
    const double pmax = halvex::maxIndex100(x, &k);
    // The cap of 98 keeps x[i + 4] at or below x[99] in both difference loops.
    const int E = std::min(k + 15, 98);
    double D4[100] = {}, D3[100] = {};
    D4[0] = D4[1] = D3[0] = D3[1] = 0.1;
    for (int i = 0; i <= E - 3; ++i) {
        D4[i + 2] = x[i] - 4 * x[i + 1] + 6 * x[i + 2] - 4 * x[i + 3] + x[i + 4];
        // D4[i] is already smoothed while D4[i + 1] and D4[i + 2] are still raw, so the filter is
        // recursive and the loop must run upwards.
        D4[i + 1] = (D4[i] + D4[i + 1] + D4[i + 2]) / 3;
    }
    // Inflection: a falling zero crossing of the smoothed fourth difference; a
    // crossing within one sample of the peak reverses the search direction.
    int d = k;
    bool rising = false, pending = false, negated = false;
    for (int i = 0; i <= k + 12 && i <= 97; ++i) {
        // A crossing that ended within 0.01 of zero counts only once a later sample is really
        // negative.
        if (pending && D4[i + 2] < 0) {
            if (std::abs(k - (i + 2)) <= 1) {
                negate(D4, 100);
                negated = true;
                pending = false;
            } else {
                d = i + 2;
                if (negated)
                    negate(D4, 100);
                break;
            }
        }
        const double a = D4[i + 1], b = D4[i + 2];
        if (a <= 0 && b >= 0)
            rising = true;
        if (a >= 0 && b <= 0 && rising) {
            if (std::fabs(b) < 0.01) {
                pending = true;
            } else if (std::abs(k - (i + 3)) > 1) {
                // With i = 10, D4[11] = 0.5 and D4[12] = -0.4, d becomes 13, the position of
                // D4[12].
                d = i + 3;
                if (negated)
                    negate(D4, 100);
                break;
            } else {
                negate(D4, 100);
                negated = true;
            }
        }
    }
    // Of the two samples around the crossing, take the one nearer to zero.
    if (d > 1 && std::fabs(D4[d - 1]) > std::fabs(D4[d - 2]))
        d = d - 1;
    // This reduces to x[i + 1] - x[i + 3] + (x[i + 4] - x[i]) / 2, stored at the centre sample.
    for (int i = 0; i <= E - 3; ++i)
        D3[i + 2] = (x[i + 1] + x[i + 2]) * 1.5 - (x[i] + x[i + 1]) * 0.5 - (x[i + 2] + x[i + 3]) * 1.5
                    + (x[i + 3] + x[i + 4]) * 0.5;
    // First local maximum of the third difference after a change of sign.
    int q = 1;
    bool armed = false;
    const int last = std::min(k + 3, 100) - 2;
    for (int j = 3; j <= last; ++j) {
        const double s1 = D3[j - 3], s2 = D3[j - 2];
        if (std::isnan(s1) || std::isnan(s2) || signOf(s1) != signOf(s2))
            armed = true;
        const double c = D3[j - 1];
        // The maximum must hold against two neighbours on either side; the limit on j keeps D3[j +
        // 1] inside the array.
        if (armed && c >= D3[j - 3] && c >= D3[j - 2] && c >= D3[j] && c >= D3[j + 1]) {
            q = j;
            break;
        }
    }
    const double g = pmax - x[0];
    // The third difference takes precedence unless it found the same sample as the fourth, and its
    // result is not negated.
    if (q > 1 && q != d)
        return (pmax - x[q - 1]) / g;
    // With a peak of 120, a start of 80 and 110 at the inflection, the index is 10 / 40 = 0.25, or
    // -0.25 when the inflection follows the peak.
    double r = (pmax - x[d - 1]) / g;
    if (d > k)
        r = -r;
    // Before accepting a negative index, look again up to the peak for a falling zero crossing
    // that comes after a rise through a small threshold, which grows with each pass.
    if (r < 0 && !negated) {
        for (double t = 0.005; t <= 0.03; t += 0.005) {
            bool u = false;
            for (int v = 0; v <= k - 3; ++v) {
                if (D4[v + 1] <= t && t <= D4[v + 2])
                    u = true;
                if (D4[v + 1] >= 0 && D4[v + 2] <= 0 && u) {
                    const int p = D4[v + 1] < std::fabs(D4[v + 2]) ? v + 2 : v + 3;
                    return (pmax - x[p - 1]) / g;
                }
            }
        }
    }
    return r;
}

// Needs n from 1 to 30 and sum equal to the total of the first n entries. Entries beyond n must
// sort behind the used ones, or the median is taken from the wrong places.
double aggregateAugmentationIndex(const double table[30], double sum, int n, int tol, SolverResult &result,
                                  int *remaining)
{
    using namespace ResultIndex;
    for (int i = Hr; i <= TIBP; ++i)
        result[i] = -1;
    result[ResultIndex::ErrorCode] = result[RefMag] = -1;
    for (int i = TMaxPf; i <= Pwv; ++i)
        result[i] = -1;
    for (int i = 0; i < kCurveLength; ++i)
        result[CCurve + i] = result[CForwardWave + i] = result[CCurveEnh + i] = -1;
    double sorted[30];
    std::copy(table, table + 30, sorted);
    halvex::sort30(sorted);
    const double m = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double D[30];
    for (int i = 0; i < 30; ++i)
        D[i] = i < n ? std::fabs(table[i] - m) : 0.0;
    *remaining = n;
    result[Quality] = 1;
    if (halvex::max30(D) <= 0.1)
        return sum / n;
    // Two values lie equally far from their median, so neither can be singled out as the outlier.
    if (n <= 2) {
        result[Quality] = -1;
        result[ResultIndex::ErrorCode] = 1;
        *remaining = 0;
        return -1;
    }
    int r = 0;
    // Drops the value farthest from the median until the rest lie within 0.1 or half are gone: n =
    // 5 allows three removals. The median is not recomputed, and with n of at least 3 one value or
    // more remains for the division.
    while (n / 2.0 > r) {
        int i = 1;
        if (halvex::maxIndex30(D, &i) <= 0.1)
            break;
        sum -= table[i - 1];
        --*remaining;
        D[i - 1] = 0;
        ++r;
    }
    if (r < 2)
        result[Quality] = 1;
    else if (r < n / 2.0)
        result[Quality] = 2;
    else if (r <= n - tol)
        result[Quality] = 3;
    else {
        result[Quality] = -1;
        result[ResultIndex::ErrorCode] = 1;
    }
    return sum / *remaining;
}

} // namespace halvex::diameter
