/*
 * Replaces the tail of a beat with a smooth curve. After the beat's maximum, peaks in its
 * gradients locate the seam where the tail begins. A weighted quadratic is fitted to the tail,
 * blended with the measured samples over the first six, and a second quadratic smooths that blend.
 * Positions P, R1, R and n count from 1.
 */
#include "peaks.h"
#include "qpsolver.h"
#include "signal.h"

#include <cmath>
#include <vector>

namespace halvex::diameter {

namespace {

// Each pair of weights adds up to 1 but for rounding, so the blend leaves a sample unchanged where
// fit and measurement agree.
const double kFitted[6] = {0.0066928509242848554, 0.04742587317756677, 0.2689414213699951,
                           0.7310585786300049,    0.9525741268224334,  0.9933071490757153};
const double kMeasured[6] = {0.9933071490757152, 0.9525741268224333,   0.7310585786300049,
                             0.2689414213699951, 0.047425873177566635, 0.006692850924284732};

// Unit-spacing gradient: one-sided at the ends, central inside.
void gradient(const std::vector<double> &x, std::vector<double> &g)
{
    const size_t n = x.size();
    g.assign(n, 0.0);
    if (n < 2)
        return;
    g[0] = x[1] - x[0];
    g[n - 1] = x[n - 1] - x[n - 2];
    for (size_t i = 1; i + 1 < n; ++i)
        g[i] = (x[i + 1] - x[i - 1]) * 0.5;
}

// Zero stands for no peak, which the caller uses to give up on the seam.
int firstPeak(const double *y, int n)
{
    IntArray pos;
    findLocalPeaks(y, n, pos);
    return pos.numel() > 0 ? pos[0] : 0;
}

void passThrough(const std::vector<double> &x, DoubleArray &out)
{
    out.resize2(1, int(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        out[int(i)] = x[i];
}

} // namespace

// The output holds only the numbers of the beat, so it can be shorter than the input; a beat
// without numbers comes back at full length.
void crossFadeSegments(const DoubleArray &beat, DoubleArray &out)
{
    const int total = beat.numel();
    if (countNumbers(beat.data(), total) == 0) {
        out.resize2(1, total);
        for (int i = 0; i < total; ++i)
            out[i] = beat[i];
        return;
    }
    std::vector<double> x;
    for (int i = 0; i < total; ++i)
        if (!std::isnan(beat[i]))
            x.push_back(beat[i]);
    const int n = int(x.size());
    int P = 1;
    extremeIndex(x.data(), n, true, &P);
    std::vector<double> g1, g2;
    gradient(x, g1);
    gradient(g1, g2);
    if (n == 1)
        g1.assign(1, 0.0);
    // The search starts one sample after the maximum; without a sample there, the beat passes
    // through unchanged.
    const int k1 = P < n ? firstPeak(g1.data() + P, n - P) : 0;
    if (k1 == 0) {
        passThrough(x, out);
        return;
    }
    const int R1 = P + k1;
    // A peak of the negated second gradient marks where the curve bends downwards most strongly.
    std::vector<double> negG2;
    for (int i = R1; i < n; ++i)
        negG2.push_back(-g2[size_t(i)]);
    const int k2 = firstPeak(negG2.data(), int(negG2.size()));
    // With P = 30, k1 = 20 and k2 = 9, R1 is 50 and R is 60; for n = 128 the tail then has g = 69
    // samples, both ends included.
    const int R = R1 + k2 + 1;
    const int g = n - R + 1;
    // No second seam, or a tail too short for the six-sample cross-fade: unchanged.
    if (k2 == 0 || g < 6) {
        passThrough(x, out);
        return;
    }
    const double xR = x[size_t(R - 1)], xn = x[size_t(n - 1)];
    std::vector<double> L(static_cast<size_t>(g));
    L[0] = xR;
    L[size_t(g - 1)] = xn;
    // Ends of equal size and opposite sign get a symmetric formula, so rounding cannot shift the
    // middle off zero: from -2 to 2 with g = 5 the line is -2, -1, 0, 1, 2.
    if (xR == -xn) {
        for (int k = 2; k < g; ++k)
            L[size_t(k - 1)] = (2.0 * k - g - 1) * (xn / (g - 1));
        if (g % 2 == 1)
            L[size_t((g + 1) / 2 - 1)] = 0.0;
    } else if ((xR < 0) != (xn < 0)
               && (std::fabs(xR) > 8.988465674311579e307 || std::fabs(xn) > 8.988465674311579e307)) {
        // The difference xn - xR could overflow here, so each end is divided before the two are
        // combined.
        for (int k = 2; k < g; ++k)
            L[size_t(k - 1)] = (k - 1) * (xn / (g - 1)) + xR - (k - 1) * (xR / (g - 1));
    } else {
        const double delta = (xn - xR) / (g - 1);
        for (int k = 2; k < g; ++k)
            L[size_t(k - 1)] = (k - 1) * delta + xR;
    }
    std::vector<double> Y(static_cast<size_t>(g)), w(static_cast<size_t>(g), 1.0);
    double minY = 0.0;
    for (int k = 1; k <= g; ++k) {
        const int i = R + k - 1;
        // Between the six samples kept at each end, a sample above the straight line is lowered to
        // it: 0.8 over a line at 0.7 becomes 0.7, while 0.6 stays.
        const bool replace = !(i <= R + 5) && !(i >= n - 5) && !(L[size_t(k - 1)] > x[size_t(i - 1)]);
        Y[size_t(k - 1)] = replace ? L[size_t(k - 1)] : x[size_t(i - 1)];
        minY = k == 1 ? Y[0] : std::fmin(minY, Y[size_t(k - 1)]);
    }
    for (int k = 1; k <= 6; ++k)
        w[size_t(k - 1)] = 10.0;
    // In a tail under 12 samples the two ranges overlap and the later weight wins: with g = 8,
    // samples 3 to 8 weigh 20.
    for (int k = g - 5; k <= g; ++k)
        w[size_t(k - 1)] = 20.0;
    // Weighted design, lower limit on the fitted values and the two end points.
    std::vector<double> C(static_cast<size_t>(3 * g)), d(static_cast<size_t>(g)), A(static_cast<size_t>(3 * g)),
        b(static_cast<size_t>(g), -minY);
    // Matrices are stored by column. Scaling both sides by the root of the weight makes each
    // squared residual count w times, and the negated rows with -minY as bound keep the fit at or
    // above minY.
    for (int k = 1; k <= g; ++k) {
        const double t = R + k - 1;
        const double sw = std::sqrt(w[size_t(k - 1)]);
        const double row[3] = {t * t, t, 1.0};
        for (int c = 0; c < 3; ++c) {
            C[size_t(k - 1 + c * g)] = sw * row[c];
            A[size_t(k - 1 + c * g)] = -row[c];
        }
        d[size_t(k - 1)] = sw * Y[size_t(k - 1)];
    }
    const double Rd = R, nd = n;
    // Two rows by three columns, pinning the quadratic to the measured samples at R and n, so the
    // curve joins the untouched part and ends where the beat did.
    const double Aeq[6] = {Rd * Rd, nd * nd, Rd, nd, 1.0, 1.0};
    const double beq[2] = {Y[0], Y[size_t(g - 1)]};
    double coef[3] = {};
    fitSeamModel(C.data(), d.data(), g, A.data(), b.data(), g, Aeq, beq, coef);
    std::vector<double> F(static_cast<size_t>(g));
    for (int k = 1; k <= g; ++k) {
        const double t = R + k - 1;
        F[size_t(k - 1)] = coef[0] * t * t + coef[1] * t + coef[2];
    }
    double v[6], bw[6];
    for (int k = 0; k < 6; ++k)
        v[k] = x[size_t(R - 1 + k)] * kMeasured[k] + F[size_t(k)] * kFitted[k];
    // The full weighting product: a non-finite blend value spoils every element.
    const double diag[6] = {10, 1, 1, 1, 1, 10};
    for (int i = 0; i < 6; ++i) {
        double s = 0.0;
        for (int j = 0; j < 6; ++j)
            s += (i == j ? diag[i] : 0.0) * v[j];
        bw[i] = s;
    }
    double q[3] = {};
    solveSeamQuadratic(bw, q);
    out.resize2(1, n);
    for (int i = 0; i < R - 1; ++i)
        out[i] = x[size_t(i)];
    // The second quadratic runs on local positions 1 to 6, unlike the first, which uses positions
    // in the beat. With g = 6 nothing is left for the loop after it.
    for (int k = 1; k <= 6; ++k)
        out[R + k - 2] = (k * q[1] + double(k * k) * q[0]) + q[2];
    for (int k = 7; k <= g; ++k)
        out[R + k - 2] = F[size_t(k - 1)];
}

} // namespace halvex::diameter
