/*
 * Locates local maxima and pulse feet in sampled signals, with positions counted from 1. One scan
 * groups equal neighbouring samples into runs and derives peaks, infinite samples and turning
 * points from the direction changes between runs. The peak search adds prominence and an optional
 * distance limit to that scan. The foot search cuts the signal into windows, ends a window at its
 * most prominent peak, and places the foot where the steepest tangent meets the lowest level.
 */
#include "peaks.h"
#include "signal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvex::diameter {

namespace {
inline double groupValue(double v)
{
    // NaN does not equal itself, so without this a stretch of NaN would split into single-sample
    // runs.
    return std::isnan(v) ? HUGE_VAL : v;
}
inline bool finiteSample(double v)
{
    return !std::isnan(v) && v != HUGE_VAL;
}

void push(IntArray &a, int v)
{
    const int n = a.numel();
    a.resize1(n + 1);
    a[n] = v;
}
} // namespace

// A run is marked at its first sample, so a plateau counts once: 1 3 3 2 gives the peak 2 and the
// turning points 1, 2, 4.
void scanLocalMaxima(const double *y, int n, IntArray &peaks, IntArray &infinite, IntArray &turning)
{
    peaks.resize1(0);
    infinite.resize1(0);
    turning.resize1(0);
    enum Dir { None, Rising, Falling } dir = None;
    int runStart = 0; // 1-based start of the run being left; 0 = the virtual run before sample 1
    bool runFinite = false;
    int i = 1;
    while (i <= n) {
        const double v = groupValue(y[i - 1]);
        int j = i;
        while (j + 1 <= n && groupValue(y[j]) == v)
            ++j;
        for (int k = i; k <= j; ++k)
            if (y[k - 1] == HUGE_VAL)
                push(infinite, k);
        const bool finite = finiteSample(y[i - 1]);
        if (runStart > 0) {
            const double prev = groupValue(y[runStart - 1]);
            // A NaN or +inf run on either side breaks the slope. The direction starts afresh, so a
            // fall right after the gap makes no peak.
            if (!finite || !runFinite) {
                dir = None;
                push(turning, runStart);
            } else if (v < prev) {
                if (dir != Falling) {
                    push(turning, runStart);
                    if (dir == Rising)
                        push(peaks, runStart);
                }
                dir = Falling;
            } else {
                if (dir != Rising)
                    push(turning, runStart);
                dir = Rising;
            }
        }
        runStart = i;
        runFinite = finite;
        i = j + 1;
    }
    if (n > 0 && runFinite) {
        const int t = turning.numel();
        if (t == 0 || turning[t - 1] != n)
            push(turning, n);
    }
}

void findLocalPeaks(const double *y, int n, IntArray &positions)
{
    IntArray peaks, inf, turning;
    scanLocalMaxima(y, n, peaks, inf, turning);
    positions.resize1(peaks.numel() + inf.numel());
    std::merge(peaks.data(), peaks.data() + peaks.numel(), inf.data(), inf.data() + inf.numel(), positions.data());
}

void findPeaks(const double *y, int n, double minProminence, double minDistance, DoubleArray &positions,
               DoubleArray &prominences)
{
    IntArray peaks, inf, turning;
    scanLocalMaxima(y, n, peaks, inf, turning);
    struct Peak
    {
        int pos;
        double height;
        double prom;
    };
    std::vector<Peak> kept;
    // An equal height does not block, so the walk to the base passes peaks of the same height.
    auto blocked = [](double v, double h) { return std::isnan(v) || v == HUGE_VAL || v > h; };
    for (int p = 0; p < peaks.numel(); ++p) {
        const int k = peaks[p];
        const double h = y[k - 1];
        double left = HUGE_VAL, right = HUGE_VAL;
        for (int j = k - 1; j >= 1 && !blocked(y[j - 1], h); --j)
            left = std::min(left, y[j - 1]);
        for (int j = k + 1; j <= n && !blocked(y[j - 1], h); ++j)
            right = std::min(right, y[j - 1]);
        // The higher of the two bases counts. In 0 5 2 4 1 the peak of height 4 is stopped by the
        // 5 on its left, has bases 2 and 1, and gets 4 - 2 = 2.
        const double prom = h - std::max(left, right);
        if (prom >= minProminence)
            kept.push_back({k, h, prom});
    }
    for (int p = 0; p < inf.numel(); ++p)
        kept.push_back({inf[p], HUGE_VAL, HUGE_VAL});
    std::stable_sort(kept.begin(), kept.end(), [](const Peak &a, const Peak &b) { return a.pos < b.pos; });
    if (minDistance >= 0 && !kept.empty()) {
        std::vector<int> order(kept.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // Tallest first, and the earlier one on equal height because the sort is stable. A peak
        // that stays then removes neighbours up to and including minDistance away.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return kept[a].height > kept[b].height; });
        std::vector<char> removed(kept.size(), 0);
        for (int idx : order) {
            if (removed[idx])
                continue;
            for (size_t o = 0; o < kept.size(); ++o)
                if (int(o) != idx && std::abs(kept[o].pos - kept[idx].pos) <= minDistance)
                    removed[o] = 1;
        }
        std::vector<Peak> survivors;
        for (size_t o = 0; o < kept.size(); ++o)
            if (!removed[o])
                survivors.push_back(kept[o]);
        kept.swap(survivors);
    }
    positions.resize1(int(kept.size()));
    prominences.resize1(int(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        positions[int(i)] = kept[i].pos;
        prominences[int(i)] = kept[i].prom;
    }
}

void findPulseFeet(const DoubleArray &startsIn, const DoubleArray &y, DoubleArray &feet)
{
    const int N = y.numel();
    std::vector<int> s;
    for (int i = 0; i < startsIn.numel(); ++i)
        if (startsIn[i] > 0)
            s.push_back(int(startsIn[i]));
    const int M = int(s.size());
    feet.resize2(1, M);
    feet.fill(kNaN);
    DoubleArray pos, prom;
    for (int m = 0; m < M; ++m) {
        const int a = s[m];
        // A window includes the first sample of the next one. Starts out of order or past the end
        // leave their foot NaN.
        const int b = m + 1 < M ? std::min(s[m + 1], N) : N;
        if (a > N || b < a)
            continue;
        const double *W = y.data() + (a - 1);
        const int len = b - a + 1;
        findPeaks(W, len, 0.0, -1.0, pos, prom);
        int d = len;
        if (pos.numel() > 0) {
            int best = 1;
            maxColumnIndex(prom, &best);
            d = int(pos[best - 1]);
        }
        int lowPos = 1;
        const double c = extremeIndex(W, d, false, &lowPos);
        if (lowPos >= d)
            continue; // no step after the lowest point: no tangent, no foot
        DoubleArray steps;
        steps.resize1(d - lowPos);
        for (int j = 1; j <= d - lowPos; ++j)
            steps[j - 1] = W[lowPos + j - 1] - W[lowPos + j - 2];
        int h = 1;
        const double sigma = maxColumnIndex(steps, &h);
        const int bStep = lowPos + h - 1;
        // The line through sample bStep with slope sigma is solved for the level c. W = 1 0 1 4 5
        // 2 gives d = 5, c = 0, sigma = 3 and bStep = 3, so x = (0 - (1 - 9)) / 3 = 2.67; with a =
        // 101 the foot is 103.
        const double x = (c - (W[bStep - 1] - bStep * sigma)) / sigma;
        feet[m] = roundHalfAway(x + a - 1);
    }
}

} // namespace halvex::diameter
