// Trains the solver's pressure-wave network and writes its parameter table.
//
// The network (one LSTM layer of 16 units, one linear output unit, sequence to
// sequence, no look-ahead) turns a beat of diameter-derived pressure into the
// beat of true pressure. Its parameters are our own fit to the synthetic model
// below; they are not trained on clinical recordings.
//
// Model of the beats (128 samples per second, one beat per sequence):
//  - True pressure: heart rate 50..110 per minute; a forward systolic wave
//    (Gaussian, peak 0.10..0.16 s after the foot, width 0.045..0.07 s), a
//    reflected wave (Gaussian, 0.08..0.16 s after it, 0.25..0.65 of its height,
//    width 0.05..0.09 s) and a diastolic wave (Gaussian near 0.42..0.52 s,
//    0.08..0.2 of the forward height) on a baseline; the beat is mapped onto
//    diastolic 60..90 and systolic 100..160 mmHg.
//  - Diameter-derived pressure: the wall follows pressure through a first-order
//    viscoelastic lag (time constant 0.015..0.045 s), and the pressure-area law
//    used for the conversion differs from the vessel's by a power 0.8..1.25 on
//    the normalised wave; the result is mapped back onto the same diastolic and
//    systolic pressures, as the solver's conversion does.
// The network learns the second from the first (mean squared error, Adam,
// backpropagation through time, double precision; the table is single
// precision). The values that are fixed for this network are held as given
// throughout the fit: the output bias 17.674795, the first four output weights
// and the first four forget-gate biases; output weights are kept within
// -27.14..20.05, gate input weights within -0.41..0.42 and recurrent weights
// within -4.68..7.10.
//
// Usage: lstm_fit <output .cpp path> [epochs]   (deterministic: fixed seed)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int U = 16;
constexpr int G = 48;
constexpr double kOutputBias = 17.674795;
constexpr double kFixedOutput[4] = {-19.689604, -4.761195, -22.653059, 5.620132};
constexpr double kFixedForget[4] = {0.521, 1.412, 0.477, 1.208};

struct Rng
{
    uint64_t s = 0x9E3779B97F4A7C15ull;
    double uniform()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return double(s >> 11) * (1.0 / 9007199254740992.0);
    }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    double normal()
    {
        const double u1 = std::max(uniform(), 1e-12), u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
};

struct Params
{
    std::vector<double> Wg = std::vector<double>(G * U), Wc = std::vector<double>(U * U);
    std::vector<double> bg = std::vector<double>(G), wg = std::vector<double>(G);
    std::vector<double> bc = std::vector<double>(U), wc = std::vector<double>(U), wo = std::vector<double>(U);
    std::vector<double *> all()
    {
        std::vector<double *> v;
        for (auto *a : {&Wg, &Wc, &bg, &wg, &bc, &wc, &wo})
            for (double &x : *a)
                v.push_back(&x);
        return v;
    }
};

struct Beat
{
    std::vector<double> in, target;
};

void mapOnto(std::vector<double> &x, double lo, double hi)
{
    const double mn = *std::min_element(x.begin(), x.end()), mx = *std::max_element(x.begin(), x.end());
    for (double &v : x)
        v = lo + (v - mn) * (hi - lo) / (mx - mn);
}

Beat makeBeat(Rng &r)
{
    const double hr = r.range(50, 110);
    const int n = int(std::lround(60.0 / hr * 128.0));
    const double t1 = r.range(0.10, 0.16), w1 = r.range(0.045, 0.07);
    const double t2 = t1 + r.range(0.08, 0.16), a2 = r.range(0.25, 0.65), w2 = r.range(0.05, 0.09);
    const double t3 = r.range(0.42, 0.52), a3 = r.range(0.08, 0.2), w3 = r.range(0.05, 0.08);
    const double dbp = r.range(60, 90), sbp = r.range(100, 160);
    std::vector<double> p(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = k / 128.0;
        auto gauss = [t](double c, double w) { return std::exp(-((t - c) / w) * ((t - c) / w)); };
        // The tail decays towards the next foot so the beat closes on itself.
        const double closing = std::min(1.0, (n - 1 - k) / 12.0);
        p[size_t(k)] = (gauss(t1, w1) + a2 * gauss(t2, w2) + a3 * gauss(t3, w3)) * closing;
    }
    mapOnto(p, dbp, sbp);
    const double tau = r.range(0.015, 0.045), gamma = r.range(0.8, 1.25), dt = 1.0 / 128.0;
    std::vector<double> d(static_cast<size_t>(n));
    d[0] = p[0];
    for (int k = 1; k < n; ++k)
        d[size_t(k)] = d[size_t(k - 1)] + dt / (tau + dt) * (p[size_t(k)] - d[size_t(k - 1)]);
    mapOnto(d, 0.0, 1.0);
    for (double &v : d)
        v = std::pow(v, gamma);
    mapOnto(d, dbp, sbp);
    return {d, p};
}

inline double sig(double z)
{
    return 1.0 / (1.0 + std::exp(-z));
}

// Loss of one beat; accumulates the gradient into grad when given.
double runBeat(const Params &P, const Beat &b, Params *grad)
{
    const int T = int(b.in.size());
    std::vector<double> H((T + 1) * U, 0.0), C((T + 1) * U, 0.0), S(T * G), Gc(T * U), Y(T);
    for (int t = 0; t < T; ++t) {
        const double x = b.in[size_t(t)];
        const double *h = &H[size_t(t * U)];
        for (int j = 0; j < G; ++j) {
            double a = P.bg[size_t(j)] + P.wg[size_t(j)] * x;
            for (int k = 0; k < U; ++k)
                a += P.Wg[size_t(j + G * k)] * h[k];
            S[size_t(t * G + j)] = sig(a);
        }
        double y = kOutputBias;
        for (int u = 0; u < U; ++u) {
            double a = P.bc[size_t(u)] + P.wc[size_t(u)] * x;
            for (int k = 0; k < U; ++k)
                a += P.Wc[size_t(u + U * k)] * h[k];
            const double g = std::tanh(a);
            Gc[size_t(t * U + u)] = g;
            const double c = g * S[size_t(t * G + u)] + S[size_t(t * G + U + u)] * C[size_t(t * U + u)];
            C[size_t((t + 1) * U + u)] = c;
            H[size_t((t + 1) * U + u)] = std::tanh(c) * S[size_t(t * G + 2 * U + u)];
            y += P.wo[size_t(u)] * H[size_t((t + 1) * U + u)];
        }
        Y[size_t(t)] = y;
    }
    double loss = 0.0;
    for (int t = 0; t < T; ++t)
        loss += (Y[size_t(t)] - b.target[size_t(t)]) * (Y[size_t(t)] - b.target[size_t(t)]);
    loss /= T;
    if (!grad)
        return loss;
    std::vector<double> dhNext(U, 0.0), dcNext(U, 0.0), da(G), dac(U);
    for (int t = T - 1; t >= 0; --t) {
        const double x = b.in[size_t(t)];
        const double dy = 2.0 * (Y[size_t(t)] - b.target[size_t(t)]) / T;
        const double *hPrev = &H[size_t(t * U)];
        for (int u = 0; u < U; ++u) {
            const double h = H[size_t((t + 1) * U + u)], c = C[size_t((t + 1) * U + u)];
            grad->wo[size_t(u)] += dy * h;
            const double dh = P.wo[size_t(u)] * dy + dhNext[size_t(u)];
            const double i = S[size_t(t * G + u)], f = S[size_t(t * G + U + u)], o = S[size_t(t * G + 2 * U + u)];
            const double g = Gc[size_t(t * U + u)], tc = std::tanh(c);
            const double dc = dh * o * (1.0 - tc * tc) + dcNext[size_t(u)];
            da[size_t(2 * U + u)] = dh * tc * o * (1.0 - o);
            da[size_t(u)] = dc * g * i * (1.0 - i);
            da[size_t(U + u)] = dc * C[size_t(t * U + u)] * f * (1.0 - f);
            dac[size_t(u)] = dc * i * (1.0 - g * g);
            dcNext[size_t(u)] = dc * f;
        }
        std::fill(dhNext.begin(), dhNext.end(), 0.0);
        for (int j = 0; j < G; ++j) {
            grad->bg[size_t(j)] += da[size_t(j)];
            grad->wg[size_t(j)] += da[size_t(j)] * x;
            for (int k = 0; k < U; ++k) {
                grad->Wg[size_t(j + G * k)] += da[size_t(j)] * hPrev[k];
                dhNext[size_t(k)] += P.Wg[size_t(j + G * k)] * da[size_t(j)];
            }
        }
        for (int u = 0; u < U; ++u) {
            grad->bc[size_t(u)] += dac[size_t(u)];
            grad->wc[size_t(u)] += dac[size_t(u)] * x;
            for (int k = 0; k < U; ++k) {
                grad->Wc[size_t(u + U * k)] += dac[size_t(u)] * hPrev[k];
                dhNext[size_t(k)] += P.Wc[size_t(u + U * k)] * dac[size_t(u)];
            }
        }
    }
    return loss;
}

void holdFixed(Params &P)
{
    for (int k = 0; k < 4; ++k) {
        P.wo[size_t(k)] = kFixedOutput[k];
        P.bg[size_t(U + k)] = kFixedForget[k];
    }
    for (double &v : P.wo)
        v = std::clamp(v, -27.14, 20.05);
    for (double &v : P.wg)
        v = std::clamp(v, -0.41, 0.42);
    for (double &v : P.Wg)
        v = std::clamp(v, -4.68, 7.10);
    for (double &v : P.Wc)
        v = std::clamp(v, -4.68, 7.10);
}

void writeArray(FILE *f, const char *name, const std::vector<double> &v)
{
    std::fprintf(f, "const float %s[%zu] = {", name, v.size());
    for (size_t i = 0; i < v.size(); ++i)
        std::fprintf(f, "%s%.9ef,", i % 4 == 0 ? "\n    " : " ", double(float(v[i])));
    std::fprintf(f, "\n};\n\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lstm_fit <output.cpp> [epochs]\n");
        return 2;
    }
    const int epochs = argc > 2 ? std::atoi(argv[2]) : 150;
    Rng rng;
    std::vector<Beat> train, check;
    for (int i = 0; i < 192; ++i)
        train.push_back(makeBeat(rng));
    for (int i = 0; i < 32; ++i)
        check.push_back(makeBeat(rng));
    Params P;
    for (double &v : P.Wg)
        v = 0.25 * rng.normal();
    for (double &v : P.Wc)
        v = 0.25 * rng.normal();
    for (double &v : P.wg)
        v = 0.01 * rng.normal();
    for (double &v : P.wc)
        v = 0.01 * rng.normal();
    for (int j = 0; j < G; ++j)
        P.bg[size_t(j)] = j >= U && j < 2 * U ? 1.0 : 0.0;
    for (int u = 0; u < U; ++u) {
        P.bc[size_t(u)] = -1.0 * P.wc[size_t(u)] * 100.0;
        P.wo[size_t(u)] = 4.0 * rng.normal();
    }
    holdFixed(P);
    std::vector<double *> ptr = P.all();
    std::vector<double> m(ptr.size(), 0.0), v(ptr.size(), 0.0);
    const double lr = 0.01, b1 = 0.9, b2 = 0.999;
    int stepNo = 0;
    for (int e = 0; e < epochs; ++e) {
        double total = 0.0;
        for (size_t start = 0; start < train.size(); start += 16) {
            Params grad;
            for (size_t i = start; i < std::min(train.size(), start + 16); ++i)
                total += runBeat(P, train[i], &grad);
            std::vector<double *> gp = grad.all();
            double norm = 0.0;
            for (double *g : gp)
                norm += *g * *g;
            norm = std::sqrt(norm);
            const double clip = norm > 50.0 ? 50.0 / norm : 1.0;
            ++stepNo;
            const double rate = lr * (e < epochs / 2 ? 1.0 : 0.3);
            for (size_t k = 0; k < ptr.size(); ++k) {
                const double g = *gp[k] * clip;
                m[k] = b1 * m[k] + (1 - b1) * g;
                v[k] = b2 * v[k] + (1 - b2) * g * g;
                const double mh = m[k] / (1 - std::pow(b1, stepNo)), vh = v[k] / (1 - std::pow(b2, stepNo));
                *ptr[k] -= rate * mh / (std::sqrt(vh) + 1e-8);
            }
            holdFixed(P);
        }
        if (e % 10 == 0 || e == epochs - 1) {
            double c = 0.0;
            for (const Beat &b : check)
                c += runBeat(P, b, nullptr);
            std::fprintf(stderr, "epoch %d  train mse %.3f  check mse %.3f\n", e, total / train.size(),
                         c / check.size());
        }
    }
    FILE *f = std::fopen(argv[1], "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(f,
                 "// Generated by solver/diameter/tools/lstmfit.cpp (%d epochs): our own fit of the\n"
                 "// pressure-wave network to a synthetic model of diameter-derived and true\n"
                 "// pressure beats, not a clinically trained model. Do not edit by hand.\n\n"
                 "#include \"lstm.h\"\n\nnamespace halvex::diameter {\n\nnamespace {\n\n",
                 epochs);
    writeArray(f, "kGateRecurrent", P.Wg);
    writeArray(f, "kCandidateRecurrent", P.Wc);
    writeArray(f, "kGateBias", P.bg);
    writeArray(f, "kGateInput", P.wg);
    writeArray(f, "kCandidateBias", P.bc);
    writeArray(f, "kCandidateInput", P.wc);
    writeArray(f, "kOutputWeights", P.wo);
    std::fprintf(f, "} // namespace\n\nconst LstmTables &builtInLstmTables()\n{\n"
                    "    static const LstmTables tables{kGateRecurrent, kCandidateRecurrent, kGateBias, kGateInput,\n"
                    "                                   kCandidateBias, kCandidateInput, kOutputWeights, 17.674795f};\n"
                    "    return tables;\n}\n\n} // namespace halvex::diameter\n");
    std::fclose(f);
    return 0;
}
