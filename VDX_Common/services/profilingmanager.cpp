/*
 * Measures durations on a monotonic clock in two separate ways. A start and end pair feeds a
 * running total, count, minimum and maximum; a delta is the time since the previous delta call and
 * goes into a short history. Both can be printed through qDebug. Until init() has run, and again
 * after uninit(), profilingManager() returns null.
 */
#include "services/profilingmanager.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>

#include <chrono>

namespace {
QPointer<ProfilingManager> s_instance;

QString number(qint64 value)
{
    return QLocale().toString(quint64(value));
}
} // namespace

void ProfilingManager::init(QObject *parent)
{
    // The QPointer empties itself when the parent deletes the object first, so this delete never
    // meets a dangling pointer.
    delete s_instance.data();
    s_instance = new ProfilingManager(parent);
}

void ProfilingManager::uninit()
{
    delete s_instance.data();
    s_instance = nullptr;
}

ProfilingManager *profilingManager()
{
    return s_instance.data();
}

ProfilingManager::ProfilingManager(QObject *parent) : QObject(parent), m_deltaMark(now()) {}

qint64 ProfilingManager::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ProfilingManager::setStartProfileTime()
{
    m_start = now();
}

void ProfilingManager::setEndProfileTime()
{
    m_end = now();
    // Needs a setStartProfileTime() before it. Durations of 300 and 500 leave a total of 800, a
    // count of 2, a minimum of 300 and a maximum of 500.
    const qint64 d = m_end - m_start;
    ++m_count;
    m_total += d;
    m_last = d;
    if (d < m_min)
        m_min = d;
    if (d > m_max)
        m_max = d;
}

void ProfilingManager::clearProfileTime()
{
    // m_start stays, so a measurement already under way can still be ended.
    m_last = m_total = m_count = 0;
    m_min = std::numeric_limits<qint64>::max();
    m_max = 0;
}

void ProfilingManager::consoleProfileTime() const
{
    qDebug().noquote() << QStringLiteral("time[ns]: %1  mean[ns]: %2  min[ns]: %3  max[ns]: %4  n: %5")
                              .arg(number(m_last), number(getMeanProfileTime()), number(m_min), number(m_max),
                                   number(m_count));
}

void ProfilingManager::clearDeltaTime()
{
    m_deltaMark = now();
}

qint64 ProfilingManager::getDeltaTime()
{
    const qint64 t = now();
    const qint64 d = t - m_deltaMark;
    m_deltaMark = t;
    m_history.append(d);
    // Drops from the front, so the eleventh delta pushes out the oldest.
    while (m_history.size() > kDeltaHistory)
        m_history.removeFirst();
    return d;
}

// With an empty history there is nothing measured to show, so nothing is written.
void ProfilingManager::consoleDeltaTime() const
{
    if (!m_history.isEmpty())
        qDebug().noquote() << QStringLiteral("delta[ns]: %1").arg(number(m_history.last()));
}

void ProfilingManager::consoleDeltaTime(QString prefix) const
{
    if (!m_history.isEmpty())
        qDebug().noquote() << QStringLiteral("%1 delta[ns]: %2").arg(prefix, number(m_history.last()));
}

void ProfilingManager::consoleDeltaTimeHistory()
{
    // Index 0 is the oldest delta. Printing empties the history, so a second call prints nothing
    // until new deltas come.
    for (int i = 0; i < m_history.size(); ++i)
        qDebug().noquote() << QStringLiteral("delta%1[ns]: %2").arg(i).arg(number(m_history.at(i)));
    m_history.clear();
}
