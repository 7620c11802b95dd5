/*
 * Holds the state of a stopwatch with running statistics, a delta timer with a bounded history,
 * and five numbers that QML can bind to but not write. Start and end calls update the statistics,
 * which the getters then return without measuring again. Writing a data slot stores the value
 * before it emits the signal, so a binding that reads it back sees the new number.
 */
#pragma once

#include "vdxcommon_global.h"

#include <QList>
#include <QObject>
#include <QString>

#include <limits>

// Profile and delta timers in nanoseconds of the steady clock, and five data
// slots the plug-ins fill and the screens show.
class VDX_COMMON_EXPORT ProfilingManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double profileData0 READ getProfileData0 NOTIFY profileData0Changed)
    Q_PROPERTY(double profileData1 READ getProfileData1 NOTIFY profileData1Changed)
    Q_PROPERTY(double profileData2 READ getProfileData2 NOTIFY profileData2Changed)
    Q_PROPERTY(double profileData3 READ getProfileData3 NOTIFY profileData3Changed)
    Q_PROPERTY(double profileData4 READ getProfileData4 NOTIFY profileData4Changed)

public:
    // getDeltaTime() trims the history to this size after each append.
    static constexpr int kDeltaHistory = 10;

    // Creates the singleton under `parent`; the screens read it as
    // `ProfilingManager` (module VDXCommon).
    static void init(QObject *parent);
    static void uninit();

    explicit ProfilingManager(QObject *parent = nullptr);

    Q_INVOKABLE void setStartProfileTime();
    Q_INVOKABLE void setEndProfileTime();
    Q_INVOKABLE void clearProfileTime();
    Q_INVOKABLE qint64 getProfileTime() const { return m_last; }
    // Whole nanoseconds with the fraction dropped: a total of 1000 over 3 gives 333. The test on
    // m_count avoids a division by zero before the first measurement.
    Q_INVOKABLE qint64 getMeanProfileTime() const { return m_count ? m_total / m_count : 0; }
    Q_INVOKABLE qint64 getMinProfileTime() const { return m_min; }
    Q_INVOKABLE qint64 getMaxProfileTime() const { return m_max; }
    Q_INVOKABLE void consoleProfileTime() const;
    Q_INVOKABLE void clearDeltaTime();
    // Not a plain getter: each call moves the mark and adds to the history, so two readers would
    // shorten each other's deltas.
    Q_INVOKABLE qint64 getDeltaTime();
    Q_INVOKABLE void clearDeltaTimeHistory() { m_history.clear(); }
    Q_INVOKABLE void consoleDeltaTime() const;
    Q_INVOKABLE void consoleDeltaTime(QString prefix) const;
    Q_INVOKABLE void consoleDeltaTimeHistory();

    qint64 profileCount() const { return m_count; }
    QList<qint64> deltaHistory() const { return m_history; }

    double getProfileData0() const { return m_data[0]; }
    double getProfileData1() const { return m_data[1]; }
    double getProfileData2() const { return m_data[2]; }
    double getProfileData3() const { return m_data[3]; }
    double getProfileData4() const { return m_data[4]; }
    // Emits even when the value is unchanged. The property has no WRITE and this is not invokable,
    // so the value comes from C++ code.
    void setProfileData0(double v)
    {
        m_data[0] = v;
        emit profileData0Changed();
    }
    void setProfileData1(double v)
    {
        m_data[1] = v;
        emit profileData1Changed();
    }
    void setProfileData2(double v)
    {
        m_data[2] = v;
        emit profileData2Changed();
    }
    void setProfileData3(double v)
    {
        m_data[3] = v;
        emit profileData3Changed();
    }
    void setProfileData4(double v)
    {
        m_data[4] = v;
        emit profileData4Changed();
    }

signals:
    void profileData0Changed();
    void profileData1Changed();
    void profileData2Changed();
    void profileData3Changed();
    void profileData4Changed();

private:
    static qint64 now();

    qint64 m_start = 0;
    qint64 m_end = 0;
    // Set in the constructor too, so the first delta counts from the object's creation.
    qint64 m_deltaMark = 0;
    qint64 m_last = 0;
    qint64 m_total = 0;
    qint64 m_count = 0;
    // Starts at the top of the range so that the first duration replaces it; until then
    // getMinProfileTime() returns this limit.
    qint64 m_min = std::numeric_limits<qint64>::max();
    qint64 m_max = 0;
    QList<qint64> m_history;
    double m_data[5] = {0, 0, 0, 0, 0};
};

// The singleton; null before init().
VDX_COMMON_EXPORT ProfilingManager *profilingManager();
