/*
 * Provides NaN-aware arithmetic, extrema, level and peak searches, sorting and selection on arrays
 * the caller owns. The functions keep no state between calls; results come back as return values,
 * through output pointers or in the reordered array. The extrema share one template, which the
 * level search uses too, the sort merges its short runs with the stable merge, and the selection
 * turns to medians of five when its range shrinks too slowly. Reported positions are 1-based while
 * most loops count from 0, so the +1 and -1 terms matter.
 */
#include "numeric.h"

#include <cmath>
#include <limits>
#include <utility>

namespace halvex {

double getNaN()
{
    return std::numeric_limits<double>::quiet_NaN();
}

bool isNaN(double x)
{
    // NaN is the one value that differs from itself. Compiler options that assume NaN never occurs
    // would break this test.
    return x != x;
}

bool isInf(double x)
{
    return x == std::numeric_limits<double>::infinity() || x == -std::numeric_limits<double>::infinity();
}

double atan2Safe(double y, double x)
{
    if (isNaN(y) || isNaN(x))
        return getNaN();
    // Two infinities are reduced to their signs, which gives a diagonal: y = +inf and x = -inf
    // become atan2(1, -1), three quarters of pi.
    if (isInf(y) && isInf(x))
        return std::atan2(y > 0 ? 1.0 : -1.0, x > 0 ? 1.0 : -1.0);
    if (x != 0.0)
        return std::atan2(y, x);
    if (y > 0)
        return 1.5707963267948966;
    if (y < 0)
        return -1.5707963267948966;
    // Both arguments are zero. The result is 0 whatever their signs, while std::atan2(0.0, -0.0)
    // would give pi.
    return 0.0;
}

// Divides the smaller magnitude by the larger before squaring, so the square stays at most 1. For
// 3 and 4, r is 0.75 and the result is 4 * sqrt(1.5625) = 5.
double hypotSafe(double a, double b)
{
    const double A = std::fabs(a);
    const double B = std::fabs(b);
    if (B > A) {
        const double r = A / B;
        return B * std::sqrt(r * r + 1.0);
    }
    if (B < A) {
        const double r = B / A;
        return A * std::sqrt(r * r + 1.0);
    }
    // Neither comparison held, so the magnitudes are equal or one is NaN. Testing B is enough,
    // because a NaN in A passes through the product. Two zeros also end here, which avoids 0 / 0.
    if (isNaN(B))
        return getNaN();
    return A * 1.4142135623730951;
}

double powSafe(double base, double p)
{
    // Tested before the shortcuts so that a NaN base stays missing even for p = 0, where std::pow
    // would return 1.
    if (isNaN(base) || isNaN(p))
        return getNaN();
    const double ab = std::fabs(base);
    if (isInf(p)) {
        if (ab == 1.0)
            return 1.0;
        if ((ab > 1.0 && p < 0) || (ab < 1.0 && p > 0))
            return 0.0;
        return std::numeric_limits<double>::infinity();
    }
    if (p == 0.0)
        return 1.0;
    if (std::fabs(p) == 1.0)
        return p > 0 ? base : 1.0 / base;
    if (p == 2.0)
        return base * base;
    if (p == 0.5 && base >= 0)
        return std::sqrt(base);
    // A negative base with a fractional exponent has no real result; whole exponents go on to
    // std::pow.
    if (base < 0 && p > std::floor(p))
        return getNaN();
    return std::pow(base, p);
}

Complex maxComplex(Complex x, Complex y)
{
    // A number with a NaN part loses to the other one; if both have one, x is returned.
    if (isNaN(y.re) || isNaN(y.im))
        return x;
    if (isNaN(x.re) || isNaN(x.im))
        return y;

    // Magnitudes near the top of the range would overflow in hypotSafe's
    // squares; halving all four parts keeps the comparison exact in order.
    Complex a = x;
    Complex b = y;
    constexpr double half = 8.988465674311579e307;
    if (std::fabs(a.re) > half || std::fabs(a.im) > half || std::fabs(b.re) > half || std::fabs(b.im) > half) {
        a = {a.re * 0.5, a.im * 0.5};
        b = {b.re * 0.5, b.im * 0.5};
    }
    const double mx = hypotSafe(a.re, a.im);
    const double my = hypotSafe(b.re, b.im);
    if (my != mx)
        return my > mx ? y : x;

    const double ax = atan2Safe(x.im, x.re);
    const double ay = atan2Safe(y.im, y.re);
    if (ay != ax)
        return ay > ax ? y : x;

    // Magnitude and angle tie, so the parts decide, in the direction in which the angle grows. At
    // a fixed magnitude the real part falls as a non-negative angle rises, so the smaller one
    // wins; for negative angles the larger one does.
    if (x.re != y.re) {
        if (ax >= 0)
            return x.re > y.re ? y : x;
        return y.re > x.re ? y : x;
    }
    if (x.re < 0)
        return x.im > y.im ? y : x;
    return y.im > x.im ? y : x;
}

namespace {

// Leading NaN values are skipped because nothing compares better than a NaN start; later ones lose
// every comparison by themselves. For the maximum, {NaN, 2, 5, 5} gives 5 with index 3.
template<bool Max>
double extremum(const double *x, int n, int *index)
{
    int i = 0;
    while (i < n && isNaN(x[i]))
        ++i;
    if (i == n) {
        if (index)
            *index = 1;
        return x[0];
    }
    double best = x[i];
    int at = i;
    for (int j = i + 1; j < n; ++j) {
        if (Max ? x[j] > best : x[j] < best) {
            best = x[j];
            at = j;
        }
    }
    if (index)
        *index = at + 1;
    return best;
}

} // namespace

double maxIndex100(const double x[100], int *index)
{
    return extremum<true>(x, 100, index);
}
double max100(const double x[100])
{
    return extremum<true>(x, 100, nullptr);
}
double maxIndex30(const double x[30], int *index)
{
    return extremum<true>(x, 30, index);
}
double max30(const double x[30])
{
    return extremum<true>(x, 30, nullptr);
}
double maxIndex128(const double x[128], int *index)
{
    return extremum<true>(x, 128, index);
}
double max128(const double x[128])
{
    return extremum<true>(x, 128, nullptr);
}
double min128(const double x[128])
{
    return extremum<false>(x, 128, nullptr);
}

double minRow(const double *x, const int size[2])
{
    const int n = size[1];
    if (n <= 1)
        return x[0];
    return extremum<false>(x, n, nullptr);
}

double levelCrossingIndex100(const double x[100], double f, double *level)
{
    int c = 1;
    const double mx = maxIndex100(x, &c);
    const double mn = extremum<false>(x, 100, nullptr);
    // The search level lies 0.00001 below the reported one. With maximum 100, minimum 0 and f =
    // 0.25, L is 74.99999 and the caller receives 75. If no step crosses L, r keeps the peak's
    // position.
    const double L = mx - std::fabs(f) * (mx - mn) - 0.00001;
    int r = c;
    // x(j) is x[j - 1]: the loops below run over 1-based positions.
    if (f > 0) {
        // There is no early exit, so a later hit replaces an earlier one and the crossing farthest
        // from the peak wins. Of its two samples the one nearer to L is reported: for 60 and 80
        // around 74.99999, that is 80.
        for (int j = c; j >= 2; --j) {
            const double a = x[j - 1];
            const double b = x[j - 2];
            if (a > L && b <= L)
                r = std::fabs(a - L) > std::fabs(b - L) ? j - 1 : j;
        }
    } else {
        for (int j = c; j <= 99; ++j) {
            const double a = x[j - 1];
            const double b = x[j];
            if (a > L && b <= L)
                r = std::fabs(a - L) > std::fabs(b - L) ? j + 1 : j;
        }
    }
    if (level)
        *level = L + 0.00001;
    return double(r);
}

double firstPeakAfterSignChange(const double *x, int n, int *index)
{
    *index = 1;
    const int m = n < 100 ? n : 100;
    bool seen = false;
    // NaN keeps NaN as its sign, which is unequal to everything, so a missing value counts as a
    // change.
    auto sign = [](double v) { return isNaN(v) ? v : (v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0)); };
    // The window needs two neighbours on each side, so fewer than five samples find nothing. For
    // {-1, 1, 2, 1, 0} the change is seen at i = 3 and the peak 2 is reported there.
    for (int i = 3; i <= m - 2; ++i) {
        const double prev2 = x[i - 3], prev1 = x[i - 2], cur = x[i - 1], next1 = x[i], next2 = x[i + 1];
        if (sign(prev1) != sign(prev2))
            seen = true;
        if (prev2 <= cur && prev1 <= cur && cur >= next1 && cur >= next2 && seen) {
            *index = i;
            return cur;
        }
    }
    return 0.0;
}

double norm2Scaled(int n, const double *x, int start)
{
    if (n < 1)
        return 0.0;
    // At each step scale * sqrt(ssq) is the norm so far, and scale is the largest magnitude met
    // above its tiny start. For 3 and 4, ssq goes from 1 to 1 + 0.5625 as scale goes from 3 to 4,
    // giving 4 * 1.25 = 5.
    double scale = 3.3121686421112381e-170;
    double ssq = 0.0;
    for (int k = 0; k < n; ++k) {
        const double a = std::fabs(x[start - 1 + k]);
        if (a > scale) {
            const double t = scale / a;
            ssq = 1.0 + ssq * t * t;
            scale = a;
        } else {
            const double t = a / scale;
            ssq += t * t;
        }
    }
    return scale * std::sqrt(ssq);
}

void mergeRuns(int *idx, double *x, int offset, int np, int nq, int *iwork, double *xwork)
{
    if (nq == 0)
        return;
    const int n = np + nq;
    // The merge writes over places it has yet to read, so it reads from copies. Both work arrays
    // need room for np + nq elements.
    for (int j = 0; j < n; ++j) {
        iwork[j] = idx[offset + j];
        xwork[j] = x[offset + j];
    }
    int p = 0;
    int q = np;
    int out = offset;
    while (p < np && q < n) {
        // Equal heads take the first run's element: the merge is stable.
        if (xwork[q] < xwork[p]) {
            idx[out] = iwork[q];
            x[out] = xwork[q];
            ++q;
        } else {
            idx[out] = iwork[p];
            x[out] = xwork[p];
            ++p;
        }
        ++out;
    }
    // What is left of the second run is already in place.
    for (; p < np; ++p, ++out) {
        idx[out] = iwork[p];
        x[out] = xwork[p];
    }
}

void sort30(double x[30])
{
    constexpr int N = 30;
    double numbers[N];
    double nans[N];
    int count = 0;
    int nanCount = 0;
    // NaN values are set aside because they cannot be ordered by comparison; they return after the
    // numbers in their original sequence.
    for (int i = 0; i < N; ++i) {
        if (isNaN(x[i]))
            nans[nanCount++] = x[i];
        else
            numbers[count++] = x[i];
    }

    int idx[N];
    int iwork[N];
    double xwork[N];
    for (int i = 0; i < count; ++i)
        idx[i] = i;

    // Runs of four (and one shorter tail run), each sorted stably ...
    for (int g = 0; g < count; g += 4) {
        const int end = g + 4 < count ? g + 4 : count;
        for (int i = g + 1; i < end; ++i) {
            const double v = numbers[i];
            const int vi = idx[i];
            int j = i - 1;
            while (j >= g && numbers[j] > v) {
                numbers[j + 1] = numbers[j];
                idx[j + 1] = idx[j];
                --j;
            }
            numbers[j + 1] = v;
            idx[j + 1] = vi;
        }
    }
    // ... then merged pairwise with doubling run length.
    for (int width = 4; width < count; width *= 2) {
        for (int lo = 0; lo + width < count; lo += 2 * width) {
            // The last run may be short: with 30 numbers and width 4, the merge at lo = 24 joins 4
            // and 2 elements. A run without a partner waits for a wider round.
            const int nq = lo + 2 * width <= count ? width : count - lo - width;
            mergeRuns(idx, numbers, lo, width, nq, iwork, xwork);
        }
    }

    for (int i = 0; i < count; ++i)
        x[i] = numbers[i];
    for (int i = 0; i < nanCount; ++i)
        x[count + i] = nans[i];
}

int medianOfFiveIndex(const double *v, int lo, int hi)
{
    auto at = [v](int i) { return v[i - 1]; };
    if (hi <= lo + 1)
        return lo;
    const double a = at(lo), b = at(lo + 1), c = at(lo + 2);
    if (hi <= lo + 3) {
        if (a < b) {
            if (b < c)
                return lo + 1;
            return a < c ? lo + 2 : lo;
        }
        if (a < c)
            return lo;
        return b < c ? lo + 2 : lo + 1;
    }

    int smallest, middle, largest;
    if (!(a < b)) {
        if (!(a < c)) {
            if (b < c) {
                smallest = lo + 1;
                middle = lo + 2;
                largest = lo;
            } else {
                smallest = lo + 2;
                middle = lo + 1;
                largest = lo;
            }
        } else {
            smallest = lo + 1;
            middle = lo;
            largest = lo + 2;
        }
    } else if (b < c) {
        smallest = lo;
        middle = lo + 1;
        largest = lo + 2;
    } else if (a < c) {
        smallest = lo;
        middle = lo + 2;
        largest = lo + 1;
    } else {
        smallest = lo + 2;
        middle = lo;
        largest = lo + 1;
    }

    int lo4 = lo + 3, hi4 = lo + 4;
    if (at(lo + 4) < at(lo + 3))
        std::swap(lo4, hi4);
    // The third smallest of five is wanted, and three are already in order. If both remaining
    // values lie below smallest, that is the median. For {5, 1, 3, 2, 4} the ordered three are 1,
    // 3, 5 and the others 2 and 4, so the tests end at middle, 3.
    if (at(hi4) < at(smallest))
        return smallest;
    if (at(hi4) < at(middle))
        return hi4;
    if (at(lo4) < at(middle))
        return middle;
    if (at(lo4) < at(largest))
        return lo4;
    return largest;
}

double quickSelect(double *v, int k, int n, int *first, int *last)
{
    // k below 1 would address before the array; it is refused like k > n.
    if (k > n || k < 1) {
        *first = 0;
        *last = 0;
        return getNaN();
    }
    *first = 1;
    int lo = 0;
    int hi = n - 1;
    int p = k;
    bool checkSpeed = false;
    bool slow = false;
    int oldLen = n;
    while (lo < hi) {
        // The pivot waits at hi while values not above it gather at the front, then moves to s,
        // its sorted position. Here p and k are 1-based, but lo, hi and s are 0-based.
        std::swap(v[p - 1], v[hi]);
        const double g = v[hi];
        int s = lo;
        int e = 0;
        for (int i = lo; i < hi; ++i) {
            if (v[i] < g || v[i] == g) {
                if (v[i] == g)
                    ++e;
                std::swap(v[s], v[i]);
                ++s;
            }
        }
        std::swap(v[hi], v[s]);
        if (s + 1 < k) {
            lo = s + 1;
        } else {
            *first = s + 1 - e;
            // The pivot's value fills the sorted ranks from first to s + 1, since e others equal
            // it. With s = 4 and e = 2, any k from 3 to 5 is answered by g.
            if (k < *first) {
                hi = s - 1;
            } else {
                *last = s + 1;
                return g;
            }
        }

        int m = hi - lo + 1;
        if (checkSpeed) {
            // Checked every second round: the range should have halved since the last check. Going
            // from 40 to 25 elements counts as slow, as 20 < 25.
            slow = oldLen / 2 < m;
            oldLen = m;
        }
        checkSpeed = !checkSpeed;

        if (slow) {
            // Median of medians of groups of five, gathered at the range's front.
            while (m > 1) {
                const int groups = m / 5;
                const int r = m % 5;
                for (int q = 0; q < groups; ++q) {
                    const int at = medianOfFiveIndex(v, lo + q * 5 + 1, lo + q * 5 + 5);
                    std::swap(v[at - 1], v[lo + q]);
                }
                int total = groups;
                if (r > 0) {
                    const int at = medianOfFiveIndex(v, lo + groups * 5 + 1, lo + groups * 5 + r);
                    std::swap(v[at - 1], v[lo + groups]);
                    ++total;
                }
                // The medians become the next input until one is left at v[lo]: 12 elements shrink
                // to 3, then to 1.
                m = total;
            }
        } else if (m > 2) {
            const int mid = lo + (hi - lo) / 2;
            int pick;
            if (!(v[lo] < v[mid]))
                pick = v[lo] < v[hi] ? lo : (v[mid] < v[hi] ? hi : mid);
            else if (!(v[mid] < v[hi]))
                pick = v[lo] < v[hi] ? hi : lo;
            else
                pick = mid;
            if (pick != lo)
                std::swap(v[pick], v[lo]);
        }
        // Both ways of choosing leave the next pivot at v[lo], and p is its 1-based position.
        p = lo + 1;
        *first = lo + 1;
    }
    *last = hi + 1;
    // Each round keeps rank k inside the range, so lo and hi meet on the wanted element.
    return v[hi];
}

} // namespace halvex
