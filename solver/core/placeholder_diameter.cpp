// Stand-in until the diameter analysis is linked in: it answers a record that
// says "no result" (every field -1, errorCode included, so the reply status is
// an algorithm error) and never claims success. Delete this file when adding
// the real diameterAnalysis.
#include "analyses.h"

namespace halvex {

__attribute__((weak)) void diameterAnalysis(const double *, const double *, int32_t,
                                            const double *, const double *, int32_t, double,
                                            double, double, double, double, double,
                                            double, double, double, double,
                                            SolverResult *result)
{
    result->clear();
}

} // namespace halvex
