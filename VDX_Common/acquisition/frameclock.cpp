/*
 * Gives out the time in milliseconds from a replaceable source, guarded by one mutex, or from the
 * steady clock when none is set.
 */
#include "acquisition/frameclock.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <chrono>

namespace vdx::frameclock {

namespace {

QMutex &sourceLock()
{
    static QMutex lock;
    return lock;
}

std::function<double()> &source()
{
    static std::function<double()> s;
    return s;
}

} // namespace

double nowMs()
{
    {
        QMutexLocker lock(&sourceLock());
        // The source runs while the lock is held, so it must not call nowMs or setSource itself.
        if (source())
            return source()();
    }
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void setSource(std::function<double()> s)
{
    QMutexLocker lock(&sourceLock());
    source() = std::move(s);
}

} // namespace vdx::frameclock
