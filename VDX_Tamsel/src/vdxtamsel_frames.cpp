// Frame entry, the two tracking steps and the analysis controls.
//
// Every touch of a tracker happens under the frame mutex, from whichever
// thread it comes; a signal decided on inside a locked section is emitted
// after the section ends.

#include "vdxtamsel.h"

#include "configswitch.h"
#include "graphics/abstractroi.h"
#include "model/studyentity.h"
#include "services/profilingmanager.h"

#include <QDebug>
#include <QMetaObject>

#include <cmath>

namespace {

// Both result maps carry the frame's time under this key, including the cleared maps sent when a
// frame gave no result, so a receiver can always place them in time.
const QString kTimestamp = QStringLiteral("timestamp");

} // namespace

// Runs the queued signals in the order they were added, on the calling thread. Call it only with
// m_frameMutex released: the mutex is not recursive, so a directly connected receiver that reads
// so much as dopplerThreshold() would deadlock.
void VDXTamsel::emitAll(const Emits &emits)
{
    for (const auto &e : emits)
        e();
}

// Stores the frame first, then either paints stored marks or runs the two live steps. The order
// matters because both paths read the last frame and paint through m_overlayTarget, which must
// already refer to this picture.
void VDXTamsel::onFrameReceived(const cv::Mat &img, double timestamp, bool bValid)
{
    {
        QMutexLocker lock(&m_frameMutex);
        // The pointer is borrowed from the caller, and the cast lets the marks go into the
        // caller's own picture. The drawing that uses it happens inside this call.
        m_overlayTarget = const_cast<cv::Mat *>(&img);
        storeLastFrame(img, timestamp, bValid);
    }
    // An invalid frame is logged but not dropped, so the code below still runs and live receivers
    // still get their signals.
    if (!bValid)
        qDebug() << "Unable to convert frame";

    // Asked with the mutex free, because isReviewMode() inside it takes the mutex itself.
    if (takesReviewBranch()) {
        drawDiameterReviewDocument();
        drawDopplerReviewDocument();
        return;
    }
    // Each step locks for itself, so a control from another thread may run between the two, and
    // diameterReady is out before the Doppler work starts.
    imtProcess();
    dopplerProcess();
}

void VDXTamsel::releaseLastFrame()
{
    // The base version does the release; holding the mutex keeps the picture from going away in
    // the middle of a tracking step. Callers must not hold the mutex already.
    QMutexLocker lock(&m_frameMutex);
    VDXPluginInterface::releaseLastFrame();
}

QImage VDXTamsel::receivedFrame() const
{
    QMutexLocker lock(&frameLock());
    const cv::Mat &m = lastFrameMat;
    // The image below is built for four bytes per pixel, so an empty matrix or another pixel type
    // gives a null image. That image only borrows the matrix's bytes, which is why it is copied
    // while the lock is still held.
    if (m.empty() || m.type() != CV_8UC4)
        return QImage();
    // BGRA bytes are the little-endian layout of Format_ARGB32.
    return QImage(m.data, m.cols, m.rows, int(m.step), QImage::Format_ARGB32).copy();
}

bool VDXTamsel::takesReviewBranch() const
{
    // An opened document, meaning an id other than -1, wins whatever the review flag says.
    if (currentReviewDocId() != -1)
        return true;
    if (!isReviewMode())
        return false;
    // In review without a study nothing is tracked and nothing is drawn.
    const StudyEntity *study = currentStudy();
    // With the flag set and no document open, a study with 0 measurements shows the stored marks,
    // while one with 1 measurement returns false here and is tracked live.
    return !study || study->measurements() == 0;
}

// Tracks the walls in the last frame, paints them and reports them. The map is filled under the
// lock and emitted after it, so receivers work on their own copy and may call the controls.
void VDXTamsel::imtProcess()
{
    QVariantMap map;
    {
        QMutexLocker lock(&m_frameMutex);
        const double timestamp = lastFrame.timestamp();
        if (lastFrame.isValid()) {
            // The request is served once, by the first valid frame after autoSetDiameterROI();
            // invalid frames leave it pending.
            if (m_autoCenterRequest) {
                QPointF centre(0, 0);
                double rotation = 0;
                m_imt.autoCenterRoi(lastFrame.image, centre, rotation);
                // The item belongs to the GUI thread and its change handlers
                // may call back into the controls: it is moved there, later.
                if (AbstractROI *item = m_diameterRoi.data()) {
                    // The queued call may run after the item has been deleted, so the lambda holds
                    // a guarded pointer and tests it before use.
                    QPointer<AbstractROI> roi(item);
                    QMetaObject::invokeMethod(
                        item,
                        [roi, centre, rotation]() {
                            if (roi) {
                                roi->setRoiPosition(centre);
                                roi->setRoiRotation(rotation);
                            }
                        },
                        Qt::QueuedConnection);
                }
                // Cleared even if the item is gone, so a lost item does not cause a new search on
                // every frame.
                m_autoCenterRequest = false;
            }
            // When tracking fails, the old results are emptied first; otherwise the map and the
            // marks below would show the previous frame's walls as if they belonged to this one.
            if (!m_imt.processFrame(lastFrame.image, timestamp))
                m_imt.clearResults();
            map = m_imt.resultsMap();
            map.insert(kTimestamp, timestamp);
            drawDiameter();
        } else {
            m_imt.clearResults();
            map = m_imt.resultsMap();
            map.insert(kTimestamp, timestamp);
        }
    }
    emit diameterReady(map);
}

void VDXTamsel::dopplerProcess()
{
    QVariantMap map;
    Emits emits;
    {
        QMutexLocker lock(&m_frameMutex);
        bool traced = false;
        if (lastFrame.isValid() && m_dopplerEnabled) {
            // Until a zero line is set, each valid frame is used to estimate it. The old threshold
            // and position are kept so that only real changes are announced, and those signals are
            // queued because the lock is held.
            if (!m_doppler.isZeroLineSet()) {
                const int threshold = m_doppler.threshold();
                const float zeroLine = m_doppler.zeroLinePosition();
                m_doppler.estimateThreshold(lastFrame.image);
                if (m_doppler.threshold() != threshold)
                    emits << [this]() { emit dopplerThresholdChanged(); };
                if (m_doppler.zeroLinePosition() != zeroLine)
                    emits << [this]() { emit dopplerZeroLineChanged(); };
            }
            // Tested again rather than in an else branch, because the estimate may just have set
            // the line; the same frame can then be traced at once.
            if (m_doppler.isZeroLineSet()) {
                if (vdx::configSwitchOn(QStringLiteral("ENABLE_PROFILING")))
                    profilingManager()->clearDeltaTime();
                m_doppler.computeDoppler(lastFrame.image);
                if (vdx::configSwitchOn(QStringLiteral("ENABLE_PROFILING")))
                    profilingManager()->setProfileData1(double(profilingManager()->getDeltaTime()));
                map = m_doppler.resultsMap();
                map.insert(kTimestamp, lastFrame.timestamp());
                drawDoppler();
                traced = true;
            }
        }
        // Reached when Doppler is off, the frame is invalid or no zero line was found. The results
        // are emptied so that no earlier trace is reported for this time.
        if (!traced) {
            m_doppler.clearResults();
            map = m_doppler.resultsMap();
            map.insert(kTimestamp, lastFrame.timestamp());
        }
    }
    // Threshold and zero line changes go out before the results that were computed with them.
    emitAll(emits);
    emit dopplerReady(map);
}

// Works in three stages: take the region item under the lock, reset it unlocked, then lock again
// to reset the trackers. Resetting the item under the lock would deadlock if one of its handlers
// called setDiameterRoi().
void VDXTamsel::resetProcessing()
{
    QPointer<AbstractROI> roi;
    {
        QMutexLocker lock(&m_frameMutex);
        // Zeroed before the item is reset, so a handler that calls setDiameterCalibration() or
        // setFps() meanwhile applies 0 and not the old value.
        m_diameterCalibration = 0;
        roi = m_diameterRoi;
    }
    // The item announces its reset to the screens, which may apply it again.
    if (roi)
        roi->reset();

    Emits emits;
    {
        QMutexLocker lock(&m_frameMutex);
        if (m_imt.setImtThreshold(50)) {
            emits << [this]() { emit imtAlgoThresholdChanged(); };
            applyDiameterRoi();
        }
        emits << [this]() { emit imtAlgoThresholdChanged(); };
        m_imt.restart();
        m_imt.clearResults();
        m_imt.setFps(-1);
        m_imt.setCalibration(0);
        applyDiameterRoi();
        m_doppler.reset();
        m_dopplerEnabled = false;
    }
    emitAll(emits);
}

// Run after a restart or a change of calibration or threshold. The guarded pointer yields null
// once the item has been deleted, so setRoi() can receive null.
void VDXTamsel::applyDiameterRoi()
{
    m_imt.setRoi(m_diameterRoi.data());
}

// Shared by reinitDiameter() and setFps(), which already hold the mutex and would deadlock on a
// locking version. Unlike restartDiameter(), it also hands the remembered calibration back to the
// tracker.
void VDXTamsel::reinitDiameterLocked()
{
    m_imt.restart();
    m_imt.setCalibration(m_diameterCalibration);
    applyDiameterRoi();
}

void VDXTamsel::setDiameterRoi(AbstractROI *pROI)
{
    QMutexLocker lock(&m_frameMutex);
    m_diameterRoi = pROI;
    applyDiameterRoi();
}

void VDXTamsel::setDiameterRoi()
{
    QMutexLocker lock(&m_frameMutex);
    applyDiameterRoi();
}

void VDXTamsel::autoSetDiameterROI(AbstractROI *pROI)
{
    QMutexLocker lock(&m_frameMutex);
    m_diameterRoi = pROI;
    applyDiameterRoi();
    // Only a flag, since centring needs a picture; imtProcess() acts on it. It moves whichever
    // item is set at that moment, even one set later through setDiameterRoi().
    m_autoCenterRequest = true;
}

void VDXTamsel::setDiameterCalibration(float calib)
{
    QMutexLocker lock(&m_frameMutex);
    // Remembered here as well as in the tracker, so that a later reinit or the call without an
    // argument can apply it again.
    m_diameterCalibration = calib;
    m_imt.setCalibration(calib);
    applyDiameterRoi();
}

void VDXTamsel::setDiameterCalibration()
{
    QMutexLocker lock(&m_frameMutex);
    m_imt.setCalibration(m_diameterCalibration);
    applyDiameterRoi();
}

void VDXTamsel::restartDiameter()
{
    QMutexLocker lock(&m_frameMutex);
    m_imt.restart();
    applyDiameterRoi();
}

void VDXTamsel::reinitDiameter()
{
    QMutexLocker lock(&m_frameMutex);
    reinitDiameterLocked();
}

int VDXTamsel::imtThreshold() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_imt.imtThreshold();
}

void VDXTamsel::imtSetAlgoThreshold(int threshold)
{
    bool changed;
    {
        QMutexLocker lock(&m_frameMutex);
        changed = m_imt.setImtThreshold(threshold);
        if (changed)
            applyDiameterRoi();
    }
    if (changed)
        emit imtAlgoThresholdChanged();
}

double VDXTamsel::fps() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_imt.fps();
}

void VDXTamsel::setFps(double fps)
{
    {
        QMutexLocker lock(&m_frameMutex);
        m_imt.setFps(fps);
        // A new rate restarts the tracking, with calibration and region applied again.
        reinitDiameterLocked();
    }
    emit fpsChanged();
}

void VDXTamsel::setStaticAnalysis(bool staticAnalysis)
{
    QMutexLocker lock(&m_frameMutex);
    m_imt.setStaticAnalysis(staticAnalysis);
}

void VDXTamsel::postProcDiameter(VDXGraphValues *unfiltDiameter, VDXGraphValues *diameter, TimedList *puls)
{
    // Held for the whole computation, so frames arriving meanwhile wait for it to finish.
    QMutexLocker lock(&m_frameMutex);
    m_imt.postProcessDiameter(unfiltDiameter, diameter, puls);
}

void VDXTamsel::dopplerSetRoi(AbstractROI *pROI)
{
    QMutexLocker lock(&m_frameMutex);
    bool accepted = false;
    if (pROI) {
        const QPointF topLeft = pROI->topLeft();
        // Sizes are cut to whole pixels before the check: a width of 39.9 becomes 39 and is
        // refused, while 40 by 30 is accepted. Only the size is checked, not the position.
        const ROI_int roi{int(topLeft.x()), int(topLeft.y()), int(pROI->roiWidth()), int(pROI->roiHeight())};
        accepted = roi.width >= dopplerRoiMinWidth() && roi.width <= dopplerRoiMaxWidth()
                   && roi.height >= dopplerRoiMinHeight() && roi.height <= dopplerRoiMaxHeight();
        if (accepted)
            m_doppler.setRoi(roi);
    }
    if (!accepted)
        m_doppler.clearRoi();
    // Done for accepted, refused and null regions alike, so nothing measured in the old region
    // carries over.
    m_doppler.resetZeroLine();
    m_doppler.clearPeakBuffers();
}

void VDXTamsel::dopplerSetCalibration(QPointF calib_xy)
{
    QMutexLocker lock(&m_frameMutex);
    // Both limits are inclusive and both axes must fit: (100, 6) fails on y, above 5.0, and the
    // tracker gets (0, 0) instead of keeping the valid x.
    const bool usable = calib_xy.x() >= dopplerCalibrationXMin() && calib_xy.x() <= dopplerCalibrationXMax()
                        && calib_xy.y() >= dopplerCalibrationYMin() && calib_xy.y() <= dopplerCalibrationYMax();
    m_doppler.setCalibration(usable ? calib_xy : QPointF(0, 0));
}

int VDXTamsel::dopplerThreshold() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_doppler.threshold();
}

void VDXTamsel::dopplerSetThreshold(int threshold)
{
    bool changed;
    {
        QMutexLocker lock(&m_frameMutex);
        const int old = m_doppler.threshold();
        m_doppler.setThreshold(threshold);
        // Compares what the tracker holds before and after, not the argument, so peaks are dropped
        // and the signal is sent only if the stored value moved.
        changed = m_doppler.threshold() != old;
        if (changed)
            m_doppler.clearPeakBuffers();
    }
    if (changed)
        emit dopplerThresholdChanged();
}

double VDXTamsel::dopplerZeroLine() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_doppler.zeroLinePosition();
}

void VDXTamsel::dopplerSetZeroLine(float zeroline)
{
    {
        QMutexLocker lock(&m_frameMutex);
        // An equal value leaves the peak buffers alone and sends no signal, so a screen writing
        // the same position back ends there.
        if (zeroline == m_doppler.zeroLinePosition())
            return;
        m_doppler.setZeroLine(zeroline);
        m_doppler.clearPeakBuffers();
    }
    emit dopplerZeroLineChanged();
}

void VDXTamsel::dopplerMoveUpZeroLine()
{
    {
        QMutexLocker lock(&m_frameMutex);
        m_doppler.moveZeroLineUp();
        m_doppler.clearPeakBuffers();
    }
    emit dopplerZeroLineChanged();
}

void VDXTamsel::dopplerMoveDownZeroLine()
{
    {
        QMutexLocker lock(&m_frameMutex);
        m_doppler.moveZeroLineDown();
        m_doppler.clearPeakBuffers();
    }
    emit dopplerZeroLineChanged();
}

void VDXTamsel::dopplerReinit()
{
    QMutexLocker lock(&m_frameMutex);
    m_doppler.resetZeroLine();
    m_doppler.clearPeakBuffers();
    // This is the difference from dopplerAlgoClear(), which leaves the velocity buffer running.
    m_doppler.restartPwVelocityBuffer();
}

void VDXTamsel::dopplerPwVelocityBufferRestart()
{
    QMutexLocker lock(&m_frameMutex);
    m_doppler.restartPwVelocityBuffer();
}

void VDXTamsel::dopplerAlgoClear()
{
    QMutexLocker lock(&m_frameMutex);
    m_doppler.resetZeroLine();
    m_doppler.clearPeakBuffers();
}

void VDXTamsel::dopplerBufferClear()
{
    QMutexLocker lock(&m_frameMutex);
    m_doppler.clearPeakBuffers();
}

bool VDXTamsel::enableDoppler() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_dopplerEnabled;
}

void VDXTamsel::setEnableDoppler(bool enable)
{
    {
        QMutexLocker lock(&m_frameMutex);
        if (m_dopplerEnabled == enable)
            return;
        // Region and zero line stay in the tracker when Doppler is switched off; the next live
        // frame clears the results in dopplerProcess().
        m_dopplerEnabled = enable;
    }
    emit enableDopplerChanged();
}

bool VDXTamsel::isReviewMode() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_reviewMode;
}

void VDXTamsel::setIsReviewMode(bool review)
{
    {
        QMutexLocker lock(&m_frameMutex);
        if (m_reviewMode == review)
            return;
        m_reviewMode = review;
    }
    emit isReviewModeChanged();
}
