// The marks painted into the caller's frame: live from the trackers, in
// review from the stored document.

#include "vdxtamsel.h"

#include "configswitch.h"
#include "graphics/timedlist.h"
#include "model/studydocument.h"
#include "model/studyentity.h"

namespace {

// A stored entry as a point list: anything that is not a list (an empty
// slot, a missing-value number) paints nothing.
QVariantList pointList(const QVariant &entry)
{
    if (entry.typeId() == QMetaType::QVariantList)
        return entry.toList();
    return {};
}

TimedList *timedList(const QObject *doc, const char *name)
{
    return doc->property(name).value<TimedList *>();
}

// The entry of a time-indexed list for a time since the document's start.
QVariant entryAt(const QObject *doc, const char *name, double t)
{
    const TimedList *list = timedList(doc, name);
    return list ? list->at(list->frameFromTime(t)) : QVariant();
}

QVariantList pointsAt(const QObject *doc, const char *name, double t)
{
    return pointList(entryAt(doc, name, t));
}

// The stored centre map's values in key order ("point0" far wall, "point1" near wall).
QVariantList centreList(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return {};
    return entry.toMap().values();
}

const QString kStiffnessType = QStringLiteral("StiffnessAndIMT");
const QString kImtType = QStringLiteral("IMT");

} // namespace

bool VDXTamsel::wallOverlayAllowed() const
{
    const StudyEntity *study = currentStudy();
    return study && (study->measurements() == 0 || study->measurements() == 1);
}

void VDXTamsel::drawWalls(const QVariantList &li, const QVariantList &ma, const QVariantList &centres)
{
    if (!m_overlayTarget)
        return;
    const bool translucent = vdx::configSwitchOn(QStringLiteral("TRANSPARENT_OVERLAY"));
    m_drawingManager.drawOverlay(*m_overlayTarget, translucent ? DrawingManager::DiameterTPointsLI
                                                               : DrawingManager::DiameterPointsLI, li);
    m_drawingManager.drawOverlay(*m_overlayTarget, translucent ? DrawingManager::DiameterTPointsMA
                                                               : DrawingManager::DiameterPointsMA, ma);
    m_drawingManager.drawOverlay(*m_overlayTarget, translucent ? DrawingManager::CenterTPoints
                                                               : DrawingManager::CenterPoints, centres);
}

void VDXTamsel::drawDiameter()
{
    if (!wallOverlayAllowed())
        return;
    drawWalls(m_imt.contourLI(), m_imt.contourMA(), {m_imt.fwCentral(), m_imt.nwCentral()});
}

void VDXTamsel::drawDoppler()
{
    if (!m_overlayTarget)
        return;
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
    if (id == -1)
        return currentStudy() ? m_reviewDoc : nullptr;
    const StudyEntity *study = currentStudy();
    return study ? study->getDocumentFromId(id) : nullptr;
}

void VDXTamsel::drawDiameterReviewDocument()
{
    QVariantList li, ma, centres;
    if (const StudyDocument *doc = documentUnderReview()) {
        const QString type = doc->getDocumentType();
        if (type == kStiffnessType) {
            const double t = lastFrameCopy().timestamp() - doc->property("startTime").toDouble();
            li = pointsAt(doc, "pointsDiameterLI", t);
            ma = pointsAt(doc, "pointsDiameterMA", t);
            centres = centreList(entryAt(doc, "centerPoints", t));
        } else if (type == kImtType) {
            li = pointList(doc->property("pointsDiameterLI"));
            ma = pointList(doc->property("pointsDiameterMA"));
            centres = {doc->property("centerPoint0"), doc->property("centerPoint1")};
        }
    }
    drawWalls(li, ma, centres);
}

void VDXTamsel::drawDopplerReviewDocument()
{
    QList<QVariantList> lists(6);
    static const char *const kNames[6] = {"pointsDoppler", "posPeakPointsDoppler", "negPeakPointsDoppler",
                                          "edPeakPointsDoppler", nullptr, nullptr};
    const StudyDocument *doc = documentUnderReview();
    if (doc && doc->property("dopplerEnabled").toBool()) {
        const QString type = doc->getDocumentType();
        if (type == kStiffnessType) {
            const double t = lastFrameCopy().timestamp() - doc->property("startTime").toDouble();
            for (int i = 0; i < 4; ++i)
                lists[i] = pointsAt(doc, kNames[i], t);
            lists[4] = pointsAt(doc, "zeroLines", t);
            lists[5] = pointsAt(doc, "updateLines", t);
        } else if (type == kImtType) {
            for (int i = 0; i < 4; ++i)
                lists[i] = pointList(doc->property(kNames[i]));
            lists[4] = pointList(doc->property("zeroline"));
            lists[5] = pointList(doc->property("updateline"));
        }
    }
    if (!m_overlayTarget)
        return;
    static const DrawingManager::Type kTypes[6] = {
        DrawingManager::DopplerPoints,        DrawingManager::DopplerPosPeakPoints, DrawingManager::DopplerNegPeakPoints,
        DrawingManager::DopplerEDPeakPoints,  DrawingManager::ZeroLine,             DrawingManager::UpdateLine};
    for (int i = 0; i < 6; ++i)
        m_drawingManager.drawOverlay(*m_overlayTarget, kTypes[i], lists[i]);
}
