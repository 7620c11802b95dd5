#pragma once

// Augmentation index of a central beat (a fraction): where the shoulder of the
// pressure wave lies relative to its peak and its first sample.
namespace halvex {

double aixThirdDerivative(const double *cb128, double *inflectionIndex, double *d3);
double aixFourthDerivative(const double *cb128);
double minIndexRow(const double *values, int n, int *index);

} // namespace halvex
