/*
 * Turns one recording into a central pressure curve with model values and a quality grade. The
 * signal is put on the 12 ms grid and split into beats, then one or two passes average the
 * accepted beats into a mean beat and its aix value. The transfer network derives the central
 * curve cc from that mean beat, and the Windkessel fit, ejection model and wave separation build
 * on cc. Stages depend on the ones before, so a failed one ends the analysis with an error code.
 */
#include "pressureanalysis.h"

#include "arterialmodel.h"
#include "beatloops.h"
#include "beats.h"
#include "beatstats.h"
#include "centralcurve.h"
#include "enhancement.h"
#include "heartrate.h"
#include "pressurenumeric.h"
#include "signalprep.h"
#include "transfernetwork.h"
#include "waveseparation.h"

#include <cmath>

namespace halvex {
namespace {

namespace RI = ResultIndex;

// Leaves the other fields as they are; callers do nothing more to the record afterwards, so -1
// stays the final quality.
void stop(SolverResult *r, int code)
{
    (*r)[RI::ErrorCode] = code;
    (*r)[RI::Quality] = -1;
}

// Yields two signals: samples keeps the resampled input in its first 830 entries, while x gets the
// detrended, stretched and zero-mean version for beat finding.
void prepareSignal(double *samples, double *x)
{
    double input[kInputSamples];
    for (int i = 0; i < kInputSamples; ++i)
        input[i] = samples[i];
    resampleTo12ms(input, samples);
    double detrended[kGridSamples];
    removeLinearTrend(samples, detrended);
    rescaleToRange830(detrended, x);
    double sum = 0.0;
    for (int j = 0; j < kGridSamples; ++j)
        sum += x[j];
    const double mean = sum / 830.0;
    for (int j = 0; j < kGridSamples; ++j)
        x[j] -= mean;
}

// The network yields 100 samples, which are padded to 128 because the low-pass takes a full-length
// beat.
void centralOfMeanBeat(const double *meanBeat, double *cc)
{
    double c100[100];
    double padded[kBeatSamples];
    transferNetwork(meanBeat, c100);
    padBeat128(c100, padded);
    lowPassBeat(padded, cc);
}

// A success may carry only finite numbers: a value that is not one (a flat
// stroke, a degenerate fit) makes the outcome a failure instead of a record
// with null fields. Model and wave values count as the stroke-volume stage.
void rejectNonFinite(SolverResult *r)
{
    bool model = false, other = false;
    for (int i = 0; i < kSolverResultSize; ++i) {
        if (std::isfinite((*r)[i]))
            continue;
        // The range test goes by position in the record, so moving a field into or out of
        // CForwardWave..Pwv changes which error it raises.
        const bool fromModel =
            i == RI::Sv || i == RI::Ca || i == RI::Rp || i == RI::RefMag || (i >= RI::CForwardWave && i <= RI::Pwv);
        (fromModel ? model : other) = true;
    }
    // A bad value outside the model group wins when both kinds occur.
    if (other)
        stop(r, ErrorCode::BadSignalQuality);
    else if (model)
        stop(r, ErrorCode::StrokeVolume);
}

} // namespace

void pressureAnalysisCore(double sbp, double dbp, double *samples, double /*hr*/, double age, int sex,
                          double /*height*/, double /*weight*/, int calibration, int huckDetection, double map,
                          SolverResult *result)
{
    SolverResult &R = *result;
    R.clear();

    double x[kGridSamples];
    prepareSignal(samples, x);
    const double *resampled = samples;

    BeatLists beats;
    // Must run before the huck and flatness checks, because it fills beats and rewrites x into the
    // calibrated signal they read.
    const double hrEst = estimateHeartRate(x, dbp, sbp, resampled, &beats);
    // Written as a negated range so that a NaN heart rate fails as well.
    if (beats.failed || !(hrEst >= 40 && hrEst <= 140))
        return stop(result, ErrorCode::BadSignalQuality);
    if (huckDetection != 0 && detectHuck(x, beats) != 0)
        return stop(result, ErrorCode::BadSignalQuality);
    const double flatFraction = flatBeatFraction(x, beats);

    // A copy, so that changes made through ps leave beats.irregular untouched; it is not reset
    // between the passes.
    int rejected[kMaxBeats + 1];
    for (int k = 0; k <= kMaxBeats; ++k)
        rejected[k] = beats.irregular[k];
    PassState ps{x, &beats, rejected, dbp, sbp, false};

    double aix = 0.0;
    double meanBeat[kBeatSamples];
    double cc[kBeatSamples];
    int pass = 1;
    while (pass <= 2) {
        double beatValues[kMaxBeats];
        for (double &v : beatValues)
            v = 1000;
        double ensemble[kBeatSamples];
        buildEnsemble(ps, ensemble);
        double meanBeatSum[kBeatSamples] = {};
        double sum = 0.0;
        int accepted = 0;
        screenBeats(ps, ensemble, meanBeatSum, beatValues, &sum, &accepted);
        if (accepted == 0)
            return stop(result, ErrorCode::BadSignalQuality);
        aix = robustMean(beatValues, sum, accepted, result);
        // robustMean reports failure through the record, so the code is checked before the mean is
        // used.
        if (R[RI::ErrorCode] == double(ErrorCode::BadSignalQuality))
            return;
        // Flatness can only worsen the grade: a fraction of 0.2 turns 1 into 2 but leaves a 3
        // alone, and above 0.5 the grade is 3 regardless.
        if (flatFraction > 0.5)
            R[RI::Quality] = 3;
        else if (R[RI::Quality] == 1 && flatFraction > 0.01)
            R[RI::Quality] = 2;
        for (int k = 0; k < 100; ++k)
            meanBeat[k] = meanBeatSum[k] / accepted;
        // Only 100 samples are averaged; the tail repeats the last one so the beat ends flat
        // instead of jumping.
        for (int k = 100; k < kBeatSamples; ++k)
            meanBeat[k] = meanBeat[99];

        for (double &v : beatValues)
            v = 1000;
        double sum2 = 0.0;
        int count2 = 0;
        valueBeatsSecondLoop(ps, aix, age, R[RI::Quality], beatValues, &sum2, &count2);
        if (count2 >= 1) {
            // The second mean is taken on a copy so that a success leaves the grade set above
            // unchanged; the copy replaces R only on failure.
            SolverResult copy = R;
            const double aix2 = robustMean(beatValues, sum2, count2, &copy);
            if (copy[RI::ErrorCode] == double(ErrorCode::BadSignalQuality)) {
                R = copy;
                return;
            }
            aix = aix2;
        }
        // At least half of the beats must be accepted, rounded up: 7 beats give 3.5, hence 4, so 3
        // accepted beats fail.
        if (pnum::roundHalfAway(beats.beatCount * 0.5) > accepted)
            return stop(result, ErrorCode::BadSignalQuality);
        age = std::fmax(age, 15.0);
        // These offsets do not add up over two passes, since each pass computes aix afresh.
        aix = aix + 0.05;
        if (sex == 2)
            aix = aix + 0.05;
        centralOfMeanBeat(meanBeat, cc);
        if (calibration == 1) {
            const double mn = pnum::minIndexN(cc, 100, nullptr);
            double tmp[kBeatSamples];
            calibrateToMap(hrEst, cc, mn, map, tmp);
            for (int k = 0; k < kBeatSamples; ++k)
                cc[k] = tmp[k];
        }
        // With the offsets included, a mean above 0.45 (0.40 for sex 2) asks for another pass in
        // shift mode. The second pass raises the counter to 3 either way, so there is never a
        // third.
        if (aix > 0.5) {
            ++pass;
            R[RI::Quality] = 3;
            ps.shiftMode = true;
        } else {
            pass = 3;
        }
        // The central peak has to stay at least 1 below sbp; otherwise the curve is stretched
        // again with the smoothed peak of the mean beat as its top.
        if (calibration != 1 && sbp - pnum::max128(cc) < 1) {
            double tmp[kBeatSamples];
            rescaleToRange128(cc, pnum::min128(cc), smoothedPeak(meanBeat), tmp);
            for (int k = 0; k < kBeatSamples; ++k)
                cc[k] = tmp[k];
        }
    }

    if (aix > 0.6 || aix < -0.2)
        return stop(result, ErrorCode::BadSignalQuality);
    double meanPressure = map;
    if (calibration != 1) {
        // Averages over one typical beat; the limit of 100 keeps the padded tail out, and the
        // floor of 1 avoids dividing by zero.
        int n = beats.medianInterval < 100 ? beats.medianInterval : 100;
        if (n < 1)
            n = 1;
        double s = 0.0;
        for (int k = 0; k < n; ++k)
            s += cc[k];
        meanPressure = s / n;
    }
    int iMax = 1;
    const double cSBP = pnum::maxIndex100(cc, &iMax);
    double iBP = 0.0;
    const double iInfl = pnum::levelCrossingIndex100(cc, aix, &iBP);
    double wk[101];
    if (fitWindkessel(cc, iInfl, pnum::max100(cc), aix, hrEst, wk) != 1)
        return stop(result, ErrorCode::StrokeVolume);
    double sv = 0.0, rp = 0.0;
    double ca = fitEjectionModel(wk, sbp, dbp, aix, meanPressure, hrEst, &sv, &rp);
    if (calibration == 1) {
        sv = sv * 1.2 - 10.0;
        // Resistance is mean pressure over flow per second: 90 with sv 70 at 60 beats gives 1.29.
        // Scaling ca by rp / rpNew keeps the product of the two, the time constant, unchanged.
        const double rpNew = meanPressure / sv * 60.0 / hrEst;
        ca = ca * rp / rpNew;
        rp = rpNew;
    }
    WaveSeparation ws;
    const double refMag = waveSeparation(cc, wk, meanPressure, hrEst, rp, ca, &ws);
    const double pwvArg = 0.03 * cSBP + (0.038 * age - 0.4) * (0.038 * age - 0.4) + 4.2 * ws.pwvTerm;
    // fmax would turn a NaN into 2.0, so NaN is passed on for the final check to catch. Valid
    // values end up at 3.0 or more.
    const double pwv = (pwvArg != pwvArg ? pwvArg : std::fmax(2.0, pwvArg)) + 1.0;
    double enhanced[kBeatSamples];
    enhanceCentralCurve(cc, aix, enhanced);

    R[RI::Hr] = hrEst;
    R[RI::Sv] = sv;
    R[RI::Ca] = ca;
    R[RI::Rp] = rp;
    R[RI::Aix] = aix;
    R[RI::CDBP] = cc[0];
    R[RI::CSBP] = cSBP;
    R[RI::IBP] = iBP;
    // Indices are 1-based, so a peak at index 21 lies at 20 * 0.012 = 0.24 s.
    R[RI::TCSBP] = (iMax - 1) * 0.012;
    R[RI::TIBP] = (iInfl - 1) * 0.012;
    resampleTo150(cc, R.data() + RI::CCurve);
    R[RI::ErrorCode] = ErrorCode::NoError;
    R[RI::RefMag] = refMag;
    resampleTo150(ws.pf, R.data() + RI::CForwardWave);
    int idx = 1;
    maxIndex150(R.data() + RI::CForwardWave, &idx);
    // The resampled curves have a 10 ms step, hence 0.01 here instead of 0.012.
    R[RI::TMaxPf] = (idx - 1) * 0.01;
    double back150[150];
    resampleTo150(ws.pb, back150);
    maxIndex150(back150, &idx);
    R[RI::TMaxPb] = (idx - 1) * 0.01;
    R[RI::TBeginPb] = pnum::roundHalfAway(ws.tBeginBackward * 100.0) / 100.0;
    R[RI::PfAmp] = ws.pfAmp;
    R[RI::PbAmp] = ws.pbAmp;
    R[RI::Pwv] = pwv;
    resampleTo150(enhanced, R.data() + RI::CCurveEnh);
    // Has to come last, as it may overturn the NoError set above.
    rejectNonFinite(result);
}

} // namespace halvex
