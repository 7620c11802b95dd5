#include "model/currentoperator.h"

#include <atomic>

namespace vdx {

namespace {
std::atomic<const CurrentOperator *> g_operator{nullptr};
}

const CurrentOperator *currentOperator()
{
    return g_operator.load(std::memory_order_acquire);
}

void setCurrentOperator(const CurrentOperator *op)
{
    g_operator.store(op, std::memory_order_release);
}

} // namespace vdx
