/*
 * Reduces arrays and matrix columns or rows to single figures (extremes, means, medians, counts)
 * and offers a short smoother and a rescaling to [0, 1]. NaN marks a missing value: most
 * reductions skip it, while meanColumn and medianRow let it through to the result. Extremes share
 * one scan, NaN-skipping means share one blocked sum, and the medians end in one selection
 * routine. Empty input to a mean, median or extreme yields NaN.
 */
#include "signal.h"

#include "numeric.h"

#include <cmath>

namespace halvex::diameter {

int countNumbers(const double *x, int n)
{
    int c = 0;
    for (int i = 0; i < n; ++i)
        if (!std::isnan(x[i]))
            ++c;
    return c;
}

void matrixRow(const DoubleArray &m, int r, DoubleArray &row)
{
    const int cols = m.size(1);
    row.resize2(1, cols);
    for (int c = 0; c < cols; ++c)
        row[c] = m.at(r, c);
}

// Copies only as many entries as both sides have, leaving the rest of a longer matrix row
// unchanged.
void setMatrixRow(DoubleArray &m, int r, const DoubleArray &row)
{
    for (int c = 0; c < m.size(1) && c < row.numel(); ++c)
        m.at(r, c) = row[c];
}

// The reported index is 1-based, and 0 for empty input. Ties keep the first occurrence: the
// minimum of {NaN, 3, 1, 1} is 1 at index 3.
double extremeIndex(const double *x, int n, bool wantMax, int *index)
{
    int best = 0;
    if (n <= 0) {
        if (index)
            *index = 0;
        return kNaN;
    }
    while (best < n && std::isnan(x[best]))
        ++best;
    // Nothing but NaN: the result is the first element, so NaN with index 1.
    if (best == n)
        best = 0;
    // Comparisons with NaN are false, so later NaNs never replace the best value; this works only
    // because the start was moved to a number.
    for (int i = best + 1; i < n; ++i)
        if (wantMax ? x[i] > x[best] : x[i] < x[best])
            best = i;
    if (index)
        *index = best + 1;
    return x[best];
}

double maxRow(const DoubleArray &x)
{
    return extremeIndex(x.data(), x.numel(), true, nullptr);
}
double minRow(const DoubleArray &x)
{
    return extremeIndex(x.data(), x.numel(), false, nullptr);
}
double minRowIndex(const DoubleArray &x, int *index)
{
    return extremeIndex(x.data(), x.numel(), false, index);
}
double maxColumnIndex(const DoubleArray &x, int *index)
{
    return extremeIndex(x.data(), x.numel(), true, index);
}

void columnMax(const DoubleArray &m, DoubleArray &out)
{
    const int rows = m.size(0), cols = m.numDimensions() > 1 ? m.size(1) : 1;
    out.resize2(1, cols);
    for (int c = 0; c < cols; ++c) {
        double v = rows > 0 ? m.at(0, c) : kNaN;
        for (int r = 1; r < rows; ++r) {
            const double e = m.at(r, c);
            // A column may start with NaN; the first number then replaces it, since e > NaN alone
            // would never be true.
            if (!std::isnan(e) && (std::isnan(v) || e > v))
                v = e;
        }
        out[c] = v;
    }
}

// Sum of the numbers of x in blocks of 1024, with their count.
static double blockedSum(const double *x, int n, int stride, int *count)
{
    // Each block is summed from its own first element and then added to the total; 2500 values
    // make blocks of 1024, 1024 and 452. Floating-point addition depends on grouping, so changing
    // the block size can alter the last digits.
    double total = 0.0;
    int cnt = 0;
    for (int start = 0; start < n; start += 1024) {
        const int end = start + 1024 < n ? start + 1024 : n;
        const double first = x[size_t(start) * stride];
        double s = std::isnan(first) ? 0.0 : first;
        cnt += std::isnan(first) ? 0 : 1;
        for (int i = start + 1; i < end; ++i) {
            const double v = x[size_t(i) * stride];
            if (!std::isnan(v)) {
                s += v;
                ++cnt;
            }
        }
        total = start == 0 ? s : total + s;
    }
    *count = cnt;
    return total;
}

double blockedMeanOmitNaN(const double *x, int n)
{
    int cnt = 0;
    const double s = blockedSum(x, n, 1, &cnt);
    // Without a single number this is 0/0, which gives NaN.
    return s / double(cnt);
}

void columnMeanOmitNaN(const DoubleArray &m, DoubleArray &out)
{
    const int rows = m.size(0), cols = m.numDimensions() > 1 ? m.size(1) : 1;
    out.resize2(1, cols);
    for (int c = 0; c < cols; ++c) {
        int cnt = 0;
        const double s = rows > 0 ? blockedSum(m.data() + size_t(c) * rows, rows, 1, &cnt) : 0.0;
        out[c] = rows > 0 ? s / double(cnt) : kNaN;
    }
}

// Same block order as blockedSum but without the NaN test, so one NaN makes the mean NaN.
double meanColumn(const DoubleArray &x)
{
    const int n = x.numel();
    if (n == 0)
        return kNaN;
    double total = 0.0;
    for (int start = 0; start < n; start += 1024) {
        const int end = start + 1024 < n ? start + 1024 : n;
        double s = x[start];
        for (int i = start + 1; i < end; ++i)
            s += x[i];
        total = start == 0 ? s : total + s;
    }
    return total / double(n);
}

double selectKth(double *v, int k, int n, int *first, int *last)
{
    // The shared selection; positions f and p as it reports them.
    return halvex::quickSelect(v, k, n, first, last);
}

// Expects values without NaN in an array that may be reordered by the selection, which is why
// medianOmitNaN hands over a copy.
double medianOfValues(double *x, int m)
{
    if (m <= 0)
        return kNaN;
    int f = 0, p = 0;
    if (m % 2 == 1)
        return selectKth(x, (m + 1) / 2, m, &f, &p);
    const double b = selectKth(x, m / 2 + 1, m, &f, &p);
    double a = b;
    // The upper middle value is selected first. If its reported first position f reaches down to
    // m/2, the lower middle is the same value; otherwise it is selected from the entries before p.
    // {1, 2, 3, 4} gives b = 3, a = 2 and 2.5.
    if (m / 2 < f) {
        int f2 = 0, p2 = 0;
        a = selectKth(x, m / 2, p - 1, &f2, &p2);
    }
    // Values of opposite sign cannot overflow when added, and two equal infinities would give NaN
    // in b - a. In the remaining case a + (b - a) / 2 avoids overflow of the sum.
    if ((a < 0) != (b < 0) || std::isinf(a) || std::isinf(b))
        return (a + b) / 2.0;
    return a + (b - a) / 2.0;
}

double medianOmitNaN(const double *x, int n)
{
    DoubleArray tmp;
    tmp.resize1(n);
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (!std::isnan(x[i]))
            tmp[m++] = x[i];
    return medianOfValues(tmp.data(), m);
}

double medianOmitNaN(const DoubleArray &x)
{
    return medianOmitNaN(x.data(), x.numel());
}
double medianOmitNaNColumn(const DoubleArray &x)
{
    return medianOmitNaN(x.data(), x.numel());
}

double medianRow(const DoubleArray &x)
{
    const int n = x.numel();
    if (n == 0 || countNumbers(x.data(), n) != n)
        return kNaN;
    return medianOmitNaN(x.data(), n);
}

// Median count of numbers per row, leaving out rows that have none: counts 3, 0 and 5 give 4.
double medianValidLength(const DoubleArray &m)
{
    const int rows = m.size(0), cols = m.numDimensions() > 1 ? m.size(1) : 1;
    DoubleArray counts;
    counts.resize1(rows);
    int k = 0;
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        for (int j = 0; j < cols; ++j)
            if (!std::isnan(m.at(r, j)))
                ++c;
        if (c > 0)
            counts[k++] = c;
    }
    return medianOfValues(counts.data(), k);
}

void countTrueByRow(const BoolArray &flags, IntArray &counts)
{
    const int rows = flags.size(0), cols = flags.numDimensions() > 1 ? flags.size(1) : 1;
    counts.resize1(rows);
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        for (int j = 0; j < cols; ++j)
            if (flags.at(r, j))
                ++c;
        counts[r] = c;
    }
}

// The window shrinks to three at the second and second-last element and to one at the ends. y must
// be a different array from x, since later windows read earlier inputs. With n = 3 both
// three-point lines write the same value to y[1].
void movingAverage5(const DoubleArray &x, DoubleArray &y)
{
    const int n = x.numel();
    y.resize1(n);
    if (n < 3) {
        for (int i = 0; i < n; ++i)
            y[i] = x[i];
        return;
    }
    for (int i = 2; i + 2 < n; ++i)
        y[i] = (x[i + 2] + x[i + 1] + x[i] + x[i - 1] + x[i - 2]) / 5.0;
    y[0] = x[0];
    y[n - 1] = x[n - 1];
    y[1] = (x[0] + x[1] + x[2]) / 3.0;
    y[n - 2] = (x[n - 3] + x[n - 2] + x[n - 1]) / 3.0;
}

// Exponent e with |v| = m * 2^e and m in [0.5, 1), so 8 gives 4; zero, infinities and NaN give 0.
int binaryExponent(double v)
{
    if (v == 0.0 || std::isinf(v) || std::isnan(v))
        return 0;
    int e = 0;
    std::frexp(v, &e);
    return e;
}

void rescaleToUnit(const DoubleArray &x, DoubleArray &y)
{
    const int n = x.numel();
    y.resize1(n);
    const double lo = extremeIndex(x.data(), n, false, nullptr);
    const double hi = extremeIndex(x.data(), n, true, nullptr);
    // c is zero clamped into [lo, hi], so after subtracting it the range touches or contains zero.
    const double c = std::fmax(std::fmin(0.0, hi), lo);
    const double lo1 = lo - c, hi1 = hi - c;
    if (lo1 == hi1) {
        for (int i = 0; i < n; ++i)
            y[i] = std::isnan(x[i] - c) ? kNaN : 0.0;
        return;
    }
    const int e = binaryExponent(std::fmax(std::fabs(lo1), std::fabs(hi1)));
    // Dividing by powers of two keeps the differences in range for very large or small data; s
    // works out as 1 / (hi1 - lo1) and t as -lo1 / (hi1 - lo1). For {2, 4, 6}: c = 2, e = 3, p =
    // 4, q = 2, s = 0.25, t = 0, giving {0, 0.5, 1}.
    const double p = std::ldexp(1.0, e - 1);
    const double q = std::ldexp(1.0, (e + 1) / 2 - 1);
    const double t = ((hi1 / p) * 0.0 - (lo1 / p) / q) / (hi1 / p - lo1 / p) * q;
    const double s = 1.0 / (hi1 / q - lo1 / q) / q;
    for (int i = 0; i < n; ++i) {
        double v = (x[i] - c) * s + t;
        // Rounding can push an end slightly outside [0, 1]; NaN fails both tests and stays NaN.
        if (v < 0)
            v = 0;
        if (v > 1)
            v = 1;
        y[i] = v;
    }
}

} // namespace halvex::diameter
