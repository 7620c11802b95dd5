/*
 * Locates the shoulder of a central beat and expresses its distance below the peak as a fraction
 * of the pulse height. Both derivative routines find the peak, fill a table of differences that
 * ends a few samples past it, and look for sign changes there. The fourth-difference routine then
 * lets a position from the third differences override its own. Positions count from 1, table
 * entries from 0.
 */
#include "augmentation.h"

#include "pressurenumeric.h"

#include <algorithm>
#include <cmath>

namespace halvex {
namespace {

struct Peak
{
    double cMax;
    int iMax;
    int b; // number of difference entries computed (entries 2 .. b - 1)
};

Peak peakOf(const double *cb, double *D)
{
    Peak p{};
    p.cMax = pnum::maxIndex100(cb, &p.iMax);
    // The cap of 98 keeps the highest read, cb[j + 4] with j = b - 3, at index 99.
    p.b = static_cast<int>(std::min(p.iMax + 15.0, 98.0));
    D[0] = D[1] = 0.1;
    for (int i = 2; i < 100; ++i)
        D[i] = 0.0;
    return p;
}

// AIx at a 1-based index; indices outside the beat give NaN instead of a read
// past the array.
double aixAt(const double *cb, const Peak &p, int i)
{
    if (i < 1 || i > 100)
        return pnum::nan();
    // A peak of 120, a first sample of 80 and a shoulder of 112 give 8 / 40 = 0.2.
    return (p.cMax - cb[i - 1]) / (p.cMax - cb[0]);
}

double signOf(double v)
{
    if (v != v)
        return v;
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Returns the found index or 0.
int thresholdSearch(const double *D, int limit)
{
    double t = 0.005;
    while (t <= 0.03) {
        bool armed = false;
        for (int k = 0; k <= limit - 3; ++k) {
            if (k + 2 > 99)
                break;
            const double prev = D[k + 1];
            const double cur = D[k + 2];
            if (t >= prev && cur >= t)
                armed = true;
            // Takes the entry nearer zero, as a 1-based index: D[9] = 0.004 and D[10] = -0.001 at
            // k = 8 give 11, which is D[10].
            if (prev >= 0 && cur <= 0 && armed)
                return std::fabs(cur) > prev ? k + 2 : k + 3;
        }
        t += 0.005;
    }
    return 0;
}

} // namespace

double aixThirdDerivative(const double *cb, double *inflectionIndex, double *D3)
{
    const Peak p = peakOf(cb, D3);
    double infl = p.iMax;
    for (int j = 0; j <= p.b - 3; ++j) {
        // Third difference of the means of neighbouring samples.
        D3[j + 2] = (cb[j + 2] + cb[j + 1]) * 3.0 * 0.5 - (cb[j + 1] + cb[j]) * 0.5
                    - (cb[j + 3] + cb[j + 2]) * 3.0 * 0.5 + (cb[j + 4] + cb[j + 3]) * 0.5;
    }
    int changes = 0;
    const int last = std::min(p.iMax + 13, 98);
    for (int i = 0; i <= last; ++i) {
        // Zero and NaN do not match a plus or minus sign, so plus, zero, minus counts as two
        // changes. With fewer than two, infl stays at the peak, where the index is 0.
        if (!(signOf(D3[i]) == signOf(D3[i + 1]))) {
            if (++changes == 2) {
                infl = i + 1;
                break;
            }
        }
    }
    *inflectionIndex = infl;
    return aixAt(cb, p, static_cast<int>(infl));
}

double aixFourthDerivative(const double *cb)
{
    double D4[100];
    const Peak p = peakOf(cb, D4);
    for (int j = 0; j <= p.b - 3; ++j) {
        D4[j + 2] = cb[j] - 4.0 * cb[j + 1] + 6.0 * cb[j + 2] - 4.0 * cb[j + 3] + cb[j + 4];
        // Averages an entry smoothed in the previous step with two raw ones, so it must run after
        // D4[j + 2] is set.
        D4[j + 1] = (D4[j] + D4[j + 1] + D4[j + 2]) / 3.0;
    }
    auto negateAll = [&D4]() {
        for (double &v : D4)
            v = -v;
    };
    bool armed = false, nearZero = false, flipped = false;
    int d = p.iMax;
    const int last = std::min(p.iMax + 12, 97);
    for (int i = 0; i <= last; ++i) {
        if (nearZero && D4[i + 2] < 0) {
            // A crossing within one sample of the peak is passed over: the table is negated and
            // the search goes on for the opposite crossing.
            if (std::abs(p.iMax - (i + 2)) <= 1) {
                negateAll();
                nearZero = false;
                flipped = true;
            } else {
                d = i + 2;
                if (flipped)
                    negateAll();
                break;
            }
        }
        const double prev = D4[i + 1];
        const double cur = D4[i + 2];
        if (prev <= 0 && cur >= 0)
            armed = true;
        if (prev >= 0 && cur <= 0 && armed) {
            if (std::fabs(cur) < 0.01) {
                nearZero = true;
            } else if (std::abs(p.iMax - (i + 3)) <= 1) {
                negateAll();
                flipped = true;
            } else {
                d = i + 3;
                if (flipped)
                    negateAll();
                break;
            }
        }
    }
    if (d > 1 && d <= 100 && std::fabs(D4[d - 1]) > std::fabs(D4[d - 2]))
        d = d - 1;
    double a = aixAt(cb, p, d);
    // A negative index marks a shoulder that lies after the peak.
    if (d > p.iMax)
        a = -a;

    double scratch[100];
    double inflScratch = 0.0;
    aixThirdDerivative(cb, &inflScratch, scratch);
    int pIdx = 1;
    pnum::firstPeakAfterSignChange(scratch, p.iMax + 3, &pIdx);
    if (pIdx != d && pIdx > 1)
        return aixAt(cb, p, pIdx);
    if (a < 0 && !flipped) {
        // The limit keeps the position found at or before the peak.
        const int idx = thresholdSearch(D4, p.iMax);
        if (idx > 0)
            return aixAt(cb, p, idx);
    }
    return a;
}

double minIndexRow(const double *v, int n, int *index)
{
    if (n <= 2) {
        if (n == 2 && (v[0] > v[1] || (v[0] != v[0] && v[1] == v[1]))) {
            *index = 2;
            return v[1];
        }
        *index = 1;
        return v[0];
    }
    return pnum::minIndexN(v, n, index);
}

} // namespace halvex
