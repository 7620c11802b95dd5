import QtQuick
import Velan
import VDXCommon
import VDX_Orlin
import "FMD_AnalysisLogic.js" as Logic

// The state of the FMD analysis screen and the intake of the plug-in's
// per-frame results: the latest values with their once-a-second displays, and,
// while an analysis is recorded, the time series and per-frame lists that the
// graphs draw and the saved document receives.
Item {
    id: results

    // Inputs of the host (see the study creation popup).
    property string sourceOrigin: ""
    property string processingMode: ""
    property var sourceType
    property var dicom_data: null

    readonly property bool isProbeSource: sourceOrigin === "PROBE"
    readonly property bool isGrabberSource: sourceOrigin === "GRABBER"
    readonly property bool isVideoFileSource: sourceOrigin === "VIDEOFILE"
    readonly property bool isOnlineSource: isProbeSource || isGrabberSource

    // The player of the source (the screen's PlayerMdk); set by the screen.
    property var player: null
    // The live probe's panel while the source is a probe; set by the screen.
    property var probePanel: null
    readonly property real seriesFps: player && player.videoFps > 0 ? player.videoFps : 30

    property int currentAnalysisMode: -1
    readonly property int fmdMode: 0
    readonly property int vasodilationMode: 1
    function isFmdAnalysisMode() { return currentAnalysisMode === fmdMode }
    function isVasodilationAnalysisMode() { return currentAnalysisMode === vasodilationMode }

    property bool dataCollecting: false
    property bool dataVoid: true
    property bool dataSaved: true
    // How many results the recorded series have taken: a save's completion
    // marks as saved only what its document holds, not a result that came
    // while it was being written.
    property int resultsRecorded: 0
    property bool dopplerEnabled: false

    // Measuring objects, handed over by the media panel when it is completed.
    property var diameterRoi: null
    property var dopplerRoi: null
    property var roi_text: null
    property var diameterCalibrationLine: null
    property var dopplerXCalibrationLine: null
    property var dopplerYCalibrationLine: null
    property var diameterCalibrationLineSelector: null
    property var dopplerXCalibrationLineSelector: null
    property var dopplerYCalibrationLineSelector: null

    // A live recording paused or stopped while the results of its last
    // frames were still on their way (a busy machine runs the screen behind
    // the source): results up to its last frame are still recorded.
    property RecordingDrain recordingDrain: RecordingDrain { fps: results.seriesFps }

    // Whether the results that come now are of the running recording's
    // frames: a grabber's results right after a start may be of frames
    // handed over before it (they carry the time its recorder stood at, the
    // end of the recording before); only those of a paused recording's last
    // frames are still recorded, as after the pause.
    function takingLiveResults() {
        return dataCollecting && !(player !== null && player.recordingStarting)
    }

    // Whether a result of this moment belongs to the recording; the screen
    // decides by source (a grabber records only while its encoder runs).
    function diameterRecorded(t) {
        if (t < 0)
            return false
        if (!takingLiveResults())
            return recordingDrain.records(t)
        if (isGrabberSource)
            return player !== null && player.recording
        if (isProbeSource)
            return probePanel !== null && probePanel.recording
        return isVideoFileSource
    }

    GraphValues { id: instantDiameterVizDataSeries; fps: results.seriesFps }
    GraphValues { id: instantDiameterDataSeries; fps: results.seriesFps }
    GraphValues { id: meanDiameterDataSeries; fps: results.seriesFps }
    GraphValues { id: shearPosDataSeries; fps: results.seriesFps }
    GraphValues { id: shearNegDataSeries; fps: results.seriesFps }
    GraphValues { id: velocityPosDataSeries; fps: results.seriesFps }
    GraphValues { id: velocityNegDataSeries; fps: results.seriesFps }
    GraphValues { id: velocityMaxDataSeries; fps: results.seriesFps }
    GraphValues { id: velocityMinDataSeries; fps: results.seriesFps }
    GraphValues { id: velocityEdDataSeries; fps: results.seriesFps }
    GraphValues { id: pwVelocityBufferSeries; fps: 1 }
    GraphValues { id: pwVelocityExtraBufferSeries; fps: 1 }

    property GraphValues instantDiameterVizData: instantDiameterVizDataSeries
    property GraphValues instantDiameterData: instantDiameterDataSeries
    property GraphValues meanDiameterData: meanDiameterDataSeries
    property GraphValues shearPosData: shearPosDataSeries
    property GraphValues shearNegData: shearNegDataSeries
    property GraphValues velocityPosData: velocityPosDataSeries
    property GraphValues velocityNegData: velocityNegDataSeries
    property GraphValues velocityMaxData: velocityMaxDataSeries
    property GraphValues velocityMinData: velocityMinDataSeries
    property GraphValues velocityEdData: velocityEdDataSeries
    property GraphValues pwVelocityBuffer: pwVelocityBufferSeries
    property GraphValues pwVelocityExtraBuffer: pwVelocityExtraBufferSeries

    TimedList { id: diameterRectsList; fps: results.seriesFps }
    TimedList { id: dopplerRectsList; fps: results.seriesFps }
    TimedList { id: diameterPointsList; fps: results.seriesFps }
    TimedList { id: dopplerPointsList; fps: results.seriesFps }
    TimedList { id: dopplerPosPeakPointsList; fps: results.seriesFps }
    TimedList { id: dopplerNegPeakPointsList; fps: results.seriesFps }
    TimedList { id: dopplerEDPeakPointsList; fps: results.seriesFps }
    TimedList { id: diameterCalibrationLinesList; fps: results.seriesFps }
    TimedList { id: dopplerXCalibrationLinesList; fps: results.seriesFps }
    TimedList { id: dopplerYCalibrationLinesList; fps: results.seriesFps }
    TimedList { id: zeroLinesList; fps: results.seriesFps }
    TimedList { id: updateLinesList; fps: results.seriesFps }

    property TimedList diameterRects: diameterRectsList
    property TimedList dopplerRects: dopplerRectsList
    property TimedList diameterPoints: diameterPointsList
    property TimedList dopplerPoints: dopplerPointsList
    property TimedList dopplerPosPeakPoints: dopplerPosPeakPointsList
    property TimedList dopplerNegPeakPoints: dopplerNegPeakPointsList
    property TimedList dopplerEDPeakPoints: dopplerEDPeakPointsList
    property TimedList diameterCalibrationLines: diameterCalibrationLinesList
    property TimedList dopplerX_CalibrationLines: dopplerXCalibrationLinesList
    property TimedList dopplerY_CalibrationLines: dopplerYCalibrationLinesList
    property TimedList zeroLines: zeroLinesList
    property TimedList updateLines: updateLinesList

    readonly property var resultSeries: [instantDiameterVizData, instantDiameterData, meanDiameterData,
        shearPosData, shearNegData, velocityPosData, velocityNegData, velocityMaxData, velocityMinData,
        velocityEdData]
    readonly property var resultLists: [diameterRects, dopplerRects, diameterPoints, dopplerPoints,
        dopplerPosPeakPoints, dopplerNegPeakPoints, dopplerEDPeakPoints, diameterCalibrationLines,
        dopplerX_CalibrationLines, dopplerY_CalibrationLines, zeroLines, updateLines]

    property real pwVelocityStartTime: -1.0
    property real pwVelocityEndTime: -1.0

    property real instantDiameter: 0
    property real meanDiameter: 0
    property real velocityPos: 0
    property real velocityNeg: 0
    property real shearPos: 0
    property real shearNeg: 0
    property real maxVelocity: 0
    property real minVelocity: 0
    property real edVelocity: 0
    property string diameterDisplay: ""
    property string srPosDisplay: ""
    property string velPosDisplay: ""
    property string velNegDisplay: ""
    property string maxVelocityDisplay: ""
    property string minVelocityDisplay: ""
    property string edVelocityDisplay: ""

    // Times of the previous recorded diameter and Doppler results; never reset,
    // so a screen's first result is compared with -10.
    property real lastDiameterFrameProcessed: -10
    property real lastDopplerFrameProcessed: -10
    property bool vizMirrorsData: false

    // Called for a recorded live diameter result before it is stored (the
    // automatic end and the phase sound); the screen overrides it.
    function beforeLiveDiameterStored(t) {}
    // Called for every diameter result (the test area's counters).
    function diameterResultSeen() {}

    // A frame without a line or without points holds the lists' missing
    // value, never a script null: the document stores the lists as they are,
    // and a stored null would make the whole document unreadable.
    function calibrationRecord(line) {
        if (!line)
            return diameterCalibrationLines.nullValue()
        return { "p0": line.getBegin(), "p1": line.getEnd(), "logicalLength": line.logicalLength, "value": line.value }
    }

    function pointsOrNone(list) {
        return list && list.length > 0 ? list : diameterPoints.nullValue()
    }

    function handleDiameter(map) {
        diameterResultSeen()
        const t = Number(map["timestamp"])
        recordingDrain.resultSeen(t)
        const current = map["currDiameter"] === undefined ? Logic.nullValue : Number(map["currDiameter"])
        if (diameterRecorded(t)) {
            if (isOnlineSource && takingLiveResults())
                beforeLiveDiameterStored(t)
            // The display series is the recorded series cut at t. While it
            // mirrors that series and time runs forward, writing the new
            // sample into both keeps them equal at a constant cost per frame;
            // anything else (a first frame, a step back) copies the whole.
            const frame = instantDiameterData.frameFromTime(t)
            const forward = vizMirrorsData && frame >= instantDiameterData.datasize() - 1
            instantDiameterData.insert(current, t)
            if (forward) {
                instantDiameterVizData.insert(current, t)
            } else {
                instantDiameterVizData.copyFrom(instantDiameterData)
                vizMirrorsData = true
            }
            instantDiameterVizData.resizeWithDuration(t)
            meanDiameter = FMD.currentMeanDiameter(instantDiameterData, t)
            meanDiameterData.insert(meanDiameter, t)
            dataVoid = false
            dataSaved = false
            ++resultsRecorded
            if (diameterRoi)
                diameterRects.insert(diameterRoi.getRectExt(), t)
            const c1 = map["contour1"] || [], c2 = map["contour2"] || []
            diameterPoints.insert(pointsOrNone(c1.concat(c2)), t)
            diameterCalibrationLines.insert(calibrationRecord(diameterCalibrationLine), t)
        } else {
            meanDiameter = map["meanDiameter"] === undefined ? Logic.nullValue : Number(map["meanDiameter"])
            vizMirrorsData = false
            instantDiameterVizData.insert(current, t)
            instantDiameterVizData.resizeWithDuration(t)
        }
        instantDiameter = current
    }

    function dopplerRecorded(t) {
        if (!dopplerEnabled || t < 0)
            return false
        if (!takingLiveResults())
            return recordingDrain.records(t)
        if (isGrabberSource)
            return player !== null && player.recording
        return t !== lastDopplerFrameProcessed
    }

    function numberOf(map, key) {
        return map[key] === undefined ? Logic.nullValue : Number(map[key])
    }

    function handleDoppler(map) {
        const t = Number(map["timestamp"])
        const n = Logic.nullValue
        const velPos = numberOf(map, "meanVelPos"), velNeg = numberOf(map, "meanVelNeg")
        if (dopplerRecorded(t)) {
            ++resultsRecorded
            // A frame processed again (a paused video or a frozen probe shown
            // anew after a set-up change) is recorded once: its pulsed-wave
            // samples would otherwise be appended twice.
            if (isVideoFileSource || isProbeSource)
                lastDopplerFrameProcessed = t
            velocityPosData.insert(velPos, t)
            velocityNegData.insert(velNeg, t)
            velocityMaxData.insert(numberOf(map, "maxVel"), t)
            velocityMinData.insert(numberOf(map, "minVel"), t)
            velocityEdData.insert(numberOf(map, "edVel"), t)
            if (meanDiameter === n || velPos === n || velNeg === n) {
                shearPosData.insert(n, t)
                shearNegData.insert(n, t)
            } else {
                shearPosData.insert(Logic.computeShear(velPos, meanDiameter, n), t)
                shearNegData.insert(Logic.computeShear(velNeg, meanDiameter, n), t)
            }
            const buffer = map["pwdBuffer"] || []
            for (let i = 0; i < buffer.length; ++i)
                pwVelocityBuffer.append(Number(buffer[i]))
            pwVelocityExtraBuffer.clear()
            const extra = map["pwdExtraBuffer"] || []
            for (let j = 0; j < extra.length; ++j)
                pwVelocityExtraBuffer.append(Number(extra[j]))
            if (pwVelocityStartTime < 0)
                pwVelocityStartTime = t
            pwVelocityEndTime = t
            if (dopplerRoi)
                dopplerRects.insert(dopplerRoi.getRectExt(), t)
            dopplerPoints.insert(pointsOrNone(map["pwdContour"]), t)
            dopplerPosPeakPoints.insert(pointsOrNone(map["peakPos"]), t)
            dopplerNegPeakPoints.insert(pointsOrNone(map["peakNeg"]), t)
            dopplerEDPeakPoints.insert(pointsOrNone(map["peakED"]), t)
            dopplerX_CalibrationLines.insert(calibrationRecord(dopplerXCalibrationLine), t)
            dopplerY_CalibrationLines.insert(calibrationRecord(dopplerYCalibrationLine), t)
            zeroLines.insert(map["zeroLine"] || [], t)
            updateLines.insert(map["updateLine"] || [], t)
        }
        velocityPos = velPos
        shearPos = Logic.computeShear(velPos, meanDiameter, n)
        velocityNeg = velNeg
        shearNeg = Logic.computeShear(velNeg, meanDiameter, n)
        maxVelocity = numberOf(map, "maxVel")
        minVelocity = numberOf(map, "minVel")
        edVelocity = numberOf(map, "edVel")
        // The Doppler result is a frame's last: the recording's last frame is in.
        if (!takingLiveResults())
            recordingDrain.frameAnswered(t)
    }

    function refreshDisplay() {
        const n = Logic.nullValue
        diameterDisplay = TextUtils.valueText(instantDiameter, 2, n)
        srPosDisplay = TextUtils.valueText(shearPos, 2, n)
        velPosDisplay = TextUtils.valueText(velocityPos, 2, n)
        velNegDisplay = TextUtils.valueText(velocityNeg, 2, n)
        maxVelocityDisplay = TextUtils.valueText(maxVelocity, 2, n)
        minVelocityDisplay = TextUtils.valueText(minVelocity, 2, n)
        edVelocityDisplay = TextUtils.valueText(edVelocity, 2, n)
    }

    function clearPwVelocityBuffer() {
        pwVelocityBuffer.clear()
        pwVelocityExtraBuffer.clear()
        pwVelocityStartTime = -1.0
        pwVelocityEndTime = -1.0
        FMD.dopplerPwVelocityBufferRestart()
    }

    function clearRecordedData() {
        for (const s of resultSeries)
            s.clear()
        for (const l of resultLists)
            l.clear()
        clearPwVelocityBuffer()
        vizMirrorsData = false
        dataVoid = true
        dataSaved = true
    }

    function setSeriesFps(fps) {
        for (const s of resultSeries)
            s.fps = fps
        for (const l of resultLists)
            l.fps = fps
    }

    Connections {
        target: FMD
        function onDiameterReady(map) { results.handleDiameter(map) }
        function onDopplerReady(map) { results.handleDoppler(map) }
    }

    Timer {
        id: displayTimer
        interval: 1000
        repeat: true
        running: true
        onTriggered: results.refreshDisplay()
    }
}
