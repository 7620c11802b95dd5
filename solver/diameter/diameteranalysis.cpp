/*
 * Turns a recorded diameter wave into pressure beats and fills the result record. The entry point
 * clears the record, checks the arguments and calls the core. The core keeps one beat per matrix
 * row, padded with NaN, and takes the rows through tail smoothing, pressure conversion, the
 * network and scaling before it averages them for the pressure analysis. The calibration state,
 * fixed at the start, decides the conversion, the scaling and which results survive.
 */
#include "diameteranalysis.h"

#include "analyses.h"
#include "lstm.h"
#include "peaks.h"
#include "signal.h"
#include "varanalysis.h"

#include <cmath>

namespace halvex::diameter {

namespace {

// Cuts the columns after the last one that holds a number in some row. A matrix without numbers
// keeps its size, so it never shrinks to zero columns.
void trimPaddingColumns(DoubleArray &m)
{
    const int rows = m.size(0), cols = m.size(1);
    int keep = 0;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            if (!std::isnan(m.at(r, c)))
                keep = c + 1;
    if (keep == cols || keep == 0)
        return;
    DoubleArray t;
    t.resize2(rows, keep);
    for (int c = 0; c < keep; ++c)
        for (int r = 0; r < rows; ++r)
            t.at(r, c) = m.at(r, c);
    m = std::move(t);
}

void rowExtremes(const DoubleArray &m, DoubleArray &maxima, DoubleArray &minima)
{
    const int rows = m.size(0);
    maxima.resize2(1, rows);
    minima.resize2(1, rows);
    DoubleArray row;
    for (int r = 0; r < rows; ++r) {
        matrixRow(m, r, row);
        maxima[r] = maxRow(row);
        minima[r] = minRow(row);
    }
}

bool holdsNumber(const DoubleArray &m)
{
    return countNumbers(m.data(), m.numel()) > 0;
}

} // namespace

// A pressure of -1 means not given. State 2 needs calibration 1 and all three pressures; states 3
// and 4 need systolic and diastolic values and depend on the location. The location is truncated,
// so 1.9 counts as 1.
int calibrationState(double sbp, double dbp, double map, double calibration, double bpLocation)
{
    if (dbp == -1)
        return 1;
    if (calibration == 1)
        return sbp != -1 && map != -1 ? 2 : 1;
    if (sbp == -1)
        return 1;
    const int location = int(std::trunc(bpLocation));
    if (location == 1)
        return 4;
    if (location == 4)
        return 3;
    return 1;
}

// The sample count is tested before the time stamps are read, so a count of 0 makes a null pointer
// harmless.
int checkArguments(const double *times, int n, double sbp, double dbp, double map, double age, double sex,
                   double height, double weight, double calibration, double bpLocation)
{
    if (n < kMinSamples)
        return ErrorCode::InputSignal;
    const bool sbpGiven = sbp != -1, dbpGiven = dbp != -1, mapGiven = map != -1;
    // The upper limits need no test for -1, as -1 lies below them. Age and sex have no such
    // exemption and must be given.
    if ((sbpGiven && (sbp <= dbp || sbp < 45)) || sbp > 300 || (dbpGiven && dbp <= 0) || dbp > 255 || sex < 1 || sex > 2
        || (height != -1 && height < 45) || height > 250 || (weight != -1 && weight < 11) || weight > 300 || age < 1
        || age > 120 || calibration > 2 || calibration < 1 || bpLocation > 4 || bpLocation < 1)
        return ErrorCode::InputParameters;
    // The mean pressure matters only under calibration 1. A missing systolic value fails here too,
    // since no accepted mean lies below -1.
    if (calibration == 1 && (map >= sbp || (mapGiven && (map <= dbp || map < 35)) || map > 290))
        return ErrorCode::InputParameters;
    // Bounded work: a sample count, a recorded span and a time base the analysis can hold.
    if (n > kMaxSamples)
        return ErrorCode::InputParameters;
    // NaN time stamps are skipped and infinite ones refused. The span is tested in both directions
    // because the stamps may run backwards.
    double first = NAN, last = NAN;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(times[i])) {
            if (std::isnan(first))
                first = times[i];
            last = times[i];
        } else if (std::isinf(times[i])) {
            return ErrorCode::InputParameters;
        }
    if (!std::isnan(last)
        && (last - first > kMaxSpanMs || first - last > kMaxSpanMs || std::fabs(last) > kMaxTimeMs
            || std::fabs(first) > kMaxTimeMs))
        return ErrorCode::InputParameters;
    return ErrorCode::NoError;
}

void diameterAnalysisCore(const DoubleArray &wave, const DoubleArray &times, double sbp, double dbp, double map,
                          double age, double calibration, double bpLocation, SolverResult &result)
{
    const int state = calibrationState(sbp, dbp, map, calibration, bpLocation);
    // The defaults replace even a pressure that was given; the results that depend on them are
    // erased at the end.
    if (state == 1) {
        sbp = 120;
        dbp = 80;
    }
    DoubleArray signal, B;
    resampleDiameterWave(wave, times, signal);
    bool peaksHidden = false;
    detectBeats(signal, B, &peaksHidden);
    // Beats faster than the peak finder can separate would be analysed at half
    // their rate and reported as a success: refuse them instead.
    if (peaksHidden) {
        // The remaining elements still read -1 from the clear in the entry point.
        result[ResultIndex::ErrorCode] = ErrorCode::BadSignalQuality;
        result[ResultIndex::Quality] = -1;
        return;
    }
    trimPaddingColumns(B);
    const int rows = B.size(0);
    DoubleArray row, out, tmp;
    for (int r = 0; r < rows; ++r) {
        matrixRow(B, r, row);
        crossFadeSegments(row, out);
        setMatrixRow(B, r, out);
    }
    // The two models run one after the other over the whole matrix: model 6 works on what model 3
    // wrote back, so their order matters.
    for (int model : {3, 6})
        for (int r = 0; r < rows; ++r) {
            matrixRow(B, r, row);
            if (state == 4)
                areaToPressureCalibrated(row, sbp, dbp, model, out);
            else
                areaToPressureDefault(row, model, out);
            setMatrixRow(B, r, out);
        }
    DoubleArray P;
    P.copyFrom(B);
    // One state object serves all beats, yet none influences the next, because the network does
    // not write its final state back.
    FloatNetworkState net;
    FloatArray y;
    for (int r = 0; r < rows; ++r) {
        matrixRow(P, r, row);
        // The network is causal: samples after the last number only carry NaN on.
        int len = row.numel();
        while (len > 0 && std::isnan(row[len - 1]))
            --len;
        // With 140 columns and 120 up to the last number, the network sees 120 samples and the
        // other 20 become NaN again.
        const int full = row.numel();
        row.resize2(1, len);
        runFloatNetwork(net, row, y);
        for (int c = 0; c < full; ++c)
            P.at(r, c) = c < len ? double(y[c]) : kNaN;
    }
    const int cols = P.size(1);
    if (state == 2) {
        // Shifts each beat to a minimum of 0 and scales it so that its mean becomes the given one:
        // for a mean of 0.5, map 95 and dbp 80 the factor is 30, and 0.5 * 30 + 80 = 95.
        for (int r = 0; r < rows; ++r) {
            matrixRow(P, r, row);
            levelBeatEnds(row);
            const double mn = minRow(row);
            for (int c = 0; c < cols; ++c)
                row[c] -= mn;
            const double mean = blockedMeanOmitNaN(row.data(), cols);
            for (int c = 0; c < cols; ++c)
                row[c] = row[c] * ((map - dbp) / mean) + dbp;
            setMatrixRow(P, r, row);
        }
    }
    DoubleArray maxima, minima;
    if (state == 2 || state == 4) {
        rowExtremes(P, maxima, minima);
        // The median of the beats' maxima becomes the common upper end, so a single outlying beat
        // does not set the scale.
        const double pmax = medianOmitNaN(maxima);
        for (int r = 0; r < rows; ++r) {
            matrixRow(P, r, row);
            levelBeatEnds(row);
            rescaleRange(row, dbp, pmax);
            setMatrixRow(P, r, row);
        }
    } else {
        for (int r = 0; r < rows; ++r) {
            matrixRow(P, r, row);
            levelBeatEnds(row);
            rescaleRange(row, dbp, sbp);
            setMatrixRow(P, r, row);
        }
    }
    for (int i = 0; i < P.numel(); ++i)
        P[i] = roundHalfAway(P[i] * 100000.0) / 100000.0;
    DoubleArray average;
    // Without a number in any beat, a single NaN stands in for both the average and the beats, so
    // the pressure analysis is still called.
    if (P.empty() || !holdsNumber(P)) {
        average.resize2(1, 1);
        average[0] = kNaN;
        P.resize2(1, 1);
        P[0] = kNaN;
    } else {
        // Columns past the median length are left out of the average, as only the longer beats
        // would contribute there. For lengths 110, 112 and 115 the average is taken over 112
        // columns.
        double lenD = std::floor(medianValidLength(P));
        const int L = lenD < 1 ? 0 : int(lenD);
        DoubleArray head, mean;
        head.resize2(P.size(0), L);
        for (int c = 0; c < L; ++c)
            for (int r = 0; r < P.size(0); ++r)
                head.at(r, c) = P.at(r, c);
        columnMeanOmitNaN(head, mean);
        removeNaNRow(mean, average);
        levelBeatEnds(average);
        // In these states the systolic value comes from the scaled beats, not from the argument;
        // state 4 takes the diastolic value from them as well.
        if (state == 2 || state == 4) {
            rowExtremes(P, maxima, minima);
            sbp = medianOmitNaN(maxima);
            if (state == 4)
                dbp = medianOmitNaN(minima);
        }
        rescaleRange(average, dbp, sbp);
    }
    pressureAnalysisCoreVar(maxRow(average), minRow(average), map, age, average, P, calibration, result);
    // These values would rest on the assumed 120/80 and not on a measured pressure, so they go
    // back to -1.
    if (state == 1) {
        using namespace ResultIndex;
        for (int i : {Sv, Ca, Rp, CDBP, CSBP, IBP, PfAmp, PbAmp, Pwv})
            result[i] = -1;
    }
}

} // namespace halvex::diameter

namespace halvex {

// The unnamed parameters are ignored. Without a result record there is nowhere to report, so the
// call just returns.
void diameterAnalysis(const double *diameter, const double *times, int32_t n, const double *, const double *, int32_t,
                      double, double sbp, double dbp, double map, double age, double sex, double height, double weight,
                      double calibration, double bpLocation, SolverResult *result)
{
    using namespace diameter;
    if (!result)
        return;
    result->clear();
    // A missing buffer is passed on as zero samples and so ends as InputSignal.
    const int code = checkArguments(times, (diameter && times) ? n : 0, sbp, dbp, map, age, sex, height, weight,
                                    calibration, bpLocation);
    if (code != ErrorCode::NoError) {
        (*result)[ResultIndex::ErrorCode] = code;
        return;
    }
    const DoubleArray wave = DoubleArray::fromBuffer(diameter, n);
    const DoubleArray t = DoubleArray::fromBuffer(times, n);
    diameterAnalysisCore(wave, t, sbp, dbp, map, age, calibration, bpLocation, *result);
}

} // namespace halvex
