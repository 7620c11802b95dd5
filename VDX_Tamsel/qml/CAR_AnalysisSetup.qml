import QtQuick
import VDXCommon
import VDX_Tamsel

// The calibration lines and ROIs of the carotid analysis screen: filled at
// start from the source (a DICOM file's regions, the stored study file, the
// live probe's depth), handed to the plug-in on every change, written into the
// current study file so that it keeps the set-up it was analysed with, and
// kept across the switch between the probe panel and the file player.
CAR_AnalysisResults {
    id: setup

    // Filled by the screen.
    property var dicom_data: null
    property var sourceType
    property var studioSetupPanel: null
    property var probePanel: null
    property var roi_text: null
    property var currentSettings: CAR.getPluginSettings()
    property int dopplerThreshold: CAR.dopplerThreshold
    property int imtThreshold: 50
    property bool dopplerShowNegative: true
    readonly property string presetModality: "car"

    // The analysis kinds of the mode selector; the names are also the values
    // kept under the preset key "analysisMode".
    ListModel {
        id: analysisModesModel
        ListElement { value: 0; name: "Stiffness and IMT"; iconPath: "qrc:/VDX_Common/images/stiffness.png"; textRole: ".1. S&IMT"; enabled: true }
        ListElement { value: 1; name: "IMT"; iconPath: "qrc:/VDX_Common/images/imt.png"; textRole: ".2. IMT"; enabled: true }
        ListElement { value: 2; name: "Plaque"; iconPath: "qrc:/VDX_Common/images/plaque.png"; textRole: ".3. Plaque"; enabled: true }
    }
    property alias analysisModes: analysisModesModel

    // "(x, y)" with each coordinate rounded to 2 decimals, without trailing
    // zeros and without the locale: (12.5, 3).
    function pointFToString(point) {
        return "(" + String(Number(Number(point.x).toFixed(2))) + ", "
                + String(Number(Number(point.y).toFixed(2))) + ")"
    }

    function stringToPointF(text) {
        const parts = String(text).replace("(", "").replace(")", "").split(",")
        return Qt.point(Number(parts[0].trim()), Number(parts[1].trim()))
    }

    // Places a calibration line: its logical length chosen in the set-up
    // panel first, then the end points, then the value, so that a stored or
    // file-given value stands exactly.
    function placeLine(line, p0, p1, value) {
        line.setFromPoints(p0, p1)
        line.value = value
    }

    function setFromDicom() {
        const d = dicom_data
        if (!d)
            return
        if (d["hasBModeCalibration"] === true) {
            let x1 = 20
            let y0 = 0
            let y1 = NaN
            if (d["bmode_x0"] !== "" && d["bmode_x0"] !== undefined) {
                x1 = Number(d["bmode_x1"])
                y0 = Number(d["bmode_y0"])
                if (d["bmode_y1"] !== "" && d["bmode_y1"] !== undefined)
                    y1 = Number(d["bmode_y1"])
            }
            if (d["bmode_calib"] !== "" && d["bmode_calib"] !== undefined) {
                const value = Number(d["bmode_calib"])
                const model = studioSetupPanel.calibrationLengthModel
                const lengths = []
                for (let i = 0; i < model.count; ++i)
                    lengths.push(model.get(i).length)
                const length = CalibrationUtils.dicomLineLength(lengths, value, y0, y1)
                studioSetupPanel.setCalibrationLength(length)
                placeLine(diameterCalibrationLine, Qt.point(x1 - 10, y0 + 10), Qt.point(x1 - 10, y0 + 10 + value * length), value)
            }
            studioSetupPanel.bmodeCalibrationChanged = d["bmodeCalibrationChanged"] === true
            studioSetupPanel.bmodeDeltasDiffer = d["bmodeDeltasDiffer"] === true
        }
        if (d["hasDopplerCalibration"] === true) {
            dopplerEnabled = true
            let x0 = 0
            let x1 = diameterRoi ? diameterRoi.width : 0
            let y1 = 0
            if (d["doppler_x0"] !== "" && d["doppler_x0"] !== undefined) {
                x0 = Number(d["doppler_x0"])
                x1 = Number(d["doppler_x1"])
                y1 = Number(d["doppler_y1"])
            }
            if (d["doppler_calibx"] !== "" && d["doppler_calibx"] !== undefined) {
                const vx = Number(d["doppler_calibx"])
                studioSetupPanel.setDopplerCalibrationX(2.0)
                placeLine(dopplerXCalibrationLine, Qt.point(x0 + 10, y1 - 10), Qt.point(x0 + 10 + vx * 2, y1 - 10), vx)
            }
            if (d["doppler_caliby"] !== "" && d["doppler_caliby"] !== undefined) {
                const vy = Number(d["doppler_caliby"])
                studioSetupPanel.setDopplerCalibrationY(100.0)
                placeLine(dopplerYCalibrationLine, Qt.point(x1 - 10, y1 - 10), Qt.point(x1 - 10, y1 - 10 - vy * 100), vy)
            }
            studioSetupPanel.dopplerCalibrationChanged = d["dopplerCalibrationChanged"] === true
        }
        if (studioSetupPanel.bmodeCalibrationChanged || studioSetupPanel.dopplerCalibrationChanged
                || studioSetupPanel.bmodeDeltasDiffer)
            studioSetupPanel.panelIndex = studioSetupPanel.calibrationPanelIndex
        dicom_data = null
    }

    function hasText(t) { return t !== undefined && t !== null && String(t) !== "" }

    function setFromDB() {
        const file = CAR.currentStudyFile
        if (!file)
            return
        if (hasText(file.calLineStartPoint) && hasText(file.calLineEndPoint)) {
            studioSetupPanel.setCalibrationLength(file.calLineLength)
            placeLine(diameterCalibrationLine, stringToPointF(file.calLineStartPoint),
                      stringToPointF(file.calLineEndPoint), file.calLineValue)
        }
        if (hasText(file.dopplerXStartPoint) && hasText(file.dopplerXEndPoint)) {
            studioSetupPanel.setDopplerCalibrationX(file.dopplerXLength)
            placeLine(dopplerXCalibrationLine, stringToPointF(file.dopplerXStartPoint),
                      stringToPointF(file.dopplerXEndPoint), file.dopplerXValue)
        }
        if (hasText(file.dopplerYStartPoint) && hasText(file.dopplerYEndPoint)) {
            studioSetupPanel.setDopplerCalibrationY(file.dopplerYLength)
            placeLine(dopplerYCalibrationLine, stringToPointF(file.dopplerYStartPoint),
                      stringToPointF(file.dopplerYEndPoint), file.dopplerYValue)
        }
        if (hasText(file.dopplerRoiPos) && hasText(file.dopplerRoiSize) && dopplerRoi) {
            dopplerRoi.setActive()
            dopplerRoi.setData(stringToPointF(file.dopplerRoiPos), stringToPointF(file.dopplerRoiSize), 0)
            CAR.dopplerThreshold = file.dopplerSensitivity
            CAR.dopplerZeroLine = file.dopplerZeroLine
        }
        if (file.dopplerEnabled === true)
            dopplerEnabled = true
    }

    function lineFields(line) {
        const value = line ? line.value : 0
        return {
            "value": value,
            "length": line ? line.logicalLength : 0,
            "start": value === 0 ? "" : pointFToString(line.getBegin()),
            "end": value === 0 ? "" : pointFToString(line.getEnd())
        }
    }

    function initializeCalDataNewStudyFile(file) {
        const b = lineFields(diameterCalibrationLine)
        file.calLineValue = b.value
        file.calLineLength = b.length
        file.calLineStartPoint = b.start
        file.calLineEndPoint = b.end
        file.dopplerEnabled = dopplerEnabled
        const x = lineFields(dopplerXCalibrationLine)
        file.dopplerXValue = x.value
        file.dopplerXLength = x.length
        file.dopplerXStartPoint = x.start
        file.dopplerXEndPoint = x.end
        const y = lineFields(dopplerYCalibrationLine)
        file.dopplerYValue = y.value
        file.dopplerYLength = y.length
        file.dopplerYStartPoint = y.start
        file.dopplerYEndPoint = y.end
        const roiValid = dopplerRoi ? dopplerRoi.valid : false
        file.dopplerRoiPos = roiValid ? pointFToString(dopplerRoi.roiPosition) : ""
        file.dopplerRoiSize = roiValid ? pointFToString(dopplerRoi.roiSize) : ""
        file.dopplerSensitivity = CAR.dopplerThreshold
        file.dopplerZeroLine = roiValid ? Number(Number(CAR.dopplerZeroLine).toFixed(2)) : 0
    }

    // The longest offered length that the probe's depth still holds (the
    // entry with the smallest non-negative difference, the first on a tie);
    // 0 when none fits.
    function probeCalibrationLength(depth) {
        const model = studioSetupPanel.calibrationLengthModel
        let best = 0
        let bestDiff = Infinity
        for (let i = 0; i < model.count; ++i) {
            const length = model.get(i)["length"]
            const diff = depth - length
            if (diff >= 0 && diff < bestDiff) {
                best = length
                bestDiff = diff
            }
        }
        return best
    }

    function setProbeCalibrationLine() {
        const depth = probePanel.depthValue
        const length = probeCalibrationLength(depth)
        const value = probePanel.calibrationValue
        const x = probePanel.videoResolutionWidth - 10
        const y0 = (probePanel.videoResolutionHeight - probePanel.pwGraphHeight - depth * value) / 2
        const p0 = Qt.point(x, y0)
        const p1 = Qt.point(x, y0 + length * value)
        console.log("probe calibration line:", pointFToString(p0), pointFToString(p1))
        studioSetupPanel.setCalibrationLength(length)
        placeLine(diameterCalibrationLine, p0, p1, value)
    }

    function lineRecord(line) {
        return line ? calibrationRecord(line) : undefined
    }

    function saveRoiAndCal() {
        rectRoiTemp = diameterRoi ? diameterRoi.getRectExt() : undefined
        rectDopplerRoiTemp = dopplerRoi ? dopplerRoi.getRectExt() : undefined
        calibValueTemp = lineRecord(diameterCalibrationLine)
        dopplerXCalibValueTemp = lineRecord(dopplerXCalibrationLine)
        dopplerYCalibValueTemp = lineRecord(dopplerYCalibrationLine)
    }

    function restoreRoiAndCal() {
        if (rectRoiTemp !== undefined && diameterRoi) {
            diameterRoi.setRectExt(rectRoiTemp)
            diameterRoi.visible = true
            rectRoiTemp = undefined
            applyCalibrationRecord(diameterCalibrationLine, calibValueTemp)
        }
        if (dopplerEnabled && rectDopplerRoiTemp !== undefined && dopplerRoi) {
            dopplerRoi.setRectExt(rectDopplerRoiTemp)
            dopplerRoi.visible = true
            rectDopplerRoiTemp = undefined
            applyCalibrationRecord(dopplerXCalibrationLine, dopplerXCalibValueTemp)
            applyCalibrationRecord(dopplerYCalibrationLine, dopplerYCalibValueTemp)
        }
        // Restored for an acquisition that starts now.
        handOverPendingSetup()
    }

    function diameterRoiText() {
        const value = diameterCalibrationLine ? diameterCalibrationLine.value : 0
        if (!diameterRoi)
            return ""
        let text = value === 0 ? "(--- x ---)"
                               : "(" + (diameterRoi.roiWidth / value).toFixed(2) + "x"
                                 + (diameterRoi.roiHeight / value).toFixed(2) + ")"
        if (diameterRoi.rotationEnabled)
            text += "\nrot " + Number(diameterRoi.roiRotation).toFixed(1) + "\u00B0"
        return text
    }

    function updateDiameterROIText() {
        if (!roi_text || !diameterRoi)
            return
        roi_text.text = diameterRoiText()
        roi_text.x = diameterRoi.roiPosition.x - roi_text.width / 2
        roi_text.y = diameterRoi.roiPosition.y - roi_text.height / 2
        roi_text.rotation = diameterRoi.roiRotation
    }

    // Reactions to the items. Every write into the study file waits for one.
    readonly property var studyFile: CAR.currentStudyFile

    Timer {
        id: roiChangeTimerItem
        interval: 50
        onTriggered: {
            // The plug-in gets the ROI before the paused frame comes again,
            // or the frame is measured in the former one.
            CAR.setDiameterRoi(setup.diameterRoi)
            setup.refreshPausedFrame()
            setup.updateDiameterROIText()
            if (setup.diameterRoi)
                setup.diameterRoi.testValidity()
        }
    }
    property alias roiChangeTimer: roiChangeTimerItem

    Timer {
        id: calibrationChangeTimerItem
        interval: 50
        onTriggered: {
            setup.updateDiameterROIText()
            const value = setup.diameterCalibrationLine.value
            CAR.setDiameterCalibration(value)
            if (setup.studyFile) {
                setup.studyFile.calLineValue = value
                if (value === 0) {
                    setup.studyFile.calLineStartPoint = ""
                    setup.studyFile.calLineEndPoint = ""
                }
            }
        }
    }
    property alias calibrationChangeTimer: calibrationChangeTimerItem

    // An acquisition is measured from its first frame in the ROI and scale
    // on screen: a change whose hand-over still waits (a busy machine runs
    // the timers late) is handed over before the first frame goes.
    function handOverPendingSetup() {
        for (const timer of [calibrationChangeTimerItem, roiChangeTimerItem]) {
            if (timer.running) {
                timer.stop()
                timer.triggered()
            }
        }
    }

    function refreshPausedFrame() {}

    Connections {
        target: setup.diameterRoi
        ignoreUnknownSignals: true
        function onRoiChanged() { roiChangeTimerItem.restart() }
        function onRoiCreated(nullRoi) {
            if (setup.diameterCalibrationLine && setup.diameterCalibrationLine.valid && nullRoi) {
                const value = setup.diameterCalibrationLine.value
                setup.diameterRoi.roiSize = Qt.point(setup.currentSettings["bmodeRoiWidth"] * value,
                                                     setup.currentSettings["bmodeRoiHeight"] * value)
                CAR.autoSetDiameterROI(setup.diameterRoi)
            }
            setup.refocusAfterCreation()
        }
        function onDoubleClicked() {
            if (setup.diameterCalibrationLine && setup.diameterCalibrationLine.valid) {
                CAR.autoSetDiameterROI(setup.diameterRoi)
                roiChangeTimerItem.restart()
            }
        }
        function onStartDrag() { setup.dragInReview(true) }
        function onStartResize() { setup.dragInReview(false) }
    }

    Connections {
        target: setup.dopplerRoi
        ignoreUnknownSignals: true
        function onRoiChanged() {
            setup.refreshPausedFrame()
            CAR.dopplerSetRoi(setup.dopplerRoi)
            const valid = setup.dopplerRoi.testValidity()
            if (!setup.studyFile)
                return
            setup.studyFile.dopplerRoiPos = valid ? setup.pointFToString(setup.dopplerRoi.roiPosition) : ""
            setup.studyFile.dopplerRoiSize = valid ? setup.pointFToString(setup.dopplerRoi.roiSize) : ""
            if (!valid)
                setup.studyFile.dopplerZeroLine = 0
        }
        function onRoiCreated(nullRoi) {
            if (setup.isReviewMode())
                setup.setAnalysisMode()
            setup.refocusAfterCreation()
        }
        function onLeftClicked() { CAR.dopplerReinit() }
        function onStartDrag() { setup.dragInReview(true) }
        function onStartResize() { setup.dragInReview(false) }
    }

    function dragInReview(clears) {
        if (!isReviewMode())
            return
        if (clears)
            clearRecordedData()
        setAnalysisMode()
    }

    function refocusAfterCreation() {
        if (KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive)
            KeyboardNavigation.focusManager.focusGroup(KeyboardNavigation.focusManager.currentIndex)
    }

    Connections {
        target: setup.diameterCalibrationLine
        ignoreUnknownSignals: true
        function onValueChanged() { calibrationChangeTimerItem.restart() }
        function onX1Changed() { setup.writeLinePoint("calLineStartPoint", setup.diameterCalibrationLine.getBegin()) }
        function onY1Changed() { setup.writeLinePoint("calLineStartPoint", setup.diameterCalibrationLine.getBegin()) }
        function onX2Changed() { setup.writeLinePoint("calLineEndPoint", setup.diameterCalibrationLine.getEnd()) }
        function onY2Changed() { setup.writeLinePoint("calLineEndPoint", setup.diameterCalibrationLine.getEnd()) }
        function onLogicalLengthChanged() { if (setup.studyFile) setup.studyFile.calLineLength = setup.diameterCalibrationLine.logicalLength }
    }

    Connections {
        target: setup.dopplerXCalibrationLine
        ignoreUnknownSignals: true
        function onValueChanged() { setup.dopplerLineValueChanged(setup.dopplerXCalibrationLine, "dopplerX") }
        function onX1Changed() { setup.writeLinePoint("dopplerXStartPoint", setup.dopplerXCalibrationLine.getBegin()) }
        function onY1Changed() { setup.writeLinePoint("dopplerXStartPoint", setup.dopplerXCalibrationLine.getBegin()) }
        function onX2Changed() { setup.writeLinePoint("dopplerXEndPoint", setup.dopplerXCalibrationLine.getEnd()) }
        function onY2Changed() { setup.writeLinePoint("dopplerXEndPoint", setup.dopplerXCalibrationLine.getEnd()) }
        function onLogicalLengthChanged() { if (setup.studyFile) setup.studyFile.dopplerXLength = setup.dopplerXCalibrationLine.logicalLength }
    }

    Connections {
        target: setup.dopplerYCalibrationLine
        ignoreUnknownSignals: true
        function onValueChanged() { setup.dopplerLineValueChanged(setup.dopplerYCalibrationLine, "dopplerY") }
        function onX1Changed() { setup.writeLinePoint("dopplerYStartPoint", setup.dopplerYCalibrationLine.getBegin()) }
        function onY1Changed() { setup.writeLinePoint("dopplerYStartPoint", setup.dopplerYCalibrationLine.getBegin()) }
        function onX2Changed() { setup.writeLinePoint("dopplerYEndPoint", setup.dopplerYCalibrationLine.getEnd()) }
        function onY2Changed() { setup.writeLinePoint("dopplerYEndPoint", setup.dopplerYCalibrationLine.getEnd()) }
        function onLogicalLengthChanged() { if (setup.studyFile) setup.studyFile.dopplerYLength = setup.dopplerYCalibrationLine.logicalLength }
    }

    Connections {
        target: CAR
        ignoreUnknownSignals: true
        function onDopplerThresholdChanged() { if (setup.studyFile) setup.studyFile.dopplerSensitivity = CAR.dopplerThreshold }
        function onDopplerZeroLineChanged() {
            if (setup.studyFile)
                setup.studyFile.dopplerZeroLine = Number(Number(CAR.dopplerZeroLine).toFixed(2))
        }
    }

    function writeLinePoint(field, point) {
        if (studyFile)
            studyFile[field] = pointFToString(point)
    }

    function dopplerLineValueChanged(line, prefix) {
        refreshPausedFrame()
        CAR.dopplerSetCalibration(Qt.point(dopplerXCalibrationLine ? dopplerXCalibrationLine.value : 0,
                                           dopplerYCalibrationLine ? dopplerYCalibrationLine.value : 0))
        if (!studyFile)
            return
        studyFile[prefix + "Value"] = line.value
        if (line.value === 0) {
            studyFile[prefix + "StartPoint"] = ""
            studyFile[prefix + "EndPoint"] = ""
        }
    }
}
