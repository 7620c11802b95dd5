/*
 * Splits a pressure beat into forward and backward waves. A flow wave computed from the ejection
 * model is smoothed and scaled to 0..100, and the ratio of the pressure and flow spectra gives the
 * factor Zc that weighs flow against pressure in the split. Peak times, the start of the backward
 * wave and both amplitudes are then read from the two waves.
 */
#include "waveseparation.h"

#include "arterialmodel.h"
#include "fft128.h"
#include "pressurenumeric.h"
#include "signalprep.h"

#include <algorithm>
#include <cmath>

namespace halvex {

double waveSeparation(const double *P, const double *wk, double meanPressure, double hr, double rp, double ca,
                      WaveSeparation *w)
{
    double *flow = w->pb; // the backward wave's array holds the flow wave first
    const EjectionModel m(rp, ca, wk[0], meanPressure, hr);
    for (int i = 0; i < 128; ++i)
        flow[i] = 0.0;
    for (int t = 0; t < m.n && t < 100; ++t)
        flow[t + 1] = (1.0 - m.s) * m.C2 * std::exp(-m.lambda * 0.012 * t)
                      + (1.0 + m.s) * m.C1 * std::exp(m.lambda * 0.012 * t) + m.C0;

    double d[127];
    for (int j = 0; j < 127; ++j)
        d[j] = P[j + 1] - P[j];
    int u = 1;
    pnum::maxIndexN(d, 127, &u);
    // L, held within 2 to 6, sets the smoothing strength and how many early samples are later
    // taken from P.
    const int L = std::max(std::min(u, 6), 2);
    const double Ld = L;
    for (int k = 0; k <= 125; ++k)
        flow[k + 1] = (1.0 - 1.0 / Ld) * flow[k] + (1.0 / Ld) * flow[k + 1];
    double g = Ld;
    for (int k = 0; k <= 125; ++k) {
        // The weight fades until g reaches 1, where samples pass unchanged; with L = 6 that is
        // from the eighth step on.
        g = std::max(g - Ld / 9.0, 1.0);
        flow[k + 1] = (1.0 - 1.0 / g) * flow[k] + (1.0 / g) * flow[k + 1];
    }
    rescaleToRange(flow, 128, 0.0, 100.0, flow);

    double Pf[256], Qf[256];
    fftReal128Full(P, Pf);
    fftReal128Full(flow, Qf);
    double mag[10];
    for (int l = 0; l < 10; ++l) {
        const int k = l + 6;
        const pnum::Complex z = pnum::complexDivide({Pf[2 * k], Pf[2 * k + 1]}, {Qf[2 * k], Qf[2 * k + 1]});
        mag[l] = pnum::hypotSafe(z.re, z.im);
    }
    const double med = pnum::medianOfTen(mag);
    double sum = 0.0;
    int cnt = 0;
    for (int l = 0; l < 10; ++l) {
        // Bins at three times the median or more are left out of the mean. If all magnitudes are
        // zero, none passes and Zc becomes NaN.
        if (3.0 * med > mag[l]) {
            sum += mag[l];
            ++cnt;
        }
    }
    const double Zc = cnt > 0 ? sum / cnt : pnum::nan();
    w->pwvTerm = Zc;

    for (int k = 0; k < 128; ++k) {
        // flow and w->pb are the same array, so the sample is copied before pb[k] overwrites it.
        const double fl = flow[k];
        w->pf[k] = (P[k] + Zc * fl) / 2.0;
        w->pb[k] = (P[k] - Zc * fl) / 2.0;
    }
    const double pf0 = w->pf[0];
    for (int k = 0; k < 128; ++k)
        w->pf[k] = w->pf[k] - pf0 + P[0];
    for (int k = 0; k <= L - 2; ++k)
        w->pf[k] = P[k];
    // Three blended samples lead from the copied pressure to the computed wave; for L = 6 they are
    // 5, 6 and 7.
    w->pf[L - 1] = 0.75 * P[L - 1] + 0.25 * w->pf[L - 1];
    w->pf[L] = 0.5 * P[L] + 0.5 * w->pf[L];
    w->pf[L + 1] = 0.25 * P[L + 1] + 0.75 * w->pf[L + 1];

    int iF = 1, iB = 1;
    const double mxF = pnum::maxIndex128(w->pf, &iF);
    const double mxB = pnum::maxIndex128(w->pb, &iB);
    w->tMaxForward = (iF - 1) * 0.012;
    w->tMaxBackward = (iB - 1) * 0.012;
    w->tBeginBackward = 99 * 0.012;
    for (int j = 0; j < 100; ++j) {
        // pf[0] equals P[0] by now, so the earliest hit is j = 1 and the time cannot be negative.
        if (P[j] - w->pf[j] > 0.05) {
            w->tBeginBackward = (j - 1) * 0.012;
            break;
        }
    }
    w->pbAmp = mxB - pnum::min128(w->pb);
    w->pfAmp = mxF - pnum::min128(w->pf);
    return w->pbAmp / w->pfAmp;
}

} // namespace halvex
