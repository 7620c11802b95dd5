#pragma once

// The enhanced central curve: the shoulder of the pressure wave sharpened
// according to the augmentation fraction.
namespace halvex {

void enhanceCentralCurve(const double *P128, double aix, double *E128);

} // namespace halvex
