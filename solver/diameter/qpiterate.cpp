/*
 * Runs the active-set iterations of a small quadratic program, and the phase-one problem that
 * looks for a feasible start. A pass computes a step within the active constraints and cuts it at
 * the first blocking one, which becomes active; when no step is left, it computes multipliers and
 * releases the constraint with the most negative one. The QR factors are brought up to date before
 * the next direction, so active set, factors and multipliers must keep the same column order.
 * Progress and outcome travel through sol.state, where -5 means carry on.
 */
#include "qpsolver.h"

#include <algorithm>
#include <cmath>

namespace halvex::diameter {

namespace {

// Starting value and increase per call of the tolerance delta in
// stepToBlockingConstraintExpanding; the increase also sets the shortest step there.
constexpr double kRatioStart = 6.743495761743044e-07;
constexpr double kRatioGrowth = 6.608625846508183e-07;

// Solves M w = rhs with the regularised LDL^T of the e x e matrix in ldl.
bool factorAndSolve(ProjectedHessianLDL &ldl, int e, double *w)
{
    // rho is both the shift for weak pivots and a floor for the tolerance that calls them weak; e
    // = 2 gives 2.98e-6.
    const double rho = e * 1.4901161193847656e-06;
    int c = 0;
    for (int j = 1; j < e; ++j)
        if (std::fabs(ldl.at(j, j)) > std::fabs(ldl.at(c, c)))
            c = j;
    ldl.tolerance = std::max(kEps * std::fabs(ldl.at(c, c)), rho);
    ldlFactorRegularised(ldl, e, rho);
    if (ldl.checkConvexity) {
        ldl.status = 0;
        // The negated test also catches NaN. Once a matrix has passed, checkConvexity is off and
        // later calls skip the test.
        for (int j = 0; j < e; ++j)
            if (!(ldl.at(j, j) > 0)) {
                ldl.status = -(j + 1);
                break;
            }
        if (ldl.status == 0)
            ldl.checkConvexity = false;
    }
    if (ldl.status != 0)
        return false;
    // L has an implied unit diagonal and sits below the diagonal of ldl, D on it. w enters as the
    // right-hand side and is solved in place through L, D and L transposed.
    for (int i = 0; i < e; ++i)
        for (int l = 0; l < i; ++l)
            w[i] -= ldl.at(i, l) * w[l];
    for (int i = 0; i < e; ++i)
        w[i] /= ldl.at(i, i);
    for (int i = e - 1; i >= 0; --i)
        for (int l = i + 1; l < e; ++l)
            w[i] -= ldl.at(l, i) * w[l];
    return true;
}

// Null-space method: the columns of Q after the first k are orthogonal to the active constraints,
// so a step built from them leaves the values of those constraints unchanged. With as many active
// constraints as variables no such column is left and the direction stays zero.
void computeSearchDirection(QpProblem &p)
{
    const int n = p.cs.n, k = p.cs.activeCount, d = n - k;
    double *dir = p.sol.direction;
    std::fill(dir, dir + 4, 0.0);
    if (d <= 0)
        return;
    for (int i = 0; i < n; ++i)
        dir[i] = -p.obj.gradient[i];
    if (k == 0) {
        if (p.obj.kind != ObjectiveQuadratic)
            return;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                p.ldl.at(i, j) = p.H[i + 3 * j];
        if (!factorAndSolve(p.ldl, n, dir))
            p.sol.state = -6;
        return;
    }
    ActiveSetQR &qr = p.qr;
    auto Z = [&](int r, int c) { return qr.qAt(r, k + c); };
    // The phase-one cost lies on the last variable, so projecting the negative gradient needs just
    // the last row of Z.
    if (p.obj.kind == ObjectivePhaseOne) {
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int c = 0; c < d; ++c)
                s += Z(i, c) * Z(n - 1, c);
            dir[i] = -s;
        }
        return;
    }
    // Solves the reduced system (Z'HZ) w = -Z'g and returns Z w. H has stride 3, W and Q are
    // wider.
    double W[4 * 4];
    for (int c = 0; c < d; ++c)
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int l = 0; l < n; ++l)
                s += p.H[i + 3 * l] * Z(l, c);
            W[i + 4 * c] = s;
        }
    double w[4];
    for (int a = 0; a < d; ++a) {
        for (int b = 0; b < d; ++b) {
            double s = 0.0;
            for (int i = 0; i < n; ++i)
                s += Z(i, a) * W[i + 4 * b];
            p.ldl.at(a, b) = s;
        }
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += Z(i, a) * p.obj.gradient[i];
        w[a] = -s;
    }
    if (!factorAndSolve(p.ldl, d, w)) {
        p.sol.state = -6;
        return;
    }
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int c = 0; c < d; ++c)
            s += Z(i, c) * w[c];
        dir[i] = s;
    }
}

struct Candidate
{
    // Constraint value minus its limit, negative while satisfied; slope is its change per unit
    // step.
    double residual;
    double slope;
    int kind;
    int local;
};

// Residual and slope of every inactive constraint the step moves towards, in test order.
template<typename Visit>
void visitCandidates(const QpProblem &p, double theta, bool phaseOne, Visit visit)
{
    const QpConstraintSet &cs = p.cs;
    const int n = cs.n;
    const double *x = p.sol.x, *dir = p.sol.direction;
    for (int i = 0; i < cs.mIneq; ++i) {
        if (cs.flags[size_t(cs.flagIndex(KindInequality, i + 1))])
            continue;
        const double *row = &cs.ineqRows[size_t(4 * i)];
        double c = -cs.ineqRhs[size_t(i)], s = 0.0;
        for (int j = 0; j < n; ++j) {
            c += row[j] * x[j];
            s += row[j] * dir[j];
        }
        if (s > theta)
            visit(Candidate{c, s, KindInequality, i + 1});
    }
    const double sigma = phaseOne ? 1.0 : 0.0;
    for (int b = 0; b < cs.nLower; ++b) {
        const int k = cs.lowerVar[b];
        // In phase one the last variable is a slack that loosens the bounds. The last lower bound
        // is the slack's own and gets no such relief.
        const double sg = b + 1 < cs.nLower ? sigma : 0.0;
        // Lower bounds are kept as -x <= lowerVal, so lowerVal holds the negated bound.
        const double s = -dir[k - 1] - sg * dir[n - 1];
        if (s > theta && !cs.flags[size_t(cs.flagIndex(KindLower, b + 1))])
            visit(Candidate{-x[k - 1] - cs.lowerVal[k - 1] - sg * x[n - 1], s, KindLower, b + 1});
    }
    for (int b = 0; b < cs.nUpper; ++b) {
        const int k = cs.upperVar[b];
        const double s = dir[k - 1] - sigma * dir[n - 1];
        if (s > theta && !cs.flags[size_t(cs.flagIndex(KindUpper, b + 1))])
            visit(Candidate{x[k - 1] - cs.upperVal[k - 1] - sigma * x[n - 1], s, KindUpper, b + 1});
    }
}

double stepToBlockingConstraint(const QpProblem &p, bool phaseOne, int *kind, int *local)
{
    const double theta = 2.220446049250313e-13 * scaledNorm2(p.cs.n, p.sol.direction);
    double alpha = 1e30;
    *kind = 0;
    visitCandidates(p, theta, phaseOne, [&](const Candidate &c) {
        // A residual of -0.5 with slope 2 gives 0.25. A residual between 0 and 1e-8 still gives no
        // negative step. On a tie the constraint tested first stays.
        const double ratio = std::min(std::fabs(c.residual), 1e-8 - c.residual) / c.slope;
        if (ratio < alpha) {
            alpha = ratio;
            *kind = c.kind;
            *local = c.local;
        }
    });
    if (phaseOne)
        return alpha;
    // A quadratic step of 1 already reaches the minimum within the active constraints, so a
    // constraint met beyond it does not block.
    if (*kind && alpha > 1)
        *kind = 0;
    return std::min(alpha, 1.0);
}

double stepToBlockingConstraintExpanding(const QpProblem &p, double &delta, int *kind, int *local)
{
    const double theta = 2.220446049250313e-13 * scaledNorm2(p.cs.n, p.sol.direction);
    double alpha = 1e30, pivot = 0.0;
    *kind = 0;
    visitCandidates(p, theta, false, [&](const Candidate &c) {
        const double relaxed = std::min(std::fabs(c.residual - delta), delta + 1e-8 - c.residual) / c.slope;
        if (relaxed <= alpha && std::fabs(c.slope) > pivot) {
            alpha = relaxed;
            *kind = c.kind;
            *local = c.local;
        }
        const double exact = std::min(std::fabs(c.residual), 1e-8 - c.residual) / c.slope;
        if (exact < alpha) {
            alpha = exact;
            *kind = c.kind;
            *local = c.local;
            pivot = std::fabs(c.slope);
        }
    });
    delta += kRatioGrowth;
    // Forces a step of non-zero length, so that x can leave a degenerate point: a pivot of 2 gives
    // at least 3.3e-7.
    if (pivot > 0)
        alpha = std::max(alpha, kRatioGrowth / pivot);
    if (*kind && alpha > 1)
        *kind = 0;
    return std::min(alpha, 1.0);
}

// Multipliers of the active constraints; returns false for a degenerate active set.
bool computeMultipliers(QpProblem &p)
{
    ActiveSetQR &qr = p.qr;
    const int k = qr.columns, rows = qr.rows;
    if (k == 0)
        return true;
    if (rows == 0 || k > rows)
        return false;
    // A tiny or NaN diagonal in R means active constraints that are nearly dependent, and the back
    // substitution below divides by it.
    const double t = 100.0 * rows * kEps;
    for (int j = 0; j < std::min(rows, k); ++j)
        if (!(std::fabs(qr.at(j, j)) >= t))
            return false;
    double w[ActiveSetQR::ld];
    for (int j = 0; j < k; ++j) {
        double s = 0.0;
        for (int i = 0; i < rows; ++i)
            s += qr.qAt(i, j) * p.obj.gradient[i];
        w[j] = s;
    }
    for (int j = k - 1; j >= 0; --j) {
        double s = w[j];
        for (int l = j + 1; l < k; ++l)
            s -= qr.at(j, l) * w[l];
        w[j] = s / qr.at(j, j);
    }
    // The sign makes g + A'lambda = 0. For x1 <= b and gradient (2, 0, 0) the multiplier is -2:
    // moving away from the bound lowers the objective, so the constraint can be released.
    for (int j = 0; j < k; ++j)
        p.sol.multipliers[size_t(j)] = -w[j];
    return true;
}

} // namespace

void qpIterate(QpProblem &p, double objectiveLimit, double stepTolerance, bool firstPass)
{
    QpSolution &sol = p.sol;
    QpConstraintSet &cs = p.cs;
    // change tells the next pass how to update the QR: 1 appends the newest active column, -1
    // deletes column number removed, 0 factors afresh.
    int change = 0, removed = 0;
    bool subproblemChanged = true, objectiveUpdated = true;
    double delta = kRatioStart;
    const int n = cs.n;
    const bool phaseOne = p.obj.kind == ObjectivePhaseOne;
    qpUpdateGradient(p);
    sol.objective = qpObjectiveFromHx(p);
    // iterations is not reset here, so the count the caller passes in uses up part of the budget;
    // a spent budget ends at once with state 0.
    sol.state = sol.iterations < p.maxIterations ? -5 : 0;
    std::fill(sol.multipliers.begin(), sol.multipliers.end(), 0.0);
    while (sol.state == -5) {
        bool takeStep = false;
        double normP = 0.0;
        if (subproblemChanged) {
            if (change == -1)
                qrDeleteColumn(p.qr, removed);
            else if (change == 1)
                qrAppendColumn(p.qr, &cs.columns[size_t(4 * (cs.activeCount - 1))]);
            else {
                qrFactorActive(p.qr, cs.columns.data(), 4, n, cs.activeCount);
                // Q is formed with n columns, not activeCount, because the direction needs the
                // null-space part and qrAppendColumn the full basis.
                formQ(p.qr, n);
            }
            computeSearchDirection(p);
            if (sol.state == -6)
                return;
            normP = scaledNorm2(n, sol.direction);
            // A NaN direction is taken, so that NaN data comes back as a NaN point.
            takeStep = !(normP < stepTolerance) && cs.activeCount < n;
        } else {
            std::fill(sol.direction, sol.direction + 4, 0.0);
        }
        if (takeStep) {
            int kind = 0, local = 0;
            const double alpha = (phaseOne || firstPass) ? stepToBlockingConstraint(p, phaseOne, &kind, &local)
                                                         : stepToBlockingConstraintExpanding(p, delta, &kind, &local);
            if (kind) {
                qpActivate(p, kind, local);
                change = 1;
            } else {
                if (phaseOne)
                    sol.state =
                        scaledNorm2(p.obj.nVar, sol.direction) > p.obj.nVar * 100 * 1.4901161193847656e-08 ? 3 : 4;
                // The minimum within the active constraints is reached, so the next pass goes
                // straight to the multipliers.
                subproblemChanged = false;
                if (cs.activeCount == 0)
                    sol.state = 1;
            }
            if (alpha != 0)
                for (int i = 0; i < n; ++i)
                    sol.x[i] += alpha * sol.direction[i];
            qpUpdateGradient(p);
            objectiveUpdated = true;
        } else {
            const bool ok = computeMultipliers(p);
            if (!ok)
                sol.state = -7;
            const int eq = cs.equalityBlock();
            if (sol.state != -7 || cs.activeCount > n) {
                double threshold = 0.0;
                int q = 0;
                // Equality constraints come first and are skipped, as their multipliers may have
                // either sign. One equality and multipliers -5, -0.1, -3 give q = 3.
                for (int pos = eq + 1; pos <= cs.activeCount; ++pos)
                    if (sol.multipliers[size_t(pos - 1)] < threshold) {
                        threshold = sol.multipliers[size_t(pos - 1)];
                        q = pos;
                    }
                if (q == 0) {
                    sol.state = 1;
                } else {
                    const int last = cs.activeCount;
                    change = -1;
                    removed = q;
                    subproblemChanged = true;
                    qpDeactivate(p, q);
                    // qrDeleteColumn moves the last column into the gap, so the last multiplier
                    // has to move with it.
                    sol.multipliers[size_t(q - 1)] = sol.multipliers[size_t(last - 1)];
                    sol.multipliers[size_t(last - 1)] = 0.0;
                }
            } else {
                sol.multipliers[size_t(cs.activeCount - 1)] = 0.0;
                qpDeactivate(p, cs.activeCount);
                change = 0;
                subproblemChanged = true;
            }
            objectiveUpdated = false;
        }
        ++sol.iterations;
        // Reaching the limit gives state 0, unless a quadratic optimum was found in this very
        // pass.
        if (sol.iterations >= p.maxIterations && !(sol.state == 1 && p.obj.kind == ObjectiveQuadratic))
            sol.state = 0;
        if (sol.iterations % 50 == 0) {
            double v = qpMaxViolation(p, sol.x);
            sol.maxViolation = v;
            // Phase-one constraints are relaxed by the slack, so a violation up to its size is
            // allowed.
            if (phaseOne)
                v -= sol.x[n - 1];
            if (v > 1e-8 * p.constraintScale) {
                // The correction is tried on a copy, which replaces x only if it violates less.
                // The QR is factored afresh either way.
                double copy[4];
                std::copy(sol.x, sol.x + 4, copy);
                if (!qpPointOnActiveConstraints(p, copy) && sol.state != 0)
                    sol.state = -2;
                change = 0;
                subproblemChanged = true;
                const double vc = qpMaxViolation(p, copy);
                if (vc < sol.maxViolation) {
                    std::copy(copy, copy + 4, sol.x);
                    sol.maxViolation = vc;
                }
            }
        }
        if (objectiveUpdated) {
            sol.objective = qpObjectiveFromHx(p);
            if (sol.objective < objectiveLimit && (sol.state != 0 || !phaseOne))
                sol.state = 2;
        }
    }
    // The pass that ended the loop took no step and skipped the evaluation.
    if (!objectiveUpdated)
        sol.objective = qpObjectiveFromHx(p);
}

void qpPhaseOne(QpProblem &p, double objectiveLimit, bool firstPass)
{
    QpConstraintSet &cs = p.cs;
    // A slack above the worst violation makes the relaxed constraints hold at the start: a
    // violation of 2.5 gives 3.5.
    const double slack = p.sol.maxViolation + 1.0;
    qpTrimToEqualityBlock(p);
    qpSetPhaseOne(p, true);
    p.sol.x[3] = slack;
    QpObjective &o = p.obj;
    o.savedKind = o.kind;
    o.savedNVar = o.nVar;
    o.savedHasLinear = o.hasLinear;
    o.phaseOneWeight = 1.0;
    o.kind = ObjectivePhaseOne;
    o.nVar = 4;
    o.hasLinear = true;
    p.sol.objective = slack;
    p.sol.state = 5;
    qpIterate(p, objectiveLimit, 1.4901161193847657e-10, firstPass);
    // The slack's own bound, the last lower one, must leave the active set before the ordinary
    // problem is restored.
    for (int pos = cs.equalityBlock() + 1; pos <= cs.activeCount; ++pos)
        if (cs.kind[size_t(pos - 1)] == KindLower && cs.local[size_t(pos - 1)] == cs.nLower) {
            qpDeactivate(p, pos);
            break;
        }
    while (cs.activeCount > cs.nNormal)
        qpDeactivate(p, cs.activeCount);
    // What is left of the slack is the violation that remains; a value near zero means a feasible
    // point.
    p.sol.maxViolation = p.sol.x[3];
    qpSetPhaseOne(p, false);
    p.sol.x[3] = 0.0;
    o.kind = o.savedKind;
    o.nVar = o.savedNVar;
    o.hasLinear = o.savedHasLinear;
    o.phaseOneWeight = 0.0;
}

} // namespace halvex::diameter
