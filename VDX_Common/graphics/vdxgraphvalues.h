/*
 * Offers a frame-based series to QML and C++, with editing, interval statistics and binary
 * streaming in one object. Callers may address samples by seconds or by frame index, and the
 * current fps links the two, so changing it moves every sample in time without altering the data.
 * Edits are announced through updated(), which views can follow to redraw. Statistics are computed
 * from the samples on each call, while min and max are stored and can also be set from outside.
 */
#pragma once

#include "vdxcommon_global.h"

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Numeric series, one double per video frame; a frame without measurement
// holds the missing-value marker.
class VDX_COMMON_EXPORT VDXGraphValues : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GraphValues)
    Q_PROPERTY(double fps READ fps WRITE setFps NOTIFY fpsChanged)
    Q_PROPERTY(double min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(double max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(double length READ length)

public:
    // Both numbers lead the stream, and the reader accepts only these exact values. A change to
    // the stored fields needs a new kVersion.
    static constexpr qint32 kMagic = 0x79B10A0D;
    static constexpr qint32 kVersion = 1;

    explicit VDXGraphValues(QObject *parent = nullptr);
    VDXGraphValues(const VDXGraphValues &other);
    VDXGraphValues &operator=(VDXGraphValues &other);
    ~VDXGraphValues() override;

    bool operator!=(const VDXGraphValues &other) const;

    double fps() const { return m_fps; }
    void setFps(double fps);
    double min() const { return m_min; }
    void setMin(double v);
    double max() const { return m_max; }
    void setMax(double v);
    // Points at the live list inside this object, so it shows later edits and must not outlive the
    // object.
    const QList<double> *data() const { return &m_samples; }

    Q_INVOKABLE double length() const;
    Q_INVOKABLE double datasize() const { return double(m_samples.size()); }
    Q_INVOKABLE double actual_length() const;
    Q_INVOKABLE int frameFromTime(double secs) const;
    Q_INVOKABLE double timeFromFrame(int frameSeqNo) const;
    Q_INVOKABLE double valueAt(double secs) const;
    Q_INVOKABLE double valueAtPosition(int pos) const;
    Q_INVOKABLE void append(double val);
    Q_INVOKABLE void insert(double val, double secs);
    Q_INVOKABLE void insert(double val, int frameSeqNo);
    Q_INVOKABLE bool deleteInterval(double fromSecs, double toSecs);
    Q_INVOKABLE bool deleteIntervalOpenRight(double fromSecs, double toSecs);
    Q_INVOKABLE bool restoreIntervalOpenRight(double fromSecs, double toSecs);
    Q_INVOKABLE double computeAverage(double fromSecs, double toSecs, bool includeLast = true) const;
    Q_INVOKABLE double computeStd(double fromSecs, double toSecs, bool includeLast = true) const;
    Q_INVOKABLE double computeMin(double fromSecs, double toSecs) const;
    Q_INVOKABLE double computeMax(double fromSecs, double toSecs) const;
    Q_INVOKABLE double computeMaxTime(double fromSecs, double toSecs) const;
    Q_INVOKABLE double computeArea(double fromSecs, double toSecs, double zero = 0) const;
    Q_INVOKABLE int countValidData(double fromSecs, double toSecs, bool includeLast = true) const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE void resize(int numberOfValues);
    Q_INVOKABLE void resizeWithDuration(double length);
    Q_INVOKABLE int trimToEnd(int numberOfValues);
    Q_INVOKABLE int trimToEndWithDuration(double length);
    Q_INVOKABLE double getFirstValidValue() const;
    Q_INVOKABLE void removeInvalidValuesFromTheBeggining();
    Q_INVOKABLE void removeInvalidValuesFromTheEnd();
    // Compare with isValid() rather than with this value directly, as the class itself does.
    Q_INVOKABLE static double nullValue();
    Q_INVOKABLE static bool isValid(double value);
    Q_INVOKABLE void copyFrom(VDXGraphValues *other);
    Q_INVOKABLE void copyFromInterval(VDXGraphValues *other, double toSecs, double durationSecs);
    Q_INVOKABLE VDXGraphValues *clone() const;

signals:
    void updated();
    void fpsChanged();
    // Sent when a valid value enters a series that had none, before the updated() of the same
    // edit. It can come again after clear().
    void firstValueInserted(double val);
    // This signal and maxChanged() come from the setters; range changes caused by samples are
    // covered by updated().
    void minChanged();
    void maxChanged();

protected:
    void recomputeMinMax();

private:
    friend VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &, const VDXGraphValues &);
    friend VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &, VDXGraphValues &);

    // Inclusive on both ends; first may exceed last, which stands for an empty range.
    struct Range
    {
        qsizetype first;
        qsizetype last;
    };
    Range closedRange(double fromSecs, double toSecs, int lastOffset) const;
    bool deleteRange(qsizetype first, qsizetype endExclusive);
    void takeIn(double val);

    double m_fps = 25.0;
    QList<double> m_samples;
    // Original values by frame index, filled by the delete methods and emptied by clear(). They
    // are neither copied nor streamed.
    QMap<int, double> m_deletedValues;
    // Set by the constructors, since the empty state needs m_min above m_max.
    double m_min;
    double m_max;
};

VDX_COMMON_EXPORT QDataStream &operator<<(QDataStream &out, const VDXGraphValues &v);
VDX_COMMON_EXPORT QDataStream &operator>>(QDataStream &in, VDXGraphValues &v);
