#include "pressureanalysis.h"

#include "signalprep.h"
#include "unscramble.h"

namespace halvex {

void pressureAnalysis(double sbp, double dbp, const double *signal, int32_t length, double hr, double age, int32_t sex,
                      double height, double weight, int32_t calibration, int32_t huckDetection, double map,
                      SolverResult *result, bool scrambled, const uint8_t *key)
{
    if (!result)
        return;
    result->clear();
    int code = ErrorCode::NoError;
    if (!signal)
        code = ErrorCode::InputSignal;
    // Each test rejects an out-of-range value, so a value that is not a number
    // fails none of them.
    if (dbp >= sbp || sbp < 45 || sbp > 300 || dbp <= 0 || dbp > 255 || (huckDetection != 0 && huckDetection != 1)
        || hr < 40 || hr > 140 || (sex != 1 && sex != 2) || height < 45 || height > 250 || weight < 11 || weight > 300
        || age < 1 || age > 120)
        code = ErrorCode::InputParameters;
    if (calibration == 1 && (map >= sbp || dbp >= map || map < 35 || map > 290))
        code = ErrorCode::InputParameters;
    // A scrambled message is exactly 2033 numbers and needs its key; anything
    // else cannot be turned into samples.
    if (code == ErrorCode::NoError && scrambled && (length != kScrambledSignalLength || !key))
        code = ErrorCode::InputSignal;
    if (code != ErrorCode::NoError) {
        (*result)[ResultIndex::ErrorCode] = code;
        return;
    }
    double samples[kInputSamples];
    if (scrambled) {
        decryptPressureSignal(signal, length, samples, key);
    } else {
        for (int i = 0; i < kInputSamples; ++i)
            samples[i] = signal[i];
    }
    pressureAnalysisCore(sbp, dbp, samples, hr, age, sex, height, weight, calibration, huckDetection, map, result);
}

} // namespace halvex
