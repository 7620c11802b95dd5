// Fits the tables of the central-waveform transfer network and writes them as
// a C++ source file (the solver compiles that file in).
//
//   fit_transfer_network <output.cpp>
//
// These tables are our own fit to a stated arterial model, not a clinically
// trained network. The network's structure (100 inputs, 10 linear hidden units,
// 100 outputs, per-sample normalisation), its hidden biases b1 and every table
// value that is fixed for the network are held exactly; only the remaining
// numbers are fitted.
//
// Arterial model (one steady-state beat, built from its harmonics up to 15 Hz):
//   flow        q(t) = u^a (1 - u)^b with u = t / Tej during ejection, a 0.8..1.6,
//               b 1.2..2.0 (an early to a central peak), then a short backflow lobe that closes the valve (the
//               dicrotic notch), 0 after; period T = 60/HR, HR 40..140 /min;
//               Tej from the regression of ejection time on heart rate,
//               0.413 - 0.0017 HR s, spread by +-25 ms, at least 0.15 s
//   central     Pc(w) = Q(w) * [ R / (1 + i w tau) + Zc (1 + G L(w) exp(-i w dt)) ]
//               (three-element Windkessel, tau = R C, plus one reflected wave,
//               smoothed by L(w) = 1 / (1 + i w 0.015), of reflection
//               coefficient G returning after dt); an age of 18..85 years sets
//               the reflection: dt 0.21 s falling to 0.09 s, G 0.30 rising to
//               0.62, Zc/R 0.04 rising to 0.10, each spread around its trend
//   peripheral  Pp(w) = Pc(w) / (1 - (w/wn)^2 + 2 i zeta w/wn)
//               (the arm's arterial path as one damped resonance, wn = 2 pi fn,
//               fn 5..9 Hz, zeta 0.15..0.40); tau 0.8..2.0 s
// Each pair is sampled on the 12 ms grid from the peripheral foot, at a random
// sub-sample phase. One affine map takes the peripheral foot to dbp (60..100
// mmHg) and its peak to sbp (dbp + 35..85 mmHg, so 100/60 to 180/100); the
// same map gives the central beat in mmHg. The peripheral beat then gets
// white noise (0..0.8 mmHg) and a drift (up to 3 mmHg over the beat) and goes
// through the analysis' own preparation of a standard beat: each stroke
// recalibrated onto dbp..sbp, the samples after the next foot set to dbp, the
// Fourier low-pass and the upstroke recalibration. The central beat is cut
// from its own foot (it leads the peripheral one) and stays at its value at
// the next foot after one period.
//
// The free input normalisation entries are the per-sample minimum and range
// of the training beats, held inside the bounds the network states for them
// (minimum 60.0..136.770863850911, range 27.913238525390994..42.435350591486).
// W1, W2 and b2 minimise the squared error of the network's normalised outputs
// by alternating least squares (W2 and b2 per output sample for a given W1,
// then W1 in closed form for given W2), with a small ridge term. A fixed seed
// makes the output reproducible.

#include "beats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kIn = 100;
constexpr int kHid = 10;
constexpr int kTrain = 2400;
constexpr int kTest = 400;
constexpr double kPi = 3.14159265358979323846;
// Bounds the network states for its input normalisation.
constexpr double kInMinLow = 60.0, kInMinHigh = 136.770863850911;
constexpr double kInRangeLow = 27.913238525390994, kInRangeHigh = 42.435350591486;

struct Rng
{
    uint64_t s = 0x9E3779B97F4A7C15ull;
    double uniform(double a, double b)
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return a + (b - a) * (double((s >> 11) & ((1ull << 53) - 1)) / double(1ull << 53));
    }
};

struct Pair
{
    double in[kIn];
    double out[kIn];
};

// One periodic signal as harmonic amplitudes (complex, h = 0..H).
struct Harmonics
{
    int H = 0;
    double T = 1.0;
    double re[64] = {};
    double im[64] = {};
    double at(double t) const
    {
        double v = re[0];
        for (int h = 1; h <= H; ++h) {
            const double w = 2.0 * kPi * h / T;
            v += 2.0 * (re[h] * std::cos(w * t) - im[h] * std::sin(w * t));
        }
        return v;
    }
};

Pair makePair(Rng &rng)
{
    const double hr = rng.uniform(40, 140);
    const double T = 60.0 / hr;
    const double tej = std::fmax(0.15, 0.413 - 0.0017 * hr + rng.uniform(-0.025, 0.025));
    const double age = rng.uniform(18, 85);
    const double a = (age - 18.0) / 67.0;
    const double tau = rng.uniform(0.8, 2.0);
    const double R = 1.0;
    const double zc = (0.04 + 0.06 * a) * rng.uniform(0.8, 1.2) * R;
    const double G = std::fmin(0.75, (0.30 + 0.32 * a) * rng.uniform(0.8, 1.2));
    const double dt = (0.21 - 0.12 * a) * rng.uniform(0.85, 1.15);
    const double fn = rng.uniform(5.0, 9.0);
    const double zeta = rng.uniform(0.15, 0.40);
    const double backflow = rng.uniform(0.03, 0.10);
    const double rise = rng.uniform(0.8, 1.6), fall = rng.uniform(1.2, 2.0);

    Harmonics pc, pp;
    const int H = int(15.0 * T);
    pc.H = pp.H = H;
    pc.T = pp.T = T;
    const int M = 2048;
    for (int h = 0; h <= H; ++h) {
        double qr = 0.0, qi = 0.0;
        for (int m = 0; m < M; ++m) {
            const double t = T * m / M;
            double q = 0.0;
            if (t < tej) {
                const double u = t / tej;
                q = std::pow(u, rise) * std::pow(1.0 - u, fall);
            } else if (t < tej + 0.03) {
                q = -backflow * 0.3 * std::sin(kPi * (t - tej) / 0.03);
            }
            const double ang = -2.0 * kPi * h * m / M;
            qr += q * std::cos(ang) / M;
            qi += q * std::sin(ang) / M;
        }
        const double w = 2.0 * kPi * h / T;
        // Z = R / (1 + i w tau) + zc (1 + G L e^{-i w dt}), L = 1 / (1 + i w 0.015)
        const double den = 1.0 + w * w * tau * tau;
        const double ld = 1.0 + w * w * 0.015 * 0.015;
        const double lr = 1.0 / ld, li = -w * 0.015 / ld;
        const double er = std::cos(w * dt), ei = -std::sin(w * dt);
        const double zr = R / den + zc * (1.0 + G * (lr * er - li * ei));
        const double zi = -R * w * tau / den + zc * G * (lr * ei + li * er);
        const double cr = qr * zr - qi * zi;
        const double ci = qr * zi + qi * zr;
        pc.re[h] = cr;
        pc.im[h] = ci;
        const double x = w / (2.0 * kPi * fn);
        const double hr_ = 1.0 - x * x, hi_ = 2.0 * zeta * x;
        const double hd = hr_ * hr_ + hi_ * hi_;
        pp.re[h] = (cr * hr_ + ci * hi_) / hd;
        pp.im[h] = (ci * hr_ - cr * hi_) / hd;
    }
    // Peripheral foot and peak, and the central beat's own foot, on a fine grid.
    double tFoot = 0.0, vMin = 1e300, vMax = -1e300, tFootC = 0.0, cMin = 1e300;
    for (int m = 0; m < 2000; ++m) {
        const double t = T * m / 2000.0;
        const double v = pp.at(t);
        if (v < vMin) {
            vMin = v;
            tFoot = t;
        }
        if (v > vMax)
            vMax = v;
        if (pc.at(t) < cMin) {
            cMin = pc.at(t);
            tFootC = t;
        }
    }
    const double dbp = rng.uniform(60, 100);
    const double sbp = dbp + rng.uniform(35, 85);
    const double scale = (sbp - dbp) / (vMax - vMin);
    const double phase = rng.uniform(-0.006, 0.006);
    const double noise = rng.uniform(0.0, 0.8);
    const double drift = rng.uniform(-3.0, 3.0);
    // The beat as the analysis cuts it: up to the next foot, then dbp.
    const int L = std::min(kIn + 28, int(std::floor((T - phase) / 0.012)) + 1);
    double raw[128];
    for (int k = 0; k < 128; ++k) {
        const double t = 0.012 * k + phase;
        raw[k] = k < L ? (pp.at(tFoot + t) - vMin) * scale + dbp + drift * t / T
                             + noise * (rng.uniform(-1, 1) + rng.uniform(-1, 1) + rng.uniform(-1, 1))
                       : dbp;
    }
    // Each stroke onto dbp..sbp, as the beat-by-beat calibration does.
    int peak = 0;
    for (int k = 1; k < L; ++k)
        if (raw[k] > raw[peak])
            peak = k;
    double upMin = raw[0], downMin = raw[peak];
    for (int k = 0; k <= peak; ++k)
        upMin = std::fmin(upMin, raw[k]);
    for (int k = peak + 1; k < L; ++k)
        downMin = std::fmin(downMin, raw[k]);
    double beat[128];
    for (int k = 0; k < 128; ++k) {
        if (k >= L)
            beat[k] = dbp;
        else if (k <= peak)
            beat[k] = (raw[k] - upMin) * (sbp - dbp) / (raw[peak] - upMin) + dbp;
        else
            beat[k] = (raw[k] - downMin) * (sbp - dbp) / (raw[peak] - downMin) + dbp;
    }
    double smooth[128], standard[128];
    halvex::lowPassBeat(beat, smooth);
    halvex::recalibrateUpstroke(smooth, dbp, sbp, standard);
    Pair p;
    for (int k = 0; k < kIn; ++k) {
        double t = 0.012 * k + phase;
        if (t > T)
            t = T;
        p.in[k] = standard[k];
        p.out[k] = (pc.at(tFootC + t) - vMin) * scale + dbp;
    }
    return p;
}

// Solves the symmetric positive definite system A x = b (n x n) in place by Cholesky.
bool solveSpd(std::vector<double> &A, std::vector<double> &b, int n, int nrhs)
{
    for (int j = 0; j < n; ++j) {
        double d = A[j * n + j];
        for (int k = 0; k < j; ++k)
            d -= A[j * n + k] * A[j * n + k];
        if (d <= 0)
            return false;
        d = std::sqrt(d);
        A[j * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double s = A[i * n + j];
            for (int k = 0; k < j; ++k)
                s -= A[i * n + k] * A[j * n + k];
            A[i * n + j] = s / d;
        }
    }
    for (int r = 0; r < nrhs; ++r) {
        for (int i = 0; i < n; ++i) {
            double s = b[i * nrhs + r];
            for (int k = 0; k < i; ++k)
                s -= A[i * n + k] * b[k * nrhs + r];
            b[i * nrhs + r] = s / A[i * n + i];
        }
        for (int i = n - 1; i >= 0; --i) {
            double s = b[i * nrhs + r];
            for (int k = i + 1; k < n; ++k)
                s -= A[k * n + i] * b[k * nrhs + r];
            b[i * nrhs + r] = s / A[i * n + i];
        }
    }
    return true;
}

// Values held exactly as the network fixes them; NaN marks a free entry.
struct Fixed
{
    double inMin[kIn], inRange[kIn], outMin[kIn], outRange[kIn], b2[kIn];
    double W1[kIn * kHid], W2[kHid * kIn];
    double b1[kHid] = {-2.0893, 0.87124, 0.36151, -0.77187, -1.0474, 0.57414, -1.4829, -0.82956, 0.60546, 0.2039};

    Fixed()
    {
        const double n = std::nan("");
        for (int k = 0; k < kIn; ++k)
            inMin[k] = inRange[k] = outMin[k] = outRange[k] = b2[k] = n;
        for (int k = 0; k < kIn * kHid; ++k)
            W1[k] = W2[k] = n;
        const double a[] = {60.0, 68.9687610973011, 80.1600452769886, 92.1583251953125, 101.209361683239};
        const double b[] = {38.0, 37.21646395596591, 35.954201438210404, 34.556673916903506, 36.340985538983006};
        const double c[] = {57.86, 59.8861538461538, 63.0946153846154, 67.2269230769231, 72.0376923076923};
        const double d[] = {34.31, 34.38923076923079, 34.843846153846094, 35.945384615384896, 36.9430769230767};
        const double e[] = {0.30402, 0.3477, 0.3697, 0.36554, 0.3674};
        for (int k = 0; k < 5; ++k) {
            inMin[k] = a[k];
            inRange[k] = b[k];
            outMin[k] = c[k];
            outRange[k] = d[k];
            b2[k] = e[k];
        }
        inMin[99] = 62.3869351473722;
        inRange[99] = 37.8985429243608;
        outMin[99] = 56.8769230769231;
        outRange[99] = 35.38;
        b2[99] = 0.19464;
        const double w0[] = {-0.18717, 6.7594, 1.9379, -1.7404, 0.72494, 3.4962, -0.49516, 3.0023, -0.90408, -1.9263};
        const double w99[] = {0.74432, -4.0676, -1.0871, 0.17071, -0.21339, -2.6066, -2.1519, 0.56496, 0.93964, 1.3791};
        for (int j = 0; j < kHid; ++j) {
            W1[0 * kHid + j] = w0[j];
            W1[99 * kHid + j] = w99[j];
        }
        const double u0[] = {-0.049259, -0.0020298, 0.060122, 0.12854, 0.19499};
        const double u9[] = {-0.091009, -0.14668, -0.17166, -0.16259, -0.13695};
        for (int o = 0; o < 5; ++o) {
            W2[0 * kIn + o] = u0[o];
            W2[9 * kIn + o] = u9[o];
        }
        W2[0 * kIn + 99] = -0.11528;
    }
};

bool isFree(double v)
{
    return v != v;
}

void writeArray(FILE *f, const char *name, const double *v, int n)
{
    std::fprintf(f, "const double %s[%d] = {\n", name, n);
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "%s%.17g,%s", i % 5 == 0 ? "    " : " ", v[i], i % 5 == 4 || i == n - 1 ? "\n" : "");
    std::fprintf(f, "};\n\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fit_transfer_network <output.cpp>\n");
        return 2;
    }
    Rng rng;
    std::vector<Pair> pairs;
    for (int i = 0; i < kTrain + kTest; ++i)
        pairs.push_back(makePair(rng));

    Fixed fx;
    double inMin[kIn], inRange[kIn], outMin[kIn], outRange[kIn], b2[kIn], W1[kIn * kHid], W2[kHid * kIn];
    for (int k = 0; k < kIn; ++k) {
        double lo = 1e300, hi = -1e300, olo = 1e300, ohi = -1e300;
        for (int s = 0; s < kTrain; ++s) {
            lo = std::fmin(lo, pairs[s].in[k]);
            hi = std::fmax(hi, pairs[s].in[k]);
            olo = std::fmin(olo, pairs[s].out[k]);
            ohi = std::fmax(ohi, pairs[s].out[k]);
        }
        inMin[k] = isFree(fx.inMin[k]) ? std::clamp(lo, kInMinLow, kInMinHigh) : fx.inMin[k];
        inRange[k] = isFree(fx.inRange[k]) ? std::clamp(hi - lo, kInRangeLow, kInRangeHigh) : fx.inRange[k];
        outMin[k] = isFree(fx.outMin[k]) ? olo : fx.outMin[k];
        outRange[k] = isFree(fx.outRange[k]) ? ohi - olo : fx.outRange[k];
    }
    const int S = kTrain + kTest;
    std::vector<double> N(S * kIn), Y(S * kIn);
    for (int s = 0; s < S; ++s)
        for (int k = 0; k < kIn; ++k) {
            N[s * kIn + k] = ((pairs[s].in[k] - inMin[k]) / inRange[k]) * 2.0 - 1.0;
            Y[s * kIn + k] = (pairs[s].out[k] - outMin[k]) / outRange[k] * 2.0 - 1.0;
        }
    for (int i = 0; i < kIn * kHid; ++i) {
        W1[i] = isFree(fx.W1[i]) ? rng.uniform(-0.1, 0.1) : fx.W1[i];
        W2[i] = isFree(fx.W2[i]) ? 0.0 : fx.W2[i];
    }
    for (int k = 0; k < kIn; ++k)
        b2[k] = isFree(fx.b2[k]) ? 0.0 : fx.b2[k];

    const double ridge = 1e-6;
    std::vector<double> Hs(S * kHid);
    auto hidden = [&]() {
        for (int s = 0; s < S; ++s)
            for (int j = 0; j < kHid; ++j) {
                double v = 0.0;
                for (int k = 0; k < kIn; ++k)
                    v += W1[k * kHid + j] * N[s * kIn + k];
                Hs[s * kHid + j] = v + fx.b1[j];
            }
    };
    auto rms = [&](int from, int to) {
        double e = 0.0;
        int cnt = 0;
        for (int s = from; s < to; ++s)
            for (int o = 0; o < kIn; ++o) {
                double v = b2[o];
                for (int j = 0; j < kHid; ++j)
                    v += W2[j * kIn + o] * Hs[s * kHid + j];
                const double mm = (v + 1.0) * 0.5 * outRange[o] + outMin[o];
                e += (mm - pairs[s].out[o]) * (mm - pairs[s].out[o]);
                ++cnt;
            }
        return std::sqrt(e / cnt);
    };

    const int iterations = 60;
    for (int it = 0; it < iterations; ++it) {
        hidden();
        // W2 column o and b2[o] for given hidden values.
        for (int o = 0; o < kIn; ++o) {
            int idx[kHid + 1];
            int nf = 0;
            for (int j = 0; j < kHid; ++j)
                if (isFree(fx.W2[j * kIn + o]))
                    idx[nf++] = j;
            const bool freeB = isFree(fx.b2[o]);
            if (freeB)
                idx[nf++] = kHid;
            if (nf == 0)
                continue;
            std::vector<double> A(nf * nf, 0.0), b(nf, 0.0);
            for (int s = 0; s < kTrain; ++s) {
                double r = Y[s * kIn + o];
                double fv[kHid + 1];
                for (int j = 0; j < kHid; ++j)
                    if (!isFree(fx.W2[j * kIn + o]))
                        r -= fx.W2[j * kIn + o] * Hs[s * kHid + j];
                if (!freeB)
                    r -= fx.b2[o];
                for (int a = 0; a < nf; ++a)
                    fv[a] = idx[a] == kHid ? 1.0 : Hs[s * kHid + idx[a]];
                for (int a = 0; a < nf; ++a) {
                    b[a] += fv[a] * r;
                    for (int c = 0; c < nf; ++c)
                        A[a * nf + c] += fv[a] * fv[c];
                }
            }
            for (int a = 0; a < nf; ++a)
                A[a * nf + a] += ridge * kTrain;
            if (!solveSpd(A, b, nf, 1))
                continue;
            for (int a = 0; a < nf; ++a) {
                if (idx[a] == kHid)
                    b2[o] = b[a];
                else
                    W2[idx[a] * kIn + o] = b[a];
            }
        }
        // Free rows of W1 (samples 1..98) for given W2, b2: Y' = A M X with
        // A = W2^T (100 x 10), M = rows^T (10 x 98), X the free inputs.
        const int nx = kIn - 2;
        std::vector<double> XX(nx * nx, 0.0), YX(kIn * nx, 0.0);
        for (int s = 0; s < kTrain; ++s) {
            double yp[kIn];
            double hf[kHid];
            for (int j = 0; j < kHid; ++j)
                hf[j] = fx.b1[j] + W1[0 * kHid + j] * N[s * kIn + 0] + W1[99 * kHid + j] * N[s * kIn + 99];
            for (int o = 0; o < kIn; ++o) {
                double v = b2[o];
                for (int j = 0; j < kHid; ++j)
                    v += W2[j * kIn + o] * hf[j];
                yp[o] = Y[s * kIn + o] - v;
            }
            const double *x = &N[s * kIn + 1];
            for (int a = 0; a < nx; ++a) {
                for (int c = 0; c <= a; ++c)
                    XX[a * nx + c] += x[a] * x[c];
                for (int o = 0; o < kIn; ++o)
                    YX[o * nx + a] += yp[o] * x[a];
            }
        }
        for (int a = 0; a < nx; ++a) {
            for (int c = 0; c < a; ++c)
                XX[c * nx + a] = XX[a * nx + c];
            XX[a * nx + a] += ridge * kTrain;
        }
        std::vector<double> AtA(kHid * kHid, 0.0), AtYX(kHid * nx, 0.0);
        for (int j = 0; j < kHid; ++j) {
            for (int l = 0; l < kHid; ++l) {
                double v = 0.0;
                for (int o = 0; o < kIn; ++o)
                    v += W2[j * kIn + o] * W2[l * kIn + o];
                AtA[j * kHid + l] = v + (j == l ? ridge : 0.0);
            }
            for (int a = 0; a < nx; ++a) {
                double v = 0.0;
                for (int o = 0; o < kIn; ++o)
                    v += W2[j * kIn + o] * YX[o * nx + a];
                AtYX[j * nx + a] = v;
            }
        }
        // M = (AtA)^-1 AtYX (XX)^-1: solve AtA Z = AtYX, then M XX = Z (XX symmetric).
        if (!solveSpd(AtA, AtYX, kHid, nx))
            break;
        std::vector<double> Zt(nx * kHid);
        for (int j = 0; j < kHid; ++j)
            for (int a = 0; a < nx; ++a)
                Zt[a * kHid + j] = AtYX[j * nx + a];
        if (!solveSpd(XX, Zt, nx, kHid))
            break;
        for (int a = 0; a < nx; ++a)
            for (int j = 0; j < kHid; ++j)
                W1[(a + 1) * kHid + j] = Zt[a * kHid + j];
        if (it % 10 == 9 || it == iterations - 1) {
            hidden();
            std::fprintf(stderr, "iteration %d: rms train %.4f mmHg, held out %.4f mmHg\n", it + 1, rms(0, kTrain),
                         rms(kTrain, S));
        }
    }

    FILE *f = std::fopen(argv[1], "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(f, "// Generated by solver/pressure/tools/fit_transfer_network; do not edit.\n"
                    "// Our own fit to a stated arterial model (see the generator), not a\n"
                    "// clinically trained network.\n\n"
                    "#include \"transfernetwork.h\"\n\nnamespace halvex::tnet {\n\n");
    writeArray(f, "inMin", inMin, kIn);
    writeArray(f, "inRange", inRange, kIn);
    writeArray(f, "W1", W1, kIn * kHid);
    writeArray(f, "b1", fx.b1, kHid);
    writeArray(f, "W2", W2, kHid * kIn);
    writeArray(f, "b2", b2, kIn);
    writeArray(f, "outRange", outRange, kIn);
    writeArray(f, "outMin", outMin, kIn);
    std::fprintf(f, "} // namespace halvex::tnet\n");
    std::fclose(f);
    return 0;
}
