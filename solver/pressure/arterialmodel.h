#pragma once

// The arterial models fitted to the central beat: a two-element Windkessel
// driven by a triangular inflow, and the closed-form two-exponential ejection
// model whose resistance and compliance also give the flow wave.
namespace halvex {

int fitWindkessel(const double *beat100, double crossIndex, double peakPressure, double aix, double hr, double *out101);
double fitEjectionModel(const double *wk101, double sbp, double dbp, double aix, double meanPressure, double hr,
                        double *sv, double *rp);

// Constants of the ejection model for resistance a and compliance b.
struct EjectionModel
{
    double T, tej, s, lambda, C0, C1, C2;
    int n; // samples of the ejection period (odd)

    EjectionModel(double a, double b, double x0, double meanPressure, double hr);
    static int ejectionSamples(double hr);
};

} // namespace halvex
