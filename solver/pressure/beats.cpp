/*
 * Cuts single beats out of the calibrated signal into 128-sample arrays whose peaks line up, and
 * filters, rescales or pads such arrays. Both extract functions run cutBeat and differ only in
 * whether the foot is checked. Beat numbers and sample numbers count from 1, while the output
 * arrays count from 0.
 */
#include "beats.h"

#include "fft128.h"
#include "pressurenumeric.h"
#include "signalprep.h"

#include <algorithm>

namespace halvex {
namespace {

int cutBeat(const double *x, int j, const BeatLists &b, double dbp, double sbp, double *out, bool footCheck)
{
    for (int i = 0; i < kBeatSamples; ++i)
        out[i] = 0.0;
    const int f = b.feet[j];
    const int u = b.rise[j];
    const int m = b.minRise;
    const int p = f + u;
    // Drops the start of a long upstroke so that the peak lands on index minRise. With foot 100,
    // rise 15 and minRise 12, g is 3 and n is 12, so samples 103 to 115 fill out[0] to out[12].
    const int g = std::max(u - m, 0);
    const int n = u - g;
    // Sample numbers outside the signal read as missing rather than past the array.
    auto X = [x](int s) { return (s >= 1 && s <= kGridSamples) ? x[s - 1] : pnum::nan(); };
    const int L1 = std::min(n + 1, kBeatSamples);
    for (int i = 0; i < L1; ++i)
        out[i] = X(p - n + i);
    const int next = b.feet[j + 1];
    for (int i = 1; i <= next - p; ++i) {
        if (L1 + i <= kBeatSamples)
            out[L1 + i - 1] = X(p + i);
    }
    const int L = L1 + next - p;
    int result = 0;
    if (footCheck) {
        int idx = 1;
        // A lowest sample later than the first means the upstroke dips below its own start; the
        // flag is then 1.
        pnum::minIndexN(out, L1, &idx);
        result = idx != 1 ? 1 : 0;
    }
    const double h = out[0];
    const double s = (sbp - dbp) / (out[L1 - 1] - h);
    // Only the upstroke is rescaled, from dbp at its first sample to sbp at the peak; the samples
    // after the peak keep their calibration.
    for (int i = 0; i < L1; ++i)
        out[i] = (out[i] - h) * s + dbp;
    for (int i = std::max(L, 0); i < kBeatSamples; ++i)
        out[i] = dbp;
    return result;
}

} // namespace

void extractBeat(const double *x, int j, const BeatLists &b, double dbp, double sbp, double *beat)
{
    cutBeat(x, j, b, dbp, sbp, beat, false);
}

int extractBeatWithFootCheck(const double *x, int j, const BeatLists &b, double dbp, double sbp, double *beat)
{
    return cutBeat(x, j, b, dbp, sbp, beat, true);
}

void lowPassBeat(const double *in, double *out)
{
    const double lo = pnum::min128(in);
    const double hi = pnum::max128(in);
    double spectrum[256];
    fftReal128Full(in, spectrum);
    // Bins k and 128 - k are cleared as pairs, 15 with 113 and 63 with 65, so the result stays
    // real and reading y[2 * i] is enough.
    for (int k = 15; k <= 63; ++k)
        spectrum[2 * k] = spectrum[2 * k + 1] = 0.0;
    for (int k = 65; k <= 113; ++k)
        spectrum[2 * k] = spectrum[2 * k + 1] = 0.0;
    double y[256];
    ifft128(spectrum, y);
    for (int i = 0; i < kBeatSamples; ++i)
        out[i] = y[2 * i];
    const double lo2 = pnum::min128(out);
    const double hi2 = pnum::max128(out);
    // Stretches the filtered beat back to the input's range, lo to hi, before the tail is
    // flattened.
    for (int i = 0; i < kBeatSamples; ++i)
        out[i] = (out[i] - lo2) * (hi - lo) / (hi2 - lo2) + lo;
    for (int i = 100; i < kBeatSamples; ++i)
        out[i] = out[99];
}

void recalibrateUpstroke(const double *in, double dbp, double sbp, double *out)
{
    for (int i = 0; i < kBeatSamples; ++i)
        out[i] = in[i];
    int c = -1;
    double mx = in[0];
    for (int i = 1; i < kBeatSamples; ++i) {
        if (in[i] > mx) {
            mx = in[i];
            c = i;
        }
    }
    // No sample exceeds the first one, so there is no upstroke to scale and the plain copy stands.
    if (c < 0)
        return;
    const double base = in[0];
    for (int i = 0; i <= c; ++i)
        out[i] = (in[i] - base) * (sbp - dbp) / (mx - base) + dbp;
}

void padBeat128(const double *in, double *out)
{
    double last = in[99];
    for (int i = 0; i < 100; ++i)
        out[i] = in[i];
    for (int i = 100; i < kBeatSamples; ++i)
        out[i] = last;
}

double norm100(const double *x)
{
    return pnum::norm2Scaled(100, x, 1);
}

} // namespace halvex
