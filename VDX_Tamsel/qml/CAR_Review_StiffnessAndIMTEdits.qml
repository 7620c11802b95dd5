import QtQuick
import Velan 1.0
import "CAR_ReviewValues.js" as ReviewValues

// The stiffness review's working copies of its document and the edits made
// on them: the series, regions, lines and heart cycles copied from the
// document (the stored IMT cuts replayed), the cycles as the diameter graph
// shows them with the quality alerts, the regions and lines of a frame,
// cutting a cycle or bringing it back, and the recomputation of the
// document's results in memory after every edit.
Item {
    id: edits

    property VDXCarotidDocumentStiffnessAndIMT currentDocument: emptyDocument

    // The screen's own copies: the graphs draw and edit these, never the
    // document's series.
    property GraphValues instantDiameterData: GraphValues {}
    property GraphValues imtData: GraphValues {}
    property GraphValues velocityPosData: GraphValues {}
    property GraphValues velocityNegData: GraphValues {}
    property GraphValues velocityMaxData: GraphValues {}
    property GraphValues velocityMinData: GraphValues {}
    property GraphValues velocityEdData: GraphValues {}
    property var diameterRects: null
    property var dopplerRects: null
    property var diameterCalibrationLines: null
    property var dopplerX_CalibrationLines: null
    property var dopplerY_CalibrationLines: null
    property bool dopplerEnabled: false
    property var calibrationValue: nullValue
    property var calibrationValueDopplerX: nullValue
    property var calibrationValueDopplerY: nullValue
    property var pulses: []
    property var visualizedPulseIntervals: []
    property var visualizedMinMax: []
    property var visualizedIntervalsIndices: []

    property var guiDiameterRoi: null
    property var guiDopplerRoi: null
    property var guiDiameterCalibrationLine: null
    property var guiDopplerXCalibrationLine: null
    property var guiDopplerYCalibrationLine: null

    property bool noValidHeartCycles: false
    property bool fewValidHeartCycles: false
    property bool noValidImtValues: false
    property bool fewValidImtValues: false
    property bool bLoadedDocument: false

    // The document in memory differs from the stored one (an edit was
    // applied to it and not saved since).
    property bool touched: false
    // Set while the stored document is read back, so its change signals do
    // not count as edits.
    property bool reloading: false

    readonly property real nullValue: currentDocument ? currentDocument.nullValue() : 3.4028234663852886e38

    // Where the cuts are drawn: the diameter graph and the IMT graph, whose
    // applied cuts are the document's IMT editing.
    property var diameterGraph: null
    property var imtGraph: null

    VDXCarotidDocumentStiffnessAndIMT { id: emptyDocument }

    // ---- loading -------------------------------------------------------

    // The stored cuts are replayed on the copies; the document itself is
    // left as stored (its results are not recomputed on opening).
    function loadFromDocument(doc) {
        reloading = true
        instantDiameterData.copyFrom(doc.instantDiameter)
        imtData.copyFrom(doc.imt)
        velocityPosData.copyFrom(doc.velocityPositive)
        velocityNegData.copyFrom(doc.velocityNegative)
        velocityMaxData.copyFrom(doc.velocityMax)
        velocityMinData.copyFrom(doc.velocityMin)
        velocityEdData.copyFrom(doc.velocityEd)
        dopplerEnabled = doc.dopplerEnabled
        diameterRects = doc.roisDiameter
        dopplerRects = doc.roisDoppler
        diameterCalibrationLines = doc.calibrationLines
        dopplerX_CalibrationLines = doc.dopplerX_CalibrationLines
        dopplerY_CalibrationLines = doc.dopplerY_CalibrationLines
        pulses = copyPulses(doc.pulses)
        calibrationValue = doc.calibrationValue
        calibrationValueDopplerX = doc.calibrationValueDopplerX
        calibrationValueDopplerY = doc.calibrationValueDopplerY
        const cuts = doc.imtEditing.slice()
        for (let i = 0; i < cuts.length; ++i)
            imtGraph.deleteInterval([cuts[i][0], cuts[i][1]])
        // A stored cut cycle is drawn cut, over the same span a cut makes.
        for (let i = 0; i < pulses.length; ++i) {
            const c = pulses[i]
            if (c.length === 4 && !c[3])
                instantDiameterData.deleteIntervalOpenRight(c[0], ReviewValues.spanEnd(c, doc.endTime))
        }
        reloading = false
        updateError()
    }

    function copyPulses(list) {
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(list[i].length === 4 ? [list[i][0], list[i][1], list[i][2], list[i][3] === true] : list[i])
        return out
    }

    // ---- overlays ------------------------------------------------------

    function showAt(list, time, apply, item) {
        if (!item)
            return
        let element = undefined
        if (list && time <= list.actual_length())
            element = list.at(list.frameFromTime(time))
        if (element === undefined || element === null) {
            item.visible = false
            return
        }
        apply(item, element)
        item.visible = true
    }

    function applyRect(item, rect) {
        item.setRectExt(rect)
        item.update()
    }

    function applyLine(item, record) {
        item.logicalLength = record["logicalLength"]
        item.setFromPoints(record["p0"], record["p1"])
        item.value = record["value"]
    }

    function drawOverlay(time) {
        if (!diameterRects) {
            if (guiDiameterRoi) guiDiameterRoi.reset()
            if (guiDopplerRoi) guiDopplerRoi.reset()
            return
        }
        showAt(diameterRects, time, applyRect, guiDiameterRoi)
        showAt(diameterCalibrationLines, time, applyLine, guiDiameterCalibrationLine)
        if (!dopplerEnabled)
            return
        showAt(dopplerRects, time, applyRect, guiDopplerRoi)
        showAt(dopplerX_CalibrationLines, time, applyLine, guiDopplerXCalibrationLine)
        showAt(dopplerY_CalibrationLines, time, applyLine, guiDopplerYCalibrationLine)
    }

    // ---- cycles, alerts, recomputation ---------------------------------

    function updateCycleDisplay() {
        const shown = ReviewValues.cycleDisplay(pulses, currentDocument.endTime)
        visualizedPulseIntervals = shown.intervals
        visualizedMinMax = shown.points
        visualizedIntervalsIndices = shown.indices
        updateError()
    }
    onPulsesChanged: updateCycleDisplay()

    function updateError() {
        const seconds = imtData.fps > 0
                ? imtData.countValidData(currentDocument.startTime, currentDocument.endTime) / imtData.fps : 0
        const a = ReviewValues.alerts(ReviewValues.countValidCycles(pulses), seconds)
        noValidHeartCycles = a.noValidHeartCycles
        fewValidHeartCycles = a.fewValidHeartCycles
        noValidImtValues = a.noValidImtValues
        fewValidImtValues = a.fewValidImtValues
    }

    function saveToDocument(doc) {
        doc.pulses = pulses
        doc.imtEditing = imtGraph.getAppliedHistory()
    }

    function updateValues() {
        if (reloading)
            return
        saveToDocument(currentDocument)
        currentDocument.computeImplicitValues()
        currentDocument.computeResults()
        touched = true
    }

    // Cuts the cycle at t, or brings it back when it is cut already.
    function toggleCycleAt(t) {
        const end = currentDocument.endTime
        const i = ReviewValues.cycleAt(pulses, t, end)
        if (i < 0)
            return false
        const c = pulses[i]
        if (c[3]) {
            pulses = ReviewValues.withValidity(pulses, i, false)
            instantDiameterData.deleteIntervalOpenRight(c[0], ReviewValues.spanEnd(c, end))
            diameterGraph.hoverInterval = -1
        } else {
            pulses = ReviewValues.withValidity(pulses, i, true)
            instantDiameterData.restoreIntervalOpenRight(c[0], ReviewValues.spanEnd(c, end))
        }
        updateValues()
        diameterGraph.update()
        return true
    }

    // Cuts the n-th valid cycle (the keyboard cannot bring one back).
    function cutValidCycle(n) {
        const i = ReviewValues.nthValid(pulses, n)
        if (i < 0)
            return false
        const c = pulses[i]
        pulses = ReviewValues.withValidity(pulses, i, false)
        instantDiameterData.deleteIntervalOpenRight(c[0], ReviewValues.spanEnd(c, currentDocument.endTime))
        updateValues()
        diameterGraph.update()
        return true
    }

    function restoreGraphs() {
        imtGraph.restore()
        pulses = ReviewValues.allValid(pulses)
        instantDiameterData.copyFrom(currentDocument.instantDiameter)
        updateValues()
    }
}
