// The Interson driver's readings and settings. A setter refused by the probe
// leaves every index as it was, so that what the driver reports is what the
// probe runs with.

#include "acquisition/intersonprobe.h"

#include "interson/interson.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <cmath>

namespace {

// Gives the probe time to come to rest between a freeze and the next scan.
constexpr int kPauseMs = 200;

// The last index of `value` in `values`, or -1.
int lastIndexOf(const QList<int> &values, int value)
{
    return static_cast<int>(values.lastIndexOf(value));
}

// Describes a list by its ends and the gap between its first two entries. For 10, 20, 40, 80, 120,
// 160, 200 that is 10, 200 and step 10, so the step does not hold for an uneven list. An empty
// list gives three zeros and a single entry gives step 0.
void firstLastStep(const QList<int> &values, int &min, int &max, int &step)
{
    min = values.isEmpty() ? 0 : values.first();
    max = values.isEmpty() ? 0 : values.last();
    step = values.size() > 1 ? values.at(1) - values.at(0) : 0;
}

} // namespace

// Asks the probe on each call and cuts the fraction off; 0 before initialize().
unsigned int IntersonProbe::videoFps()
{
    return m_hw ? static_cast<unsigned int>(m_hw->GetProbeFrameRate()) : 0u;
}

QString IntersonProbe::getProbeName()
{
    return QStringLiteral("INTERSON");
}

QString IntersonProbe::getProbeVersion()
{
    // Uses a temporary SDK object, so the version can be read with no probe attached.
    return QString::fromStdString(interson::IntersonClass().Version());
}

// Empty before initialize(), since frame rate, serial number and FPGA version are read from the
// hardware.
QString IntersonProbe::getProbeInfos()
{
    if (!m_hw)
        return QString();
    return QStringLiteral("Probe name: ") + m_probeModel + QStringLiteral("\nFrame rate: ")
           + QString::number(m_hw->GetProbeFrameRate()) + QStringLiteral("\nSerial number: ")
           + QString::fromStdString(m_hw->GetProbeSerialNumber()) + QStringLiteral("\nFPGA Version: ")
           + QString::fromStdString(m_hw->ReadFPGAVersion());
}

QString IntersonProbe::getProbeModel()
{
    return m_probeModel;
}

// The probe is found over USB by initialize(), so address and port have no use here.
void IntersonProbe::connectProbe(QString, QString) {}

// Scale of the current converter geometry, which changes with each rebuild; callers read it anew
// rather than keep it.
double IntersonProbe::mmPerPixel()
{
    return m_container->GetMmPerPixel();
}

// Divides by the scale: at 0.25 mm per pixel, 10 mm becomes 40 pixels. A scale near zero, as
// before the converter is set up, is taken as 1 to avoid dividing by it.
void IntersonProbe::toPixel(double x, double y, double &px, double &py)
{
    double m = mmPerPixel();
    if (m < 0.00001)
        m = 1.0;
    px = x / m;
    py = y / m;
}

// A multiplication needs no guard against zero. With a scale of 0 it gives 0, so it undoes
// toPixel() only once there is a real scale.
void IntersonProbe::toMM(double x, double y, double &mx, double &my)
{
    const double m = mmPerPixel();
    mx = x * m;
    my = y * m;
}

// Gives 20, 50 and step 10. The outputs are filled although the result is false.
bool IntersonProbe::getPowerRange(int &min, int &max, int &step)
{
    firstLastStep(m_powerValues, min, max, step);
    return false;
}

bool IntersonProbe::getGainRange(int &min, int &max, int &step)
{
    // One short of the lowest signed byte, which keeps the range symmetric around 0 and matches
    // the clamp in setGainValue().
    min = -127;
    max = 127;
    step = m_gainStep;
    return false;
}

bool IntersonProbe::getDepthRange(int &min, int &max, int &step)
{
    firstLastStep(m_depthValues, min, max, step);
    return false;
}

bool IntersonProbe::getAngleRange(int &min, int &max, int &step)
{
    min = -30;
    max = 30;
    step = 1;
    return true;
}

QList<int> IntersonProbe::getDepthValues()
{
    return m_depthValues;
}

QList<int> IntersonProbe::getPowerValues()
{
    return m_powerValues;
}

// Gain has no fixed list; getGainRange() gives its bounds.
QList<int> IntersonProbe::getGainValues()
{
    return {};
}

QList<int> IntersonProbe::getDynamicValues()
{
    return m_dynamicValues;
}

QList<int> IntersonProbe::getFrequencyValues()
{
    return m_frequencies;
}

// What is offered, not what is enforced: setFrameAveragingValue() passes its number on unchecked,
// and enableCFM() sets 0.
QList<int> IntersonProbe::getFrameAveragingValues()
{
    return {1, 2, 3, 4, 5, 6, 7};
}

QStringList IntersonProbe::getFocusValues()
{
    QStringList out;
    for (int v : std::as_const(m_focusValues))
        out << QString::number(v);
    return out;
}

QStringList IntersonProbe::getImageResolutions()
{
    return m_resolutions;
}

int IntersonProbe::getPowerValue()
{
    // at() needs a valid index, which holds because setPowerValue() stores only positions it found
    // in the list.
    return m_powerValues.at(m_powerIdx);
}

int IntersonProbe::getGainValue()
{
    return m_gain;
}

int IntersonProbe::getDepthValue()
{
    // Gives -1 while the depth list is still empty.
    return m_depthValues.value(m_depthIdx, -1);
}

int IntersonProbe::getDynamicValue()
{
    return m_dynamicValues.value(m_dynamicIdx, -1);
}

int IntersonProbe::getFrequencyValue()
{
    // Gives -1 until initialize() has read the frequencies, or if the probe lists too few of them.
    return m_frequencies.value(m_frequencyIdx, -1);
}

int IntersonProbe::getFocusPointIndex()
{
    return m_focusIdx;
}

int IntersonProbe::getFrameAveragingValue()
{
    return m_container->GetFrameAvg();
}

int IntersonProbe::getAngleValue()
{
    return m_steeringAngle;
}

int IntersonProbe::getImageResolutionIdx()
{
    return m_resolutionIdx;
}

// Height of the image in millimetres: 0.25 mm per pixel over 512 rows is 128 mm. It can differ
// from the depth that was asked for.
double IntersonProbe::getRealDepthValue()
{
    return mmPerPixel() * m_scanHeights.at(m_resolutionIdx);
}

double IntersonProbe::getRealCalibrationValue()
{
    // Guarded like toPixel: no converter geometry yet reads as 1 px/mm, not
    // an infinite calibration.
    const double m = mmPerPixel();
    // Pixels per millimetre: a scale of 0.25 gives 4.
    return 1.0 / (m < 0.00001 ? 1.0 : m);
}

int IntersonProbe::getNumFocusPoints()
{
    return static_cast<int>(m_focusValues.size());
}

// Gives the focus as a fraction of the image height. A focus value of 40 at 0.25 mm per pixel is
// row 160, and 160 of 512 rows is 0.3125. Start and end equal the focus point, so the zone has no
// length. An index outside the list gives a default-constructed result.
FocalZoneInfo IntersonProbe::getFocalZoneInfo(int iZone)
{
    FocalZoneInfo info;
    if (iZone < 0 || iZone >= m_focusValues.size())
        return info;
    double m = mmPerPixel();
    if (m < 0.00001)
        m = 1.0;
    const float at = static_cast<float>(m_focusValues.at(iZone) / m / m_scanHeights.at(m_resolutionIdx));
    info.focusPoint = info.start = info.end = at;
    return info;
}

int IntersonProbe::getNumTgcPoints()
{
    return m_container->getNumTgcPoints();
}

// Maps the SDK's -127 to 127 onto 0 to 100: 0 becomes 127 / 254 * 100 = 50. The fraction is cut
// off.
int IntersonProbe::getTgcValue(int iPoint)
{
    return static_cast<int>(
        std::trunc((static_cast<float>(m_container->getTgcValue(iPoint)) + 127.0f) / 254.0f * 100.0f));
}

// The SDK gives the point's position in pixels; the scale turns it into whole millimetres.
int IntersonProbe::getTgcPointDepth(int iPoint)
{
    return static_cast<int>(std::trunc(mmPerPixel() * m_container->getTgcPointPosition(iPoint)));
}

// The reverse of getTgcValue(): 75 becomes 190.5 - 127 = 63.5, cut to 63. Reading that back gives
// 74, because both directions cut the fraction.
bool IntersonProbe::setTgcValue(int iPoint, int value)
{
    const float sdk = std::trunc(static_cast<float>(value) * 254.0f / 100.0f - 127.0f);
    // Clamped while still a float, since narrowing first could overflow the signed byte: 120 gives
    // 177, which is stored as 127.
    m_container->setTgcValue(iPoint, static_cast<qint8>(std::clamp(sdk, -127.0f, 127.0f)));
    return true;
}

bool IntersonProbe::getTgcRange(int &min, int &max, int &step)
{
    min = 0;
    max = 100;
    step = 3;
    return true;
}

// Accepts only values from the list. The SDK call takes both voltage levels at once, so the
// present colour-flow level is sent along. A refusal puts the old index back.
bool IntersonProbe::setPowerValue(int val)
{
    const int idx = lastIndexOf(m_powerValues, val);
    if (idx < 0 || !m_hw)
        return false;
    const int before = m_powerIdx;
    m_powerIdx = idx;
    if (!m_hw->SendHighVoltage(static_cast<quint8>(val), static_cast<quint8>(m_cfmPowerValues.at(m_cfmPowerIdx)))) {
        qDebug() << "Could not set the high voltage.";
        m_powerIdx = before;
        return false;
    }
    return true;
}

bool IntersonProbe::setGainValue(int val)
{
    // Clamped before the comparison: asking for 200 when the gain is already 127 changes nothing
    // and returns false.
    const qint8 gain = static_cast<qint8>(std::clamp(val, -127, 127));
    if (gain == m_gain || !m_hw)
        return false;
    const qint8 before = m_gain;
    m_gain = gain;
    if (!m_hw->SendGain(gain)) {
        m_gain = before;
        return false;
    }
    return true;
}

// The depth must be accepted by the probe and also be in the list for this model. Asking for the
// current depth returns false.
bool IntersonProbe::setDepthValue(int val)
{
    if (!m_hw)
        return false;
    if (m_hw->ValidDepth(val) != val) {
        qDebug() << "Invalid requested depth for probe.";
        return false;
    }
    const int idx = lastIndexOf(m_depthValues, val);
    if (idx < 0 || idx == m_depthIdx)
        return false;
    qDebug() << "depth changed";
    // Stored before the rebuild, which reads the depth through this index.
    m_depthIdx = idx;
    rebuildAll();
    // Depth affects both the frame rate and the scale of the image, so all three signals follow.
    emit videoFpsChanged();
    emit depthChanged();
    emit calibrationChanged();
    return true;
}

bool IntersonProbe::setDynamicValue(int val)
{
    const int idx = lastIndexOf(m_dynamicValues, val);
    if (idx < 0 || idx == m_dynamicIdx || !m_hw)
        return false;
    qDebug() << "dynamic changed";
    const int before = m_dynamicIdx;
    m_dynamicIdx = idx;
    if (!m_hw->SendDynamic(static_cast<quint8>(val))) {
        qDebug() << "Could not set dynamic gain.";
        m_dynamicIdx = before;
        return false;
    }
    return true;
}

// Frequency, focus and angle share one SDK call, so the two unchanged ones are sent again. The
// image geometry stays the same and no rebuild is needed.
bool IntersonProbe::setFrequencyValue(int val)
{
    const int idx = lastIndexOf(m_frequencies, val);
    if (idx < 0 || idx == m_frequencyIdx || !m_hw)
        return false;
    const quint8 before = m_frequencyIdx;
    m_frequencyIdx = static_cast<quint8>(idx);
    if (!m_hw->SetFrequencyAndFocus(m_frequencyIdx, m_focusIdx, m_steeringAngle)) {
        qDebug() << "Could not set the frequency.";
        m_frequencyIdx = before;
        return false;
    }
    return true;
}

// Takes a position in the focus list, not a focus value, unlike the setters that look their value
// up.
bool IntersonProbe::setFocusPointIndex(int val)
{
    if (val < 0 || val >= m_focusValues.size() || val == m_focusIdx || !m_hw)
        return false;
    qDebug() << "focus point index changed";
    const quint8 before = m_focusIdx;
    m_focusIdx = static_cast<quint8>(val);
    if (!m_hw->SetFrequencyAndFocus(m_frequencyIdx, m_focusIdx, m_steeringAngle)) {
        qDebug() << "Could not set the focus.";
        m_focusIdx = before;
        return false;
    }
    return true;
}

bool IntersonProbe::setFrameAveragingValue(int val)
{
    m_container->SetFrameAvg(val);
    return true;
}

// The angle is not compared with getAngleRange(), so callers keep within -30 to 30 themselves.
bool IntersonProbe::setAngleValue(int val)
{
    if (val == m_steeringAngle || !m_hw)
        return false;
    qDebug() << "steering angle changed";
    const int before = m_steeringAngle;
    m_steeringAngle = val;
    if (!m_hw->SetFrequencyAndFocus(m_frequencyIdx, m_focusIdx, m_steeringAngle)) {
        qDebug() << "Could not set the focus.";
        m_steeringAngle = before;
        return false;
    }
    // The converter is set up with the angle too, so the image geometry has to follow the beam.
    rebuildAll();
    return true;
}

// Changes only the image size and with it the scale; the frame rate is not signalled here, unlike
// after a depth change.
bool IntersonProbe::setImageResolution(int idx)
{
    if (idx < 0 || idx >= m_resolutions.size() || idx == m_resolutionIdx || !m_hw)
        return false;
    m_resolutionIdx = idx;
    rebuildAll();
    emit depthChanged();
    emit calibrationChanged();
    return true;
}

int IntersonProbe::getZeroOfYScale()
{
    return m_container->GetZeroOfYScale();
}

bool IntersonProbe::hasCFM()
{
    return true;
}

bool IntersonProbe::isCFMEnabled()
{
    // Asks the container, which also decides the mode in startThreadScan().
    return m_container->isCFMEnabled();
}

// Switches averaging, compounding and the doubler off in both directions. When colour flow is
// turned off, rebuildAll() puts the doubler back on; averaging stays at 0 until it is set again.
// The flag must be stored before the rebuild, which chooses its settings by it.
bool IntersonProbe::enableCFM(bool bEnable)
{
    if (!m_hw)
        return false;
    m_container->SetFrameAvg(0);
    m_container->SetCompound(false);
    m_container->SetDoubler(false);
    m_cfmEnabled = bEnable;
    m_container->enableCFM(bEnable);
    return rebuildAll();
}

bool IntersonProbe::getCfmPowerRange(int &min, int &max, int &step)
{
    firstLastStep(m_cfmPowerValues, min, max, step);
    return false;
}

int IntersonProbe::getCfmPowerValue()
{
    return m_cfmPowerValues.at(m_cfmPowerIdx);
}

bool IntersonProbe::setCfmPowerValue(int val)
{
    const int idx = lastIndexOf(m_cfmPowerValues, val);
    // The colour-flow level may not exceed the present main level: with power at 30, a request for
    // 35 is refused.
    if (val > m_powerValues.at(m_powerIdx) || idx < 0 || !m_hw)
        return false;
    qDebug().noquote() << "new cfm power value = " << m_cfmPowerValues.at(m_cfmPowerIdx);
    const int before = m_cfmPowerIdx;
    m_cfmPowerIdx = idx;
    if (!m_hw->SendHighVoltage(static_cast<quint8>(m_powerValues.at(m_powerIdx)), static_cast<quint8>(val))) {
        qDebug() << "Could not set the high voltage for CFM.";
        m_cfmPowerIdx = before;
        return false;
    }
    return true;
}

bool IntersonProbe::getCfmGainRange(int &min, int &max, int &step)
{
    min = 0;
    max = 10;
    step = 1;
    return true;
}

int IntersonProbe::getCfmGainValue()
{
    return m_cfmGain;
}

// Clamps to 0 to 10 and returns false if nothing changes. A running scan is paused around the
// change and resumed afterwards. The gain reaches the probe only while colour flow is on;
// otherwise only m_cfmGain records it.
bool IntersonProbe::setCfmGainValue(int val)
{
    const qint8 gain = static_cast<qint8>(std::clamp(val, 0, 10));
    if (gain == m_cfmGain || !m_hw)
        return false;
    m_cfmGain = gain;
    const bool restart = isScanOn();
    if (restart) {
        freeze();
        QThread::msleep(kPauseMs);
    }
    qDebug().noquote() << "new cfm gain value = " << gain;
    if (m_cfmEnabled)
        m_hw->UpdateCfmGain(gain);
    if (restart)
        scan();
    // True when the gain changed, as for every other setter.
    return true;
}
