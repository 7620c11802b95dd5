#include "pressurenumeric.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace halvex::pnum {

double nan() { return std::numeric_limits<double>::quiet_NaN(); }
bool isNaN(double x) { return x != x; }
bool isInf(double x) { return std::isinf(x); }

double atan2Safe(double y, double x)
{
    if (isNaN(y) || isNaN(x))
        return nan();
    if (isInf(y) && isInf(x))
        return std::atan2(y > 0 ? 1.0 : -1.0, x > 0 ? 1.0 : -1.0);
    if (x != 0.0)
        return std::atan2(y, x);
    if (y > 0)
        return 1.5707963267948966;
    if (y < 0)
        return -1.5707963267948966;
    return 0.0;
}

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
    if (isNaN(B))
        return nan();
    return A * 1.4142135623730951;
}

double roundHalfAway(double x)
{
    if (!(std::fabs(x) < 4503599627370496.0))
        return x;
    return std::round(x);
}

int toIntSat(double x)
{
    if (isNaN(x))
        return 0;
    if (x >= 2147483647.0)
        return INT_MAX;
    if (x <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(x);
}

double maxIndexN(const double *x, int n, int *index)
{
    int k = 0;
    while (k < n && isNaN(x[k]))
        ++k;
    if (k == n) {
        if (index)
            *index = 1;
        return x[0];
    }
    double m = x[k];
    int best = k;
    for (int i = k + 1; i < n; ++i) {
        if (x[i] > m) {
            m = x[i];
            best = i;
        }
    }
    if (index)
        *index = best + 1;
    return m;
}

double minIndexN(const double *x, int n, int *index)
{
    int k = 0;
    while (k < n && isNaN(x[k]))
        ++k;
    if (k == n) {
        if (index)
            *index = 1;
        return x[0];
    }
    double m = x[k];
    int best = k;
    for (int i = k + 1; i < n; ++i) {
        if (x[i] < m) {
            m = x[i];
            best = i;
        }
    }
    if (index)
        *index = best + 1;
    return m;
}

double minRow(const double *x, int n)
{
    if (n <= 1)
        return x[0];
    if (n == 2)
        return (x[0] > x[1] || (isNaN(x[0]) && !isNaN(x[1]))) ? x[1] : x[0];
    return minIndexN(x, n, nullptr);
}

double levelCrossingIndex100(const double *x, double f, double *level)
{
    int c = 1;
    const double mx = maxIndex100(x, &c);
    const double mn = minIndexN(x, 100, nullptr);
    const double L = mx - std::fabs(f) * (mx - mn) - 0.00001;
    int r = c;
    // x(j) below is 1-based: x[j - 1].
    if (f > 0) {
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
    return r;
}

static double signOf(double v)
{
    if (isNaN(v))
        return v;
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

double firstPeakAfterSignChange(const double *x, int n, int *index)
{
    *index = 1;
    const int m = std::min(n, 100);
    bool seen = false;
    for (int i = 3; i <= m - 2; ++i) {
        const double s1 = signOf(x[i - 2]);
        const double s2 = signOf(x[i - 3]);
        if (!(s1 == s2))
            seen = true;
        const double xi = x[i - 1];
        if (x[i - 3] <= xi && x[i - 2] <= xi && xi >= x[i] && xi >= x[i + 1] && seen) {
            *index = i;
            return xi;
        }
    }
    return 0.0;
}

double norm2Scaled(int n, const double *x, int start)
{
    if (n < 1)
        return 0.0;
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
            ssq = ssq + t * t;
        }
    }
    return scale * std::sqrt(ssq);
}

void sort30(double *x)
{
    // The result is only the ascending order with NaN behind, which a stable
    // sort of the numbers followed by the NaN in their order reproduces exactly.
    double nums[30];
    double nans[30];
    int n = 0, k = 0;
    for (int i = 0; i < 30; ++i) {
        if (isNaN(x[i]))
            nans[k++] = x[i];
        else
            nums[n++] = x[i];
    }
    std::stable_sort(nums, nums + n);
    for (int i = 0; i < n; ++i)
        x[i] = nums[i];
    for (int i = 0; i < k; ++i)
        x[n + i] = nans[i];
}

Complex complexDivide(Complex num, Complex den)
{
    const double u = num.re, w = num.im, c = den.re, v = den.im;
    Complex z{0.0, 0.0};
    if (v == 0.0) {
        z.re = u / c;
        if (w == 0.0) {
            z.im = 0.0;
        } else {
            z.im = w / c;
            if (u == 0.0)
                z.re = 0.0;
        }
    } else if (c == 0.0) {
        z.re = w / v;
        if (u == 0.0) {
            z.im = 0.0;
        } else {
            z.im = -u / v;
            if (w == 0.0)
                z.re = 0.0;
        }
    } else {
        const double ac = std::fabs(c), av = std::fabs(v);
        if (ac > av) {
            const double r = v / c;
            const double t = r * v + c;
            z.re = (r * w + u) / t;
            z.im = (w - u * r) / t;
        } else if (ac < av || isNaN(ac) || isNaN(av)) {
            const double r = c / v;
            const double t = r * c + v;
            z.re = (u * r + w) / t;
            z.im = (w * r - u) / t;
        } else {
            const double sc = c > 0 ? 0.5 : -0.5;
            const double sv = v > 0 ? 0.5 : -0.5;
            z.re = (u * sc + w * sv) / ac;
            z.im = (w * sc - u * sv) / ac;
        }
    }
    return z;
}

Complex maxComplex(Complex x, Complex y)
{
    if (isNaN(y.re) || isNaN(y.im))
        return x;
    if (isNaN(x.re) || isNaN(x.im))
        return y;
    Complex a = x, b = y;
    const double big = 8.988465674311579e307;
    if (std::fabs(a.re) > big || std::fabs(a.im) > big || std::fabs(b.re) > big || std::fabs(b.im) > big) {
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
    if (x.re != y.re) {
        if (ax >= 0)
            return x.re > y.re ? y : x;
        return y.re > x.re ? y : x;
    }
    if (x.re < 0)
        return x.im > y.im ? y : x;
    return y.im > x.im ? y : x;
}

double medianOfTen(const double *v)
{
    double s[10];
    for (int i = 0; i < 10; ++i) {
        if (isNaN(v[i]))
            return nan();
        s[i] = v[i];
    }
    std::sort(s, s + 10);
    const double o = s[5];
    const double s5 = s[4];
    if (isInf(o))
        return (o + s5) / 2;
    return o + (s5 - o) * 0.5;
}

} // namespace halvex::pnum
