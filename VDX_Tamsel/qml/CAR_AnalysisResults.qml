import QtQuick
import Velan
import VDXCommon
import VDX_Tamsel

// The state of the carotid analysis screen that its result handlers keep: the
// analysis kind and processing mode, the data flags, the instant values and
// their display strings, and the time series and timed lists into which a
// stiffness acquisition is recorded frame by frame. The screen derives from
// it; every name below is a name of the screen.
Item {
    id: results

    // Filled by the screen.
    property var player: null
    property var diameterRoi: null
    property var dopplerRoi: null
    property var diameterCalibrationLine: null
    property var dopplerXCalibrationLine: null
    property var dopplerYCalibrationLine: null

    property string sourceOrigin: ""
    property string processingMode: ""
    readonly property bool isProbeSource: sourceOrigin === "PROBE"
    readonly property bool isGrabberSource: sourceOrigin === "GRABBER"
    readonly property bool isVideoFileSource: sourceOrigin === "VIDEOFILE"
    readonly property bool isImageFileSource: sourceOrigin === "IMAGEFILE"
    readonly property bool isOnlineSource: isProbeSource || isGrabberSource
    readonly property bool isFileSource: isVideoFileSource || isImageFileSource

    readonly property int stiffnessMode: 0
    readonly property int imtMode: 1
    readonly property int plaqueMode: 2
    property int currentAnalysisMode: -1

    function isAnalysisMode() { return processingMode === "ANALYSIS_MODE" }
    function isReviewMode() { return processingMode === "REVIEW_MODE" }
    function setAnalysisMode() { processingMode = "ANALYSIS_MODE" }
    function setReviewMode() { processingMode = "REVIEW_MODE" }
    function isStiffnessAnalysis() { return currentAnalysisMode === stiffnessMode }
    function isImtAnalysis() { return currentAnalysisMode === imtMode }
    function isPlaqueAnalysis() { return currentAnalysisMode === plaqueMode }
    function setStiffnessAnalysis() { currentAnalysisMode = stiffnessMode }
    function setImtAnalysis() { currentAnalysisMode = imtMode }
    function setPlaqueAnalysis() { currentAnalysisMode = plaqueMode }

    property bool dataSaved: false
    property bool dataVoid: true
    property bool hasValidData: false
    // An IMT result came in (only its save marks it saved).
    property bool imtMeasured: false
    property bool dataCollecting: false
    property bool recordedVideoLoaded: false
    property bool reAnalizeInitDone: false
    property bool dopplerEnabled: false
    property real studyDuration: 10

    // Instant values, written by the result handlers and by a re-analysis.
    property real instantDiameter: 0
    property real imt: 0
    property real imtMax: 0
    property real imtMin: 0
    property real imtStd: 0
    property real velocityPos: 0
    property real velocityNeg: 0
    property real maxVelocity: 0
    property real minVelocity: 0
    property real edVelocity: 0

    // Display strings, rewritten only by refreshDisplay().
    property string diameterDisplay: "---"
    property string imtDisplay: "---"
    property string imtMaxDisplay: "---"
    property string imtMinDisplay: "---"
    property string imtStdDisplay: "---"
    property string velocityPosDisplay: "---"
    property string velocityNegDisplay: "---"
    property string maxVelocityDisplay: "---"
    property string minVelocityDisplay: "---"
    property string edVelocityDisplay: "---"

    // The plaque results, written by the plaque set-up section.
    property string plaqueMinDiameter: "-.--"
    property string plaqueMaxDiameter: "-.--"
    property string plaqueNumber: ""
    property string plaqueArea: "-.-"
    property string plaquePerimeter: "-.-"
    property string plaqueMean: "-.-"
    property string plaqueStdDev: "-.-"
    property string plaqueLinearStenosis: "-.-"
    property string plaqueAreaStenosis: "-.-"
    property string plaqueSkewness: "-.--"
    property string plaqueKurtosis: "-.--"
    property string plaqueBlackValue: "---"
    property string plaqueWhiteValue: "---"

    // Frame rate of the buffers: none for an image, the probe's once a probe
    // acquisition has started, else the file player's.
    property real probeFps: 0
    readonly property real seriesFps: isImageFileSource || !player ? 0
                                    : isProbeSource && probeFps > 0 ? probeFps : player.videoFps

    GraphValues { id: dummyGraphItem; fps: 0 }
    property alias dummyGraph: dummyGraphItem
    // Tells a missing list entry (a null variant) from a present one.
    TimedList { id: dummyListItem; fps: 0 }
    property alias dummyList: dummyListItem

    property GraphValues unfilteredDiameterData: GraphValues { fps: results.seriesFps }
    property GraphValues instantDiameterData: GraphValues { fps: results.seriesFps }
    property GraphValues instantDiameterGraphData: GraphValues { fps: results.seriesFps }
    property GraphValues postProcDiameterData: GraphValues { fps: results.seriesFps }
    property GraphValues imtData: GraphValues { fps: results.seriesFps }
    property GraphValues imtGraphData: GraphValues { fps: results.seriesFps }
    property GraphValues velocityPosData: GraphValues { fps: results.seriesFps }
    property GraphValues velocityNegData: GraphValues { fps: results.seriesFps }
    property GraphValues velocityMaxData: GraphValues { fps: results.seriesFps }
    property GraphValues velocityMinData: GraphValues { fps: results.seriesFps }
    property GraphValues velocityEdData: GraphValues { fps: results.seriesFps }
    property GraphValues pwVelocityBuffer: GraphValues { fps: results.seriesFps }
    property GraphValues pwVelocityExtraBuffer: GraphValues { fps: results.seriesFps }

    property TimedList diameterRectsBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerRectsBuffer: TimedList { fps: results.seriesFps }
    property TimedList diameterCalibrationLinesBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerX_CalibrationLinesBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerY_CalibrationLinesBuffer: TimedList { fps: results.seriesFps }
    property TimedList diameterPointsLIBuffer: TimedList { fps: results.seriesFps }
    property TimedList diameterPointsMABuffer: TimedList { fps: results.seriesFps }
    property TimedList centerPointsBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerPointsBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerPosPeakPointsBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerNegPeakPointsBuffer: TimedList { fps: results.seriesFps }
    property TimedList dopplerEDPeakPointsBuffer: TimedList { fps: results.seriesFps }
    property TimedList zeroLinesBuffer: TimedList { fps: results.seriesFps }
    property TimedList updateLinesBuffer: TimedList { fps: results.seriesFps }

    property var pulses: []
    property TimedList postProcPulses: TimedList { fps: 1 }
    property real pwVelocityStartTime: -1
    property real pwVelocityEndTime: -1

    // Geometry held at the end of an acquisition (records of "p0", "p1",
    // "logicalLength", "value"); review frames without a recorded calibration use it.
    property var rectRoiTemp
    property var rectDopplerRoiTemp
    property var calibValueTemp
    property var dopplerXCalibValueTemp
    property var dopplerYCalibValueTemp

    readonly property var recordedSeries: [unfilteredDiameterData, instantDiameterData, instantDiameterGraphData,
        postProcDiameterData, imtData, imtGraphData, velocityPosData, velocityNegData, velocityMaxData,
        velocityMinData, velocityEdData]
    readonly property var recordedLists: [diameterRectsBuffer, dopplerRectsBuffer, diameterCalibrationLinesBuffer,
        dopplerX_CalibrationLinesBuffer, dopplerY_CalibrationLinesBuffer, diameterPointsLIBuffer,
        diameterPointsMABuffer, centerPointsBuffer, dopplerPointsBuffer, dopplerPosPeakPointsBuffer,
        dopplerNegPeakPointsBuffer, dopplerEDPeakPointsBuffer, zeroLinesBuffer, updateLinesBuffer]

    // Sets every buffer to one frame rate (a probe acquisition: the probe's).
    function setBuffersFps(fps) {
        for (const s of recordedSeries)
            s.fps = fps
        pwVelocityBuffer.fps = fps
        pwVelocityExtraBuffer.fps = fps
        for (const l of recordedLists)
            l.fps = fps
    }

    function listOrNull(list) {
        return list && list.length > 0 ? list : dummyList.nullValue()
    }

    function positiveOrNull(value) {
        return value > 0 ? value : dummyGraph.nullValue()
    }

    function calibrationRecord(line) {
        return { "p0": line.getBegin(), "p1": line.getEnd(), "logicalLength": line.logicalLength, "value": line.value }
    }

    function centreRecord(r) {
        return { "point0": Qt.point(r["fwCentral"].x, r["fwCentral"].y),
                 "point1": Qt.point(r["nwCentral"].x, r["nwCentral"].y) }
    }

    // A stopped live recording whose last results are still on their way (a
    // busy machine runs the screen behind the source): results up to its
    // last frame are still recorded.
    property RecordingDrain recordingDrain: RecordingDrain { fps: results.seriesFps }
    // A grabber's results right after a start may be of frames handed over
    // before it (of the review or the live picture before it, at the time
    // its recorder stood at): none of them is of the new recording.
    function takingLiveResults() {
        return dataCollecting && !(player !== null && player.recordingStarting)
    }
    function recordsResult(t) {
        return takingLiveResults() || recordingDrain.records(t)
    }

    function handleDiameterReady(r) {
        const t = r["timestamp"]
        if (isImtAnalysis()) {
            instantDiameter = r["diameter"]
            imt = r["imt"]
            imtMax = r["imtMax"]
            imtMin = r["imtMin"]
            imtStd = r["imtStd"]
            diameterPointsLIBuffer.insert(listOrNull(r["contourLI"]), t)
            diameterPointsMABuffer.insert(listOrNull(r["contourMA"]), t)
            centerPointsBuffer.insert(centreRecord(r), t)
            dataSaved = false
            imtMeasured = true
            return
        }
        if (!isStiffnessAnalysis() || !isAnalysisMode())
            return
        instantDiameter = r["diameter"]
        imt = r["imt"]
        if (!recordsResult(t))
            return
        const diameter = positiveOrNull(r["diameter"])
        instantDiameterData.insert(diameter, t)
        instantDiameterGraphData.insert(diameter, t)
        unfilteredDiameterData.insert(positiveOrNull(r["unfilteredDiameter"]), t)
        const imtValue = positiveOrNull(r["imt"])
        imtData.insert(imtValue, t)
        imtGraphData.insert(imtValue, t)
        dataVoid = false
        dataSaved = false
        if (!hasValidData)
            hasValidData = instantDiameterData.countValidData(0, t, true) > 1 || imtData.countValidData(0, t, true) > 1
        if (diameterRoi)
            diameterRectsBuffer.insert(diameterRoi.getRectExt(), t)
        diameterPointsLIBuffer.insert(listOrNull(r["contourLI"]), t)
        diameterPointsMABuffer.insert(listOrNull(r["contourMA"]), t)
        centerPointsBuffer.insert(centreRecord(r), t)
        if (diameterCalibrationLine)
            diameterCalibrationLinesBuffer.insert(calibrationRecord(diameterCalibrationLine), t)
        if (r["distensibilityAvailable"] === true && r["timeLocalMin"] >= 0) {
            const p = pulses.slice()
            p.push(r["timeLocalMin"], r["timeLocalMax"])
            pulses = p
        }
    }

    function setVelocities(r) {
        velocityPos = r["meanVelPos"]
        velocityNeg = r["meanVelNeg"]
        maxVelocity = r["maxVel"]
        minVelocity = r["minVel"]
        edVelocity = r["edVel"]
    }

    function handleDopplerReady(r) {
        const t = r["timestamp"]
        if (isImtAnalysis()) {
            setVelocities(r)
            dopplerPointsBuffer.insert(listOrNull(r["pwdContour"]), t)
            dopplerPosPeakPointsBuffer.insert(listOrNull(r["peakPos"]), t)
            dopplerNegPeakPointsBuffer.insert(listOrNull(r["peakNeg"]), t)
            dopplerEDPeakPointsBuffer.insert(listOrNull(r["peakED"]), t)
            zeroLinesBuffer.insert(listOrNull(r["zeroLine"]), t)
            updateLinesBuffer.insert(listOrNull(r["updateLine"]), t)
            return
        }
        if (!isStiffnessAnalysis() || !isAnalysisMode())
            return
        setVelocities(r)
        if (recordsResult(t))
            recordDopplerResult(r, t)
        // The Doppler result is a frame's last: the recording's last frame is in.
        if (!takingLiveResults())
            recordingDrain.frameAnswered(t)
    }

    function recordDopplerResult(r, t) {
        velocityPosData.insert(r["meanVelPos"], t)
        velocityNegData.insert(r["meanVelNeg"], t)
        velocityMaxData.insert(r["maxVel"], t)
        velocityMinData.insert(r["minVel"], t)
        velocityEdData.insert(r["edVel"], t)
        for (const v of (r["pwdBuffer"] || []))
            pwVelocityBuffer.append(v)
        pwVelocityExtraBuffer.clear()
        for (const v of (r["pwdExtraBuffer"] || []))
            pwVelocityExtraBuffer.append(v)
        if (pwVelocityStartTime < 0)
            pwVelocityStartTime = t
        pwVelocityEndTime = t
        if (dopplerRoi)
            dopplerRectsBuffer.insert(dopplerRoi.getRectExt(), t)
        dopplerPointsBuffer.insert(listOrNull(r["pwdContour"]), t)
        dopplerPosPeakPointsBuffer.insert(listOrNull(r["peakPos"]), t)
        dopplerNegPeakPointsBuffer.insert(listOrNull(r["peakNeg"]), t)
        dopplerEDPeakPointsBuffer.insert(listOrNull(r["peakED"]), t)
        if (dopplerXCalibrationLine)
            dopplerX_CalibrationLinesBuffer.insert(calibrationRecord(dopplerXCalibrationLine), t)
        if (dopplerYCalibrationLine)
            dopplerY_CalibrationLinesBuffer.insert(calibrationRecord(dopplerYCalibrationLine), t)
        zeroLinesBuffer.insert(listOrNull(r["zeroLine"]), t)
        updateLinesBuffer.insert(listOrNull(r["updateLine"]), t)
    }

    function clearPwVelocityBuffer() {
        pwVelocityBuffer.clear()
        pwVelocityExtraBuffer.clear()
        pwVelocityStartTime = -1
        pwVelocityEndTime = -1
        CAR.dopplerPwVelocityBufferRestart()
    }

    function clearRecordedData() {
        CAR.restartDiameter()
        if (!isStiffnessAnalysis())
            return
        for (const s of recordedSeries)
            s.clear()
        clearPwVelocityBuffer()
        for (const l of recordedLists)
            l.clear()
        pulses = []
        reviewedStretch = null
        dataVoid = true
        hasValidData = false
    }

    function shown(value, decimals) {
        const missing = decimals === 3 ? "-.---" : "-.--"
        return dummyGraph.isValid(value) ? Number(value).toFixed(decimals) : missing
    }

    function refreshDisplay() {
        diameterDisplay = shown(instantDiameter, 2)
        imtDisplay = shown(imt, 3)
        imtMaxDisplay = shown(imtMax, 3)
        imtMinDisplay = shown(imtMin, 3)
        imtStdDisplay = shown(imtStd, 3)
        velocityPosDisplay = shown(velocityPos, 2)
        velocityNegDisplay = shown(velocityNeg, 2)
        maxVelocityDisplay = shown(maxVelocity, 2)
        minVelocityDisplay = shown(minVelocity, 2)
        edVelocityDisplay = shown(edVelocity, 2)
    }

    // Puts a calibration record back on its line: visible, logical length,
    // value, then the end points.
    function applyCalibrationRecord(line, record) {
        if (!line || !record)
            return
        line.visible = true
        line.logicalLength = record["logicalLength"]
        line.value = record["value"]
        line.setFromPoints(record["p0"], record["p1"])
    }

    // The stretch the review last read: its end frame and its length. Read
    // again unchanged, as a late notice of the player's position at the same
    // frame does, it leaves a saved document saved; a move or another length
    // is a new stretch, not yet saved.
    property var reviewedStretch: null

    function readDataFromTheBuffers(seconds) {
        const stretch = [instantDiameterData.frameFromTime(seconds), studyDuration]
        const moved = !reviewedStretch || reviewedStretch[0] !== stretch[0] || reviewedStretch[1] !== stretch[1]
        reviewedStretch = stretch
        instantDiameterGraphData.copyFrom(instantDiameterData)
        instantDiameterGraphData.resizeWithDuration(seconds)
        imtGraphData.copyFrom(imtData)
        imtGraphData.resizeWithDuration(seconds)
        if (diameterRoi) {
            const fr = diameterRectsBuffer.frameFromTime(seconds)
            const rect = diameterRectsBuffer.at(fr)
            if (dummyList.isValid(rect)) {
                diameterRoi.setRectExt(rect)
                diameterRoi.visible = true
            }
            diameterRoi.update()
        }
        const calFrame = diameterCalibrationLinesBuffer.frameFromTime(seconds)
        const cal = diameterCalibrationLinesBuffer.at(calFrame)
        applyCalibrationRecord(diameterCalibrationLine, dummyList.isValid(cal) ? cal : calibValueTemp)
        if (dopplerEnabled) {
            const dfr = dopplerRectsBuffer.frameFromTime(seconds)
            const drect = dopplerRectsBuffer.at(dfr)
            if (dopplerRoi) {
                if (dummyList.isValid(drect))
                    dopplerRoi.setRectExt(drect)
                dopplerRoi.update()
            }
            const x = dopplerX_CalibrationLinesBuffer.at(dfr)
            applyCalibrationRecord(dopplerXCalibrationLine, dummyList.isValid(x) ? x : dopplerXCalibValueTemp)
            const y = dopplerY_CalibrationLinesBuffer.at(dfr)
            applyCalibrationRecord(dopplerYCalibrationLine, dummyList.isValid(y) ? y : dopplerYCalibValueTemp)
        }
        const from = Math.max(seconds - studyDuration, 0)
        hasValidData = instantDiameterData.countValidData(from, seconds, true) > 1
                       || imtData.countValidData(from, seconds, true) > 1
        if (moved)
            dataSaved = false
    }

    Connections {
        target: CAR
        ignoreUnknownSignals: true
        function onDiameterReady(carotidResults) { results.handleDiameterReady(carotidResults) }
        function onDopplerReady(dopplerResults) { results.handleDopplerReady(dopplerResults) }
    }

    Timer {
        id: displayTimer
        interval: 400
        repeat: true
        running: true
        onTriggered: results.refreshDisplay()
    }
}
