/*
 * Keeps one double per frame together with the running minimum and maximum of the valid ones.
 * Times in seconds become frame indexes through m_fps, and the delete, restore and compute methods
 * clip their interval with closedRange() before they touch samples. New values widen the range
 * through takeIn(), while steps that drop samples rescan with recomputeMinMax(). A range with
 * m_min above m_max means that no valid value has been taken in. Deleted samples are kept by frame
 * index in m_deletedValues, from which restoreIntervalOpenRight() puts them back.
 */
#include "vdxgraphvalues.h"

#include "graphicsmetatypes.h"

#include "streamutil.h"
#include "timebase.h"

#include "model/vdxmodel.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Series are document properties: their reader is bounded.
[[maybe_unused]] const bool kAccepted = (vdx::acceptStoredType(QMetaType::fromType<VDXGraphValues>()), true);
} // namespace

namespace {
// The empty range runs from +kDblMax down to -kDblMax, so the first valid sample replaces both
// bounds through plain qMin and qMax.
constexpr double kDblMax = std::numeric_limits<double>::max();

// A NaN differs from everything, itself included, so a setter given NaN stores it and signals each
// time.
bool differs(double a, double b)
{
    return !(a == b);
}
} // namespace

VDXGraphValues::VDXGraphValues(QObject *parent) : QObject(parent), m_min(kDblMax), m_max(-kDblMax) {}

// The copy gets the same parent as its source and so the same owner. Signal connections and the
// deleted values are not carried over.
VDXGraphValues::VDXGraphValues(const VDXGraphValues &other)
    : QObject(other.parent()), m_fps(other.m_fps), m_samples(other.m_samples), m_min(other.m_min), m_max(other.m_max)
{}

// The argument is not const because copyFrom() takes a plain pointer. The parent stays as it is,
// and self-assignment does nothing.
VDXGraphValues &VDXGraphValues::operator=(VDXGraphValues &other)
{
    copyFrom(&other);
    return *this;
}

VDXGraphValues::~VDXGraphValues() = default;

bool VDXGraphValues::operator!=(const VDXGraphValues &other) const
{
    if (differs(m_fps, other.m_fps) || m_samples.size() != other.m_samples.size())
        return true;
    // Empty lists may hold no buffer at all, which memcmp must not be given.
    if (m_samples.isEmpty())
        return false;
    return std::memcmp(m_samples.constData(), other.m_samples.constData(), size_t(m_samples.size()) * sizeof(double))
           != 0;
}

void VDXGraphValues::setFps(double fps)
{
    if (!differs(m_fps, fps))
        return;
    m_fps = fps;
    emit fpsChanged();
}

void VDXGraphValues::setMin(double v)
{
    if (!differs(m_min, v))
        return;
    m_min = v;
    emit minChanged();
}

void VDXGraphValues::setMax(double v)
{
    if (!differs(m_max, v))
        return;
    m_max = v;
    emit maxChanged();
}

double VDXGraphValues::length() const
{
    return vdx::timebase::length(m_samples.size(), m_fps);
}
double VDXGraphValues::actual_length() const
{
    return vdx::timebase::actualLength(m_samples.size(), m_fps);
}
int VDXGraphValues::frameFromTime(double secs) const
{
    return vdx::timebase::frameFromTime(secs, m_fps);
}
double VDXGraphValues::timeFromFrame(int frameSeqNo) const
{
    return vdx::timebase::timeFromFrame(frameSeqNo, m_fps);
}

double VDXGraphValues::valueAt(double secs) const
{
    return valueAtPosition(frameFromTime(secs));
}

// A position outside the series answers the missing-value marker, so valueAt() may be asked for
// times before the start or past the end.
double VDXGraphValues::valueAtPosition(int pos) const
{
    if (pos < 0 || pos >= m_samples.size())
        return nullValue();
    return m_samples[pos];
}

double VDXGraphValues::nullValue()
{
    return VDXModel::nullValue();
}
bool VDXGraphValues::isValid(double value)
{
    return VDXModel::isValid(value);
}

// Expects a valid value. Emptiness must be tested before the bounds move: on an empty series 5
// sets both bounds to 5 and signals firstValueInserted(5), and a following 3 only lowers m_min to
// 3.
void VDXGraphValues::takeIn(double val)
{
    const bool none = m_min > m_max;
    m_max = qMax(m_max, val);
    m_min = qMin(m_min, val);
    if (none)
        emit firstValueInserted(val);
}

// A missing value still takes up a frame, which keeps later indexes in step with time, but it
// leaves the range alone.
void VDXGraphValues::append(double val)
{
    m_samples.append(val);
    if (isValid(val))
        takeIn(val);
    emit updated();
}

// The type of the second argument picks the overload: insert(1.0, 2) writes frame 2, insert(1.0,
// 2.0) writes the frame at two seconds.
void VDXGraphValues::insert(double val, double secs)
{
    insert(val, frameFromTime(secs));
}

// Overwrites the frame; nothing is shifted.
void VDXGraphValues::insert(double val, int frameSeqNo)
{
    if (frameSeqNo < 0)
        return; // no frame before the first one
    if (frameSeqNo == m_samples.size()) {
        append(val);
        return;
    }
    // The gap is filled with markers. With 3 samples, frame 5 makes the size 6, leaves frames 3
    // and 4 missing and then stores the value; resize() sends an updated() of its own.
    if (frameSeqNo > m_samples.size())
        resize(frameSeqNo + 1);
    const double old = m_samples[frameSeqNo];
    m_samples[frameSeqNo] = val;
    if (isValid(old)) {
        // Overwriting an extreme may narrow the range, which only a rescan can find. In 2, 7, 4,
        // replacing 7 by 3 brings the maximum down to 4. The new value is already stored, so the
        // rescan includes it.
        if (old == m_min || old == m_max)
            recomputeMinMax();
        else if (isValid(val)) {
            m_max = qMax(m_max, val);
            m_min = qMin(m_min, val);
        }
    } else if (isValid(val)) {
        takeIn(val);
    }
    emit updated();
}

// Both ends are inclusive, and first above last means nothing to visit. With 10 samples, frames 2
// to 20 give {2, 9}. The offset is applied before clipping, so -1 drops the end frame only when
// that frame lies inside the series.
VDXGraphValues::Range VDXGraphValues::closedRange(double fromSecs, double toSecs, int lastOffset) const
{
    const qsizetype first = qMax(0, frameFromTime(fromSecs));
    const qsizetype last = qMin<qsizetype>(qsizetype(frameFromTime(toSecs)) + lastOffset, m_samples.size() - 1);
    return {first, last};
}

// Saves each sample before overwriting it with the marker. The result and the signal depend on
// whether a valid value was among them; m_min and m_max are not touched.
bool VDXGraphValues::deleteRange(qsizetype first, qsizetype endExclusive)
{
    bool any = false;
    for (qsizetype i = first; i < endExclusive; ++i) {
        m_deletedValues.insert(int(i), m_samples[i]);
        any = any || isValid(m_samples[i]);
        m_samples[i] = nullValue();
    }
    if (any)
        emit updated();
    return any;
}

bool VDXGraphValues::deleteInterval(double fromSecs, double toSecs)
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    // An interval that falls within a single frame deletes nothing.
    if (r.first >= r.last)
        return false;
    return deleteRange(r.first, r.last + 1);
}

bool VDXGraphValues::deleteIntervalOpenRight(double fromSecs, double toSecs)
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    if (r.first >= r.last)
        return false;
    return deleteRange(r.first, r.last);
}

// Frames without a saved value are skipped. Saved values stay in the map afterwards, so the same
// interval can be restored again after another edit.
bool VDXGraphValues::restoreIntervalOpenRight(double fromSecs, double toSecs)
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    if (r.first >= r.last)
        return false;
    bool changed = false;
    for (qsizetype i = r.first; i < r.last; ++i) {
        const auto it = m_deletedValues.constFind(int(i));
        if (it == m_deletedValues.constEnd())
            continue;
        if (std::memcmp(&m_samples[i], &it.value(), sizeof(double)) != 0)
            changed = true;
        m_samples[i] = it.value();
    }
    if (changed)
        emit updated();
    return changed;
}

// Missing samples count neither in the sum nor in the divisor: 2, missing, 4 gives 6 / 2 = 3.
// Without a valid sample the marker is returned instead of dividing by zero.
double VDXGraphValues::computeAverage(double fromSecs, double toSecs, bool includeLast) const
{
    const Range r = closedRange(fromSecs, toSecs, includeLast ? 0 : -1);
    double sum = 0.0;
    qsizetype n = 0;
    for (qsizetype i = r.first; i <= r.last; ++i)
        if (isValid(m_samples[i])) {
            sum += m_samples[i];
            ++n;
        }
    return n > 0 ? sum / double(n) : nullValue();
}

// Divides by n, not n - 1: samples 2 and 4 have mean 3 and give sqrt(2 / 2) = 1. The range must
// match the one used for the mean, whose validity shows that n is not zero.
double VDXGraphValues::computeStd(double fromSecs, double toSecs, bool includeLast) const
{
    const double mean = computeAverage(fromSecs, toSecs, includeLast);
    if (!isValid(mean))
        return nullValue();
    const Range r = closedRange(fromSecs, toSecs, includeLast ? 0 : -1);
    double sum = 0.0;
    qsizetype n = 0;
    for (qsizetype i = r.first; i <= r.last; ++i)
        if (isValid(m_samples[i])) {
            sum += (m_samples[i] - mean) * (m_samples[i] - mean);
            ++n;
        }
    return std::sqrt(sum / double(n));
}

double VDXGraphValues::computeMin(double fromSecs, double toSecs) const
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    double best = kDblMax;
    bool found = false;
    for (qsizetype i = r.first; i <= r.last; ++i)
        if (isValid(m_samples[i]) && m_samples[i] < best) {
            best = m_samples[i];
            found = true;
        }
    return found ? best : nullValue();
}

double VDXGraphValues::computeMax(double fromSecs, double toSecs) const
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    double best = -kDblMax;
    bool found = false;
    for (qsizetype i = r.first; i <= r.last; ++i)
        if (isValid(m_samples[i]) && m_samples[i] > best) {
            best = m_samples[i];
            found = true;
        }
    return found ? best : nullValue();
}

double VDXGraphValues::computeMaxTime(double fromSecs, double toSecs) const
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    double best = 0.0;
    qsizetype index = r.first;
    for (qsizetype i = r.first; i <= r.last; ++i)
        if (isValid(m_samples[i]) && m_samples[i] > best) {
            best = m_samples[i];
            index = i;
        }
    // Seconds from the start of the series, not from fromSecs: frame 50 at 25 fps gives 2.0.
    return double(index) / m_fps;
}

// Sums one bar per frame, each 1 / m_fps wide. A missing sample repeats the previous height, a
// leading gap counts as zero, and values below `zero` add nothing. At 25 fps with zero = 1, the
// samples 3, missing, 0.5 give (2 + 2 + 0) / 25 = 0.16.
double VDXGraphValues::computeArea(double fromSecs, double toSecs, double zero) const
{
    const Range r = closedRange(fromSecs, toSecs, 0);
    double sum = 0.0;
    double held = 0.0;
    for (qsizetype i = r.first; i <= r.last; ++i) {
        if (isValid(m_samples[i]))
            held = qMax(0.0, m_samples[i] - zero);
        sum += held;
    }
    return sum / m_fps;
}

int VDXGraphValues::countValidData(double fromSecs, double toSecs, bool includeLast) const
{
    const Range r = closedRange(fromSecs, toSecs, includeLast ? 0 : -1);
    int n = 0;
    for (qsizetype i = r.first; i <= r.last; ++i)
        if (isValid(m_samples[i]))
            ++n;
    return n;
}

// The frame rate survives. Saved deletions go too, since their indexes belong to the dropped
// samples.
void VDXGraphValues::clear()
{
    m_samples.clear();
    m_deletedValues.clear();
    m_min = kDblMax;
    m_max = -kDblMax;
    emit updated();
}

void VDXGraphValues::resize(int n)
{
    if (n < 0 || n == m_samples.size())
        return;
    if (n > m_samples.size()) {
        m_samples.resize(n, nullValue());
    } else {
        m_samples.resize(n);
        // A cut may remove an extreme; growing adds only markers and needs no rescan.
        recomputeMinMax();
    }
    emit updated();
}

void VDXGraphValues::resizeWithDuration(double length)
{
    // A frame index is turned into a count: for frame 50 to exist, 51 samples are needed.
    resize(frameFromTime(length) + 1);
}

// Keeps the end of the series in place and pads or cuts at the front. The result is the shift of
// the indexes: going from 10 to 7 samples returns -3, and old frame 9 becomes frame 6. A negative
// n changes nothing and returns 0.
int VDXGraphValues::trimToEnd(int n)
{
    const int old = int(m_samples.size());
    if (n < 0)
        return 0;
    if (n > old) {
        m_samples.insert(0, n - old, nullValue());
        emit updated();
    } else if (n < old) {
        m_samples.remove(0, old - n);
        recomputeMinMax();
        emit updated();
    }
    return n - old;
}

int VDXGraphValues::trimToEndWithDuration(double length)
{
    return trimToEnd(frameFromTime(length));
}

double VDXGraphValues::getFirstValidValue() const
{
    if (m_samples.isEmpty() || m_min > m_max)
        return nullValue();
    for (double v : m_samples)
        if (isValid(v))
            return v;
    return nullValue();
}

void VDXGraphValues::removeInvalidValuesFromTheBeggining()
{
    if (m_samples.isEmpty() || m_max < m_min)
        return;
    qsizetype k = 0;
    // The bound is needed: deletions leave the range standing, so the check above can pass
    // although only markers remain.
    while (k < m_samples.size() && !isValid(m_samples[k]))
        ++k;
    m_samples.remove(0, k);
}

void VDXGraphValues::removeInvalidValuesFromTheEnd()
{
    if (m_samples.isEmpty() || m_max < m_min)
        return;
    while (!m_samples.isEmpty() && !isValid(m_samples.last()))
        m_samples.removeLast();
}

// The sample list is implicitly shared by Qt, so its data is duplicated only once one side changes
// it. updated() is the one signal sent, even when the rate changes.
void VDXGraphValues::copyFrom(VDXGraphValues *other)
{
    if (!other || other == this)
        return;
    m_fps = other->m_fps;
    m_min = other->m_min;
    m_max = other->m_max;
    m_samples = other->m_samples;
    emit updated();
}

// Takes the stretch of durationSecs that ends just before the frame of toSecs. At 25 fps, toSecs 4
// and duration 2 start at frame 50; a start before the series is clipped to 0.
void VDXGraphValues::copyFromInterval(VDXGraphValues *other, double toSecs, double durationSecs)
{
    if (!other || other == this)
        return;
    // Must come first, because the start and frameFromTime() below both count in the source's
    // rate.
    m_fps = other->m_fps;
    m_min = other->m_min;
    m_max = other->m_max;
    const qsizetype start = qMax(0L, lroundf(float((toSecs - durationSecs) * m_fps)));
    const qsizetype stop = qMin<qsizetype>(other->m_samples.size(), frameFromTime(toSecs));
    m_samples = start < stop ? other->m_samples.mid(start, stop - start) : QList<double>();
    recomputeMinMax();
    emit updated();
}

// The clone shares this object's parent; without one, the caller has to delete it.
VDXGraphValues *VDXGraphValues::clone() const
{
    return new VDXGraphValues(*this);
}

// Sends no signal. If no valid sample is left, the bounds stay inverted and the next valid one
// counts as the first again.
void VDXGraphValues::recomputeMinMax()
{
    m_min = kDblMax;
    m_max = -kDblMax;
    for (double v : m_samples)
        if (isValid(v)) {
            m_min = qMin(m_min, v);
            m_max = qMax(m_max, v);
        }
}

// The order here is the stored format and must match the reader. Deleted values are not written.
QDataStream &operator<<(QDataStream &out, const VDXGraphValues &v)
{
    out << VDXGraphValues::kMagic << VDXGraphValues::kVersion << v.m_fps << v.m_min << v.m_max << v.m_samples;
    return out;
}

QDataStream &operator>>(QDataStream &in, VDXGraphValues &v)
{
    qint32 magic = 0, version = 0;
    in >> magic >> version;
    // A foreign or cut-off header marks the stream as corrupt and leaves v unchanged.
    if (magic != VDXGraphValues::kMagic || version != VDXGraphValues::kVersion) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    in >> v.m_fps >> v.m_min >> v.m_max;
    vdx::readList(in, v.m_samples);
    return in;
}
