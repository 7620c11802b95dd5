/*
 * Turns a row of diameters into pressures between a diastolic and a systolic value, with the range
 * tools this needs. Model 3 maps the cross-section area through an exponential; model 6 adds half
 * of the following step to a sample, levels the two limbs of the beat and rescales linearly. A row
 * without numbers is copied as it is, and rescaling leaves NaN samples in place.
 */
#include "signal.h"

#include <cmath>

namespace halvex::diameter {

double roundHalfAway(double v)
{
    // From 2^52 on a double has no fraction left to round.
    if (std::isnan(v) || std::fabs(v) >= 4503599627370496.0)
        return v;
    return std::round(v);
}

void rescaleRange(double *x, int n, double low, double high)
{
    if (n <= 0)
        return;
    const double mn = extremeIndex(x, n, false, nullptr);
    const double mx = extremeIndex(x, n, true, nullptr);
    // c is the value in [mn, mx] nearest to zero, so the data shifts only if the range lies on one
    // side of it: [2, 6] gives c = 2, [-2, 5] gives 0.
    const double c = std::fmax(std::fmin(0.0, mx), mn);
    for (int i = 0; i < n; ++i)
        x[i] -= c;
    const double mx1 = mx - c, mn1 = mn - c;
    if (mx1 == mn1) {
        for (int i = 0; i < n; ++i)
            if (!std::isnan(x[i]))
                x[i] = low;
        return;
    }
    // Powers of two keep every quotient in range; they are exact.
    const int e1 = binaryExponent(std::fmax(std::fabs(mx1), std::fabs(mn1)));
    const int e2 = binaryExponent(std::fmax(std::fabs(low), std::fabs(high)));
    const double r1 = std::ldexp(1.0, e1 - 1);
    const double r2 = std::ldexp(1.0, e2 - 1);
    const double r3 = std::ldexp(1.0, (e1 + e2) / 2 - 1);
    const double z = ((low / r3) * (mx1 / r1) - (high / r3) * (mn1 / r1)) / (mx1 / r1 - mn1 / r1) * (r3 / r2);
    const double s = (high / r2 - low / r2) / (mx1 / r3 - mn1 / r3) / r3;
    for (int i = 0; i < n; ++i) {
        // Apart from the scaling this is a straight line: 2..6 to 80..120 has slope 10 and offset
        // 80 after the shift, so 4 becomes 2 * 10 + 80 = 100. The clamps catch rounding spill; NaN
        // fails both tests and stays.
        double v = (s * x[i] + z) * r2;
        if (v < low)
            v = low;
        if (v > high)
            v = high;
        x[i] = v;
    }
}

void rescaleRange(DoubleArray &x, double low, double high)
{
    rescaleRange(x.data(), x.numel(), low, high);
}

// Rescales the samples up to the peak and those after it separately to S..U, then flattens what
// follows the later minimum: 1 9 6 3 4 becomes 1 9 5 1 1. NaN padding must trail, because the
// count D serves as the last index.
void levelBeatEnds(double *x, int len)
{
    if (len <= 0 || countNumbers(x, len) == 0)
        return;
    const double S = extremeIndex(x, len, false, nullptr);
    int b = 0;
    const double U = extremeIndex(x, len, true, &b);
    rescaleRange(x, b, S, U);
    // Nothing (or nothing but padding) after the peak: the descending limb is absent.
    if (b >= len || countNumbers(x + b, len - b) == 0)
        return;
    int i = 0;
    extremeIndex(x + b, len - b, false, &i);
    const int G = b + i;
    const int D = countNumbers(x, len);
    if (D < b)
        return;
    const int end = G < D ? G : D;
    if (end > b)
        rescaleRange(x + b - 1, end - b + 1, S, U);
    for (int k = G + 1; k <= D; ++k)
        x[k - 1] = S;
}

void levelBeatEnds(DoubleArray &x)
{
    levelBeatEnds(x.data(), x.numel());
}

namespace {

void convert(const DoubleArray &row, double sbp, double dbp, double logRatio, int model, DoubleArray &out)
{
    const int n = row.numel();
    out.resize2(1, n);
    if (countNumbers(row.data(), n) == 0) {
        for (int i = 0; i < n; ++i)
            out[i] = row[i];
        return;
    }
    // A model other than 3 or 6 leaves the row NaN.
    out.fill(kNaN);
    if (model == 3) {
        DoubleArray area;
        area.resize2(1, n);
        for (int k = 0; k < n; ++k)
            area[k] = (row[k] * 0.5) * (row[k] * 0.5) * 3.141592653589793;
        const double amin = minRow(area), amax = maxRow(area);
        // The smallest area gives dbp, the largest dbp * exp(ln(sbp / dbp)) = sbp.
        for (int k = 0; k < n; ++k)
            out[k] = dbp * std::exp(((area[k] - amin) / (amax - amin)) * logRatio);
    } else if (model == 6) {
        DoubleArray d;
        diffRow(row, d);
        for (int k = 0; k + 1 < n; ++k)
            out[k] = d[k] * 0.5 + row[k];
        const int c = countNumbers(row.data(), n);
        // A lone sample has no step to extend; it is carried over as it is.
        out[c - 1] = c >= 2 ? d[c - 2] * 0.5 + row[c - 1] : row[c - 1];
        levelBeatEnds(out);
        rescaleRange(out, dbp, sbp);
    }
}

} // namespace

void areaToPressureCalibrated(const DoubleArray &row, double sbp, double dbp, int model, DoubleArray &out)
{
    convert(row, sbp, dbp, std::log(sbp / dbp), model, out);
}

void areaToPressureDefault(const DoubleArray &row, int model, DoubleArray &out)
{
    // The last figure is ln(120 / 80) = ln 1.5.
    convert(row, 120.0, 80.0, 0.4054651081081644, model, out);
}

} // namespace halvex::diameter
