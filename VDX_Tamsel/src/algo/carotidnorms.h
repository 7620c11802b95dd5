#pragma once

#include <QString>

#include <array>

// Reference values of the carotid intima-media thickness (cIMT) and the
// carotid distensibility by age and sex, the percentile of a measured value
// between the reference curves, and the arterial age (the age whose median
// cIMT equals the measured one). Pure functions: no state.
//
// Sex is "M" (men), "F" (women) or anything else, for which the mean of the
// men's and the women's value is taken. Ages are whole years, 1 and above.
namespace carotidnorms {

// The seven reference percentiles, descending: 97.5, 90, 75, 50, 25, 10, 2.5.
using Ladder = std::array<float, 7>;

const Ladder &percentiles();

// cIMT reference values in mm at `age`, one per percentile.
Ladder imtLadder(int age, const QString &sex);
// Distensibility reference values in 10^-3/kPa at `age`, one per percentile.
Ladder distensibilityLadder(int age, const QString &sex);

// Where a value lies between the curves: 2 below the 2.5th, 98 above the
// 97.5th, interpolated between two curves otherwise; 0 for a value that is
// not a number.
float imtPercentile(float value, const Ladder &ladder);
float distensibilityPercentile(float value, const Ladder &ladder);

// The age in whole years at which `imtMm` is the median cIMT; may fall
// outside 15..85, where the curves were measured.
int arterialAge(float imtMm, const QString &sex);

} // namespace carotidnorms
