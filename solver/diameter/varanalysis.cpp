/*
 * Derives central pressure, augmentation, flow and wave-separation results from a set of beats and
 * their average. Beats are moved from 128 samples per second to a 12 ms step, and those close to
 * the average beat are averaged into an ensemble levelled to the given pressures. The model fits
 * depend on their order: the first receives modelBuffer zeroed, and the same buffer is then handed
 * to the next two. Failures return early with an error code, and the main block of results is
 * written only after the last check, with curves at a 10 ms step.
 */
#include "varanalysis.h"
#include "signal.h"

#include "numeric.h"
#include "pressure/arterialmodel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvex::diameter {

namespace {

void resampleGrid(const double *y, int n, double inStep, int m, double outStep, double *out)
{
    std::vector<double> t(static_cast<size_t>(n)), q(static_cast<size_t>(m));
    for (int k = 0; k < n; ++k)
        t[size_t(k)] = k * inStep;
    for (int i = 0; i < m; ++i)
        q[size_t(i)] = i * outStep;
    interpLinear(t.data(), y, n, q.data(), m, out);
}

// First min(len, 128) samples, then the last sample held to 128.
void pad128(const DoubleArray &x, double out[128])
{
    const int n = x.numel();
    for (int i = 0; i < 128; ++i)
        out[i] = n == 0 ? kNaN : x[std::min(i, n - 1)];
}

void failQuality(SolverResult &r)
{
    r[ResultIndex::ErrorCode] = ErrorCode::BadSignalQuality;
    r[ResultIndex::Quality] = -1;
}

} // namespace

void resampleTo12ms(const DoubleArray &in, DoubleArray &out)
{
    const int n = in.numel();
    const double b = n / 128.0;
    // The 1e-5 keeps a whole number of steps from losing one to rounding: 128 samples give
    // floor(83.33) = 83, 192 give 125. The last output time stays inside the input, since a 12 ms
    // step is longer than the input's 7.8125 ms.
    const int m = int(std::floor(b / 0.012 + 1e-5));
    out.resize2(1, m);
    resampleGrid(in.data(), n, 1.0 / 128.0, m, 0.012, out.data());
}

// The input spans 127 * 0.012 = 1.524 s and the last output falls at 1.52 s, so no point runs past
// the data.
void resampleTo10ms(const double in[128], double out[153])
{
    resampleGrid(in, 128, 0.012, 153, 0.01, out);
}

double maxIndex153(const double x[153], int *index)
{
    return extremeIndex(x, 153, true, index);
}

// Maps each side of the peak separately, so both feet reach low even when they start at different
// levels. With low 80, high 120, a peak of 100 and a later minimum of 60, a falling sample of 80
// becomes 100. Samples after that minimum are set to low. NaN may stand only at the end, because
// the count of numbers serves as the last position.
void levelBeatEnds128(double p[128], double low, double high)
{
    if (countNumbers(p, 128) == 0)
        return;
    int k = 1;
    const double c = halvex::maxIndex128(p, &k);
    const double d = extremeIndex(p, k, false, nullptr);
    for (int i = 0; i < k; ++i)
        p[i] = low + (p[i] - d) * (high - low) / (c - d);
    if (k >= 128)
        return;
    int j = 1;
    const double h = extremeIndex(p + k, 128 - k, false, &j);
    const int v = countNumbers(p, 128);
    for (int i = k + 1; i <= v; ++i)
        p[i - 1] = i <= k + j ? low + (p[i - 1] - h) * (high - low) / (c - h) : low;
}

void pressureAnalysisCoreVar(double maxPressure, double minPressure, double meanPressure, double age,
                             const DoubleArray &averageBeat, const DoubleArray &beatMatrix, double calibration,
                             SolverResult &result)
{
    using namespace ResultIndex;
    double ensemble[128] = {};
    for (int i = 0; i < kSolverResultSize; ++i)
        if (i != ResultIndex::ErrorCode)
            result[i] = -1;
    double table[30];
    std::fill(table, table + 30, 1000.0);
    if (countNumbers(averageBeat.data(), averageBeat.numel()) == 0) {
        result[ResultIndex::ErrorCode] = ErrorCode::InputSignal;
        return;
    }
    // Valid beats: rows holding at least one finite sample.
    std::vector<DoubleArray> beats12;
    const int rows = beatMatrix.size(0), cols = beatMatrix.numDimensions() > 1 ? beatMatrix.size(1) : 1;
    DoubleArray row, clean;
    for (int r = 0; r < rows; ++r) {
        row.resize2(1, cols);
        bool finite = false;
        for (int c = 0; c < cols; ++c) {
            row[c] = beatMatrix.at(r, c);
            finite = finite || std::isfinite(row[c]);
        }
        if (!finite)
            continue;
        removeNaNRow(row, clean);
        DoubleArray b12;
        resampleTo12ms(clean, b12);
        beats12.push_back(std::move(b12));
    }
    const int B = int(beats12.size());
    DoubleArray A12;
    resampleTo12ms(averageBeat, A12);
    const int m12 = A12.numel();
    // 83 steps give 60.24, hence 60; 126 steps give 39 and are refused. With no steps the division
    // yields infinity, which also fails the range test.
    const double hr = std::floor(60.0 / (m12 * 0.012));
    if (!(hr >= 40 && hr <= 140)) {
        failQuality(result);
        return;
    }
    double average[128];
    pad128(A12, average);
    std::vector<char> accepted(size_t(B), 0);
    int added = 0;
    double beat[128];
    for (int i = 0; i < B; ++i) {
        pad128(beats12[size_t(i)], beat);
        double diff[100];
        for (int k = 0; k < 100; ++k)
            diff[k] = beat[k] - average[k];
        // The limit applies to the norm over 100 samples, 1.2 s: a constant offset of 4 gives 40
        // and is still accepted.
        if (halvex::norm2Scaled(100, diff, 1) > 40)
            continue;
        accepted[size_t(i)] = 1;
        for (int k = 0; k < 128; ++k)
            ensemble[k] += beat[k];
        ++added;
    }
    for (int k = 0; k < 128; ++k)
        ensemble[k] /= added;
    levelBeatEnds128(ensemble, minPressure, maxPressure);
    double central[100];
    std::copy(ensemble, ensemble + 100, central);
    if (B == 0) {
        failQuality(result);
        return;
    }
    double sum = 0;
    int I = 0;
    for (int i = 0; i < B && I < kAugmentationSlots; ++i) {
        if (!accepted[size_t(i)])
            continue;
        pad128(beats12[size_t(i)], beat);
        const double a = beatAugmentationIndex(beat);
        table[I++] = a;
        sum += a;
    }
    if (I == 0) {
        failQuality(result);
        return;
    }
    const int tol = B > 5 ? 3 : (B >= 4 ? 2 : 1);
    int remaining = 0;
    const double aix = aggregateAugmentationIndex(table, sum, I, tol, result, &remaining);
    if (result[ResultIndex::ErrorCode] == double(ErrorCode::BadSignalQuality))
        return;
    // Half of the usable rows, rounded down, must have been accepted: 2 of 5.
    if (added < int(std::floor(B * 0.5))) {
        failQuality(result);
        return;
    }
    // The floor of 15 keeps the squared age term of pwv on its rising side; that term is zero near
    // age 10.5.
    const double ageUsed = std::max(15.0, age);
    // The request's mean pressure shapes the ensemble only when it was given.
    const bool givenMean = calibration == 1 && meanPressure != -1;
    if (givenMean) {
        const double L = extremeIndex(ensemble, 100, false, nullptr);
        const int T = std::clamp(int(std::round(60.0 / hr / 0.012)), 0, 127);
        double w[128];
        for (int i = 0; i < 128; ++i)
            w[i] = ensemble[std::min(i, T)];
        const double wmin = halvex::min128(w);
        double wsum = 0;
        for (int i = 0; i < 128; ++i)
            w[i] -= wmin;
        for (int i = 0; i <= T; ++i)
            wsum += w[i];
        // Scales the height above the minimum so that samples 0..T average meanPressure while the
        // minimum stays L. With L = 80, a mean height of 15 and a target of 101, sc is 1.4 and a
        // peak of 120 moves to 136.
        const double sc = (meanPressure - L) / (wsum / (T + 1));
        for (int i = 0; i < 128; ++i)
            ensemble[i] = w[i] * sc + L;
        std::copy(ensemble, ensemble + 100, central);
    }
    if (aix > 0.6 || aix < -0.2) {
        failQuality(result);
        return;
    }
    double mean = meanPressure;
    if (!givenMean) {
        // Padding after the end of the average beat is left out of the mean.
        const int cnt = std::min(m12, 100);
        double s = 0;
        for (int i = 0; i < cnt; ++i)
            s += central[i];
        mean = s / cnt;
    }
    int iS = 1;
    const double cSBP = halvex::maxIndex100(central, &iS);
    double iBP = 0;
    const double iI = halvex::levelCrossingIndex100(central, aix, &iBP);
    const double pmax = halvex::max100(central);
    double modelBuffer[128] = {};
    if (halvex::fitWindkessel(central, iI, pmax, aix, hr, modelBuffer) != 1) {
        result[ResultIndex::ErrorCode] = ErrorCode::StrokeVolume;
        result[Quality] = -1;
        return;
    }
    double sv0 = 0, rp0 = 0;
    const double ca0 = halvex::fitEjectionModel(modelBuffer, maxPressure, minPressure, aix, mean, hr, &sv0, &rp0);
    double sv = sv0, rp = rp0, ca = ca0;
    if (calibration == 1) {
        // sv0 = 80 becomes 86, and a mean of 95 at hr 60 then gives rp = 1.105. ca is set so that
        // rp * ca still equals rp0 * ca0.
        sv = 1.2 * sv0 - 10;
        rp = mean / sv * 60 / hr;
        ca = ca0 * rp0 / rp;
    }
    double forward[128], backward[128], tf = 0, tb = 0, tbs = 0, pfAmp = 0, pbAmp = 0, zc = 0;
    const double refMag = waveSeparationVar(ensemble, modelBuffer, mean, hr, rp, ca, forward, backward, &tf, &tb, &tbs,
                                            &pfAmp, &pbAmp, &zc);
    // Age 50, cSBP 110 and zc 0.1 give 2.25 + 3.3 + 0.42 + 1 = 6.97; the lower limit is 3.
    const double pwv = std::fmax(2.0, (ageUsed * 0.038 - 0.4) * (ageUsed * 0.038 - 0.4) + cSBP * 0.03 + zc * 4.2) + 1;
    double enhanced[128];
    enhanceCentralCurveVar(ensemble, aix, enhanced);
    result[Hr] = hr;
    result[Sv] = sv;
    result[Ca] = ca;
    result[Rp] = rp;
    result[Aix] = aix;
    result[CDBP] = central[0];
    result[CSBP] = cSBP;
    result[IBP] = iBP;
    // Positions are 1-based, so iS = 26 means 0.3 s.
    result[TCSBP] = (iS - 1) * 0.012;
    result[TIBP] = (iI - 1) * 0.012;
    result[ResultIndex::ErrorCode] = ErrorCode::NoError;
    result[RefMag] = refMag;
    result[PfAmp] = pfAmp;
    result[PbAmp] = pbAmp;
    result[Pwv] = pwv;
    double f10[153], b10[153], c10[153], e10[153];
    resampleTo10ms(forward, f10);
    resampleTo10ms(backward, b10);
    int jf = 1, jb = 1;
    maxIndex153(f10, &jf);
    maxIndex153(b10, &jb);
    result[TMaxPf] = (jf - 1) * 0.01;
    result[TMaxPb] = (jb - 1) * 0.01;
    result[TBeginPb] = roundHalfAway(tbs * 100) / 100;
    resampleTo10ms(ensemble, c10);
    resampleTo10ms(enhanced, e10);
    // kCurveLength must not exceed 153, the length of these buffers.
    for (int i = 0; i < kCurveLength; ++i) {
        result[CCurve + i] = c10[i];
        result[CForwardWave + i] = f10[i];
        result[CCurveEnh + i] = e10[i];
    }
}

} // namespace halvex::diameter
