#pragma once

// Splitting the central beat into its forward and backward waves.
namespace halvex {

struct WaveSeparation
{
    double pf[128];
    double pb[128];
    double tMaxForward;
    double tMaxBackward;
    double tBeginBackward;
    double pfAmp;
    double pbAmp;
    double pwvTerm;
};

// Returns the reflection magnitude pb_amp / pf_amp.
double waveSeparation(const double *P128, const double *wk101, double meanPressure, double hr, double rp, double ca,
                      WaveSeparation *w);

} // namespace halvex
