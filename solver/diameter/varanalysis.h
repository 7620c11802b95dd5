#pragma once

#include "solverresult.h"
#include "vararray.h"

// Pressure analysis of the average beat and the beat matrix that the diameter
// pipeline derives, with its per-beat augmentation index, wave separation and
// central-curve enhancement. Beats are sampled every 1/128 s; the working
// curves are 128 samples on a 12 ms grid, the result curves 150 on 10 ms.
namespace halvex::diameter {

// At most this many per-beat augmentation indices enter the aggregation; later
// accepted beats still shape the ensemble.
inline constexpr int kAugmentationSlots = 30;

void resampleTo12ms(const DoubleArray &in, DoubleArray &out);
void resampleTo10ms(const double in128[128], double out153[153]);
void levelBeatEnds128(double p[128], double low, double high);
double maxIndex153(const double x[153], int *index);

double beatAugmentationIndex(const double beat[128]);
double aggregateAugmentationIndex(const double table[30], double sum, int count, int tolerance, SolverResult &result,
                                  int *remaining);

double waveSeparationVar(const double pressure[128], const double *modelCurve, double meanPressure, double hr,
                         double rp, double ca, double forward[128], double backward[128], double *tForwardMax,
                         double *tBackwardMax, double *tBackwardStart, double *pfAmp, double *pbAmp, double *zc);

void enhanceCentralCurveVar(const double p[128], double aix, double enhanced[128]);

void pressureAnalysisCoreVar(double maxPressure, double minPressure, double meanPressure, double age,
                             const DoubleArray &averageBeat, const DoubleArray &beatMatrix, double calibration,
                             SolverResult &result);

} // namespace halvex::diameter
