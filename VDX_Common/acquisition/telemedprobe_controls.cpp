#include "acquisition/telemedprobe.h"
#include "acquisition/telemedprobe_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

using namespace telemed;

namespace {

enum class Kind { Value, Focus, Tgc, Gate, Geometry, LineGeometry };

struct ControlEntry
{
    const IID *iid;
    LONG mode;
    Kind kind;
};

// In the order initialize obtains them, matching TelemedProbe::Control.
const ControlEntry kControls[] = {
    {&ids::Depth, 1, Kind::Value},
    {&ids::ViewArea, 1, Kind::Value},
    {&ids::SteeringAngle, 1, Kind::Value},
    {&ids::LineDensity, 1, Kind::Value},
    {&ids::Focus, 1, Kind::Focus},
    {&ids::Gain, 1, Kind::Value},
    {&ids::DynamicRange, 1, Kind::Value},
    {&ids::Power, 1, Kind::Value},
    {&ids::Frequency, 1, Kind::Value},
    {&ids::ImageEnhancement, 1, Kind::Value},
    {&ids::SpeckleReduction, 1, Kind::Value},
    {&ids::Rejection, 1, Kind::Value},
    {&ids::Tgc, 1, Kind::Tgc},
    {&ids::ImageGeometry, 1, Kind::Geometry},
    {&ids::LineGeometry, 1, Kind::LineGeometry},
    {&ids::FrameAveraging, 1, Kind::Value},
    {&ids::Gate, 4, Kind::Gate},
    {&ids::Gain, 4, Kind::Value},
    {&ids::Prf, 4, Kind::Value},
    {&ids::SweepSpeed, 4, Kind::Value},
    {&ids::Baseline, 4, Kind::Value},
    {&ids::LineSelector, 4, Kind::Value},
    {&ids::CorrectionAngle, 4, Kind::Value},
    {&ids::Invert, 4, Kind::Value},
    {&ids::WallFilter, 4, Kind::Value},
    {&ids::Scale, 4, Kind::Value},
    {&ids::SoundVolume, 4, Kind::Value},
    {&ids::DynamicRange, 4, Kind::Value},
    {&ids::PwAngle, 4, Kind::Value},
};

template<class I>
IDispatch *queryControl(IUnknown *unknown, const IID &iid)
{
    if (!unknown)
        return nullptr;
    void *out = nullptr;
    const HRESULT hr = unknown->QueryInterface(iid, &out);
    unknown->Release();
    return SUCCEEDED(hr) && out ? static_cast<IDispatch *>(static_cast<I *>(out)) : nullptr;
}

} // namespace

QList<int> collectionValues(IUsgCollection *list)
{
    QList<int> values;
    if (!list)
        return values;
    LONG count = 0;
    list->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        VARIANT item;
        VariantInit(&item);
        if (SUCCEEDED(list->Item(i, &item)))
            values.append(item.lVal);
        VariantClear(&item);
    }
    list->Release();
    return values;
}

bool writeRange(const QList<int> &values, int &min, int &max, int &step)
{
    if (values.size() < 2)
        return false;
    min = values.first();
    max = values.last();
    step = values.at(1) - values.at(0);
    return true;
}

void TelemedProbe::obtainControls()
{
    static_assert(sizeof(kControls) / sizeof(kControls[0]) == ControlCount);
    for (int i = 0; i < ControlCount; ++i) {
        const ControlEntry &entry = kControls[i];
        IUnknown *unknown = nullptr;
        m_dataView->GetControlObj(*entry.iid, entry.mode, 0, &unknown);
        IDispatch *c = nullptr;
        switch (entry.kind) {
        case Kind::Value: c = queryControl<IUsgValueControl>(unknown, *entry.iid); break;
        case Kind::Focus: c = queryControl<IUsgFocus>(unknown, *entry.iid); break;
        case Kind::Tgc: c = queryControl<IUsgTgc>(unknown, *entry.iid); break;
        case Kind::Gate: c = queryControl<IUsgGate>(unknown, *entry.iid); break;
        case Kind::Geometry: c = queryControl<IUsgImageGeometry>(unknown, *entry.iid); break;
        case Kind::LineGeometry: c = queryControl<IUsgLineGeometry>(unknown, *entry.iid); break;
        }
        m_controls[i] = c;
        if (!c)
            continue;
        switch (Control(i)) {
        case LineDensity: value(LineDensity)->put_Current(16); break;
        case BGain: value(BGain)->put_Current(100); break;
        case PwGain: value(PwGain)->put_Current(100); break;
        case Focus: setUpFocus(); break;
        case Tgc: {
            LONG n = 0;
            control<IUsgTgc>(Tgc)->get_Count(&n);
            m_tgcPointCount = n;
            qDebug() << "Num TGC points = " << m_tgcPointCount;
            break;
        }
        default: break;
        }
    }
}

void TelemedProbe::setUpFocus()
{
    auto *focus = control<IUsgFocus>(Focus);
    m_focusMode = 1;
    m_focusSet = 0;
    m_focusPointIndex = 0;
    focus->SetFocusSet(m_focusMode, m_focusSet);
    LONG zones = 0;
    focus->GetFocalZonesCount(m_focusMode, m_focusSet, &zones);
    m_focusState = QList<int>(qMax(0, int(zones)), 0);
    if (!m_focusState.isEmpty())
        m_focusState[0] = 1;
    QList<LONG> state(m_focusState.begin(), m_focusState.end());
    focus->SetFocusState(m_focusMode, m_focusSet, LONG(state.size()), state.constData());
}

IUsgValueControl *TelemedProbe::value(Control c) const
{
    return control<IUsgValueControl>(c);
}

int TelemedProbe::currentOf(Control c, int missing) const
{
    auto *v = value(c);
    if (!v)
        return missing;
    LONG current = missing;
    v->get_Current(&current);
    return current;
}

QList<int> TelemedProbe::valueList(IUsgValueControl *control)
{
    if (!control)
        return {};
    IUsgCollection *list = nullptr;
    if (FAILED(control->get_Values(&list)))
        return {};
    return collectionValues(list);
}

QList<int> TelemedProbe::valuesOf(Control c) const
{
    return valueList(value(c));
}

bool TelemedProbe::rangeOf(Control c, int &min, int &max, int &step, bool shortListFails) const
{
    auto *v = value(c);
    if (!v)
        return false;
    IUsgCollection *list = nullptr;
    if (FAILED(v->get_Values(&list)) || !list)
        return false;
    const bool written = writeRange(collectionValues(list), min, max, step);
    return written || !shortListFails;
}

bool TelemedProbe::setValueOf(Control c, int val)
{
    auto *v = value(c);
    if (!v)
        return false;
    LONG current = 0;
    v->get_Current(&current);
    if (current == val)
        return false;
    v->put_Current(val);
    return true;
}

QString TelemedProbe::lineDensityName(int code)
{
    if (code >= 1000)
        code -= 1000;
    switch (code) {
    case 8: return QStringLiteral("Low");
    case 14: return QStringLiteral("Medium fast");
    case 16: return QStringLiteral("Medium");
    case 22: return QStringLiteral("Standard fast");
    case 24: return QStringLiteral("Standard");
    case 32: return QStringLiteral("High");
    default: return QStringLiteral("Unknown");
    }
}

int TelemedProbe::lineDensityCode(const QString &text)
{
    for (int code : {8, 14, 16, 22, 24, 32})
        if (lineDensityName(code) == text)
            return code;
    return -1;
}

namespace {
const char *const kSpeckleFamilies[] = {"Clear View", "Pure View", "GPU-based Neat View", "CPU-based Neat View",
                                        "Quick View"};
}

QString TelemedProbe::speckleReductionName(int code)
{
    const int family = code / 100;
    const int n = code % 100;
    if (code < 1 || family > 4 || n < 1 || n > 16)
        return QStringLiteral("Unknown");
    return QLatin1String(kSpeckleFamilies[family]) + QLatin1Char(' ') + QString::number(n);
}

int TelemedProbe::speckleReductionCode(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(Clear View|Pure View|GPU-based Neat View|CPU-based Neat View|Quick View) (\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const int n = m.captured(2).toInt(&ok);
    if (!ok || n < 1 || n > 16)
        return -1;
    for (int f = 0; f < 5; ++f)
        if (m.captured(1) == QLatin1String(kSpeckleFamilies[f]))
            return f * 100 + n;
    return -1;
}

// Uniform parameters.

bool TelemedProbe::getPowerRange(int &min, int &max, int &step)
{
    return rangeOf(Power, min, max, step, true);
}
bool TelemedProbe::getGainRange(int &min, int &max, int &step)
{
    min = 0;
    max = 100;
    step = 1;
    qDebug() << "gain values:" << valuesOf(BGain);
    return rangeOf(BGain, min, max, step, true);
}
bool TelemedProbe::getDepthRange(int &min, int &max, int &step)
{
    qDebug() << "depth values:" << valuesOf(Depth);
    return rangeOf(Depth, min, max, step, true);
}
bool TelemedProbe::getAngleRange(int &min, int &max, int &step)
{
    return rangeOf(SteeringAngle, min, max, step, true);
}
QList<int> TelemedProbe::getDepthValues()
{
    return valuesOf(Depth);
}
QList<int> TelemedProbe::getPowerValues()
{
    return valuesOf(Power);
}
QList<int> TelemedProbe::getGainValues()
{
    return valuesOf(BGain);
}
QList<int> TelemedProbe::getDynamicValues()
{
    return valuesOf(BDynamicRange);
}
QList<int> TelemedProbe::getFrequencyValues()
{
    return valuesOf(Frequency);
}
QList<int> TelemedProbe::getFrameAveragingValues()
{
    return valuesOf(FrameAveraging);
}
int TelemedProbe::getPowerValue()
{
    return currentOf(Power, 0);
}
int TelemedProbe::getGainValue()
{
    return currentOf(BGain, -1);
}
int TelemedProbe::getDepthValue()
{
    return currentOf(Depth, -1);
}
int TelemedProbe::getDynamicValue()
{
    return currentOf(BDynamicRange, -1);
}
int TelemedProbe::getFrequencyValue()
{
    return currentOf(Frequency, -1);
}
int TelemedProbe::getFrameAveragingValue()
{
    return currentOf(FrameAveraging, -1);
}
int TelemedProbe::getAngleValue()
{
    return currentOf(SteeringAngle, -1);
}
bool TelemedProbe::setPowerValue(int val)
{
    return setValueOf(Power, val);
}
bool TelemedProbe::setGainValue(int val)
{
    return setValueOf(BGain, val);
}
bool TelemedProbe::setDynamicValue(int val)
{
    return setValueOf(BDynamicRange, val);
}
bool TelemedProbe::setFrequencyValue(int val)
{
    return setValueOf(Frequency, val);
}
bool TelemedProbe::setFrameAveragingValue(int val)
{
    return setValueOf(FrameAveraging, val);
}
bool TelemedProbe::hasCFM()
{
    return false;
}

bool TelemedProbe::setDepthValue(int val)
{
    if (!isScanOn() || !setValueOf(Depth, val))
        return false;
    // The SDK needs a moment before the new geometry can be read.
    QThread::msleep(500);
    emit depthChanged();
    emit calibrationChanged();
    return true;
}

bool TelemedProbe::setAngleValue(int val)
{
    if (!setValueOf(SteeringAngle, val))
        return false;
    restartFrameRate();
    return true;
}

bool TelemedProbe::setViewArea(int val)
{
    if (!setValueOf(ViewArea, val))
        return false;
    restartFrameRate();
    return true;
}
int TelemedProbe::getViewArea()
{
    return currentOf(ViewArea, -1);
}
QList<int> TelemedProbe::getViewAreaValues()
{
    return valuesOf(ViewArea);
}

QString TelemedProbe::getLinesDensity()
{
    return value(LineDensity) ? lineDensityName(currentOf(LineDensity, -1)) : QString();
}

QList<QString> TelemedProbe::getLinesDensityValues()
{
    QList<QString> names;
    for (int code : valuesOf(LineDensity))
        names.append(lineDensityName(code));
    return names;
}

bool TelemedProbe::setLinesDensity(QString text)
{
    // A text outside the table is refused: nothing reaches the SDK.
    const int code = lineDensityCode(text);
    if (code < 0 || !setValueOf(LineDensity, code))
        return false;
    restartFrameRate();
    return true;
}

int TelemedProbe::getImageEnhancement()
{
    return currentOf(ImageEnhancement, -1);
}
QList<int> TelemedProbe::getImageEnhancementValues()
{
    return valuesOf(ImageEnhancement);
}
bool TelemedProbe::setImageEnhancement(int val)
{
    return setValueOf(ImageEnhancement, val);
}

bool TelemedProbe::getImageEnhancementEnabled()
{
    auto *v = value(ImageEnhancement);
    LONG on = 1;
    if (v)
        v->get_Enabled(&on);
    return on != 0;
}

bool TelemedProbe::setImageEnhancementEnabled(bool on)
{
    auto *v = value(ImageEnhancement);
    if (getImageEnhancementEnabled() == on)
        return false;
    if (v)
        v->put_Enabled(on ? 1 : 0);
    return true;
}

QString TelemedProbe::getSpeckleReduction()
{
    return value(SpeckleReduction) ? speckleReductionName(currentOf(SpeckleReduction, -1)) : QString();
}

QList<QString> TelemedProbe::getSpeckleReductionValues()
{
    QList<QString> names;
    for (int code : valuesOf(SpeckleReduction))
        names.append(speckleReductionName(code));
    return names;
}

bool TelemedProbe::setSpeckleReduction(QString text)
{
    const int code = speckleReductionCode(text);
    return code >= 0 && setValueOf(SpeckleReduction, code);
}

bool TelemedProbe::getSpeckleReductionEnabled()
{
    auto *v = value(SpeckleReduction);
    LONG on = 1;
    if (v)
        v->get_Enabled(&on);
    return on != 0;
}

bool TelemedProbe::setSpeckleReductionEnabled(bool on)
{
    auto *v = value(SpeckleReduction);
    if (getSpeckleReductionEnabled() == on)
        return false;
    if (v)
        v->put_Enabled(on ? 1 : 0);
    return true;
}

int TelemedProbe::getRejection()
{
    return currentOf(Rejection, -1);
}
bool TelemedProbe::getRejectionRange(int &min, int &max, int &step)
{
    return rangeOf(Rejection, min, max, step, false);
}
bool TelemedProbe::setRejection(int val)
{
    return setValueOf(Rejection, val);
}

// PW Doppler.

bool TelemedProbe::setPwGain(int val)
{
    return setValueOf(PwGain, val);
}
int TelemedProbe::getPwGain()
{
    return currentOf(PwGain, -1);
}
bool TelemedProbe::getPwGainRange(int &min, int &max, int &step)
{
    return rangeOf(PwGain, min, max, step, true);
}

double TelemedProbe::getPwPrf()
{
    return value(Prf) ? double(currentOf(Prf, -1)) : -1.0;
}

bool TelemedProbe::setPwPrf(double val)
{
    auto *v = value(Prf);
    if (!v || val == getPwPrf())
        return false;
    v->put_Current(LONG(val));
    return true;
}

bool TelemedProbe::getPwPrfRange(int &min, int &max, int &step)
{
    return rangeOf(Prf, min, max, step, false);
}
bool TelemedProbe::setPwDynamicValue(int val)
{
    return setValueOf(PwDynamicRange, val);
}
int TelemedProbe::getPwDynamicValue()
{
    return currentOf(PwDynamicRange, -1);
}
bool TelemedProbe::getPwDynamicRange(int &min, int &max, int &step)
{
    return rangeOf(PwDynamicRange, min, max, step, false);
}
bool TelemedProbe::setBaseline(int val)
{
    return setValueOf(Baseline, val);
}
int TelemedProbe::getBaseline()
{
    return currentOf(Baseline, -1);
}
bool TelemedProbe::getBaselineRange(int &min, int &max, int &step)
{
    return rangeOf(Baseline, min, max, step, false);
}

bool TelemedProbe::setSweepSpeed(int val)
{
    return setValueOf(SweepSpeed, val * 100);
}

int TelemedProbe::getSweepSpeed()
{
    const int v = currentOf(SweepSpeed, -1);
    return value(SweepSpeed) ? v / 100 : v;
}

QList<int> TelemedProbe::getSweepSpeedValues()
{
    QList<int> values = valuesOf(SweepSpeed);
    for (int &v : values)
        v /= 100;
    return values;
}

bool TelemedProbe::setPwAngle(int val)
{
    return setValueOf(PwAngle, val);
}
int TelemedProbe::getPwAngle()
{
    return currentOf(PwAngle, -1);
}
QList<int> TelemedProbe::getPwAngleValues()
{
    return valuesOf(PwAngle);
}
bool TelemedProbe::setCorrectionAngle(int val)
{
    return setValueOf(CorrectionAngle, val);
}
int TelemedProbe::getCorrectionAngle()
{
    return currentOf(CorrectionAngle, -1);
}
bool TelemedProbe::getCorrectionAngleRange(int &min, int &max, int &step)
{
    return rangeOf(CorrectionAngle, min, max, step, false);
}

bool TelemedProbe::getInvertState()
{
    return value(Invert) && currentOf(Invert, 0) != 0;
}

bool TelemedProbe::setInvertState(bool on)
{
    auto *v = value(Invert);
    if (!v || getInvertState() == on)
        return false;
    v->put_Current(on ? 1 : 0);
    return true;
}

bool TelemedProbe::setWallFilter(int val)
{
    return setValueOf(WallFilter, val);
}
int TelemedProbe::getWallFilter()
{
    return currentOf(WallFilter, -1);
}
bool TelemedProbe::getWallFilterRange(int &min, int &max, int &step)
{
    return rangeOf(WallFilter, min, max, step, false);
}
bool TelemedProbe::setScaleValue(int val)
{
    return setValueOf(Scale, val);
}
int TelemedProbe::getScaleValue()
{
    return currentOf(Scale, -1);
}
QList<int> TelemedProbe::getScaleValues()
{
    return valuesOf(Scale);
}
bool TelemedProbe::setSoundVolume(int val)
{
    return setValueOf(SoundVolume, val);
}
int TelemedProbe::getSoundVolume()
{
    return currentOf(SoundVolume, -1);
}
bool TelemedProbe::getSoundVolumeRange(int &min, int &max, int &step)
{
    return rangeOf(SoundVolume, min, max, step, false);
}
