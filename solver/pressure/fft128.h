#pragma once

// Fixed-size discrete Fourier transforms of 128 points. Complex values are
// interleaved (re, im); every output array holds 128 complex values (256 doubles).
namespace halvex {

void fftReal128(const double *x125, double *out256);
void fftReal128Full(const double *x128, double *out256);
void ifft128(const double *in256, double *out256);
void fftRealPostprocess128(double *inout256);

} // namespace halvex
