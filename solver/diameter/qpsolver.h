#pragma once

#include "qpkernels.h"

#include <vector>

// Primal active-set method for the tiny convex quadratic programs of the seam
// fits: minimise 1/2 x'Hx + f'x over three variables under equality rows,
// inequality rows a'x <= b and simple bounds, with a one-slack phase one.
namespace halvex::diameter {

enum ConstraintKind { KindFixed = 1, KindEquality = 2, KindInequality = 3, KindLower = 4, KindUpper = 5 };
enum ObjectiveKind { ObjectiveQuadratic = 3, ObjectivePhaseOne = 5 };

struct QpConstraintSet
{
    int n = 3; // current number of variables (4 in phase one)
    int nNormal = 3;
    int mIneq = 0;
    int mEq = 0;
    std::vector<double> ineqRows; // 4 per row
    std::vector<double> ineqRhs;
    double eqRows[8] = {};
    double eqRhs[2] = {};
    int nLowerNormal = 0; // lower bounds of the normal problem; phase one adds the slack's
    int nLower = 0;
    int lowerVar[4] = {};    // 1-based variables
    double lowerVal[4] = {}; // by variable, negated: x_k >= -l_k
    int nUpper = 0;
    int upperVar[4] = {};
    double upperVal[4] = {};
    bool phaseOne = false;
    double slackStart = 0.0;

    // active list
    int activeCount = 0;
    std::vector<int> kind;       // per active position
    std::vector<int> local;      // 1-based index within the kind
    std::vector<double> columns; // 4 per active position
    std::vector<double> rhs;
    std::vector<char> flags; // per constraint
    int activePerKind[6] = {};

    int capacity() const { return mIneq + mEq + 5; }
    int total() const { return mEq + mIneq + nLower + nUpper; }
    int flagIndex(int k, int loc) const;
    int equalityBlock() const { return activePerKind[KindFixed] + activePerKind[KindEquality]; }
    void allocate();
};

struct QpSolution
{
    double x[4] = {};
    double objective = 0.0;
    double optimality = 0.0;
    std::vector<double> multipliers;
    int state = 0;
    double maxViolation = 0.0;
    int iterations = 0;
    double direction[4] = {};
};

struct QpObjective
{
    double gradient[4] = {};
    double hx[3] = {};
    bool hasLinear = true;
    int nVar = 3;
    int kind = ObjectiveQuadratic;
    int savedKind = ObjectiveQuadratic;
    int savedNVar = 3;
    bool savedHasLinear = true;
    double phaseOneWeight = 0.0;
};

struct QpProblem
{
    double H[9] = {};
    double f[3] = {};
    QpConstraintSet cs;
    QpSolution sol;
    QpObjective obj;
    ActiveSetQR qr;
    ActiveSetQR scratchQr;
    ProjectedHessianLDL ldl;
    double constraintScale = 1.0;
    double problemScale = 1.0;
    int maxIterations = 50;
};

// Operations of the method (shared by the two seam drivers).
double qpMaxViolation(const QpProblem &p, const double *point);
double qpFirstOrderOptimality(const QpProblem &p);
bool qpPointOnActiveConstraints(QpProblem &p, double *point);
void qpDropDependentInequalities(QpProblem &p, double factor);
int qpDropDependentEqualities(QpProblem &p);
void qpPrepareActiveSet(QpProblem &p);
void qpActivate(QpProblem &p, int kind, int localIndex);
void qpDeactivate(QpProblem &p, int position);
void qpTrimToEqualityBlock(QpProblem &p);
void qpSetPhaseOne(QpProblem &p, bool on);
void qpUpdateGradient(QpProblem &p);
double qpObjectiveFromHx(QpProblem &p);
double qpObjectiveValue(const QpProblem &p);
void qpIterate(QpProblem &p, double objectiveLimit, double stepTolerance, bool firstPass);
// Enters phase one, runs it and leaves it again (the slack's value becomes the violation).
void qpPhaseOne(QpProblem &p, double objectiveLimit, bool firstPass);

// The two instances.
void fitSeamModel(const double *C, const double *d, int r, const double *A, const double *b, int m, const double *Aeq,
                  const double *beq, double *x, int *finalState = nullptr);
void solveSeamQuadratic(const double *b, double *q, int *iterations = nullptr);

} // namespace halvex::diameter
