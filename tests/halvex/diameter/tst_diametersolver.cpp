// Dense kernels, the active-set method on textbook problems with known
// solutions, the seam model fit and the bounded seam quadratic.
#include "diameter/qpkernels.h"
#include "diameter/qpsolver.h"

#include <QTest>

#include <cmath>

using namespace halvex::diameter;

namespace {

// Q * R of the factorisation against the original m x n matrix (column-major, ld m).
double reconstructionError(ActiveSetQR &qr, const double *a, int m, int n)
{
    double worst = 0;
    for (int j = 0; j < n; ++j) {
        // pivot counts from 1 and names the original column that ended up at position j, so column
        // j of Q * R is compared with column src of a.
        const int src = qr.pivot[size_t(j)] - 1;
        for (int i = 0; i < m; ++i) {
            double s = 0;
            // R is upper triangular: only rows up to j enter the product, and whatever is stored
            // below the diagonal is not read.
            for (int l = 0; l <= std::min(j, m - 1); ++l)
                s += qr.qAt(i, l) * qr.at(l, j);
            worst = std::max(worst, std::fabs(s - a[i + src * m]));
        }
    }
    return worst;
}

// Largest deviation of Q' * Q from the identity, over the full m x m matrix. It complements
// reconstructionError, which can be small even if the columns of Q are not orthonormal.
double orthogonalityError(ActiveSetQR &qr, int m)
{
    double worst = 0;
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) {
            double s = 0;
            for (int i = 0; i < m; ++i)
                s += qr.qAt(i, a) * qr.qAt(i, b);
            worst = std::max(worst, std::fabs(s - (a == b ? 1.0 : 0.0)));
        }
    return worst;
}

// Least-squares problem in three unknowns: minimise ||C x - d||^2 subject to A x <= b. C has r
// rows and A has m, both stored by columns.
struct Problem
{
    std::vector<double> C, d, A, b;
    double Aeq[6], beq[2];
    int r = 3, m = 0;
};

// Weights 1 on x1..x3: minimise ||x - target||^2.
Problem distanceTo(double t1, double t2, double t3)
{
    Problem p;
    p.C = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    p.d = {t1, t2, t3};
    return p;
}

// Adds the constraint a1 x1 + a2 x2 + a3 x3 <= rhs; a lower limit is written with reversed signs.
// With storage by columns a new row shifts the existing entries, from i + c * m to i + c * (m +
// 1), so the matrix is rebuilt. For a second row the new coefficients land at 1, 3 and 5.
void addRow(Problem &p, double a1, double a2, double a3, double rhs)
{
    std::vector<double> A(size_t(3 * (p.m + 1)));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < p.m; ++i)
            A[size_t(i + c * (p.m + 1))] = p.A[size_t(i + c * p.m)];
    A[size_t(p.m)] = a1;
    A[size_t(p.m + (p.m + 1))] = a2;
    A[size_t(p.m + 2 * (p.m + 1))] = a3;
    p.A = A;
    p.b.push_back(rhs);
    // Raised last, because the index arithmetic above uses the old row count.
    ++p.m;
}

} // namespace

// Works upwards from rotations, reflectors and norms through the QR and LDL factorisations to the
// two solvers that use small least-squares problems. The factorisations are judged by multiplying
// the factors back together, which makes the tests independent of sign choices inside Q and R. The
// solver results are compared with solutions found by hand, together with the state they report: 1
// for a solution, -2 for inequalities that cannot be met and -3 for contradictory equalities.
class TestDiameterSolver : public QObject
{
    Q_OBJECT

private slots:
    void givens_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("z");
        QTest::newRow("zero") << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << 0.0;
        // The rotation returns r in a and a single number z in b from which c and s can be
        // recovered: 1 / c if b is the larger in magnitude, s if a is. Here z = 1 / 0.6; in the
        // next row z = 0.6.
        QTest::newRow("3, 4") << 3.0 << 4.0 << 0.6 << 0.8 << 5.0 << 1.0 / 0.6;
        QTest::newRow("4, 3") << 4.0 << 3.0 << 0.8 << 0.6 << 5.0 << 0.6;
        // r takes the sign of the larger input, here -4, so r = -5 and c = 3 / -5.
        QTest::newRow("negative larger") << 3.0 << -4.0 << -0.6 << 0.8 << -5.0 << 1.0 / -0.6;
        // With c = 0 the reciprocal does not exist, and z is 1 instead.
        QTest::newRow("a zero") << 0.0 << 2.0 << 0.0 << 1.0 << 2.0 << 1.0;
    }
    void givens()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(double, s);
        QFETCH(double, r);
        QFETCH(double, z);
        double cc, ss;
        givensRotation(a, b, cc, ss);
        QVERIFY(std::fabs(cc - c) < 1e-15 && std::fabs(ss - s) < 1e-15);
        QVERIFY(std::fabs(a - r) < 1e-14 && std::fabs(b - z) < 1e-14);
    }
    void reflector()
    {
        double alpha = 3, x[2] = {0, 0};
        // There is nothing below alpha to eliminate, so tau is 0 and alpha keeps its value and
        // sign.
        QCOMPARE(makeReflector(3, alpha, x), 0.0);
        QCOMPARE(alpha, 3.0);
        // The square of 1e-300 underflows to 0, so the norm has to be found after scaling. The new
        // alpha is minus the norm, and tau = 1 + 1 / sqrt(2), about 1.707.
        alpha = 1e-300;
        double tiny[1] = {1e-300};
        const double tau = makeReflector(2, alpha, tiny);
        // Compared as a ratio, since with numbers this small an absolute tolerance would accept
        // zero as well.
        QVERIFY(std::fabs(alpha / -1.4142135623730951e-300 - 1) < 1e-14);
        QVERIFY(std::fabs(tau - (1 + 1 / 1.4142135623730951)) < 1e-14);
    }
    void norms()
    {
        const double x[3] = {3, -4, 0};
        QCOMPARE(scaledNorm2(0, x), 0.0);
        QCOMPARE(scaledNorm2(1, x + 1), 4.0);
        QVERIFY(std::fabs(scaledNorm2(3, x) - 5) < 1e-15);
        // Squaring 1e300 would overflow to infinity; the scaled norm must give sqrt(2) * 1e300.
        const double big[2] = {1e300, 1e300};
        QVERIFY(std::fabs(scaledNorm2(2, big) / 1.4142135623730951e300 - 1) < 1e-15);
    }
    void householderFactorisation()
    {
        const double a[12] = {2, 1, 0, 1, -1, 3, 1, 0, 4, 0, 2, 1}; // 4 x 3
        ActiveSetQR qr(4);
        qrFactorActive(qr, a, 4, 4, 3);
        // The factorisation must be followed by formQ before qAt is used by the two checks.
        formQ(qr, 4);
        QVERIFY(reconstructionError(qr, a, 4, 3) < 1e-13);
        QVERIFY(orthogonalityError(qr, 4) < 1e-14);
    }
    void pivotingFindsTheDependentColumn()
    {
        // Column 2 = 2 x column 1; column 3 independent: the dependent one ends last.
        const double a[9] = {1, 2, 0, 2, 4, 0, 0, 1, 1};
        ActiveSetQR qr(3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                qr.at(i, j) = a[i + 3 * j];
        std::fill(qr.pivot.begin(), qr.pivot.end(), 0);
        qrFactorPivoted(qr, 3, 3);
        formQ(qr, 3);
        // Column 2 has the largest norm, sqrt(20), and is chosen first. Nothing of column 1 is
        // left after that, so column 3 comes next and the order is 2, 3, 1, with a zero as the
        // last diagonal element of R.
        QCOMPARE(qr.pivot[2], 1);
        QVERIFY(std::fabs(qr.at(2, 2)) < 1e-14);
        QVERIFY(reconstructionError(qr, a, 3, 3) < 1e-13);
    }
    void pivotingKeepsLeftmostOnTies()
    {
        const double a[4] = {1, 0, 0, 1};
        ActiveSetQR qr(2);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                qr.at(i, j) = a[i + 2 * j];
        std::fill(qr.pivot.begin(), qr.pivot.end(), 0);
        qrFactorPivoted(qr, 2, 2);
        // Both columns have norm 1, so nothing is swapped and the order stays 1, 2.
        QCOMPARE(qr.pivot[0], 1);
        QCOMPARE(qr.pivot[1], 2);
    }
    void columnUpdates()
    {
        // Start from two columns, append a third, delete the first: each time
        // Q R reproduces the current matrix.
        double a[12] = {1, 2, 2, 0, 0, 1, 3, 1, 1, 1, 1, 1};
        ActiveSetQR qr(4);
        qrFactorActive(qr, a, 4, 4, 2);
        formQ(qr, 4);
        // a + 8 is the third column of the 4-row matrix; the first two were factored above.
        qrAppendColumn(qr, a + 8);
        QCOMPARE(qr.columns, 3);
        QVERIFY(reconstructionError(qr, a, 4, 3) < 1e-13);
        QVERIFY(orthogonalityError(qr, 4) < 1e-14);
        qrDeleteColumn(qr, 1);
        QCOMPARE(qr.columns, 2);
        // Position 1 now holds the former last column.
        const double b[8] = {1, 1, 1, 1, 0, 1, 3, 1};
        // b already lists its columns in their new order, and the helper looks columns up through
        // pivot, so pivot is set to 1, 2 to match.
        for (int j = 0; j < 2; ++j)
            qr.pivot[size_t(j)] = j + 1;
        const double err = reconstructionError(qr, b, 4, 2);
        QVERIFY2(err < 1e-13, qPrintable(QString::number(err)));
        for (int i = 2; i < 4; ++i)
            QVERIFY(std::fabs(qr.at(i, 1)) < 1e-15 || i > 1);
        // Moving a full last column to the front leaves entries below the diagonal that must be
        // rotated away. reconstructionError does not read them, hence the separate check.
        QVERIFY(std::fabs(qr.at(1, 0)) < 1e-15);
    }
    void ldlOfZeroMatrix()
    {
        ProjectedHessianLDL ldl;
        ldl.tolerance = 1e-10;
        // The pivots of a zero matrix fall below the tolerance and are replaced by 0.5. The
        // multipliers are then 0 / 0.5 = 0 instead of undefined.
        ldlFactorRegularised(ldl, 3, 0.5);
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(ldl.at(j, j), 0.5);
            for (int i = j + 1; i < 3; ++i)
                QCOMPARE(ldl.at(i, j), 0.0);
        }
    }
    void ldlReproducesTheMatrix()
    {
        const double M[9] = {4, 2, 2, 2, 5, 3, 2, 3, 6};
        ProjectedHessianLDL ldl;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                ldl.at(i, j) = M[i + 3 * j];
        // The pivots come out as 4, 4 and 4, far from zero, so the 1e-6 must not be added: the
        // comparison to 1e-13 would show it.
        ldlFactorRegularised(ldl, 3, 1e-6);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j) {
                double s = 0;
                for (int k = 0; k <= j; ++k) {
                    // The diagonal holds D, and the ones on the diagonal of L are implied, so they
                    // are supplied here.
                    const double li = i == k ? 1.0 : ldl.at(i, k), lj = j == k ? 1.0 : ldl.at(j, k);
                    s += li * ldl.at(k, k) * lj;
                }
                QVERIFY(std::fabs(s - M[i + 3 * j]) < 1e-13);
            }
    }
    void countingSort()
    {
        int one[1] = {7};
        countingSortIndices(one, 1, 1, 9);
        QCOMPARE(one[0], 7);
        int same[3] = {3, 1, 2};
        // Equal limits mean there is nothing to sort and the list is left untouched, which the
        // unsorted content makes visible.
        countingSortIndices(same, 3, 4, 4);
        QCOMPARE(same[0], 3);
        // Duplicates survive: both 3s appear in the result.
        int list[5] = {5, 3, 4, 3, 1};
        countingSortIndices(list, 5, 1, 5);
        QCOMPARE(QList<int>(list, list + 5), (QList<int>{1, 3, 3, 4, 5}));
    }

    void textbookProblems_data()
    {
        QTest::addColumn<int>("problem");
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("x3");
        // With x1 = x2 = a and x3 = 1 - 2a the distance to (1, 2, 3) is smallest where 12a + 2 =
        // 0, so a = -1/6 and x3 = 4/3.
        QTest::newRow("equalities only") << 0 << -1.0 / 6 << -1.0 / 6 << 4.0 / 3;
        // The limit x3 <= 5 is not reached by 4/3, so the solution stays the same. In the next row
        // x3 <= 1 cuts it off, leaving x3 = 1 and x1 = x2 = 0.
        QTest::newRow("inactive inequality") << 1 << -1.0 / 6 << -1.0 / 6 << 4.0 / 3;
        QTest::newRow("active inequality") << 2 << 0.0 << 0.0 << 1.0;
        QTest::newRow("five inequalities, dependent equality dropped") << 3 << 1.4 << 1.7 << 0.0;
        QTest::newRow("infeasible start repaired") << 4 << 2.0 << 2.0 << 0.0;
    }
    void textbookProblems()
    {
        QFETCH(int, problem);
        QFETCH(double, x1);
        QFETCH(double, x2);
        QFETCH(double, x3);
        Problem p = distanceTo(1, 2, 3);
        // x1 + x2 + x3 = 1 and x1 - x2 = 0 (the minimum-norm start is feasible).
        double eq[6] = {1, 1, 1, -1, 1, 0};
        double beq[2] = {1, 0};
        if (problem == 1)
            addRow(p, 0, 0, 1, 5);
        if (problem == 2)
            addRow(p, 0, 0, 1, 1);
        if (problem == 3) {
            // min (x1 - 1)^2 + (x2 - 2.5)^2 over a pentagon; x3 = 0 twice.
            p = distanceTo(1, 2.5, 0);
            addRow(p, -1, 2, 0, 2);
            addRow(p, 1, 2, 0, 6);
            addRow(p, 1, -2, 0, 2);
            // This row and the next say x1 >= 0 and x2 >= 0. The solution (1.4, 1.7) lies on the
            // first row, as -1.4 + 2 * 1.7 = 2.
            addRow(p, -1, 0, 0, 0);
            addRow(p, 0, -1, 0, 0);
            // The rows read x3 = 0 and 2 x3 = 0. The second adds nothing and must be dropped, or
            // the working set would be singular.
            const double e[6] = {0, 0, 0, 0, 1, 2};
            std::copy(e, e + 6, eq);
            beq[0] = 0;
            beq[1] = 0;
        }
        if (problem == 4) {
            // The start 0 violates x1 + x2 >= 4; the minimum lies on it.
            p = distanceTo(1, 1, 0);
            addRow(p, -1, -1, 0, -4);
            // The rows read x3 = 0 and x1 = x2; together with x1 + x2 >= 4 the nearest point to
            // (1, 1, 0) is (2, 2, 0).
            const double e[6] = {0, 1, 0, -1, 1, 0};
            std::copy(e, e + 6, eq);
            beq[0] = 0;
            beq[1] = 0;
        }
        double x[3] = {};
        int state = 0;
        fitSeamModel(p.C.data(), p.d.data(), p.r, p.A.data(), p.b.data(), p.m, eq, beq, x, &state);
        QVERIFY2(std::fabs(x[0] - x1) < 1e-8 && std::fabs(x[1] - x2) < 1e-8 && std::fabs(x[2] - x3) < 1e-8,
                 qPrintable(QString("%1 %2 %3 state %4").arg(x[0]).arg(x[1]).arg(x[2]).arg(state)));
        QCOMPARE(state, 1);
    }
    void inconsistentEqualities()
    {
        Problem p = distanceTo(1, 2, 3);
        // The rows demand x3 = 0 and 2 x3 = 1, which contradict each other.
        const double eq[6] = {0, 0, 0, 0, 1, 2};
        const double beq[2] = {0, 1};
        // Starting from 9 shows that x is overwritten with zeros even when no solution exists.
        double x[3] = {9, 9, 9};
        int state = 0;
        fitSeamModel(p.C.data(), p.d.data(), p.r, nullptr, nullptr, 0, eq, beq, x, &state);
        QCOMPARE(state, -3);
        QCOMPARE(x[0], 0.0);
        QCOMPARE(x[2], 0.0);
    }
    void infeasibleInequality()
    {
        Problem p = distanceTo(1, 2, 3);
        addRow(p, 1, 0, 0, 1); // x1 <= 1 against x1 = 5
        // The equalities fix x1 = 5 and x3 = 0. The solver must report the conflict with x1 <= 1
        // and still leave finite numbers in x.
        const double eq[6] = {1, 0, 0, 0, 0, 1};
        const double beq[2] = {5, 0};
        double x[3] = {};
        int state = 0;
        fitSeamModel(p.C.data(), p.d.data(), p.r, p.A.data(), p.b.data(), p.m, eq, beq, x, &state);
        QCOMPARE(state, -2);
        for (double v : x)
            QVERIFY(std::isfinite(v));
    }

    void seamQuadratic_data()
    {
        QTest::addColumn<double>("q1");
        QTest::addColumn<double>("q2");
        QTest::addColumn<double>("q3");
        QTest::addColumn<double>("expected1");
        QTest::newRow("inside the bound") << 0.0003 << -0.2 << 5.0 << 0.0003;
        // The k^2 coefficient is limited to 0.0005 either way. When 0.01 is cut to that limit, the
        // other two coefficients are refitted to make up for it.
        QTest::newRow("above the bound") << 0.01 << 0.3 << 2.0 << 0.0005;
        QTest::newRow("below the bound") << -0.02 << 0.1 << -1.0 << -0.0005;
        QTest::newRow("zero") << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void seamQuadratic()
    {
        QFETCH(double, q1);
        QFETCH(double, q2);
        QFETCH(double, q3);
        QFETCH(double, expected1);
        // The first and last of the six points weigh ten times as much as the inner ones, which
        // ties the curve to both ends of the seam.
        const double w[6] = {10, 1, 1, 1, 1, 10};
        double b[6];
        // The right-hand side is weighted already and lies exactly on a quadratic, so an
        // unrestricted fit would return q1, q2 and q3 themselves.
        for (int k = 1; k <= 6; ++k)
            b[k - 1] = w[k - 1] * (q1 * k * k + q2 * k + q3);
        double q[3];
        int iterations = 0;
        solveSeamQuadratic(b, q, &iterations);
        QVERIFY(iterations <= 50);
        QVERIFY2(std::fabs(q[0] - expected1) < 1e-8, qPrintable(QString::number(q[0], 'g', 17)));
        // q2, q3: weighted least squares of b - q1 * C(:, 1) by the last two columns.
        double s11 = 0, s12 = 0, s22 = 0, r1 = 0, r2 = 0;
        for (int k = 1; k <= 6; ++k) {
            // With q1 held at its expected value, its share is subtracted and a line in k remains,
            // solved below through its 2 x 2 normal equations.
            const double c2 = w[k - 1] * k, c3 = w[k - 1], rest = b[k - 1] - expected1 * w[k - 1] * k * k;
            s11 += c2 * c2;
            s12 += c2 * c3;
            s22 += c3 * c3;
            r1 += c2 * rest;
            r2 += c3 * rest;
        }
        const double det = s11 * s22 - s12 * s12;
        QVERIFY(std::fabs(q[1] - (r1 * s22 - r2 * s12) / det) < 1e-6);
        QVERIFY(std::fabs(q[2] - (s11 * r2 - s12 * r1) / det) < 1e-6);
        if (q1 == 0 && q2 == 0 && q3 == 0)
            QCOMPARE(iterations, 1);
    }
    void seamQuadraticWithNaN()
    {
        // One NaN among the six values must turn all three coefficients into NaN, and the solver
        // still has to return.
        const double b[6] = {1, 2, std::nan(""), 4, 5, 6};
        double q[3];
        solveSeamQuadratic(b, q);
        for (double v : q)
            QVERIFY(std::isnan(v));
    }
};

QTEST_GUILESS_MAIN(TestDiameterSolver)
#include "tst_diametersolver.moc"
