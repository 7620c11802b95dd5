/*
 * Dense kernels for the quadratic-program solver: a QR factorisation that can gain or lose a
 * column, and a regularised LDL' factorisation. Householder reflectors build the QR from scratch
 * and stay below the diagonal of R until formQ turns them into an explicit Q. From then on columns
 * come and go by Givens rotations applied to R and Q alike, which leaves the product of the two
 * unchanged. The column updates therefore need formQ to have run after the last factorisation.
 * Matrices are stored column by column.
 */
#include "qpkernels.h"

#include "numeric.h"

#include <algorithm>
#include <cmath>

namespace halvex::diameter {

namespace {
constexpr double kSafeMin = 1.0020841800044864e-292; // 2^-970
constexpr double kSafeMinInv = 9.9792015476736e+291; // 2^970

// Takes the same c and s as rotateRows, which is what keeps Q times R unchanged.
void rotateColumns(double *q, int rows, int k, int ld, double c, double s)
{
    for (int r = 0; r < rows; ++r) {
        const double x = q[r + k * ld], y = q[r + (k + 1) * ld];
        q[r + k * ld] = c * x + s * y;
        q[r + (k + 1) * ld] = c * y - s * x;
    }
}

// Rows k and k+1 (0-based) of the QR matrix, columns c0..c1 (0-based, inclusive).
void rotateRows(ActiveSetQR &qr, int k, int c0, int c1, double c, double s)
{
    for (int j = c0; j <= c1; ++j) {
        const double x = qr.at(k, j), y = qr.at(k + 1, j);
        qr.at(k, j) = c * x + s * y;
        qr.at(k + 1, j) = c * y - s * x;
    }
}
} // namespace

ActiveSetQR::ActiveSetQR(int capacity)
    : qr(size_t(ld) * size_t(std::max(capacity, 4)), 0.0), pivot(size_t(std::max(capacity, 4)), 0)
{}

double scaledNorm2(int n, const double *x)
{
    return halvex::norm2Scaled(n, x, 1);
}

// Builds H = I - tau v v' with v[0] = 1 that maps (alpha, x) to (beta, 0); alpha becomes beta and
// x the rest of v. For alpha = 3 and x = 4 this gives beta = -5, tau = 1.6 and x = 0.5. A zero
// tail returns tau = 0, which stands for H = I.
double makeReflector(int n, double &alpha, double *x)
{
    if (n <= 0)
        return 0.0;
    double xnorm = scaledNorm2(n - 1, x);
    if (xnorm == 0.0)
        return 0.0;
    // The sign opposite to alpha keeps alpha - beta free of cancellation.
    double beta = -std::copysign(halvex::hypotSafe(alpha, xnorm), alpha);
    int knt = 0;
    // A tiny beta would cost precision in the divisions, so the vector is first scaled up, at most
    // 20 times. tau and v do not depend on the scale; beta alone is scaled back.
    if (std::fabs(beta) < kSafeMin) {
        do {
            ++knt;
            for (int i = 0; i < n - 1; ++i)
                x[i] *= kSafeMinInv;
            beta *= kSafeMinInv;
            alpha *= kSafeMinInv;
        } while (std::fabs(beta) < kSafeMin && knt < 20);
        xnorm = scaledNorm2(n - 1, x);
        beta = -std::copysign(halvex::hypotSafe(alpha, xnorm), alpha);
    }
    const double tau = (beta - alpha) / beta;
    const double scal = 1.0 / (alpha - beta);
    for (int i = 0; i < n - 1; ++i)
        x[i] *= scal;
    for (int j = 0; j < knt; ++j)
        beta *= kSafeMin;
    alpha = beta;
    return tau;
}

// Overwrites c with (I - tau v v') c. v[0] must hold its 1, and work needs room for n values.
// Trailing zeros of v and trailing zero columns of c are trimmed, since they change nothing.
void applyReflector(int m, int n, const double *v, double tau, double *c, int ldc, double *work)
{
    if (tau == 0.0)
        return;
    int lastv = m;
    while (lastv > 0 && v[lastv - 1] == 0.0)
        --lastv;
    int lastc = n;
    while (lastc > 0) {
        bool nonzero = false;
        for (int r = 0; r < lastv; ++r)
            if (c[r + (lastc - 1) * ldc] != 0.0)
                nonzero = true;
        if (nonzero)
            break;
        --lastc;
    }
    for (int j = 0; j < lastc; ++j) {
        double s = 0.0;
        for (int r = 0; r < lastv; ++r)
            s += c[r + j * ldc] * v[r];
        work[j] = s;
    }
    for (int j = 0; j < lastc; ++j)
        for (int r = 0; r < lastv; ++r)
            c[r + j * ldc] -= tau * v[r] * work[j];
}

void householderQR(double *a, int lda, int m, int n, int k, double *tau)
{
    std::vector<double> work(size_t(std::max(n, 1)));
    for (int i = 0; i < k; ++i) {
        tau[i] = i < m - 1 ? makeReflector(m - i, a[i + i * lda], &a[i + 1 + i * lda]) : 0.0;
        if (i < n - 1) {
            // The diagonal of R shares its place with the implied 1 of v, so it is set aside while
            // the reflector is applied.
            const double aii = a[i + i * lda];
            a[i + i * lda] = 1.0;
            applyReflector(m - i, n - i - 1, &a[i + i * lda], tau[i], &a[i + (i + 1) * lda], lda, work.data());
            a[i + i * lda] = aii;
        }
    }
}

// On entry a non-zero pivot pins a column to the front; on exit pivot[j] is the 1-based original
// number of the column now at j. For two columns, pivot 0, 1 swaps them and becomes 2, 1.
void qrFactorPivoted(ActiveSetQR &qr, int m, int n)
{
    const int ld = ActiveSetQR::ld;
    qr.rows = m;
    qr.columns = n;
    qr.pivoting = true;
    const int k = std::min(m, n);
    qr.minRowsColumns = k;
    std::fill(qr.tau, qr.tau + ld, 0.0);
    if (m * n == 0) {
        qr.minRowsColumns = 0;
        return;
    }
    auto swapColumns = [&](int a, int b) {
        for (int r = 0; r < m; ++r)
            std::swap(qr.at(r, a), qr.at(r, b));
    };
    int nfxd = 0;
    for (int j = 0; j < n; ++j) {
        if (qr.pivot[j] != 0) {
            if (j != nfxd) {
                swapColumns(j, nfxd);
                qr.pivot[j] = qr.pivot[nfxd];
                qr.pivot[nfxd] = j + 1;
            } else {
                qr.pivot[j] = j + 1;
            }
            ++nfxd;
        } else {
            qr.pivot[j] = j + 1;
        }
    }
    const int f = std::min(nfxd, k);
    householderQR(qr.qr.data(), ld, m, n, f, qr.tau);
    if (f >= k)
        return;
    // vn1 holds the running norms of the columns below the finished rows, vn2 the values when last
    // computed in full.
    std::vector<double> vn1(static_cast<size_t>(n)), vn2(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    for (int j = f; j < n; ++j)
        vn1[j] = vn2[j] = scaledNorm2(m - f, &qr.at(f, j));
    for (int i = f; i < k; ++i) {
        int pvt = i;
        for (int j = i + 1; j < n; ++j)
            if (vn1[j] > vn1[pvt])
                pvt = j;
        if (pvt != i) {
            swapColumns(pvt, i);
            std::swap(qr.pivot[pvt], qr.pivot[i]);
            vn1[pvt] = vn1[i];
            vn2[pvt] = vn2[i];
        }
        qr.tau[i] = i < m - 1 ? makeReflector(m - i, qr.at(i, i), &qr.at(i + 1, i)) : 0.0;
        if (i < n - 1) {
            const double aii = qr.at(i, i);
            qr.at(i, i) = 1.0;
            applyReflector(m - i, n - i - 1, &qr.at(i, i), qr.tau[i], &qr.at(i, i + 1), ld, work.data());
            qr.at(i, i) = aii;
        }
        for (int j = i + 1; j < n; ++j) {
            if (vn1[j] == 0.0)
                continue;
            // The norm is reduced, not recomputed: a norm of 5 losing an entry of 3 has r = 0.6
            // and t1 = 0.64 and becomes 4. A small t2 shows that cancellation has eaten the
            // digits, and the norm is then computed anew.
            const double r = std::fabs(qr.at(i, j)) / vn1[j];
            const double t1 = std::max(0.0, 1.0 - r * r);
            const double ratio = vn1[j] / vn2[j];
            const double t2 = t1 * ratio * ratio;
            if (t2 <= 1.4901161193847656e-08) {
                vn1[j] = vn2[j] = i < m - 1 ? scaledNorm2(m - i - 1, &qr.at(i + 1, j)) : 0.0;
            } else {
                vn1[j] *= std::sqrt(t1);
            }
        }
    }
}

void qrFactorActive(ActiveSetQR &qr, const double *a, int lda, int n, int k)
{
    for (int j = 0; j < k; ++j)
        for (int r = 0; r < n; ++r)
            qr.at(r, j) = a[r + j * lda];
    qr.rows = n;
    qr.columns = k;
    qr.minRowsColumns = std::min(n, k);
    qr.pivoting = false;
    for (int j = 0; j < k; ++j)
        qr.pivot[j] = j + 1;
    std::fill(qr.tau, qr.tau + ActiveSetQR::ld, 0.0);
    householderQR(qr.qr.data(), ActiveSetQR::ld, n, k, qr.minRowsColumns, qr.tau);
}

void formQ(ActiveSetQR &qr, int c)
{
    const int ld = ActiveSetQR::ld;
    const int rows = qr.rows;
    const int r = qr.minRowsColumns;
    double work[ld];
    for (int j = 0; j < r; ++j)
        for (int i = j + 1; i < rows; ++i)
            qr.qAt(i, j) = qr.at(i, j);
    for (int j = r; j < c; ++j) {
        for (int i = 0; i < rows; ++i)
            qr.qAt(i, j) = 0.0;
        if (j < rows)
            qr.qAt(j, j) = 1.0;
    }
    // Backwards, because reflector i touches just the rows and columns from i on, where the later
    // reflectors are already in place.
    for (int i = r - 1; i >= 0; --i) {
        if (i < c - 1) {
            qr.qAt(i, i) = 1.0;
            applyReflector(rows - i, c - i - 1, &qr.qAt(i, i), qr.tau[i], &qr.qAt(i, i + 1), ld, work);
        }
        // Column i becomes the unit vector minus tau[i] * v.
        for (int l = i + 1; l < rows; ++l)
            qr.qAt(l, i) *= -qr.tau[i];
        qr.qAt(i, i) = 1.0 - qr.tau[i];
        for (int l = 0; l < i; ++l)
            qr.qAt(l, i) = 0.0;
    }
    // With Q explicit the reflector vectors have served: R alone stays, so the
    // column updates rotate zeros, not vector entries, below the diagonal.
    for (int j = 0; j < qr.columns; ++j)
        for (int i = j + 1; i < rows; ++i)
            qr.at(i, j) = 0.0;
}

// In the basis of Q the new column is Q'a, which may be full below the diagonal. Rotations from
// the bottom up clear it; the earlier columns of R are zero in those rows and need no change.
void qrAppendColumn(ActiveSetQR &qr, const double *a)
{
    const int rows = qr.rows;
    const int j = qr.columns;
    // At full capacity the factors stay as they are.
    if (size_t(j) >= qr.pivot.size())
        return;
    for (int i = 0; i < rows; ++i) {
        double s = 0.0;
        for (int l = 0; l < rows; ++l)
            s += qr.qAt(l, i) * a[l];
        qr.at(i, j) = s;
    }
    qr.pivot[j] = j + 1;
    qr.minRowsColumns = std::min(j + 1, rows);
    qr.columns = j + 1;
    for (int k = rows - 2; k >= j; --k) {
        double c, s;
        double &x = qr.at(k, j);
        double y = qr.at(k + 1, j);
        givensRotation(x, y, c, s);
        qr.at(k + 1, j) = 0.0;
        rotateColumns(qr.q, rows, k, ActiveSetQR::ld, c, s);
    }
}

// j is 1-based, and with pivoting it is the original column number. The last column fills the gap,
// so the others keep their places.
void qrDeleteColumn(ActiveSetQR &qr, int j)
{
    if (qr.pivoting) {
        for (int p = 0; p < qr.columns; ++p)
            if (qr.pivot[p] == j) {
                j = p + 1;
                break;
            }
    }
    const int rows = qr.rows;
    if (j < qr.columns) {
        qr.pivot[j - 1] = qr.pivot[qr.columns - 1];
        const int lim = std::min(rows, qr.columns);
        for (int i = 0; i < lim; ++i)
            qr.at(i, j - 1) = qr.at(i, qr.columns - 1);
    }
    --qr.columns;
    qr.minRowsColumns = std::min(rows, qr.columns);
    if (j >= rows)
        return;
    // Column j may now reach below its diagonal. The first loop clears it from the bottom up,
    // which can leave one entry below the diagonal in later columns; the second loop clears those
    // from left to right.
    const int e = std::min(qr.columns, rows - 1);
    // 1-based k below, rows k and k+1.
    for (int k = e; k >= j; --k) {
        double c, s;
        double y = qr.at(k, j - 1);
        givensRotation(qr.at(k - 1, j - 1), y, c, s);
        qr.at(k, j - 1) = 0.0;
        rotateRows(qr, k - 1, j, qr.columns - 1, c, s);
        rotateColumns(qr.q, rows, k - 1, ActiveSetQR::ld, c, s);
    }
    for (int k = j + 1; k <= e; ++k) {
        double c, s;
        double y = qr.at(k, k - 1);
        givensRotation(qr.at(k - 1, k - 1), y, c, s);
        qr.at(k, k - 1) = 0.0;
        rotateRows(qr, k - 1, k, qr.columns - 1, c, s);
        rotateColumns(qr.q, rows, k - 1, ActiveSetQR::ld, c, s);
    }
}

// Finds c and s that turn (a, b) into (r, 0): 3 and 4 give r = 5, c = 0.6, s = 0.8. a receives r,
// but b receives a code for the rotation and not zero, which is why the callers here pass a copy
// of b and write the zero themselves.
void givensRotation(double &a, double &b, double &c, double &s)
{
    const double roe = std::fabs(a) > std::fabs(b) ? a : b;
    const double scale = std::fabs(a) + std::fabs(b);
    if (scale == 0.0) {
        c = 1.0;
        s = 0.0;
        a = 0.0;
        b = 0.0;
        return;
    }
    double r = scale * std::sqrt((a / scale) * (a / scale) + (b / scale) * (b / scale));
    if (roe < 0)
        r = -r;
    c = a / r;
    s = b / r;
    double z;
    if (std::fabs(a) > std::fabs(b))
        z = s;
    else
        z = c != 0.0 ? 1.0 / c : 1.0;
    a = r;
    b = z;
}

// Leaves D on the diagonal and L below it: the matrix 4 2 / 2 3 gives D = 4, 2 and L = 0.5. Pivots
// no larger in size than tolerance, which must be set beforehand, gain rho. A clearly negative
// pivot stays, for the convexity test in factorAndSolve to find.
void ldlFactorRegularised(ProjectedHessianLDL &ldl, int e, double rho)
{
    const double tau = ldl.tolerance;
    for (int j = 0; j + 1 < e; ++j) {
        if (std::fabs(ldl.at(j, j)) <= tau)
            ldl.at(j, j) += rho;
        for (int r = j + 1; r < e; ++r)
            ldl.work[r] = ldl.at(r, j);
        const double alpha = -1.0 / ldl.at(j, j);
        if (alpha != 0.0)
            for (int c = j + 1; c < e; ++c)
                if (ldl.work[c] != 0.0)
                    for (int r = j + 1; r < e; ++r)
                        ldl.at(r, c) += alpha * ldl.work[c] * ldl.work[r];
        const double inv = 1.0 / ldl.at(j, j);
        for (int r = j + 1; r < e; ++r)
            ldl.at(r, j) *= inv;
    }
    // The loop stops before the last pivot, which has nothing below it to eliminate but may still
    // need the shift.
    if (e > 0 && std::fabs(ldl.at(e - 1, e - 1)) <= tau)
        ldl.at(e - 1, e - 1) += rho;
}

// Rewrites the list from counts per value, duplicates kept: 5 3 5 with range 3..5 gives 3 5 5.
// Values must lie in lo..hi; one outside is not counted, and the tail of the list then keeps old
// entries.
void countingSortIndices(int *list, int count, int lo, int hi)
{
    if (count <= 1 || lo >= hi)
        return;
    std::vector<int> counts(size_t(hi - lo + 1), 0);
    for (int i = 0; i < count; ++i)
        if (list[i] >= lo && list[i] <= hi)
            ++counts[size_t(list[i] - lo)];
    int k = 0;
    for (int v = lo; v <= hi; ++v)
        for (int c = 0; c < counts[size_t(v - lo)]; ++c)
            list[k++] = v;
}

} // namespace halvex::diameter
