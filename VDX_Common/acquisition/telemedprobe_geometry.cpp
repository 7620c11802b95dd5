/*
 * Translates focus, TGC, Doppler gate and image geometry between the driver's plain numbers and
 * the SDK's controls. A control is looked up at the time of the call, and where it is absent the
 * methods return a neutral result or leave their outputs alone. The focus methods share the stored
 * mode, set and zone states, so mode and set must be chosen before zones are counted or activated.
 * Gate moves go through moveGate, which checks the range before anything is sent.
 */
#include "acquisition/telemedprobe.h"
#include "acquisition/telemedprobe_p.h"

#include <QtCore/QDebug>

using namespace telemed;

// Focus.

void TelemedProbe::setFocusMode(int mode)
{
    // The mode is remembered only when the control exists, because the other focus calls pass
    // m_focusMode to the SDK.
    if (auto *focus = control<IUsgFocus>(Focus)) {
        m_focusMode = mode;
        focus->put_FocusMode(mode);
    }
}

int TelemedProbe::getFocusSet()
{
    auto *focus = control<IUsgFocus>(Focus);
    if (!focus)
        return 0;
    LONG set = 0;
    // Asks the SDK for the set, whereas setFocusSet compares with the stored m_focusSet.
    focus->GetFocusSet(m_focusMode, &set);
    return set;
}

void TelemedProbe::setFocusSet(int set)
{
    auto *focus = control<IUsgFocus>(Focus);
    if (!focus || set == m_focusSet)
        return;
    qDebug() << "focus set changed";
    m_focusSet = set;
    focus->SetFocusSet(m_focusMode, set);
}

int TelemedProbe::getNumFocusSets()
{
    auto *focus = control<IUsgFocus>(Focus);
    if (!focus)
        return 0;
    LONG n = 0;
    focus->GetFocusSetCount(m_focusMode, &n);
    return n;
}

int TelemedProbe::getNumFocusPoints()
{
    auto *focus = control<IUsgFocus>(Focus);
    if (!focus)
        return 0;
    LONG n = 0;
    focus->GetFocalZonesCount(m_focusMode, m_focusSet, &n);
    return n;
}

int TelemedProbe::getMaxActiveFocusPoints()
{
    // At least one zone stays inactive: 4 zones allow 3 active ones. Without a focus control this
    // is -1, so setNumActiveFocusPoints refuses every count.
    return getNumFocusPoints() - 1;
}

int TelemedProbe::getNumActiveFocusPoints()
{
    // Counts the zones marked in m_focusState, which can be fewer than m_activeFocusPoints when
    // the window runs past the last zone.
    return int(m_focusState.count(1));
}

bool TelemedProbe::setNumActiveFocusPoints(int k)
{
    if (k < 0 || k > getMaxActiveFocusPoints())
        return false;
    // Only stored here; the zones change at the next setFocusPointIndex.
    m_activeFocusPoints = k;
    return true;
}

bool TelemedProbe::setFocusPointIndex(int i)
{
    // The old state is kept to tell whether anything changed. With 5 zones and 2 active, index 1
    // gives 0,1,1,0,0 and index 4 gives 0,0,0,0,1, cut at the end. The index and state are updated
    // even when the method then returns false without calling the SDK.
    const QList<int> before = m_focusState;
    m_focusPointIndex = i;
    for (int &entry : m_focusState)
        entry = 0;
    for (int z = i; z < i + m_activeFocusPoints; ++z)
        if (z >= 0 && z < m_focusState.size())
            m_focusState[z] = 1;
    auto *focus = control<IUsgFocus>(Focus);
    if (m_focusState.isEmpty() || m_focusState == before || !focus)
        return false;
    qDebug() << "focus point index changed";
    QList<LONG> state(m_focusState.begin(), m_focusState.end());
    return SUCCEEDED(focus->SetFocusState(m_focusMode, m_focusSet, LONG(state.size()), state.constData()));
}

int TelemedProbe::getFocusPointIndex()
{
    return m_focusPointIndex;
}

QStringList TelemedProbe::getFocusValues()
{
    QStringList texts;
    auto *focus = control<IUsgFocus>(Focus);
    if (!focus)
        return texts;
    const int n = getNumFocusPoints();
    const int k = m_activeFocusPoints;
    auto depth = [&](int zone) {
        FOCAL_ZONE z;
        focus->GetFocalZone(m_focusMode, m_focusSet, zone, &z);
        return QString::number(z.focalPoint);
    };
    // Bare depths in millimetres: the panel shows the unit beside them.
    if (k == 1) {
        for (int z = 0; z < n; ++z)
            texts.append(depth(z));
    } else {
        // One label per window of k neighbouring zones, from its first depth to its last. Depths
        // 10, 20, 30, 40 with k = 2 give "10-20", "20-30", "30-40", so a label's place is the
        // index setFocusPointIndex expects.
        for (int idx = k - 1; idx < n; ++idx)
            texts.append(depth(idx - k + 1) + QLatin1Char('-') + depth(idx));
    }
    return texts;
}

FocalZoneInfo TelemedProbe::getFocalZoneInfo(int iZone)
{
    FocalZoneInfo info;
    auto *focus = control<IUsgFocus>(Focus);
    auto *geometry = control<IUsgImageGeometry>(BGeometry);
    if (!focus)
        return info;
    FOCAL_ZONE z;
    focus->GetFocalZone(m_focusMode, m_focusSet, iZone, &z);
    const double height = m_bHeight;
    // Turns a depth in millimetres into a fraction of the B image's height, measured at x = 0:
    // pixel row 128 of 512 gives 0.25. Without geometry the row stays 0.
    auto row = [&](float mm) {
        float px = 0, py = 0;
        if (geometry)
            geometry->PhysicalToPixels(0.0f, mm / 1000.0f, &px, &py, 1);
        return float(py / height);
    };
    info.focusPoint = row(z.focalPoint);
    info.start = row(z.start);
    info.end = row(z.end);
    return info;
}

// TGC.

int TelemedProbe::getNumTgcPoints()
{
    return m_tgcPointCount;
}

int TelemedProbe::getTgcValue(int i)
{
    auto *tgc = control<IUsgTgc>(Tgc);
    if (!tgc)
        return 0;
    LONG v = 0;
    tgc->GetValue(i, &v);
    return v;
}

bool TelemedProbe::setTgcValue(int i, int v)
{
    auto *tgc = control<IUsgTgc>(Tgc);
    if (!tgc)
        return false;
    LONG current = 0;
    tgc->GetValue(i, &current);
    // An unchanged value is not sent again, so false can also mean that the point already had it.
    if (current == v)
        return false;
    tgc->SetValue(i, v);
    return true;
}

int TelemedProbe::getTgcPointDepth(int i)
{
    auto *tgc = control<IUsgTgc>(Tgc);
    if (!tgc)
        return 0;
    LONG position = 0, depth = 0;
    // A point's depth takes two steps: its position first, then the depth the SDK assigns to that
    // position.
    tgc->GetPosition(i, &position);
    tgc->PositionToDepth(position, &depth);
    return depth;
}

bool TelemedProbe::getTgcRange(int &min, int &max, int &step)
{
    auto *tgc = control<IUsgTgc>(Tgc);
    if (!tgc)
        return false;
    IUsgCollection *list = nullptr;
    if (FAILED(tgc->get_Values(&list)) || !list)
        return false;
    // collectionValues releases the list, so it must not be released here as well.
    return writeRange(collectionValues(list), min, max, step);
}

// Doppler line and gate.

bool TelemedProbe::changePwLinePosition(int delta)
{
    auto *selector = value(LineSelector);
    if (!selector)
        return false;
    const QList<int> lines = valuesOf(LineSelector);
    const int position = lines.lastIndexOf(currentOf(LineSelector, -1));
    const int target = position + delta;
    // A line not in the list, or a place outside it, moves nothing.
    if (position < 0 || target < 0 || target >= lines.size())
        return false;
    // Equal neighbours need no call to the SDK, yet the move still counts as done.
    if (lines.at(target) != lines.at(position))
        selector->put_Current(lines.at(target));
    return true;
}

// Moves the gate's ends within its range; false (and nothing set) when a
// moved end would leave it or the gate would close.
bool TelemedProbe::moveGate(int startDelta, int endDelta)
{
    auto *gate = control<IUsgGate>(PwGate);
    if (!gate)
        return false;
    LONG start = 0, end = 0;
    gate->GetGate(&start, &end);
    GATE_RANGE range;
    gate->GetGateRange(&range);
    start += startDelta;
    end += endDelta;
    // Checked before SetGate, so both ends move or neither does. In a range of 0 to 100, moving a
    // gate of 40 to 50 by 55 would end at 105 and is refused. As start stays below end, one limit
    // per end is enough.
    if (start < range.minimum || end > range.maximum || start >= end)
        return false;
    gate->SetGate(start, end);
    return true;
}

bool TelemedProbe::changeSamleVolumePosition(int delta)
{
    // Moving both ends by the same amount keeps the gate's length.
    return moveGate(delta, delta);
}

bool TelemedProbe::changeSampleVolumeSize(int delta)
{
    // The start stays fixed; only the far end moves.
    return moveGate(0, delta);
}

void TelemedProbe::getLineSelectorPosition(int &x, int &y, int &size)
{
    auto *gate = control<IUsgGate>(PwGate);
    if (!value(LineSelector) || !gate)
        return;
    LONG start = 0, end = 0;
    gate->GetGate(&start, &end);
    x = currentOf(LineSelector, -1);
    y = start;
    size = end - start;
}

bool TelemedProbe::presetLineSelectorPosition(int x, int y, int size)
{
    int line = 0, start = 0, current = 0;
    getLineSelectorPosition(line, start, current);
    // Each step runs only if the one before succeeded, and earlier moves are not undone. The
    // position step keeps the length, so the size difference still holds: a gate of 40 to 50 with
    // y = 60 and size = 20 goes to 60 to 70, then 60 to 80. The old length must therefore fit at
    // the new start.
    return changePwLinePosition(x - line) && changeSamleVolumePosition(y - start)
           && changeSampleVolumeSize(size - current);
}

// Pixels and physical places.

void TelemedProbe::toPixel(double x, double y, double &px, double &py)
{
    auto *geometry = control<IUsgImageGeometry>(BGeometry);
    if (!geometry)
        return;
    float ox = 0, oy = 0;
    // Millimetres are divided by 1000 for the SDK's physical units; px and py keep their values if
    // there is no geometry.
    geometry->PhysicalToPixels(float(x / 1000), float(y / 1000), &ox, &oy, 1);
    px = ox;
    py = oy;
}

void TelemedProbe::toMM(double x, double y, double &mx, double &my)
{
    auto *geometry = control<IUsgImageGeometry>(BGeometry);
    if (!geometry)
        return;
    float ox = 0, oy = 0;
    geometry->PixelsToPhysical(float(x), float(y), &ox, &oy, 1);
    mx = ox / 1000.0;
    my = oy / 1000.0;
}

double TelemedProbe::getRealDepthValue()
{
    auto *geometry = control<IUsgImageGeometry>(BGeometry);
    if (!geometry)
        return 0.0;
    POINT_F origin, resolution;
    geometry->GetOrigin(1, 0, &origin);
    geometry->GetResolution(0, &resolution);
    // A zero resolution would divide by zero below, so the depth is reported as 0.
    if (resolution.y == 0.0f)
        return 0.0;
    // Rows plus the origin's offset, divided by the pixels per millimetre: 512 rows, an origin of
    // -12 and a resolution of 5000 give 500 * 1000 / 5000 = 100 mm.
    return (m_bHeight + double(origin.y)) * 1000.0 / resolution.y;
}

double TelemedProbe::getRealCalibrationValue()
{
    auto *geometry = control<IUsgImageGeometry>(BGeometry);
    if (!geometry)
        return 0.0;
    POINT_F resolution;
    geometry->GetResolution(0, &resolution);
    // Pixels per millimetre, not truncated to whole pixels.
    return resolution.y / 1000.0;
}
