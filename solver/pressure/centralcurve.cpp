/*
 * Scales a central pressure curve to a given minimum and mean pressure, finds the peak of its
 * moving average, and moves it from the 12 ms to the 10 ms grid. The functions keep no state and
 * are independent of each other.
 */
#include "centralcurve.h"

#include "pressurenumeric.h"
#include "signalprep.h"

#include <algorithm>

namespace halvex {

void calibrateToMap(double hrEst, const double *in, double minimum, double map, double *out)
{
    const double d = pnum::roundHalfAway(60.0 / hrEst / 0.012);
    double e = std::min(d + 1.0, 128.0);
    // A window shorter than one sample (only a rate far outside the accepted
    // range could give it) is held at one sample so no index leaves the curve.
    if (!(e >= 1.0))
        e = 1.0;
    double tmp[kBeatSamples];
    // Samples beyond one heart period repeat the last sample inside it, so they cannot supply a
    // false minimum.
    for (int k = 0; k < kBeatSamples; ++k)
        tmp[k] = e >= k + 1 ? in[k] : in[static_cast<int>(e) - 1];
    const double mn = pnum::min128(tmp);
    for (int k = 0; k < kBeatSamples; ++k)
        tmp[k] -= mn;
    const double g = pnum::roundHalfAway(60.0 / (hrEst / (hrEst * 0.0064 + 0.0446) + hrEst) / 0.012);
    // Leaves a quarter of the time after ejection out of the mean. At a rate of 75, e is 68 and g
    // is 23, so h is 11 and the first 57 samples are averaged.
    const double h = pnum::roundHalfAway((e - (g + 1.0)) * 0.25);
    e = e - h;
    const int n = std::clamp(static_cast<int>(e), 0, kBeatSamples);
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += tmp[k];
    // Makes the mean over those samples equal map while the lowest sample lands on minimum.
    const double u = (map - minimum) / (sum / e);
    for (int k = 0; k < kBeatSamples; ++k)
        out[k] = tmp[k] * u + minimum;
}

double smoothedPeak(const double *beat)
{
    double buf[200];
    // With 29 copies of the first sample in front, avg[k] is the mean of beat sample k and the 29
    // before it, and avg[0] equals beat[0].
    for (int i = 0; i < 29; ++i)
        buf[i] = beat[0];
    for (int i = 0; i < kBeatSamples; ++i)
        buf[29 + i] = beat[i];
    for (int i = 157; i < 200; ++i)
        buf[i] = 0.0;
    double avg[200];
    for (int k = 0; k < 170; ++k) {
        double s = 0.0;
        for (int i = 0; i < 30; ++i)
            s += buf[k + i];
        avg[k] = s / 30.0;
    }
    for (int k = 170; k < 200; ++k)
        avg[k] = 0.0;
    return pnum::maxIndexN(avg, 200, nullptr);
}

void resampleTo150(const double *in, double *out)
{
    // The last output sample lies at 1490 ms, within the 1524 ms the input spans.
    resampleGrid(in, kBeatSamples, 0.012, out, 150, 0.01);
}

double maxIndex150(const double *curve, int *index)
{
    return pnum::maxIndexN(curve, 150, index);
}

} // namespace halvex
