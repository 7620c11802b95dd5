/*
 * Passes reads and writes of the reset count to two registered functions, and answers 0 or false
 * while none is registered.
 */
#include "model/resettries.h"

#include <atomic>

namespace vdx {

namespace {
std::atomic<FailedResetTriesReader> g_reader{nullptr};
std::atomic<FailedResetTriesWriter> g_writer{nullptr};
} // namespace

void setFailedResetTriesStore(FailedResetTriesReader reader, FailedResetTriesWriter writer)
{
    g_reader.store(reader);
    g_writer.store(writer);
}

int failedResetTries(int operatorId)
{
    // Loaded once, so the test and the call use the same pointer even if another thread registers
    // meanwhile.
    const FailedResetTriesReader reader = g_reader.load();
    return reader ? reader(operatorId) : 0;
}

bool setFailedResetTries(int operatorId, int tries)
{
    const FailedResetTriesWriter writer = g_writer.load();
    return writer && writer(operatorId, tries);
}

} // namespace vdx
