#pragma once

// The peak resident memory of this process, from /proc, and its reset (Linux
// counts the peak anew from the next page touched), so that a benchmark can
// tell what one step of its own took.

#include <QFile>

namespace vdxbench {

// VmHWM in kB; -1 where /proc does not say.
inline long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

inline void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// How much the peak resident memory grew from its construction on, in MB.
class PeakGrowth
{
public:
    PeakGrowth()
    {
        resetPeakResident();
        m_before = peakResidentKb();
    }
    long megabytes() const { return (peakResidentKb() - m_before) / 1024; }

private:
    long m_before = 0;
};

} // namespace vdxbench
