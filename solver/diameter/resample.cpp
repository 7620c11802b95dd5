/*
 * Turns a wave sampled at uneven millisecond times into a signal at 128 samples per second. The
 * times are checked for order and cleared of NaN, a grid from zero to the last valid time is
 * built, and the wave is interpolated onto it. NaN stands for missing at each stage, so a gap
 * travels through the interpolation and is dropped at the end. A refused time column shows as an
 * empty signal.
 */
#include "signal.h"

#include <cmath>

namespace halvex::diameter {

namespace {
constexpr double kStep = 0.0078125; // 1/128 s

void diffInto(const double *x, int n, double *out)
{
    for (int i = 0; i + 1 < n; ++i)
        out[i] = x[i + 1] - x[i];
}
} // namespace

void diffColumn(const DoubleArray &x, DoubleArray &out)
{
    const int n = x.numel();
    out.resize1(n > 1 ? n - 1 : 0);
    diffInto(x.data(), n, out.data());
}

void diffRow(const DoubleArray &x, DoubleArray &out)
{
    const int n = x.numel();
    out.resize2(1, n > 1 ? n - 1 : 0);
    diffInto(x.data(), n, out.data());
}

void removeNaNColumn(const DoubleArray &x, DoubleArray &out, BoolArray &mask)
{
    const int n = x.numel();
    mask.resize1(n);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        mask[i] = std::isnan(x[i]);
        if (!mask[i])
            ++k;
    }
    out.resize1(k);
    k = 0;
    for (int i = 0; i < n; ++i)
        if (!mask[i])
            out[k++] = x[i];
}

void removeNaNRow(const DoubleArray &x, DoubleArray &out)
{
    const int n = x.numel();
    const int k = countNumbers(x.data(), n);
    out.resize2(1, k);
    int j = 0;
    for (int i = 0; i < n; ++i)
        if (!std::isnan(x[i]))
            out[j++] = x[i];
}

void interpLinear(const double *xin, const double *yin, int n, const double *q, int m, double *out)
{
    for (int i = 0; i < m; ++i)
        out[i] = kNaN;
    if (m == 0 || n < 1)
        return;
    for (int i = 0; i < n; ++i)
        if (std::isnan(xin[i]))
            return;
    DoubleArray xr, yr;
    const double *x = xin;
    const double *y = yin;
    if (n >= 2 && x[0] > x[1]) {
        // Work on reversed copies: the caller's arrays stay untouched.
        xr.resize1(n);
        yr.resize1(n);
        for (int i = 0; i < n; ++i) {
            xr[i] = xin[n - 1 - i];
            yr[i] = yin[n - 1 - i];
        }
        x = xr.data();
        y = yr.data();
    }
    for (int i = 0; i < m; ++i) {
        const double v = q[i];
        // No extrapolation: a query outside the range keeps its NaN, and with n == 1 only an exact
        // hit gets past here.
        if (std::isnan(v) || v > x[n - 1] || v < x[0])
            continue;
        if (n == 1) {
            out[i] = y[0];
            continue;
        }
        // Both bounds are 1-based and x[low - 1] <= v holds throughout. A query equal to the last
        // position ends in the last interval with r == 1.
        int low = 1, high = n;
        while (low + 1 < high) {
            // Floor of the average without forming low + high, which could overflow: 1 and 5 give
            // 0 + 2, plus 1 as both are odd.
            int mid = low / 2 + high / 2;
            if ((low & 1) && (high & 1))
                ++mid;
            if (v >= x[mid - 1])
                low = mid;
            else
                high = mid;
        }
        const double xl = x[low - 1], xh = x[low];
        const double yl = y[low - 1], yh = y[low];
        const double r = (v - xl) / (xh - xl);
        // An exact hit skips the weighted sum, where a NaN neighbour would spread because 0 * NaN
        // is NaN.
        if (r == 0.0)
            out[i] = yl;
        else if (r == 1.0)
            out[i] = yh;
        else if (yl == yh)
            out[i] = yl;
        else
            out[i] = (1.0 - r) * yl + r * yh;
    }
}

void resampleGrid(double tEnd, DoubleArray &grid)
{
    if (std::isnan(tEnd)) {
        grid.resize1(1);
        grid[0] = kNaN;
        return;
    }
    if (tEnd < 0) {
        grid.resize1(0);
        return;
    }
    // Nearest whole step first, then the last point not past tEnd. 0.99 rounds up to 127 steps, so
    // 127 points end at 126/128 = 0.984375; 0.98 rounds down to 125 steps, so 126 points end at
    // 0.9765625.
    const double nd = std::floor(tEnd * 128.0 + 0.5);
    const int n = int(nd);
    const double end = nd * kStep;
    const double tol = 4.440892098500626e-16 * std::fabs(tEnd);
    int count;
    double last;
    if (std::fabs(end - tEnd) < tol) {
        count = n + 1;
        last = tEnd;
    } else if (end - tEnd > 0) {
        count = n;
        last = (nd - 1.0) * kStep;
    } else {
        count = n + 1;
        last = end;
    }
    grid.resize1(count);
    if (count < 1)
        return;
    grid[0] = 0.0;
    if (count == 1)
        return;
    grid[count - 1] = last;
    // Filled from both ends inwards: 129 points leave index 64 as the midpoint, 126 points leave
    // 62 and 63.
    const int h = (count - 1) / 2;
    for (int k = 1; k < h; ++k) {
        grid[k] = k * kStep;
        grid[count - 1 - k] = last - k * kStep;
    }
    if ((count - 1) % 2 == 0) {
        grid[h] = last * 0.5;
    } else {
        grid[h] = h * kStep;
        grid[h + 1] = last - h * kStep;
    }
}

void resampleDiameterWave(const DoubleArray &wave, const DoubleArray &timesMs, DoubleArray &signal)
{
    signal.resize1(0);
    DoubleArray steps;
    diffColumn(timesMs, steps);
    for (int i = 0; i < steps.numel(); ++i)
        if (steps[i] <= 0)
            return;
    const int n = timesMs.numel();
    DoubleArray seconds;
    seconds.resize1(n);
    for (int i = 0; i < n; ++i)
        seconds[i] = timesMs[i] / 1000.0;
    DoubleArray valid;
    BoolArray mask;
    removeNaNColumn(seconds, valid, mask);
    const int nv = valid.numel();
    // Fewer than two valid times give no time base, and a NaN time can hide a
    // backward step from the step test: both leave no signal to analyse.
    if (nv < 2)
        return;
    for (int i = 1; i < nv; ++i)
        if (!(valid[i] > valid[i - 1]))
            return;
    DoubleArray grid;
    resampleGrid(valid[nv - 1], grid);
    DoubleArray values;
    // Paired with valid through the same mask, so wave needs at least as many samples as timesMs.
    // A NaN in wave is kept here.
    values.resize1(nv);
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!mask[i])
            values[k++] = wave[i];
    DoubleArray interp;
    interp.resize1(grid.numel());
    interpLinear(valid.data(), values.data(), nv, grid.data(), grid.numel(), interp.data());
    const int kept = countNumbers(interp.data(), interp.numel());
    signal.resize1(kept);
    k = 0;
    // Points before the first valid time are NaN too: if that is 20 ms, the signal starts at
    // 23.4375 ms. Later samples close up over gaps, so an index no longer gives a time.
    for (int i = 0; i < interp.numel(); ++i)
        if (!std::isnan(interp[i]))
            signal[k++] = interp[i];
}

} // namespace halvex::diameter
