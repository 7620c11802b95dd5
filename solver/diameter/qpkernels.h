#pragma once

#include <cstddef>
#include <vector>

// Dense kernels of the seam solvers: Householder QR with and without column
// pivoting, Givens updates of an active-set QR, regularised LDL^T and the small
// norms and sorts around them. Column-major throughout.
namespace halvex::diameter {

inline constexpr double kEps = 2.220446049250313e-16;

// QR of the active-constraint matrix with its explicit Q (at most 5 rows).
struct ActiveSetQR
{
    static constexpr int ld = 5;
    std::vector<double> qr; // ld x capacity
    double q[ld * ld] = {};
    std::vector<int> pivot; // 1-based input column of each position
    int rows = 0;
    int columns = 0;
    double tau[ld] = {};
    int minRowsColumns = 0;
    bool pivoting = false;

    explicit ActiveSetQR(int capacity = 4);
    double &at(int r, int c) { return qr[std::size_t(r) + std::size_t(c) * ld]; }
    double &qAt(int r, int c) { return q[r + c * ld]; }
};

// LDL^T of the projected Hessian: D on the diagonal, unit L below it.
struct ProjectedHessianLDL
{
    static constexpr int ld = 5;
    double m[ld * ld] = {};
    int dimension = 0;
    int status = 0;
    bool checkConvexity = true;
    double tolerance = 0.0;
    double work[ld] = {};
    double &at(int r, int c) { return m[r + c * ld]; }
};

double scaledNorm2(int n, const double *x);
double makeReflector(int n, double &alpha, double *x);
void applyReflector(int m, int n, const double *v, double tau, double *c, int ldc, double *work);
void householderQR(double *a, int lda, int m, int n, int k, double *tau);
// Columns whose pivot entry is non-zero on entry are kept in front.
void qrFactorPivoted(ActiveSetQR &qr, int m, int n);
// Copies an n x k matrix (leading dimension lda) and factorises it without pivoting.
void qrFactorActive(ActiveSetQR &qr, const double *a, int lda, int n, int k);
void formQ(ActiveSetQR &qr, int c);
void qrAppendColumn(ActiveSetQR &qr, const double *a);
void qrDeleteColumn(ActiveSetQR &qr, int j);
// BLAS-style plane rotation: a becomes r, b becomes z.
void givensRotation(double &a, double &b, double &c, double &s);
void ldlFactorRegularised(ProjectedHessianLDL &ldl, int e, double rho);
void countingSortIndices(int *list, int count, int lo, int hi);

} // namespace halvex::diameter
