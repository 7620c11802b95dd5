// The per-frame work of the FMD plug-in and the controls the analysis screen
// steers its trackers with. The frame steps and the controls share one
// mutex; what a frame announces is sent after the mutex is released, so a
// receiver connected directly on the frame thread may call the controls.

#include "vdxorlin.h"

#include "configswitch.h"
#include "vdxfmddocumentfmd.h"
#include "vdxfmddocumentgtn.h"

#include "graphics/abstractroi.h"
#include "model/studyentity.h"
#include "services/profilingmanager.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>

namespace {

// Profiling needs the switch and the process's profiling object.
bool profiling()
{
    // The manager is tested first, so the switch is not read without one, and a caller that got
    // true may use profilingManager() without testing it again.
    return profilingManager() && vdx::configSwitchOn(QStringLiteral("ENABLE_PROFILING"));
}

// The map comes in by value, so the insert changes only this copy and not the tracker's own
// results.
QVariantMap withTime(QVariantMap map, double timestamp)
{
    map.insert(QStringLiteral("timestamp"), timestamp);
    return map;
}

// The region of a ROI item, cut to whole pixels; `inLimits` tells whether it
// lies within 40..1100 x 30..500 pixels.
ROI_int itemRoi(const AbstractROI *item, bool &inLimits)
{
    inLimits = false;
    if (!item)
        return ROI_int();
    ROI_int roi;
    // Truncation drops the fraction towards zero, for the corner as for the size: 120.9 becomes
    // 120.
    roi.x = int(std::trunc(item->topLeft().x()));
    roi.y = int(std::trunc(item->topLeft().y()));
    roi.width = int(std::trunc(item->roiWidth()));
    roi.height = int(std::trunc(item->roiHeight()));
    // The limits are inclusive and tested on the truncated size, so a width of 40.9 counts as 40
    // and passes, while 39.9 counts as 39 and fails. The position is not tested. The region is
    // returned either way, so callers must look at `inLimits` before using it.
    inLimits = !(roi.width < 40 || roi.height < 30 || roi.width > 1100 || roi.height > 500);
    return roi;
}

// Both review drawings look their points up here, by the time of the frame on show and not by a
// running frame count.
QVariantList pointsAt(const TimedList &list, double timestamp)
{
    return list.at(list.frameFromTime(timestamp)).toList();
}

} // namespace

void VDXOrlin::releaseLastFrame()
{
    // Without the lock the stored frame could be dropped while a frame step on another thread
    // still reads it.
    QMutexLocker lock(&m_mutex);
    VDXPluginInterface::releaseLastFrame();
}

void VDXOrlin::onFrameReceived(const cv::Mat &img, double timestamp, bool bValid)
{
    // Local to this call: the steps fill it under the lock, and announce() sends it from here once
    // the lock is gone.
    Announcements out;
    bool review = false;
    {
        QMutexLocker lock(&m_mutex);
        // This points at the caller's image, so it holds only while this block runs. The live
        // drawing methods write through it.
        m_overlayTarget = &img;
        // Must come before the steps below, which read `lastFrame` and not `img`. An invalid frame
        // goes through them as well, so that old results are cleared and the clearing is
        // announced.
        storeLastFrame(img, timestamp, bValid);
        if (!bValid)
            qDebug() << "Unable to convert frame";
        // Decided once, under the lock: in review neither tracker runs, and the stored points of
        // the document are drawn instead.
        review = currentReviewDocId() != -1;
        if (!review) {
            diameterProcess(out);
            dopplerProcess(out);
        }
        // Cleared before the lock is released, so that no later drawing reaches an image the
        // caller may have given up.
        m_overlayTarget = nullptr;
    }
    if (review) {
        // Drawn into this call's own frame, not through the member another
        // thread's frame may have replaced meanwhile.
        drawDiameterReviewDocument(img, timestamp);
        drawDopplerReviewDocument(img, timestamp);
    }
    announce(out);
}

// Must be called without the mutex. Changes of threshold and zero line go out before the results
// measured with them, and since those two signals carry no value, a receiver can read it back
// through dopplerThreshold() and dopplerZeroLine().
void VDXOrlin::announce(const Announcements &out)
{
    if (out.diameter)
        emit diameterReady(out.diameterMap);
    if (out.thresholdChanged)
        emit dopplerThresholdChanged();
    if (out.zeroLineChanged)
        emit dopplerZeroLineChanged();
    if (out.doppler)
        emit dopplerReady(out.dopplerMap);
}

void VDXOrlin::diameterProcess(Announcements &out)
{
    const double timestamp = lastFrame.timestamp();
    // Set before the validity test, so an invalid frame is announced too, with cleared results and
    // its own timestamp.
    out.diameter = true;
    if (!lastFrame.isValid()) {
        m_diameter.clearResults();
        out.diameterMap = withTime(m_diameter.resultsMap(), timestamp);
        return;
    }
    // Asked once per frame, so that clearing the clock and reading it stay a pair even if the
    // switch changes in between.
    const bool timed = profiling();
    if (timed)
        profilingManager()->clearDeltaTime();
    if (m_autoRoiPending) {
        // Three rounds on the same image: each restarts the tracker, measures, and centres the
        // region on what it found, so the next round starts from a better place. The results
        // announced below are those of the third measurement, made before the last recentring.
        for (int i = 0; i < 3; ++i) {
            m_diameter.reinit();
            m_diameter.process(lastFrame.image);
            m_diameter.recenterRoi();
        }
        if (AbstractROI *item = m_diameterRoiItem.data()) {
            // Moved on the item's own thread, after this frame: the move makes
            // the screen set the region again, which takes the mutex.
            QPointF position = item->roiPosition();
            // Only the height on the screen changes; x stays as the item has it. The position is
            // the middle of the region: y 100 with height 60 gives 130.
            position.setY(m_diameter.roi().y + m_diameter.roi().height / 2);
            // The queued call runs after this method has returned, so it holds its own copy of the
            // position and a pointer that turns null if the item is deleted first.
            QPointer<AbstractROI> target(item);
            QMetaObject::invokeMethod(
                item,
                [target, position]() {
                    if (target)
                        target->setRoiPosition(position);
                },
                Qt::QueuedConnection);
        }
        // An invalid frame returns before this point, so a request stays pending until the first
        // valid frame and is then served once.
        m_autoRoiPending = false;
    } else {
        m_diameter.process(lastFrame.image);
    }
    if (timed)
        profilingManager()->setProfileData0(double(profilingManager()->getDeltaTime()));
    out.diameterMap = withTime(m_diameter.resultsMap(), timestamp);
    drawDiameter();
}

void VDXOrlin::dopplerProcess(Announcements &out)
{
    const double timestamp = lastFrame.timestamp();
    out.doppler = true;
    if (!lastFrame.isValid()) {
        m_doppler.clearResults();
        out.dopplerMap = withTime(m_doppler.resultsMap(), timestamp);
        return;
    }
    // An estimate is made only while no zero line is set, so a line placed by hand is not
    // overwritten by the next frame.
    if (!m_doppler.isZeroLineSet() && m_enableDoppler) {
        // The values before the estimate are kept so that a change is announced only when the
        // estimate really moved something.
        const int threshold = m_doppler.threshold();
        const float zeroLine = m_doppler.zeroLinePosition();
        m_doppler.estimateThreshold(lastFrame.image);
        out.thresholdChanged = m_doppler.threshold() != threshold;
        out.zeroLineChanged = m_doppler.zeroLinePosition() != zeroLine;
    }
    // A second test and not an `else`: when the estimate above has just set the zero line, the
    // same frame is measured at once.
    if (m_doppler.isZeroLineSet() && m_enableDoppler) {
        const bool timed = profiling();
        if (timed)
            profilingManager()->clearDeltaTime();
        m_doppler.computeDoppler(lastFrame.image);
        if (timed)
            profilingManager()->setProfileData1(double(profilingManager()->getDeltaTime()));
        out.dopplerMap = withTime(m_doppler.resultsMap(), timestamp);
        drawDoppler();
        return;
    }
    // Reached when Doppler is off or still has no zero line. The cleared results are announced as
    // well, so the receiver does not keep values of an earlier frame.
    m_doppler.clearResults();
    out.dopplerMap = withTime(m_doppler.resultsMap(), timestamp);
}

// Shared by live and review drawing, so the wall points look the same in both.
DrawingManager::Type VDXOrlin::wallPointsType() const
{
    return vdx::configSwitchOn(QStringLiteral("TRANSPARENT_OVERLAY")) ? DrawingManager::DiameterTPoints
                                                                      : DrawingManager::DiameterPoints;
}

void VDXOrlin::drawDiameter()
{
    if (!m_overlayTarget)
        return;
    m_drawing.drawOverlay(*m_overlayTarget, wallPointsType(), m_diameter.contour1() + m_diameter.contour2());
}

void VDXOrlin::drawDoppler()
{
    if (!m_overlayTarget)
        return;
    // The same six kinds in the same order as in drawDopplerReviewDocument(); a kind added here
    // belongs there too.
    m_drawing.drawOverlay(*m_overlayTarget, DrawingManager::DopplerPoints, m_doppler.pwdContour());
    m_drawing.drawOverlay(*m_overlayTarget, DrawingManager::DopplerPosPeakPoints, m_doppler.peakPos());
    m_drawing.drawOverlay(*m_overlayTarget, DrawingManager::DopplerNegPeakPoints, m_doppler.peakNeg());
    m_drawing.drawOverlay(*m_overlayTarget, DrawingManager::DopplerEDPeakPoints, m_doppler.peakED());
    m_drawing.drawOverlay(*m_overlayTarget, DrawingManager::ZeroLine, m_doppler.zeroLine());
    m_drawing.drawOverlay(*m_overlayTarget, DrawingManager::UpdateLine, m_doppler.updateLine());
}

// Null without a current study, so callers must test the result.
StudyDocument *VDXOrlin::reviewDocument() const
{
    StudyEntity *study = currentStudy();
    return study ? study->getDocumentFromId(currentReviewDocId()) : nullptr;
}

void VDXOrlin::drawDiameterReviewDocument(const cv::Mat &target, double timestamp)
{
    // Stays empty when there is no document or it is of another type; the empty list is still
    // handed to the drawing.
    QVariantList points;
    StudyDocument *doc = reviewDocument();
    if (doc && doc->getDocumentType() == VDXFMDDocumentFMD::documentType()) {
        if (auto *fmd = qobject_cast<VDXFMDDocumentFMD *>(doc))
            points = pointsAt(fmd->pointsDiameter(), timestamp);
    } else if (doc && doc->getDocumentType() == VDXFMDDocumentGTN::documentType()) {
        if (auto *gtn = qobject_cast<VDXFMDDocumentGTN *>(doc))
            points = pointsAt(gtn->pointsDiameter(), timestamp);
    }
    m_drawing.drawOverlay(target, wallPointsType(), points);
}

void VDXOrlin::drawDopplerReviewDocument(const cv::Mat &target, double timestamp)
{
    // One list for each entry of `types` below, matched by index. They stay empty unless the
    // document was recorded with Doppler enabled.
    QList<QVariantList> lists(6);
    // Points into the document, not to a copy, and is used within this call only.
    const FmdValues *values = nullptr;
    StudyDocument *doc = reviewDocument();
    if (doc && doc->getDocumentType() == VDXFMDDocumentFMD::documentType()) {
        if (auto *fmd = qobject_cast<VDXFMDDocumentFMD *>(doc))
            values = &fmd->values();
    } else if (doc && doc->getDocumentType() == VDXFMDDocumentGTN::documentType()) {
        if (auto *gtn = qobject_cast<VDXFMDDocumentGTN *>(doc))
            values = &gtn->values();
    }
    if (values && values->dopplerEnabled) {
        lists[0] = pointsAt(values->pointsDoppler, timestamp);
        lists[1] = pointsAt(values->posPeakPointsDoppler, timestamp);
        lists[2] = pointsAt(values->negPeakPointsDoppler, timestamp);
        lists[3] = pointsAt(values->edPeakPointsDoppler, timestamp);
        lists[4] = pointsAt(values->zeroLines, timestamp);
        lists[5] = pointsAt(values->updateLines, timestamp);
    }
    const DrawingManager::Type types[] = {DrawingManager::DopplerPoints,
                                          DrawingManager::DopplerPosPeakPoints,
                                          DrawingManager::DopplerNegPeakPoints,
                                          DrawingManager::DopplerEDPeakPoints,
                                          DrawingManager::ZeroLine,
                                          DrawingManager::UpdateLine};
    for (int i = 0; i < 6; ++i)
        m_drawing.drawOverlay(target, types[i], lists[i]);
}

// ---- controls (GUI thread), serialised with the frame steps

void VDXOrlin::diameterReinit()
{
    QMutexLocker lock(&m_mutex);
    m_diameter.reinit();
}

void VDXOrlin::diameterSetRoi(AbstractROI *pROI)
{
    // The item is remembered because the automatic region moves it later and resetProcessing()
    // resets it.
    m_diameterRoiItem = pROI;
    diameterSetAlgoROI(m_diameterRoiItem.data());
}

void VDXOrlin::diameterAutoSetROI(AbstractROI *pROI)
{
    diameterSetRoi(pROI);
    // Locked only now, because diameterSetRoi() takes the same mutex itself. The next valid frame
    // then does the centring.
    QMutexLocker lock(&m_mutex);
    m_autoRoiPending = true;
}

void VDXOrlin::diameterSetAlgoROI(const AbstractROI *pROI)
{
    bool inLimits = false;
    // The item is read before locking, since the mutex is needed only for the tracker.
    const ROI_int roi = itemRoi(pROI, inLimits);
    QMutexLocker lock(&m_mutex);
    // No item, or one outside the limits such as a width of 1200, removes the region instead of
    // keeping the old one. The tracker restarts in both cases.
    if (inLimits)
        m_diameter.setRoi(roi);
    else
        m_diameter.clearRoi();
    m_diameter.reinit();
}

void VDXOrlin::diameterSetCalibration(float calib)
{
    QMutexLocker lock(&m_mutex);
    // A value out of range is stored as 0, not moved to the nearest limit, and the tracker is not
    // restarted.
    if (calib < diameterCalibrationMin() || calib > diameterCalibrationMax()) {
        m_diameter.setCalibration(0);
        return;
    }
    m_diameter.setCalibration(calib);
    m_diameter.reinit();
}

void VDXOrlin::diameterSetMeanBuffer(QVariantList buffer)
{
    QMutexLocker lock(&m_mutex);
    m_diameter.setMeanBuffer(buffer);
    // Done under the same lock as the new mean buffer, so no frame is processed between the two
    // changes.
    m_doppler.clearPeakBuffers();
}

int VDXOrlin::diameterGetMeanBufferLength()
{
    QMutexLocker lock(&m_mutex);
    return m_diameter.meanBufferLength();
}

double VDXOrlin::currentMeanDiameter(VDXGraphValues *istantDiameter, double time)
{
    // Needs no lock, as it works on the caller's graph values and not on `m_diameter`.
    return VDXAlgoDiameterBar::currentMeanDiameter(istantDiameter, time);
}

void VDXOrlin::dopplerReinit()
{
    QMutexLocker lock(&m_mutex);
    // With the zero line gone, dopplerProcess() estimates a new one on the next valid frame,
    // provided Doppler is enabled.
    m_doppler.resetZeroLine();
    m_doppler.clearPeakBuffers();
    m_doppler.restartPwVelocityBuffer();
}

void VDXOrlin::dopplerPwVelocityBufferRestart()
{
    QMutexLocker lock(&m_mutex);
    m_doppler.restartPwVelocityBuffer();
}

void VDXOrlin::dopplerSetRoi(AbstractROI *pROI)
{
    bool inLimits = false;
    const ROI_int roi = itemRoi(pROI, inLimits);
    QMutexLocker lock(&m_mutex);
    if (inLimits)
        m_doppler.setRoi(roi);
    else
        m_doppler.clearRoi();
    // The zero line and the collected peaks belong to the old region, so both go, even when the
    // new region was refused.
    m_doppler.resetZeroLine();
    m_doppler.clearPeakBuffers();
}

void VDXOrlin::dopplerSetCalibration(QPointF calib_xy)
{
    // Both axes must fit, limits included; one bad axis sets both to 0.
    const bool ok = calib_xy.x() >= dopplerCalibrationXMin() && calib_xy.x() <= dopplerCalibrationXMax()
                    && calib_xy.y() >= dopplerCalibrationYMin() && calib_xy.y() <= dopplerCalibrationYMax();
    QMutexLocker lock(&m_mutex);
    m_doppler.setCalibration(ok ? calib_xy : QPointF(0, 0));
}

void VDXOrlin::dopplerMoveDownZeroLine()
{
    {
        QMutexLocker lock(&m_mutex);
        m_doppler.moveZeroLineDown();
        m_doppler.clearPeakBuffers();
    }
    // Sent after each move without comparing positions, unlike in dopplerSetZeroLine().
    emit dopplerZeroLineChanged();
}

void VDXOrlin::dopplerMoveUpZeroLine()
{
    {
        QMutexLocker lock(&m_mutex);
        m_doppler.moveZeroLineUp();
        m_doppler.clearPeakBuffers();
    }
    emit dopplerZeroLineChanged();
}

void VDXOrlin::dopplerSetZeroLine(float zeroline)
{
    {
        QMutexLocker lock(&m_mutex);
        // Setting the same position again keeps the peak buffers and sends nothing, so a receiver
        // that writes the value back starts no endless exchange.
        if (zeroline == m_doppler.zeroLinePosition())
            return;
        m_doppler.setZeroLine(zeroline);
        m_doppler.clearPeakBuffers();
    }
    emit dopplerZeroLineChanged();
}

double VDXOrlin::dopplerZeroLine()
{
    QMutexLocker lock(&m_mutex);
    return m_doppler.zeroLinePosition();
}

int VDXOrlin::dopplerThreshold()
{
    QMutexLocker lock(&m_mutex);
    return m_doppler.threshold();
}

void VDXOrlin::setDopplerThreshold(int threshold)
{
    {
        QMutexLocker lock(&m_mutex);
        const int before = m_doppler.threshold();
        // Compared with what setThreshold() returns, not with the argument, so a request that
        // leaves the threshold as it was stays silent.
        if (m_doppler.setThreshold(threshold) == before)
            return;
        m_doppler.clearPeakBuffers();
    }
    emit dopplerThresholdChanged();
}

void VDXOrlin::setEnableDoppler(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_enableDoppler == on)
            return;
        // Nothing is cleared here: once Doppler is off, the next live frame clears the results in
        // dopplerProcess().
        m_enableDoppler = on;
    }
    emit enableDopplerChanged();
}

void VDXOrlin::dopplerAlgoClear()
{
    QMutexLocker lock(&m_mutex);
    m_doppler.resetZeroLine();
    m_doppler.clearPeakBuffers();
}

void VDXOrlin::dopplerBufferClear()
{
    QMutexLocker lock(&m_mutex);
    m_doppler.clearPeakBuffers();
}

void VDXOrlin::resetProcessing()
{
    {
        QMutexLocker lock(&m_mutex);
        m_diameter.setCalibration(0);
        // Switched off first, so a frame that arrives between the two locked parts does no Doppler
        // measurement.
        m_enableDoppler = false;
    }
    emit enableDopplerChanged();
    // Called without the mutex, because a change of the item can make the screen set the region
    // again, which locks it.
    if (AbstractROI *item = m_diameterRoiItem.data())
        item->reset();
    {
        QMutexLocker lock(&m_mutex);
        m_diameter.clearResults();
        m_doppler.reset();
        m_diameter.reinit();
        m_doppler.resetZeroLine();
        m_doppler.clearPeakBuffers();
    }
    // Last, so that the tracker takes its region from the item as it stands after its reset.
    diameterSetAlgoROI(m_diameterRoiItem.data());
}
