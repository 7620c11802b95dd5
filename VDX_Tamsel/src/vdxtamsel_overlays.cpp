// The marks painted into the caller's frame: live from the trackers, in
// review from the stored document.

#include "vdxtamsel.h"

#include "configswitch.h"
#include "graphics/timedlist.h"
#include "model/studyentity.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

namespace {

// A stored entry as a point list: anything that is not a list (an empty
// slot, a missing-value number) paints nothing.
QVariantList pointList(const QVariant &entry)
{
    if (entry.typeId() == QMetaType::QVariantList)
        return entry.toList();
    return {};
}

// The entry of a time-indexed list for a time since the document's start.
QVariant entryAt(const TimedList &list, double t)
{
    // The list turns the time into an index and the index into an entry. The entry's type is not
    // checked here, so callers filter it through pointList() or centreList().
    return list.at(list.frameFromTime(t));
}

QVariantList pointsAt(const TimedList &list, double t)
{
    return pointList(entryAt(list, t));
}

// The stored centre map's values in key order ("point0" far wall, "point1" near wall).
QVariantList centreList(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return {};
    // QMap returns its values sorted by key, so far wall comes before near wall, the same order
    // drawDiameter() passes for live marks.
    return entry.toMap().values();
}

} // namespace

// Limits the live wall marks only. With 2 or more measurements, or with no study, tracking goes on
// and diameterReady is still sent, but no walls are painted. The review path does not ask this.
bool VDXTamsel::wallOverlayAllowed() const
{
    const StudyEntity *study = currentStudy();
    return study && (study->measurements() == 0 || study->measurements() == 1);
}

// Common end of the live and review paths. The lists may be empty, as they are when a review has
// no document, and are still passed on. One switch selects the translucent variant for both walls
// and the centres together, so the three cannot end up in mixed styles.
void VDXTamsel::drawWalls(const QVariantList &li, const QVariantList &ma, const QVariantList &centres)
{
    if (!m_overlayTarget)
        return;
    const bool translucent = vdx::configSwitchOn(QStringLiteral("TRANSPARENT_OVERLAY"));
    m_drawingManager.drawOverlay(
        *m_overlayTarget, translucent ? DrawingManager::DiameterTPointsLI : DrawingManager::DiameterPointsLI, li);
    m_drawingManager.drawOverlay(
        *m_overlayTarget, translucent ? DrawingManager::DiameterTPointsMA : DrawingManager::DiameterPointsMA, ma);
    m_drawingManager.drawOverlay(*m_overlayTarget,
                                 translucent ? DrawingManager::CenterTPoints : DrawingManager::CenterPoints, centres);
}

// Called by imtProcess() with the mutex held, since it reads the tracker directly. It must come
// after the frame was processed or the results cleared, so that the contours belong to the picture
// being painted.
void VDXTamsel::drawDiameter()
{
    if (!wallOverlayAllowed())
        return;
    drawWalls(m_imt.contourLI(), m_imt.contourMA(), {m_imt.fwCentral(), m_imt.nwCentral()});
}

// Called by dopplerProcess() under the mutex, right after the trace was computed. Unlike the
// walls, these marks do not depend on the number of measurements.
void VDXTamsel::drawDoppler()
{
    if (!m_overlayTarget)
        return;
    // The const covers only the matrix header; its pixel data is shared with the caller's frame,
    // so marks drawn through it still reach that picture.
    const cv::Mat &frame = *m_overlayTarget;
    m_drawingManager.drawOverlay(frame, DrawingManager::DopplerPoints, m_doppler.pwdContour());
    m_drawingManager.drawOverlay(frame, DrawingManager::DopplerPosPeakPoints, m_doppler.peakPos());
    m_drawingManager.drawOverlay(frame, DrawingManager::DopplerNegPeakPoints, m_doppler.peakNeg());
    m_drawingManager.drawOverlay(frame, DrawingManager::DopplerEDPeakPoints, m_doppler.peakED());
    m_drawingManager.drawOverlay(frame, DrawingManager::ZeroLine, m_doppler.zeroLine());
    m_drawingManager.drawOverlay(frame, DrawingManager::UpdateLine, m_doppler.updateLine());
}

StudyDocument *VDXTamsel::documentUnderReview() const
{
    const int id = currentReviewDocId();
    // Without an opened document the working document stands in, but only while a study is
    // current. Otherwise the id is looked up in the current study. The result may be null, and the
    // callers then paint empty lists.
    if (id == -1)
        return currentStudy() ? m_reviewDoc : nullptr;
    const StudyEntity *study = currentStudy();
    return study ? study->getDocumentFromId(id) : nullptr;
}

void VDXTamsel::drawDiameterReviewDocument()
{
    QVariantList li, ma, centres;
    StudyDocument *doc = documentUnderReview();
    // qobject_cast returns null for a null document as well as for another type, so a missing
    // document falls through both branches and leaves the lists empty.
    if (auto *stiffness = qobject_cast<VDXCarotidDocumentStiffnessAndIMT *>(doc)) {
        // The stored lists count from the document's start: a frame at 12.5 in a document that
        // starts at 10 looks up the entry for 2.5.
        const double t = lastFrameCopy().timestamp() - stiffness->startTime();
        li = pointsAt(*stiffness->pointsDiameterLIPtr(), t);
        ma = pointsAt(*stiffness->pointsDiameterMAPtr(), t);
        centres = centreList(entryAt(*stiffness->centerPointsPtr(), t));
    } else if (const auto *imt = qobject_cast<const VDXCarotidDocumentIMT *>(doc)) {
        // This document type holds a single set of points, so the same marks are painted whatever
        // the frame's time.
        li = imt->pointsDiameterLI();
        ma = imt->pointsDiameterMA();
        centres = {imt->centerPoint0(), imt->centerPoint1()};
    }
    drawWalls(li, ma, centres);
}

void VDXTamsel::drawDopplerReviewDocument()
{
    // Six empty slots, one for each kind of mark. They stay empty when there is no document or it
    // was stored with Doppler off.
    QList<QVariantList> lists(6);
    StudyDocument *doc = documentUnderReview();
    if (auto *stiffness = qobject_cast<VDXCarotidDocumentStiffnessAndIMT *>(doc)) {
        if (stiffness->dopplerEnabled()) {
            const double t = lastFrameCopy().timestamp() - stiffness->startTime();
            // The order ties three arrays together: index i here, in lists and in kTypes must mean
            // the same mark. For example, index 4 is the zero line in all of them, so a new or
            // moved entry has to change in every place.
            const TimedList *const series[6] = {stiffness->pointsDopplerPtr(),
                                                stiffness->posPeakPointsDopplerPtr(),
                                                stiffness->negPeakPointsDopplerPtr(),
                                                stiffness->edPeakPointsDopplerPtr(),
                                                stiffness->zeroLinesPtr(),
                                                stiffness->updateLinesPtr()};
            for (int i = 0; i < 6; ++i)
                lists[i] = pointsAt(*series[i], t);
        }
    } else if (const auto *imt = qobject_cast<const VDXCarotidDocumentIMT *>(doc)) {
        // The assignment replaces the whole list, so it must supply exactly six entries in the
        // order of kTypes; with fewer, the loop at the end would read past the list.
        if (imt->dopplerEnabled())
            lists = {imt->pointsDoppler(),
                     imt->posPeakPointsDoppler(),
                     imt->negPeakPointsDoppler(),
                     imt->edPeakPointsDoppler(),
                     imt->zeroline(),
                     imt->updateline()};
    }
    if (!m_overlayTarget)
        return;
    static const DrawingManager::Type kTypes[6] = {DrawingManager::DopplerPoints,
                                                   DrawingManager::DopplerPosPeakPoints,
                                                   DrawingManager::DopplerNegPeakPoints,
                                                   DrawingManager::DopplerEDPeakPoints,
                                                   DrawingManager::ZeroLine,
                                                   DrawingManager::UpdateLine};
    for (int i = 0; i < 6; ++i)
        m_drawingManager.drawOverlay(*m_overlayTarget, kTypes[i], lists[i]);
}
