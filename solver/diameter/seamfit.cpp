/*
 * Sets up two least-squares fits in three unknowns as quadratic programs for an active-set solver.
 * Each forms H = C'C and f as minus C' times the right-hand side, records its constraints, sizes
 * the working storage from them and derives the scales behind the tolerances. Once a starting
 * point is found, a main solve runs, and refinement passes follow unless it ended in state -6. The
 * problem record is local to each call, so nothing carries over between fits.
 */
#include "qpsolver.h"

#include <algorithm>
#include <cmath>

namespace halvex::diameter {

namespace {

// The constraint counts must be set before this call: the multipliers and both QR records are
// sized from the capacity that allocate() leaves.
void setUpRecords(QpProblem &p)
{
    p.cs.allocate();
    p.sol.multipliers.assign(size_t(p.cs.capacity()), 0.0);
    p.qr = ActiveSetQR(p.cs.capacity());
    p.scratchQr = ActiveSetQR(p.cs.capacity());
    p.obj = QpObjective();
}

// Refinement passes: phase one from the current point, then the main solve with
// the expanding ratio test, until the point is feasible and first-order optimal.
void refine(QpProblem &p, double tol, double optimalityTol)
{
    for (;;) {
        // Refreshed ahead of the limit test, so the record describes the point that is returned.
        // The loop has no counter of its own and relies on the solver calls to advance
        // sol.iterations.
        const double v = qpMaxViolation(p, p.sol.x);
        p.sol.maxViolation = v;
        p.sol.optimality = qpFirstOrderOptimality(p);
        if (p.sol.iterations >= p.maxIterations)
            return;
        const bool goOn = p.sol.state == -7 || (p.sol.state == 1 && (v > tol || p.sol.optimality > optimalityTol));
        if (!goOn)
            return;
        qpPointOnActiveConstraints(p, p.sol.x);
        qpPrepareActiveSet(p);
        qpPhaseOne(p, tol, false);
        qpIterate(p, -1e20, 1e-8, false);
    }
}

} // namespace

// C, A and Aeq are column-major with r, m and 2 rows. x is output only and is written whatever the
// outcome, so the caller needs finalState to judge it.
void fitSeamModel(const double *C, const double *d, int r, const double *A, const double *b, int m, const double *Aeq,
                  const double *beq, double *x, int *finalState)
{
    QpProblem p;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < r; ++k)
                s += C[k + size_t(i) * r] * C[k + size_t(j) * r];
            p.H[i + 3 * j] = s;
        }
        double s = 0.0;
        for (int k = 0; k < r; ++k)
            s += C[k + size_t(i) * r] * d[k];
        p.f[i] = -s;
    }
    QpConstraintSet &cs = p.cs;
    cs.mIneq = m;
    cs.mEq = 2;
    cs.ineqRows.assign(size_t(4 * m), 0.0);
    cs.ineqRhs.assign(size_t(m), 0.0);
    double cScale = 1.0;
    for (int i = 0; i < m; ++i) {
        double rowSum = 0.0;
        for (int c = 0; c < 3; ++c) {
            cs.ineqRows[size_t(4 * i + c)] = A[i + size_t(c) * m];
            rowSum += std::fabs(A[i + size_t(c) * m]);
        }
        cs.ineqRhs[size_t(i)] = b[i];
        cScale = std::fmax(cScale, rowSum);
    }
    for (int j = 0; j < 2; ++j) {
        double rowSum = 0.0;
        for (int c = 0; c < 3; ++c) {
            cs.eqRows[4 * j + c] = Aeq[j + 2 * c];
            rowSum += std::fabs(Aeq[j + 2 * c]);
        }
        cs.eqRhs[j] = beq[j];
        cScale = std::fmax(cScale, rowSum);
    }
    setUpRecords(p);
    qpActivate(p, KindEquality, 1);
    qpActivate(p, KindEquality, 2);
    double pScale = cScale;
    for (int i = 0; i < 3; ++i) {
        pScale = std::fmax(pScale, std::fabs(p.f[i]));
        pScale = std::fmax(pScale, std::fabs(p.H[i]) + std::fabs(p.H[i + 3]) + std::fabs(p.H[i + 6]));
    }
    p.constraintScale = cScale;
    p.problemScale = pScale;
    // With m = 6 this allows 110 iterations. A largest row sum of 13 gives a tolerance of 1.3e-7;
    // one below 1 still gives 1e-8.
    p.maxIterations = 10 * (m + 5);
    const double tol = 1e-8 * cScale;

    qpPrepareActiveSet(p);
    if (p.sol.state >= 0) {
        p.sol.iterations = 0;
        double v = qpMaxViolation(p, p.sol.x);
        p.sol.maxViolation = v;
        bool stop = false;
        if (v > tol) {
            qpPhaseOne(p, tol, true);
            if (p.sol.state == 0) {
                stop = true;
            } else {
                v = qpMaxViolation(p, p.sol.x);
                p.sol.maxViolation = v;
                if (v > tol) {
                    std::fill(p.sol.multipliers.begin(), p.sol.multipliers.end(), 0.0);
                    p.sol.objective = qpObjectiveValue(p);
                    p.sol.state = -2;
                    stop = true;
                } else if (v > 0) {
                    // A violation within tolerance gets one attempt at a closer point. direction
                    // holds the backup, which is restored unless the violation strictly falls; the
                    // negated test also restores it on NaN.
                    std::copy(p.sol.x, p.sol.x + 3, p.sol.direction);
                    qpPrepareActiveSet(p);
                    if (!(qpMaxViolation(p, p.sol.x) < v))
                        std::copy(p.sol.direction, p.sol.direction + 3, p.sol.x);
                }
            }
        }
        if (!stop) {
            qpIterate(p, -1e20, 1e-8, true);
            if (p.sol.state != -6)
                refine(p, tol, 1e-8 * pScale);
        }
    }
    std::copy(p.sol.x, p.sol.x + 3, x);
    if (finalState)
        *finalState = p.sol.state;
}

// b is used as given: for a fit weighted like C, b[0] and b[5] must already carry the factor 10.
void solveSeamQuadratic(const double *b, double *q, int *iterations)
{
    // diag(10, 1, 1, 1, 1, 10) times the rows (k^2, k, 1), k = 1..6, column by column.
    static const double C[18] = {10, 4, 9, 16, 25, 360, 10, 2, 3, 4, 5, 60, 10, 1, 1, 1, 1, 10};
    QpProblem p;
    double s = 1.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double h = 0.0;
            for (int k = 0; k < 6; ++k)
                h += C[k + 6 * i] * C[k + 6 * j];
            p.H[i + 3 * j] = h;
        }
        double f = 0.0;
        for (int k = 0; k < 6; ++k)
            f += C[k + 6 * i] * b[k];
        p.f[i] = -f;
        s = std::fmax(s, std::fabs(p.f[i]));
    }
    // No fabs needed: the entries of C are positive, hence those of H too. The first column sums
    // to 130678 + 21924 + 3754 = 156356, so the optimality tolerance is at least 0.00156.
    for (int j = 0; j < 3; ++j)
        s = std::fmax(s, p.H[3 * j] + p.H[3 * j + 1] + p.H[3 * j + 2]);
    QpConstraintSet &cs = p.cs;
    cs.nLowerNormal = cs.nLower = 1;
    cs.lowerVar[0] = 1;
    cs.lowerVal[0] = 0.0005;
    cs.nUpper = 1;
    cs.upperVar[0] = 1;
    cs.upperVal[0] = 0.0005;
    setUpRecords(p);
    p.constraintScale = 1.0;
    p.problemScale = s;
    p.maxIterations = 50;

    p.sol.state = 82;
    bool solved = true;
    qpDropDependentInequalities(p, 100.0);
    // A failed start is tried once more after a reduction with a tenfold argument. If that fails
    // too, both solve stages are skipped and q still receives sol.x.
    if (!qpPointOnActiveConstraints(p, p.sol.x)) {
        qpDropDependentInequalities(p, 1000.0);
        solved = qpPointOnActiveConstraints(p, p.sol.x);
    }
    if (solved) {
        qpIterate(p, -1e20, 1e-8, true);
        if (p.sol.state != -6)
            refine(p, 1e-8, 1e-8 * s);
    }
    std::copy(p.sol.x, p.sol.x + 3, q);
    if (iterations)
        *iterations = p.sol.iterations;
}

} // namespace halvex::diameter
