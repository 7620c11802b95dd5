/*
 * Keeps the working set of a small active-set QP solver and computes violation, stationarity,
 * gradient and objective from it. Constraints in force sit in parallel arrays (kind, local index,
 * 4-entry column, right-hand side) with the equalities in front; activation appends, removal fills
 * the gap from the end, and flags mirror membership. qpPrepareActiveSet drives the start:
 * redundant equalities go, then redundant inequalities, then the point is moved onto what remains.
 * Phase one adds a fourth variable, a slack that relaxes inequalities and bounds but not
 * equalities.
 */
#include "qpsolver.h"

#include <algorithm>
#include <cmath>

namespace halvex::diameter {

namespace {
inline double fmaxNaN(double a, double b)
{
    // std::fmax returns the other operand when one is NaN, so a NaN term leaves the running
    // maximum as it was.
    return std::fmax(a, b);
}

// Column of constraint (kind, local) for the current number of variables.
void constraintColumn(const QpProblem &p, int kind, int loc, double *col, double *rhs)
{
    const QpConstraintSet &cs = p.cs;
    std::fill(col, col + 4, 0.0);
    switch (kind) {
    case KindEquality:
        std::copy(cs.eqRows + 4 * (loc - 1), cs.eqRows + 4 * loc, col);
        *rhs = cs.eqRhs[loc - 1];
        break;
    case KindInequality:
        std::copy(cs.ineqRows.begin() + 4 * (loc - 1), cs.ineqRows.begin() + 4 * loc, col);
        *rhs = cs.ineqRhs[size_t(loc - 1)];
        break;
    case KindLower: {
        const int k = cs.lowerVar[loc - 1];
        // Lower bounds are stored negated, so x_k >= -l_k becomes -x_k <= l_k: coefficient -1 and
        // right-hand side lowerVal, which is indexed by variable and not by bound number.
        col[k - 1] = -1.0;
        if (cs.phaseOne)
            col[cs.n - 1] = -1.0;
        *rhs = cs.lowerVal[k - 1];
        break;
    }
    case KindUpper: {
        const int k = cs.upperVar[loc - 1];
        col[k - 1] = 1.0;
        if (cs.phaseOne)
            col[cs.n - 1] = -1.0;
        *rhs = cs.upperVal[k - 1];
        break;
    }
    default: *rhs = 0.0;
    }
    // Inequality rows keep the -1 that phase one wrote in their fourth entry, so it is cleared
    // here for the three-variable problem.
    if (cs.n < 4)
        col[3] = 0.0;
}

double dot(const double *a, const double *b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}
} // namespace

// With mEq = 1 and mIneq = 2, the first lower bound gets index 3 and the first upper bound index
// 7. Four slots are reserved per bound kind, so adding the slack's lower bound in phase one does
// not shift the upper-bound flags.
int QpConstraintSet::flagIndex(int k, int loc) const
{
    // Fixed layout independent of the problem kind: equalities, inequalities,
    // four lower-bound and four upper-bound slots.
    switch (k) {
    case KindEquality: return loc - 1;
    case KindInequality: return mEq + loc - 1;
    case KindLower: return mEq + mIneq + loc - 1;
    case KindUpper: return mEq + mIneq + 4 + loc - 1;
    default: return 0;
    }
}

void QpConstraintSet::allocate()
{
    const int cap = capacity();
    kind.assign(size_t(cap), 0);
    local.assign(size_t(cap), 0);
    columns.assign(size_t(4 * cap), 0.0);
    rhs.assign(size_t(cap), 0.0);
    flags.assign(size_t(mEq + mIneq + 8), 0);
}

// Largest amount by which a constraint is broken, never below 0. Inequality rows carry the slack
// in their own fourth coefficient, whereas bounds have no stored row and subtract it explicitly.
double qpMaxViolation(const QpProblem &p, const double *x)
{
    const QpConstraintSet &cs = p.cs;
    const int n = cs.n;
    const double slack = cs.phaseOne ? x[n - 1] : 0.0;
    double v = 0.0;
    for (int i = 0; i < cs.mIneq; ++i)
        v = fmaxNaN(v, dot(&cs.ineqRows[size_t(4 * i)], x, n) - cs.ineqRhs[size_t(i)]);
    for (int j = 0; j < cs.mEq; ++j)
        v = fmaxNaN(v, std::fabs(dot(cs.eqRows + 4 * j, x, n) - cs.eqRhs[j]));
    for (int b = 0; b < cs.nLower; ++b) {
        const int k = cs.lowerVar[b];
        // The slack's own lower bound (k == n) is not relaxed by the slack itself.
        const double extra = (cs.phaseOne && k != n) ? slack : 0.0;
        v = fmaxNaN(v, -x[k - 1] - cs.lowerVal[k - 1] - extra);
    }
    for (int b = 0; b < cs.nUpper; ++b) {
        const int k = cs.upperVar[b];
        v = fmaxNaN(v, x[k - 1] - cs.upperVal[k - 1] - (cs.phaseOne ? slack : 0.0));
    }
    return v;
}

// Largest absolute component of gradient + sum of multiplier times active column, which is zero at
// a stationary point. Multipliers are read by active position, so they must be in the same order
// as the active list.
double qpFirstOrderOptimality(const QpProblem &p)
{
    const int n = p.cs.n;
    double g[4];
    for (int i = 0; i < n; ++i)
        g[i] = p.obj.gradient[i];
    for (int j = 0; j < p.cs.activeCount; ++j)
        for (int i = 0; i < n; ++i)
            g[i] += p.sol.multipliers[size_t(j)] * p.cs.columns[size_t(4 * j + i)];
    double r = 0.0;
    for (int i = 0; i < n; ++i) {
        // std::max(r, NaN) would keep r and hide the NaN, so it is returned at once.
        if (std::isnan(g[i]))
            return g[i];
        r = std::max(r, std::fabs(g[i]));
    }
    return r;
}

// Builds two candidates, the given point plus the smallest correction that meets the active
// constraints, and the smallest solution computed from scratch, and keeps the one that violates
// the whole problem less. Returns false, leaving the point untouched, when more than five
// constraints are active or a solve gives a non-finite value.
bool qpPointOnActiveConstraints(QpProblem &p, double *point)
{
    QpConstraintSet &cs = p.cs;
    const int k = cs.activeCount, n = cs.n;
    if (k == 0)
        return true;
    if (k > ActiveSetQR::ld)
        return false;
    ActiveSetQR &qr = p.scratchQr;
    double r1[ActiveSetQR::ld], r2[ActiveSetQR::ld], y[2][4] = {};
    for (int j = 0; j < k; ++j) {
        r2[j] = cs.rhs[size_t(j)];
        r1[j] = cs.rhs[size_t(j)] - dot(&cs.columns[size_t(4 * j)], point, n);
    }
    const double *rs[2] = {r1, r2};
    // Fewer constraints than variables: the normals factor as A' = QR, so R'z = r is solved
    // forwards and y = Qz is the minimum-norm solution.
    if (k < n) {
        qrFactorActive(qr, cs.columns.data(), 4, n, k);
        formQ(qr, k);
        for (int t = 0; t < 2; ++t) {
            double z[ActiveSetQR::ld];
            for (int i = 0; i < k; ++i) {
                double s = rs[t][i];
                for (int l = 0; l < i; ++l)
                    s -= qr.at(l, i) * z[l];
                z[i] = s / qr.at(i, i);
            }
            for (int i = 0; i < n; ++i) {
                double s = 0.0;
                for (int l = 0; l < k; ++l)
                    s += qr.qAt(i, l) * z[l];
                y[t][i] = s;
            }
        }
    } else {
        // At least as many constraints as variables: the k x n system itself is factorised, and R
        // y = Q'r is solved backwards for the least-squares solution.
        double tr[ActiveSetQR::ld * 4];
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < n; ++i)
                tr[j + i * ActiveSetQR::ld] = cs.columns[size_t(4 * j + i)];
        qrFactorActive(qr, tr, ActiveSetQR::ld, k, n);
        formQ(qr, k);
        for (int t = 0; t < 2; ++t) {
            double z[4];
            for (int i = 0; i < n; ++i) {
                double s = 0.0;
                for (int l = 0; l < k; ++l)
                    s += qr.qAt(l, i) * rs[t][l];
                z[i] = s;
            }
            for (int i = n - 1; i >= 0; --i) {
                double s = z[i];
                for (int l = i + 1; l < n; ++l)
                    s -= qr.at(i, l) * y[t][l];
                y[t][i] = s / qr.at(i, i);
            }
        }
    }
    // A zero on the diagonal of R turns into an infinity or NaN in the divisions above, and this
    // is where dependent constraints show up.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(y[t][i]))
                return false;
    double c1[4] = {}, c2[4] = {};
    for (int i = 0; i < n; ++i) {
        c1[i] = point[i] + y[0][i];
        c2[i] = y[1][i];
    }
    const double e1 = qpMaxViolation(p, c1), e2 = qpMaxViolation(p, c2);
    const double *pick = (e1 <= kEps || e1 < e2) ? c1 : c2;
    std::copy(pick, pick + n, point);
    return true;
}

// Appends to the end of the active list, so equalities have to be activated before inequalities
// and bounds for equalityBlock() to describe a prefix. A full list leaves everything unchanged.
void qpActivate(QpProblem &p, int kind, int loc)
{
    QpConstraintSet &cs = p.cs;
    const int pos = cs.activeCount;
    if (pos >= cs.capacity())
        return;
    cs.kind[size_t(pos)] = kind;
    cs.local[size_t(pos)] = loc;
    constraintColumn(p, kind, loc, &cs.columns[size_t(4 * pos)], &cs.rhs[size_t(pos)]);
    cs.flags[size_t(cs.flagIndex(kind, loc))] = 1;
    ++cs.activePerKind[kind];
    ++cs.activeCount;
}

// Takes a 1-based position and moves the last entry into the gap, so the order of the list
// changes. Removing an equality from inside the block while inequalities follow would put an
// inequality among the equalities; qpDropDependentEqualities handles that case itself.
void qpDeactivate(QpProblem &p, int q)
{
    QpConstraintSet &cs = p.cs;
    const int i = q - 1, last = cs.activeCount - 1;
    if (i < 0 || i > last)
        return;
    const int kind = cs.kind[size_t(i)];
    cs.flags[size_t(cs.flagIndex(kind, cs.local[size_t(i)]))] = 0;
    if (i != last) {
        cs.kind[size_t(i)] = cs.kind[size_t(last)];
        cs.local[size_t(i)] = cs.local[size_t(last)];
        std::copy(cs.columns.begin() + 4 * last, cs.columns.begin() + 4 * last + 4, cs.columns.begin() + 4 * i);
        cs.rhs[size_t(i)] = cs.rhs[size_t(last)];
    }
    --cs.activeCount;
    --cs.activePerKind[kind];
}

void qpTrimToEqualityBlock(QpProblem &p)
{
    QpConstraintSet &cs = p.cs;
    const int eq = cs.equalityBlock();
    for (int i = eq; i < cs.activeCount; ++i)
        cs.flags[size_t(cs.flagIndex(cs.kind[size_t(i)], cs.local[size_t(i)]))] = 0;
    cs.activePerKind[KindInequality] = cs.activePerKind[KindLower] = cs.activePerKind[KindUpper] = 0;
    cs.activeCount = eq;
}

// Switches the problem between three variables and four. slackStart must be set before switching
// on, because it becomes the slack's bound x_4 >= -slackStart. Switching off only restores the
// counts; the fourth entries stay in the arrays and loops up to n no longer reach them.
void qpSetPhaseOne(QpProblem &p, bool on)
{
    QpConstraintSet &cs = p.cs;
    cs.phaseOne = on;
    if (!on) {
        cs.n = cs.nNormal;
        cs.nLower = cs.nLowerNormal;
        return;
    }
    cs.n = 4;
    cs.nLower = cs.nLowerNormal + 1;
    for (int j = 0; j < cs.mEq; ++j)
        cs.eqRows[4 * j + 3] = 0.0;
    for (int i = 0; i < cs.mIneq; ++i)
        cs.ineqRows[size_t(4 * i + 3)] = -1.0;
    // Active columns are copies of the rows, so their slack coefficient has to be rewritten as
    // well.
    for (int pos = 0; pos < cs.activeCount; ++pos)
        cs.columns[size_t(4 * pos + 3)] = pos < cs.equalityBlock() ? 0.0 : -1.0;
    cs.lowerVar[cs.nLowerNormal] = 4;
    cs.lowerVal[3] = cs.slackStart;
    cs.flags[size_t(cs.flagIndex(KindLower, cs.nLower))] = 0;
}

void qpDropDependentInequalities(QpProblem &p, double factor)
{
    QpConstraintSet &cs = p.cs;
    const int count = cs.activeCount, eq = cs.equalityBlock(), n = cs.n;
    if (count <= eq)
        return;
    ActiveSetQR &qr = p.scratchQr;
    if (qr.pivot.size() < size_t(count)) {
        qr.pivot.resize(size_t(count));
        qr.qr.resize(size_t(ActiveSetQR::ld) * size_t(count));
    }
    for (int j = 0; j < count; ++j) {
        // A non-zero entry pins the equalities to the front, so the pivoting ranks only the
        // inequalities and bounds as candidates for removal.
        qr.pivot[size_t(j)] = j < eq ? 1 : 0;
        for (int i = 0; i < n; ++i)
            qr.at(i, j) = cs.columns[size_t(4 * j + i)];
    }
    qrFactorPivoted(qr, n, count);
    std::vector<int> dep;
    // More than n columns of length n cannot be independent: with 5 active and n = 3, positions 4
    // and 5 of the pivoted order go regardless of size.
    for (int j = count; j > n; --j)
        dep.push_back(qr.pivot[size_t(j - 1)]);
    for (int j = std::min(count, n); j > eq && std::fabs(qr.at(j - 1, j - 1)) < factor * n * kEps; --j)
        dep.push_back(qr.pivot[size_t(j - 1)]);
    // Removal runs from the highest position down because qpDeactivate pulls in the last entry.
    // For {3, 5} out of 5, dropping 5 first and then 3 moves entry 4 into place; the other way
    // round, entry 5 would land at 3 and survive.
    countingSortIndices(dep.data(), int(dep.size()), eq + 1, count);
    for (int i = int(dep.size()) - 1; i >= 0; --i)
        qpDeactivate(p, dep[size_t(i)]);
}

// Returns the number of redundant equalities removed, 0 if there are none, or -1 if they
// contradict each other. The rank comes from a pivoted QR of the equality rows, and a second QR of
// the transpose chooses which ones to drop.
int qpDropDependentEqualities(QpProblem &p)
{
    QpConstraintSet &cs = p.cs;
    const int k = cs.equalityBlock(), n = cs.n;
    if (k == 0)
        return 0;
    ActiveSetQR &qr = p.scratchQr;
    for (int j = 0; j < n; ++j) {
        qr.pivot[size_t(j)] = 0;
        for (int i = 0; i < k; ++i)
            qr.at(i, j) = cs.columns[size_t(4 * i + j)];
    }
    qrFactorPivoted(qr, k, n);
    const double t = 100.0 * n * kEps;
    int d = std::max(0, k - n);
    for (int j = std::min(k, n); j >= 1 && std::fabs(qr.at(j - 1, j - 1)) < t; --j)
        ++d;
    if (d == 0)
        return 0;
    formQ(qr, k);
    // The last d columns of Q combine the rows to zero, so they must combine the right-hand sides
    // to zero too. Two equal rows with right-hand sides 1 and 1 give 0; with 1 and 2 they give
    // about 0.71 and the result is -1.
    for (int c = k - 1; c >= k - d; --c) {
        double s = 0.0;
        for (int i = 0; i < k; ++i)
            s += qr.qAt(i, c) * cs.rhs[size_t(i)];
        if (std::fabs(s) >= t)
            return -1;
    }
    for (int j = 0; j < k; ++j) {
        qr.pivot[size_t(j)] = j < cs.activePerKind[KindFixed] ? 1 : 0;
        for (int i = 0; i < n; ++i)
            qr.at(i, j) = cs.columns[size_t(4 * j + i)];
    }
    qrFactorPivoted(qr, n, k);
    std::vector<int> dep;
    for (int j = k - d + 1; j <= k; ++j)
        dep.push_back(qr.pivot[size_t(j - 1)]);
    countingSortIndices(dep.data(), int(dep.size()), 1, k);
    for (int i = int(dep.size()) - 1; i >= 0; --i) {
        const int g = dep[size_t(i)];
        const int e = cs.equalityBlock();
        if (e == 0 || g > e)
            continue;
        if (e == cs.activeCount || g == e) {
            qpDeactivate(p, g);
            continue;
        }
        const int kind = cs.kind[size_t(g - 1)];
        cs.flags[size_t(cs.flagIndex(kind, cs.local[size_t(g - 1)]))] = 0;
        auto move = [&](int from, int to) {
            cs.kind[size_t(to)] = cs.kind[size_t(from)];
            cs.local[size_t(to)] = cs.local[size_t(from)];
            std::copy(cs.columns.begin() + 4 * from, cs.columns.begin() + 4 * from + 4, cs.columns.begin() + 4 * to);
            cs.rhs[size_t(to)] = cs.rhs[size_t(from)];
        };
        // Two moves keep the equalities contiguous. With 3 equalities among 5 entries and g = 1,
        // entry 3 goes to position 1 and entry 5 to position 3, which now lies outside the block
        // of 2.
        move(e - 1, g - 1);
        move(cs.activeCount - 1, e - 1);
        --cs.activeCount;
        --cs.activePerKind[kind];
    }
    return d;
}

void qpPrepareActiveSet(QpProblem &p)
{
    p.sol.state = 82;
    const int r = qpDropDependentEqualities(p);
    if (r == -1 || p.cs.activeCount > 5) {
        p.sol.state = -3;
        qpTrimToEqualityBlock(p);
        return;
    }
    qpDropDependentInequalities(p, 100.0);
    // If the projection fails, the dependency threshold is made ten times larger, which can drop
    // further inequalities, before giving up with -7.
    if (!qpPointOnActiveConstraints(p, p.sol.x)) {
        qpDropDependentInequalities(p, 1000.0);
        if (!qpPointOnActiveConstraints(p, p.sol.x)) {
            p.sol.state = -7;
            return;
        }
    }
    // As many equalities as variables leave no freedom to move, so a remaining violation above
    // 1e-8 cannot be repaired.
    if (p.cs.equalityBlock() == p.cs.n && qpMaxViolation(p, p.sol.x) > 1e-8)
        p.sol.state = -2;
}

void qpUpdateGradient(QpProblem &p)
{
    QpObjective &o = p.obj;
    if (o.kind == ObjectiveQuadratic) {
        for (int i = 0; i < 3; ++i) {
            double s = 0.0;
            for (int j = 0; j < 3; ++j)
                s += p.H[i + 3 * j] * p.sol.x[j];
            o.hx[i] = s;
            o.gradient[i] = s + (o.hasLinear ? p.f[i] : 0.0);
        }
        o.gradient[3] = 0.0;
    } else {
        std::fill(o.gradient, o.gradient + 4, 0.0);
        o.gradient[o.nVar - 1] = o.phaseOneWeight;
    }
}

// Reuses the product stored by qpUpdateGradient, which must have run since x last changed. For H =
// I, x = (1, 2, 0) and f = (1, 0, 0), hx is (1, 2, 0) and the result 1.5 + 2 = 3.5.
double qpObjectiveFromHx(QpProblem &p)
{
    const QpObjective &o = p.obj;
    if (o.kind == ObjectivePhaseOne)
        return o.phaseOneWeight * p.sol.x[o.nVar - 1];
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
        s += (0.5 * o.hx[i] + (o.hasLinear ? p.f[i] : 0.0)) * p.sol.x[i];
    return s;
}

// Recomputes Hx, so it does not depend on a current gradient; in phase one it returns the bare
// slack without phaseOneWeight.
double qpObjectiveValue(const QpProblem &p)
{
    if (p.obj.kind == ObjectivePhaseOne)
        return p.sol.x[p.obj.nVar - 1];
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
        double hx = 0.0;
        for (int j = 0; j < 3; ++j)
            hx += p.H[i + 3 * j] * p.sol.x[j];
        s += (p.f[i] + 0.5 * hx) * p.sol.x[i];
    }
    return s;
}

} // namespace halvex::diameter
