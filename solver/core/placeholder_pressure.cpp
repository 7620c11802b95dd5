// Stand-in until the pressure analysis is linked in: it answers a record that
// says "no result" (every field -1, errorCode included, so the reply status is
// an algorithm error) and never claims success. Delete this file when adding
// the real pressureAnalysis.
#include "analyses.h"

namespace halvex {

__attribute__((weak)) void pressureAnalysis(double, double, const double *, int32_t,
                                            double, double, int32_t, double, double,
                                            int32_t, int32_t, double,
                                            SolverResult *result, bool, const uint8_t *)
{
    result->clear();
}

} // namespace halvex
