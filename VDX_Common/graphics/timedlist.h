/*
 * Declares a per-frame series that C++ and QML can both fill and read. The frame rate links list
 * positions to times, so the same index stands for another time once the rate changes. Methods
 * taking seconds convert them to frames, while those taking an int use the position directly.
 */
#pragma once

#include "vdxcommon_global.h"

#include <QDataStream>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Series of arbitrary values, one per video frame; a frame without a value
// holds an invalid variant.
class VDX_COMMON_EXPORT TimedList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fps READ fps WRITE setFps NOTIFY fpsChanged)

public:
    // Written ahead of the data and compared on reading; changing it makes stored series
    // unreadable.
    static constexpr qint32 kMagic = 0x43BFE8FC;
    static constexpr qint32 kVersion = 1;

    explicit TimedList(QObject *parent = nullptr);
    TimedList(const TimedList &other);
    TimedList &operator=(TimedList &other);
    ~TimedList() override;

    bool operator!=(const TimedList &other) const;

    double fps() const { return m_fps; }
    void setFps(double fps);
    // Refers to the live list, so it shows later changes and must not outlive the object.
    const QList<QVariant> &values() const { return m_values; }

    Q_INVOKABLE double length() const;
    Q_INVOKABLE double actual_length() const;
    Q_INVOKABLE int listSize() const { return int(m_values.size()); }
    Q_INVOKABLE int frameFromTime(double secs) const;
    Q_INVOKABLE double timeFromFrame(int seqNo) const;
    Q_INVOKABLE QVariant at(int i) const;
    Q_INVOKABLE void append(QVariant val);
    // The type of the second argument selects the overload: at 25 fps, insert(v, 2.0) writes frame
    // 50, while insert(v, 2) writes frame 2.
    Q_INVOKABLE void insert(QVariant val, double secs);
    Q_INVOKABLE void insert(QVariant val, int seqNo);
    Q_INVOKABLE bool deleteInterval(double fromSecs, double toSecs);
    Q_INVOKABLE void resize(int numberOfValues);
    Q_INVOKABLE void resizeWithDuration(double length);
    Q_INVOKABLE void removeAt(uint i);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void copyFrom(TimedList *other);
    Q_INVOKABLE void copyFromInterval(TimedList *other, double toSecs, double durationSecs);
    Q_INVOKABLE void removeInvalidValuesFromTheBeggining();
    Q_INVOKABLE void removeInvalidValuesFromTheEnd();
    Q_INVOKABLE static QVariant nullValue();
    Q_INVOKABLE static bool isValid(QVariant value);

signals:
    void fpsChanged();

private:
    // The stream operators reach the private members directly, so loading a series emits no
    // fpsChanged().
    friend VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &, const TimedList &);
    friend VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &, TimedList &);

    double m_fps = 25.0;
    QList<QVariant> m_values;
};

VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &out, const TimedList &l);
VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &in, TimedList &l);
