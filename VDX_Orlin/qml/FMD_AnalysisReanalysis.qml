import QtQuick
import ROIs
import VDX_Orlin

// The re-analysis of a saved FMD or GTN document on the FMD analysis screen:
// the document's kind, phase durations, series and lists taken over, the
// video brought to the re-analysis time and held there once it has opened,
// and the regions and calibration lines of that time shown again.
FMD_AnalysisRecording {
    id: reanalysis

    // A re-analysis is started only from its time: a start before the
    // player stands there (the video still opening, the move there still
    // on its way) would be undone by the open's pause on the first frame or
    // by the move itself, or would write over the results before that time.
    property bool reAnalizeSeekPending: false
    property bool reAnalizeSeekAsked: false
    property int reAnalizeSeekTries: 0
    // The mean-diameter graph panel, given by the screen: it draws the
    // document's series again.
    property FMD_Analysis_MeanDiameterPanel meanDiameterPanel: null

    // Re-analysis: the saved document's kind, durations, series and lists
    // are taken over; new results are written over the old ones from
    // `reAnalizeTime` on, and a save overwrites the same document.
    function initReAnalize() {
        const doc = docToReAnalize
        const fmd = doc.getDocumentType() === FMD.documentTypeFMD()
        if (fmd)
            setFmdAnalysis()
        else
            setVasodilatioAnalysis()
        doc.meanDiameterEditing = []
        reAnalizeSeekPending = true
        player.seekToPlayer(reAnalizeTime)
        dopplerEnabled = doc.dopplerEnabled
        const h = intervalHolder
        h.analysisMode = fmd ? "FMD" : "Vasodilation"
        h.values = [doc.baselineDuration, fmd ? doc.ischemiaDuration : 0, doc.vasodilationDuration]
        h.originalValues = [doc.originalBaselineDuration, fmd ? doc.originalIschemiaDuration : 0,
                            doc.originalVasodilationDuration]
        if (h.originalValues[0] === 0 && h.originalValues[1] === 0 && h.originalValues[2] === 0) {
            h.originalValues = h.values.slice()
            doc.originalBaselineDuration = h.values[0]
            doc.originalVasodilationDuration = h.values[2]
            if (fmd)
                doc.originalIschemiaDuration = h.values[1]
        }
        h.values = h.values.slice()
        instantDiameterData = doc.instantDiameter
        const copies = [[meanDiameterData, doc.meanDiameter], [shearPosData, doc.shearPositive],
                        [shearNegData, doc.shearNegative], [velocityPosData, doc.velocityPositive],
                        [velocityNegData, doc.velocityNegative], [velocityMaxData, doc.velocityMax],
                        [velocityMinData, doc.velocityMin], [velocityEdData, doc.velocityEd]]
        for (const c of copies)
            c[0].copyFrom(c[1])
        diameterRects = doc.roisDiameter
        dopplerRects = doc.roisDoppler
        diameterPoints = doc.pointsDiameter
        dopplerPoints = doc.pointsDoppler
        dopplerPosPeakPoints = doc.posPeakPointsDoppler
        dopplerNegPeakPoints = doc.negPeakPointsDoppler
        dopplerEDPeakPoints = doc.edPeakPointsDoppler
        diameterCalibrationLines = doc.calibrationLines
        dopplerX_CalibrationLines = doc.dopplerX_CalibrationLines
        dopplerY_CalibrationLines = doc.dopplerY_CalibrationLines
        zeroLines = doc.zeroLines
        updateLines = doc.updateLines
        meanDiameterPanel.restore()
        reAnalizeTimer.start()
    }

    // The entry of `list` at `frame`, else the nearest earlier one, else the
    // nearest later one; undefined when the list holds none.
    function nearestEntry(list, frame) {
        const size = list.listSize()
        for (let i = Math.min(frame, size - 1); i >= 0; --i) {
            const e = list.at(i)
            if (e !== undefined && e !== null)
                return e
        }
        for (let j = Math.max(frame + 1, 0); j < size; ++j) {
            const e = list.at(j)
            if (e !== undefined && e !== null)
                return e
        }
        return undefined
    }

    function restoreRoi(roi, rect) {
        if (!roi || rect === undefined)
            return
        roi.setRectExt(rect)
        roi.update()
        roi.visible = true
        roi.enabled = true
        roi.state = AbstractROI.NORMAL
    }

    function restoreLine(line, record) {
        if (!line || record === undefined || record === null)
            return
        line.visible = true
        line.logicalLength = record["logicalLength"]
        line.value = record["value"]
        line.setFromPoints(record["p0"], record["p1"])
    }

    function setRoisAndCalibrationLines(time) {
        if (time < diameterRects.actual_length())
            restoreRoi(diameterRoi, nearestEntry(diameterRects, diameterRects.frameFromTime(time)))
        if (time < diameterCalibrationLines.actual_length())
            restoreLine(diameterCalibrationLine,
                        nearestEntry(diameterCalibrationLines, diameterCalibrationLines.frameFromTime(time)))
        if (!dopplerEnabled)
            return
        if (time < dopplerRects.actual_length())
            restoreRoi(dopplerRoi, nearestEntry(dopplerRects, dopplerRects.frameFromTime(time)))
        for (const pair of [[dopplerXCalibrationLine, dopplerX_CalibrationLines],
                            [dopplerYCalibrationLine, dopplerY_CalibrationLines]]) {
            const list = pair[1]
            if (list.listSize() === 0)
                continue
            const frame = time < list.actual_length() ? list.frameFromTime(time) : list.listSize() - 1
            restoreLine(pair[0], nearestEntry(list, frame))
        }
    }

    // Once the open video's last seek has landed, the player is to stand,
    // paused, on the frame of the re-analysis time; the open's own moves
    // (to the first frame, playing on a little before its pause) may have
    // come after ours, so it is sent there again, a few times at most: a
    // time it cannot stand on leaves it where it came.
    // The player is read as it stands now, not as its notices told so far:
    // those of the last seek's frames may still be on their way.
    function checkReAnalizePlace() {
        const kit = player.mediaController
        if (!reAnalizeSeekPending || !reAnalizeSeekAsked || kit.seeking)
            return
        const halfFrame = 0.5 / Math.max(1, kit.videoFps)
        const placed = Math.abs(kit.frameTime - reAnalizeTime) <= halfFrame + 0.0005
        const playing = kit.isPlayingMdk()
        if ((placed && !playing) || reAnalizeSeekTries >= 3) {
            reAnalizeSeekPending = false
            return
        }
        ++reAnalizeSeekTries
        if (playing)
            player.pausePlayer()
        player.seekToPlayer(reAnalizeTime)
    }

    Timer { id: reAnalizeTimer; interval: 0; onTriggered: reanalysis.setRoisAndCalibrationLines(reanalysis.reAnalizeTime) }
}
