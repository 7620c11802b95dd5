/*
 * Holds what the probe drivers share: the current image, the queue of delivered frames, and the
 * answers for operations a driver does not offer. A driver pushes frames in from its own thread
 * and the consumer empties the queue in one go; both sides meet under the waiting lock, while the
 * current image has a lock of its own. Frames that had to be let go are counted and reported with
 * the next frame that is kept. The remaining methods change nothing: they refuse, or answer with a
 * fixed neutral value.
 */
#include "acquisition/probe.h"

#include "acquisition/frameclock.h"

#include <QtCore/QMutexLocker>

Probe::Probe(QObject *parent) : QObject(parent) {}

Probe::~Probe() = default;

// The deep copy is made before the lock is released; returning the member itself would share its
// pixels with the driver's image.
QImage Probe::getCurrentImage()
{
    QMutexLocker locker(&m_imageLock);
    return m_image.copy();
}

// Losses counted since the last queued frame stay in m_lostSinceLast, so they are told with the
// first frame of a later call.
std::vector<Probe::DeliveredFrame> Probe::takeDeliveredFrames()
{
    QMutexLocker locker(&m_waitingLock);
    std::vector<DeliveredFrame> frames(std::make_move_iterator(m_waiting.begin()),
                                       std::make_move_iterator(m_waiting.end()));
    // The moved-from entries must go before the lock is released, and the byte count with them, or
    // the limits would be checked against frames already handed out.
    m_waiting.clear();
    m_waitingBytes = 0;
    return frames;
}

void Probe::frameDelivered(const QImage &frame)
{
    frameDelivered(frame, vdx::frameclock::nowMs());
}

// Queues the frame with the losses counted so far, then drops from the front until both limits
// hold. A null frame is ignored and not counted as lost.
void Probe::frameDelivered(const QImage &frame, double arrivalMs)
{
    if (frame.isNull())
        return;
    QMutexLocker locker(&m_waitingLock);
    m_waiting.push_back({frame, arrivalMs, m_lostSinceLast});
    m_lostSinceLast = 0;
    m_waitingBytes += frame.sizeInBytes();
    // The newest frame stays even if it alone exceeds the byte limit. With 1920x1080 frames of 4
    // bytes a pixel, 16 take 132,710,400 bytes and fit into 134,217,728; the 17th pushes the
    // oldest out.
    while (m_waiting.size() > 1 && (m_waiting.size() > kMaxWaitingFrames || m_waitingBytes > kMaxWaitingBytes)) {
        const DeliveredFrame &oldest = m_waiting.front();
        // Taken before pop_front ends the reference. The dropped frame's own count moves on with
        // it: if it carried 2, the next frame's count grows by 3, so no loss is forgotten.
        const int lost = oldest.lostBefore + 1;
        m_waitingBytes -= oldest.image.sizeInBytes();
        m_waiting.pop_front();
        m_waiting.front().lostBefore += lost;
    }
}

void Probe::frameLost()
{
    QMutexLocker locker(&m_waitingLock);
    ++m_lostSinceLast;
}

unsigned int Probe::videoFps()
{
    return 0;
}

// Stays 0 until a driver fills in m_probeId.
quint16 Probe::getProbeId()
{
    return m_probeId;
}

void Probe::setFocusMode(int mode) {}

int Probe::getFocusSet()
{
    return 0;
}

void Probe::setFocusSet(int set) {}

int Probe::getNumFocusSets()
{
    return 1;
}

int Probe::getMaxActiveFocusPoints()
{
    return 1;
}

int Probe::getNumActiveFocusPoints()
{
    return 1;
}

// The upper bound comes from a virtual call, so a driver that overrides only the maximum gets its
// own limit. With the default of 1, the values 0 and 1 pass and 2 is refused.
bool Probe::setNumActiveFocusPoints(int n)
{
    return n >= 0 && n <= getMaxActiveFocusPoints();
}

int Probe::getNumTgcPoints()
{
    return 1;
}

int Probe::getTgcValue(int iPoint)
{
    return 1;
}

int Probe::getTgcPointDepth(int iPoint)
{
    return 1;
}

bool Probe::setTgcValue(int iPoint, int value)
{
    return false;
}

// The one range default here that fills in its arguments and answers true.
bool Probe::getTgcRange(int &min, int &max, int &step)
{
    min = 0;
    max = 100;
    step = 1;
    return true;
}

int Probe::getZeroOfYScale()
{
    return 0;
}

bool Probe::isCFMEnabled()
{
    return false;
}

bool Probe::enableCFM(bool bEnable)
{
    return false;
}

// Like the other refused ranges below, this leaves the arguments unwritten, so a caller has to
// initialise them, as ProbeManager::range does with zeros.
bool Probe::getCfmPowerRange(int &min, int &max, int &step)
{
    return false;
}

int Probe::getCfmPowerValue()
{
    return 0;
}

bool Probe::setCfmPowerValue(int val)
{
    return false;
}

bool Probe::getCfmGainRange(int &min, int &max, int &step)
{
    return false;
}

int Probe::getCfmGainValue()
{
    return 0;
}

bool Probe::setCfmGainValue(int val)
{
    return false;
}

void Probe::setBPWDMode() {}

void Probe::setBMode() {}

bool Probe::isPWMode()
{
    return false;
}

bool Probe::changePwLinePosition(int delta)
{
    return false;
}

bool Probe::changeSamleVolumePosition(int delta)
{
    return false;
}

bool Probe::changeSampleVolumeSize(int delta)
{
    return false;
}

// Leaves all three arguments as they were and has no result to tell so; the caller's starting
// values are what it gets back.
void Probe::getLineSelectorPosition(int &x, int &y, int &size) {}

bool Probe::presetLineSelectorPosition(int x, int y, int size)
{
    return false;
}

bool Probe::setPwGain(int value)
{
    return false;
}

int Probe::getPwGain()
{
    return 0;
}

bool Probe::getPwGainRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setPwPrf(double value)
{
    return false;
}

double Probe::getPwPrf()
{
    return 0.0;
}

bool Probe::getPwPrfRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setPwDynamicValue(int value)
{
    return false;
}

int Probe::getPwDynamicValue()
{
    return 0;
}

bool Probe::getPwDynamicRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setBaseline(int value)
{
    return false;
}

int Probe::getBaseline()
{
    return 0;
}

bool Probe::getBaselineRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setSweepSpeed(int value)
{
    return false;
}

int Probe::getSweepSpeed()
{
    return 0;
}

// An empty list means there are no values to choose from.
QList<int> Probe::getSweepSpeedValues()
{
    return {};
}

bool Probe::setPwAngle(int value)
{
    return false;
}

int Probe::getPwAngle()
{
    return 0;
}

QList<int> Probe::getPwAngleValues()
{
    return {};
}

bool Probe::setCorrectionAngle(int value)
{
    return false;
}

int Probe::getCorrectionAngle()
{
    return 0;
}

bool Probe::getCorrectionAngleRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setInvertState(bool value)
{
    return false;
}

bool Probe::getInvertState()
{
    return false;
}

bool Probe::setLinesDensity(QString value)
{
    return false;
}

QString Probe::getLinesDensity()
{
    return QString();
}

QList<QString> Probe::getLinesDensityValues()
{
    return {};
}

bool Probe::setViewArea(int value)
{
    return false;
}

int Probe::getViewArea()
{
    return 0;
}

QList<int> Probe::getViewAreaValues()
{
    return {};
}

bool Probe::setImageEnhancement(int value)
{
    return false;
}

int Probe::getImageEnhancement()
{
    return 0;
}

QList<int> Probe::getImageEnhancementValues()
{
    return {};
}

bool Probe::setImageEnhancementEnabled(bool value)
{
    return false;
}

bool Probe::getImageEnhancementEnabled()
{
    return false;
}

bool Probe::setSpeckleReduction(QString value)
{
    return false;
}

QString Probe::getSpeckleReduction()
{
    return QString();
}

QList<QString> Probe::getSpeckleReductionValues()
{
    return {};
}

bool Probe::setSpeckleReductionEnabled(bool value)
{
    return false;
}

bool Probe::getSpeckleReductionEnabled()
{
    return false;
}

bool Probe::setRejection(int value)
{
    return false;
}

int Probe::getRejection()
{
    return 0;
}

bool Probe::getRejectionRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setWallFilter(int value)
{
    return false;
}

int Probe::getWallFilter()
{
    return 0;
}

bool Probe::getWallFilterRange(int &min, int &max, int &step)
{
    return false;
}

bool Probe::setScaleValue(int value)
{
    return false;
}

int Probe::getScaleValue()
{
    return 0;
}

QList<int> Probe::getScaleValues()
{
    return {};
}

bool Probe::setSoundVolume(int value)
{
    return false;
}

int Probe::getSoundVolume()
{
    return 0;
}

bool Probe::getSoundVolumeRange(int &min, int &max, int &step)
{
    return false;
}
