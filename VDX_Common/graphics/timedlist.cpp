/*
 * Stores one value per video frame and converts between seconds and frame numbers. The list index
 * is the frame number, so operations on times first go through frameFromTime() with the current
 * rate. Gaps are held as invalid variants, which keeps later values at their frames. Streaming
 * writes a marker and a version ahead of the data, and the reader checks both before it touches
 * the list.
 */
#include "timedlist.h"

#include "graphicsmetatypes.h"

#include "streamutil.h"
#include "timebase.h"

#include <QJSValue>

namespace {
// Series are document properties: their reader is bounded.
[[maybe_unused]] const bool kAccepted = (vdx::acceptStoredType(QMetaType::fromType<TimedList>()), true);
} // namespace

TimedList::TimedList(QObject *parent) : QObject(parent) {}

// QObject cannot be copied, so only rate and values are taken over. The copy joins the same
// parent, which will delete it too if it still exists by then.
TimedList::TimedList(const TimedList &other) : QObject(other.parent()), m_fps(other.m_fps), m_values(other.m_values) {}

TimedList &TimedList::operator=(TimedList &other)
{
    copyFrom(&other);
    return *this;
}

TimedList::~TimedList() = default;

bool TimedList::operator!=(const TimedList &other) const
{
    if (!(m_fps == other.m_fps) || m_values.size() != other.m_values.size())
        return true;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        if (m_values[i] != other.m_values[i])
            return true;
    return false;
}

// Values keep their frame numbers, so a new rate moves them in time: frame 50 is at 2 s with 25
// fps and at 1 s with 50 fps.
void TimedList::setFps(double fps)
{
    if (m_fps == fps)
        return;
    m_fps = fps;
    emit fpsChanged();
}

double TimedList::length() const
{
    return vdx::timebase::length(m_values.size(), m_fps);
}
double TimedList::actual_length() const
{
    // Measures from the first frame to the last: 26 values at 25 fps give 1.0 s, where length()
    // gives 1.04 s.
    return vdx::timebase::actualLength(m_values.size(), m_fps);
}
int TimedList::frameFromTime(double secs) const
{
    return vdx::timebase::frameFromTime(secs, m_fps);
}
double TimedList::timeFromFrame(int seqNo) const
{
    return vdx::timebase::timeFromFrame(seqNo, m_fps);
}

QVariant TimedList::at(int i) const
{
    // Outside the list there is no value; answering the missing marker keeps
    // callers from taking a made-up 0 for a measurement.
    if (i < 0 || i >= m_values.size())
        return QVariant();
    return m_values[i];
}

void TimedList::append(QVariant val)
{
    m_values.append(val);
}

void TimedList::insert(QVariant val, double secs)
{
    // Values from QML can arrive wrapped in a QJSValue; unwrapping stores the plain value instead
    // of a script handle.
    if (val.metaType().name() && qstrcmp(val.metaType().name(), "QJSValue") == 0)
        val = val.value<QJSValue>().toVariant();
    insert(val, frameFromTime(secs));
}

// Writing past the end fills the gap with invalid values: with 3 values, frame 5 grows the list to
// 6 and leaves frames 3 and 4 empty. A negative frame is ignored.
void TimedList::insert(QVariant val, int seqNo)
{
    if (seqNo < 0)
        return;
    if (seqNo == m_values.size()) {
        m_values.append(val);
        return;
    }
    if (seqNo > m_values.size())
        resize(seqNo + 1);
    m_values[seqNo] = val;
}

// Blanks the frames instead of removing them, so later values keep their times. The result tells
// whether a value was actually lost.
bool TimedList::deleteInterval(double fromSecs, double toSecs)
{
    const qsizetype first = qMax(0, frameFromTime(fromSecs));
    const qsizetype last = qMin<qsizetype>(frameFromTime(toSecs), m_values.size() - 1);
    if (first >= last)
        return false;
    bool any = false;
    for (qsizetype i = first; i <= last; ++i) {
        // Has to look at the value before the next line overwrites it.
        any = any || m_values[i] != QVariant();
        m_values[i] = QVariant();
    }
    return any;
}

void TimedList::resize(int n)
{
    if (n < 0 || n == m_values.size())
        return;
    m_values.resize(n);
}

void TimedList::resizeWithDuration(double length)
{
    // The extra element makes the end time itself addressable: 1 s at 25 fps needs frames 0 to 25,
    // so 26 values.
    resize(frameFromTime(length) + 1);
}

// Moves each later value one frame earlier, unlike deleteInterval(). A negative argument wraps to
// a huge index and is ignored.
void TimedList::removeAt(uint i)
{
    if (qsizetype(i) < m_values.size())
        m_values.removeAt(i);
}

void TimedList::clear()
{
    m_values.clear();
}

void TimedList::copyFrom(TimedList *other)
{
    if (!other || other == this)
        return;
    m_fps = other->m_fps;
    m_values = other->m_values;
}

void TimedList::copyFromInterval(TimedList *other, double toSecs, double durationSecs)
{
    if (!other || other == this)
        return;
    m_fps = other->m_fps;
    // Rounds as frameFromTime() does, so both ends fall on the same grid: 1 s up to second 2 at 25
    // fps starts at frame 25 and stops at 50. A start before the recording is clamped to 0.
    const qsizetype start = qMax(0L, lroundf(float((toSecs - durationSecs) * m_fps)));
    const qsizetype stop = frameFromTime(toSecs);
    const qsizetype count = other->m_values.size();
    QList<QVariant> values;
    for (qsizetype i = start; i <= qMin(count, stop); ++i)
        values.append(i < count ? other->m_values[i] : QVariant());
    m_values = values;
}

void TimedList::removeInvalidValuesFromTheBeggining()
{
    // Counts first and removes once, so the remaining values shift a single time. If none is
    // valid, the list ends up empty.
    qsizetype k = 0;
    while (k < m_values.size() && m_values[k].isNull())
        ++k;
    m_values.remove(0, k);
}

void TimedList::removeInvalidValuesFromTheEnd()
{
    while (!m_values.isEmpty() && m_values.last().isNull())
        m_values.removeLast();
}

QVariant TimedList::nullValue()
{
    return QVariant();
}
bool TimedList::isValid(QVariant value)
{
    return !value.isNull();
}

QDataStream &operator<<(QDataStream &out, const TimedList &l)
{
    // The reader expects exactly this order; a change of layout needs a new version number.
    out << TimedList::kMagic << TimedList::kVersion << l.m_fps << l.m_values;
    return out;
}

QDataStream &operator>>(QDataStream &in, TimedList &l)
{
    qint32 magic = 0, version = 0;
    in >> magic >> version;
    // On a mismatch the target keeps its contents. A stream that is too short also ends here, and
    // its earlier error status stays, as setStatus() does not replace one.
    if (magic != TimedList::kMagic || version != TimedList::kVersion) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    in >> l.m_fps;
    // Also runs when reading the rate failed: the list is cleared and readList() puts the earlier
    // status back.
    vdx::readList(in, l.m_values);
    return in;
}
