#include "peaks.h"
#include "signal.h"

#include <cmath>
#include <vector>

namespace halvex::diameter {

namespace {
constexpr double kMinPeakDistance = 1280.0 / 23.0;

void noBeat(DoubleArray &b)
{
    b.resize2(1, 1);
    b[0] = kNaN;
}

void clearRow(DoubleArray &m, int r)
{
    for (int c = 0; c < m.size(1); ++c)
        m.at(r, c) = kNaN;
}

// Flags the values of v (stride apart) that lie beyond two scaled deviations of the median.
void flagOutliers(const double *v, int n, int stride, bool *flags, int flagStride)
{
    DoubleArray vals, dev;
    vals.resize1(n);
    for (int i = 0; i < n; ++i)
        vals[i] = v[size_t(i) * stride];
    const double med = medianOmitNaNColumn(vals);
    dev.resize1(n);
    for (int i = 0; i < n; ++i)
        dev[i] = std::fabs(vals[i] - med);
    const double s = 1.4826022185056018 * medianOmitNaNColumn(dev);
    for (int i = 0; i < n; ++i)
        flags[size_t(i) * flagStride] = vals[i] < med - 2 * s || vals[i] > med + 2 * s;
}

// True when at least half of the rows of B that hold numbers span a peak of y
// that the distance limit removed and that stands out at least half as far as
// the median kept peak. `kept` are the distance-limited peaks with their
// prominences; F the feet (1-based), row i running from F[i] to F[i + 1].
bool suppressedPeaksInBeats(const DoubleArray &y, const DoubleArray &kept, const DoubleArray &keptProm,
                            const DoubleArray &F, const DoubleArray &B)
{
    DoubleArray all, allProm;
    findPeaks(y.data(), y.numel(), 0.2, -1, all, allProm);
    const double bar = 0.5 * medianRow(keptProm);
    std::vector<double> hidden;
    int j = 0;
    for (int i = 0; i < all.numel(); ++i) {
        while (j < kept.numel() && kept[j] < all[i])
            ++j;
        const bool isKept = j < kept.numel() && kept[j] == all[i];
        if (!isKept && allProm[i] >= bar)
            hidden.push_back(all[i]);
    }
    int rows = 0, spanning = 0;
    for (int r = 0; r < B.size(0); ++r) {
        bool numbers = false;
        for (int c = 0; c < B.size(1) && !numbers; ++c)
            numbers = !std::isnan(B.at(r, c));
        if (!numbers)
            continue;
        ++rows;
        for (double h : hidden)
            if (h > F[r] && h < F[r + 1]) {
                ++spanning;
                break;
            }
    }
    return rows > 0 && 2 * spanning >= rows;
}
} // namespace

void detectBeats(const DoubleArray &x, DoubleArray &B, bool *peaksHidden)
{
    if (peaksHidden)
        *peaksHidden = false;
    noBeat(B);
    const int N = x.numel();
    if (N <= kMinPeakDistance)
        return;
    DoubleArray y;
    movingAverage5(x, y);
    DoubleArray p, prom;
    findPeaks(y.data(), N, 0.2, kMinPeakDistance, p, prom);
    const int Q = p.numel();
    if (Q < 2)
        return;
    DoubleArray s;
    s.resize1(Q);
    // A window reaches 0.5 s back from its peak, but not into the first
    // quarter of the previous beat (its peak and reflected wave): beats faster
    // than 90 per minute would otherwise take a bump of the previous beat, or
    // its peak, for their own and place the foot after the previous peak.
    for (int k = 0; k < Q; ++k) {
        s[k] = p[k] - 64 <= 0 ? 1 : p[k] - 64;
        if (k > 0 && s[k] > 1)
            s[k] = std::fmax(s[k], p[k - 1] + std::ceil((p[k] - p[k - 1]) / 4));
    }
    if (s[0] == 1 && s[1] == 1) {
        for (int k = 1; k < Q; ++k)
            s[k - 1] = s[k];
        s.resize1(Q - 1);
    }
    DoubleArray u, F;
    rescaleToUnit(y, u);
    findPulseFeet(s, u, F);
    const int K = F.numel();
    if (K < 2)
        return;
    DoubleArray d;
    diffRow(F, d);
    const double m = medianRow(d);
    const double longest = maxRow(d);
    if (std::isnan(longest))
        return;
    const int C = int(longest) + 1;
    const int R = K - 1;
    if (C < 1)
        return;
    B.resize2(R, C);
    B.fill(kNaN);
    for (int i = 0; i < R; ++i) {
        const double di = d[i];
        const bool candidate = !std::isnan(m) && (m + 1) - 5 <= std::fabs(di) && std::fabs(di) <= (m + 1) + 5;
        if (!candidate || di < 0 || F[i] < 1 || F[i + 1] > N)
            continue;
        const int f0 = int(F[i]);
        for (int c = 0; c <= int(di); ++c)
            B.at(i, c) = y[f0 - 1 + c];
    }
    // Shape screen: column by column across beats (along the row for a single beat).
    BoolArray flags;
    flags.resize2(R, C);
    if (R == 1)
        flagOutliers(B.data(), C, 1, flags.data(), 1);
    else
        for (int c = 0; c < C; ++c)
            flagOutliers(B.data() + size_t(c) * R, R, 1, flags.data() + size_t(c) * R, 1);
    IntArray counts;
    countTrueByRow(flags, counts);
    for (int r = 0; r < R; ++r)
        if (counts[r] > N / 30.0)
            clearRow(B, r);
    // Closure screen: a beat must come back to the level it started from.
    DoubleArray row;
    bool any = false;
    for (int r = 0; r < R; ++r) {
        matrixRow(B, r, row);
        int first = -1, last = -1;
        for (int c = 0; c < C; ++c)
            if (!std::isnan(row[c])) {
                if (first < 0)
                    first = c;
                last = c;
            }
        if (first < 0)
            continue;
        if (std::fabs(row[first] - row[last]) > 0.1)
            clearRow(B, r);
        else
            any = true;
    }
    if (!any) {
        noBeat(B);
        return;
    }
    if (peaksHidden)
        *peaksHidden = suppressedPeaksInBeats(y, p, prom, F, B);
    for (int r = 0; r < R; ++r) {
        matrixRow(B, r, row);
        levelBeatEnds(row);
        setMatrixRow(B, r, row);
    }
}

} // namespace halvex::diameter
