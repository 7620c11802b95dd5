import QtQuick
import ROIs
import VDXCommon
import VDX_Orlin
import "FMD_AnalysisLogic.js" as Logic

// Calibration and ROI set-up of the FMD analysis screen: every change of the
// measuring objects goes to the plug-in, the calibration and Doppler set-up of
// the current study file follows it (so a later analysis of the same video
// starts from it), and the set-up is restored from the study file or from a
// DICOM file's calibration.
FMD_AnalysisResults {
    id: setup

    property var currentSettings: FMD.getPluginSettings()
    property var studioSetupPanel: null
    property int dopplerThreshold: FMD.dopplerThreshold
    property real dopplerZeroLine: FMD.dopplerZeroLine

    readonly property bool bMode_LineCreation: diameterCalibrationLineSelector !== null && diameterCalibrationLineSelector.enabled
    readonly property bool bMode_LineEdit: diameterCalibrationLine !== null && diameterCalibrationLine.inEditing
    readonly property bool bMode_RoiCreation: diameterRoi !== null && diameterRoi.state === AbstractROI.CREATION
    readonly property bool bMode_RoiEdit: diameterRoi !== null && diameterRoi.inEditing && !bMode_RoiCreation
    readonly property bool doppler_XLineCreation: dopplerXCalibrationLineSelector !== null && dopplerXCalibrationLineSelector.enabled
    readonly property bool doppler_YLineCreation: dopplerYCalibrationLineSelector !== null && dopplerYCalibrationLineSelector.enabled
    readonly property bool doppler_XLineEdit: dopplerXCalibrationLine !== null && dopplerXCalibrationLine.inEditing
    readonly property bool doppler_YLineEdit: dopplerYCalibrationLine !== null && dopplerYCalibrationLine.inEditing
    readonly property bool doppler_RoiCreation: dopplerRoi !== null && dopplerRoi.state === AbstractROI.CREATION
    readonly property bool doppler_RoiEdit: dopplerRoi !== null && dopplerRoi.inEditing && !doppler_RoiCreation
    readonly property bool objectCreationMode: bMode_LineCreation || bMode_RoiCreation || doppler_XLineCreation
                                               || doppler_YLineCreation || doppler_RoiCreation
    readonly property bool objectEditMode: bMode_LineEdit || bMode_RoiEdit || doppler_XLineEdit
                                           || doppler_YLineEdit || doppler_RoiEdit
    readonly property bool objectModifyMode: objectCreationMode || objectEditMode

    readonly property bool bmodeValid: diameterCalibrationLine !== null && diameterCalibrationLine.valid
                                       && diameterCalibrationLine.value > 0 && diameterRoi !== null && diameterRoi.valid
    readonly property bool dopplerValid: dopplerXCalibrationLine !== null && dopplerYCalibrationLine !== null
                                         && dopplerXCalibrationLine.value > 0 && dopplerYCalibrationLine.value > 0
                                         && dopplerRoi !== null && dopplerRoi.valid

    function pointFToString(point) { return Logic.pointFToString(point) }
    function stringToPointF(text) {
        const p = Logic.stringToPointF(text)
        return p ? Qt.point(p.x, p.y) : Qt.point(0, 0)
    }

    // Overridden by the screen: a paused video is processed again.
    function refreshPausedFrame() {}

    function studyFile() { return FMD.currentStudyFile }

    function updateDiameterROIText() {
        if (!roi_text || !diameterRoi)
            return
        const c = diameterCalibrationLine ? diameterCalibrationLine.value : 0
        roi_text.text = Logic.roiSizeText(diameterRoi.roiWidth, diameterRoi.roiHeight, c,
                                          diameterRoi.roiRotation, diameterRoi.rotationEnabled)
        roi_text.x = diameterRoi.roiPosition.x - roi_text.width / 2
        roi_text.y = diameterRoi.roiPosition.y - roi_text.height / 2
        roi_text.rotation = diameterRoi.roiRotation
    }

    // The stored study file's calibrations and Doppler set-up, when it has them.
    function setFromDB() {
        const file = studyFile()
        if (!file)
            return
        if (file.calLineStartPoint !== "" && file.calLineEndPoint !== "" && diameterCalibrationLine) {
            diameterCalibrationLine.value = file.calLineValue
            diameterCalibrationLine.setFromPoints(stringToPointF(file.calLineStartPoint), stringToPointF(file.calLineEndPoint))
            if (studioSetupPanel)
                studioSetupPanel.setDiameterCalibrationLength(file.calLineLength)
        }
        if (file.dopplerXStartPoint !== "" && file.dopplerXEndPoint !== "" && dopplerXCalibrationLine) {
            dopplerXCalibrationLine.value = file.dopplerXValue
            dopplerXCalibrationLine.setFromPoints(stringToPointF(file.dopplerXStartPoint), stringToPointF(file.dopplerXEndPoint))
            if (studioSetupPanel)
                studioSetupPanel.setDopplerCalibrationX(file.dopplerXLength)
        }
        if (file.dopplerYStartPoint !== "" && file.dopplerYEndPoint !== "" && dopplerYCalibrationLine) {
            dopplerYCalibrationLine.value = file.dopplerYValue
            dopplerYCalibrationLine.setFromPoints(stringToPointF(file.dopplerYStartPoint), stringToPointF(file.dopplerYEndPoint))
            if (studioSetupPanel)
                studioSetupPanel.setDopplerCalibrationY(file.dopplerYLength)
        }
        if (file.dopplerRoiPos !== "" && file.dopplerRoiSize !== "" && dopplerRoi) {
            dopplerRoi.setActive()
            dopplerRoi.setData(stringToPointF(file.dopplerRoiPos), stringToPointF(file.dopplerRoiSize), 0)
            FMD.dopplerThreshold = file.dopplerSensitivity
            FMD.dopplerZeroLine = file.dopplerZeroLine
        }
        if (file.dopplerEnabled)
            dopplerEnabled = true
    }

    function present(v) { return v !== undefined && v !== null && v !== "" }

    // A DICOM file's calibrations, applied once.
    function setFromDicom() {
        const d = dicom_data
        if (!d)
            return
        if (d.hasBModeCalibration && diameterCalibrationLine) {
            let x1 = 20, y0 = 0, y1 = NaN
            if (present(d.bmode_x0)) {
                x1 = Number(d.bmode_x1)
                y0 = Number(d.bmode_y0)
                if (present(d.bmode_y1))
                    y1 = Number(d.bmode_y1)
            }
            if (present(d.bmode_calib)) {
                const f = Number(d.bmode_calib)
                const lengths = []
                const model = studioSetupPanel ? studioSetupPanel.calibrationLengthModel : null
                for (let i = 0; model && i < model.count; ++i)
                    lengths.push(model.get(i).length)
                const length = lengths.length > 0 ? CalibrationUtils.dicomLineLength(lengths, f, y0, y1) : 20
                if (studioSetupPanel)
                    studioSetupPanel.setDiameterCalibrationLength(length)
                diameterCalibrationLine.logicalLength = length
                diameterCalibrationLine.value = f
                diameterCalibrationLine.setFromPoints(Qt.point(x1 - 10, y0 + 10), Qt.point(x1 - 10, y0 + 10 + f * length))
            }
            if (studioSetupPanel)
                studioSetupPanel.bmodeCalibrationChanged = !!d.bmodeCalibrationChanged
            if (studioSetupPanel)
                studioSetupPanel.bmodeDeltasDiffer = !!d.bmodeDeltasDiffer
        }
        if (d.hasDopplerCalibration) {
            dopplerEnabled = true
            let x0 = 0, x1 = diameterRoi ? diameterRoi.width : 0, y1 = 0
            if (present(d.doppler_x0)) {
                x0 = Number(d.doppler_x0)
                x1 = Number(d.doppler_x1)
                y1 = Number(d.doppler_y1)
            }
            if (present(d.doppler_calibx) && dopplerXCalibrationLine) {
                const fx = Number(d.doppler_calibx)
                if (studioSetupPanel)
                    studioSetupPanel.setDopplerCalibrationX(2)
                dopplerXCalibrationLine.logicalLength = 2
                dopplerXCalibrationLine.value = fx
                dopplerXCalibrationLine.setFromPoints(Qt.point(x0 + 10, y1 - 10), Qt.point(x0 + 10 + fx * 2, y1 - 10))
            }
            if (present(d.doppler_caliby) && dopplerYCalibrationLine) {
                const fy = Number(d.doppler_caliby)
                if (studioSetupPanel)
                    studioSetupPanel.setDopplerCalibrationY(100)
                dopplerYCalibrationLine.logicalLength = 100
                dopplerYCalibrationLine.value = fy
                dopplerYCalibrationLine.setFromPoints(Qt.point(x1 - 10, y1 - 10), Qt.point(x1 - 10, y1 - 10 - fy * 100))
            }
            if (studioSetupPanel)
                studioSetupPanel.dopplerCalibrationChanged = !!d.dopplerCalibrationChanged
        }
        dicom_data = null
    }

    // A probe calibrates itself from its depth: the B-mode line takes the
    // probe's pixels per mm and the largest listed length the depth holds.
    function setProbeCalibrationLine() {
        const probe = probePanel
        const line = diameterCalibrationLine
        if (!probe || !line || !studioSetupPanel)
            return
        const model = studioSetupPanel.calibrationLengthModel
        const lengths = []
        for (let i = 0; i < model.count; ++i)
            lengths.push(model.get(i).length)
        const depth = probe.depthValue
        const factor = probe.calibrationValue
        const length = Logic.probeCalibrationLength(lengths, depth)
        const p = Logic.probeCalibrationPoints(probe.videoResolutionWidth, probe.videoResolutionHeight,
                                               probe.pwGraphHeight, depth, factor, length)
        // The length first, so that the drawn line reads the probe's factor;
        // a depth below every listed length leaves no line to calibrate with.
        studioSetupPanel.setDiameterCalibrationLength(length)
        line.setFromPoints(Qt.point(p[0], p[1]), Qt.point(p[0], p[2]))
        if (length > 0)
            line.value = factor
        console.debug("probe calibration line", p[0], p[1], p[0], p[2])
    }

    Timer { id: probeCalibrationTimer; interval: 50; onTriggered: setup.setProbeCalibrationLine() }

    // The panel opens its probe while it is made, before the screen holds
    // it, so the probe's first depth reaches no handler below: a depth the
    // panel comes with counts as one changed while frozen (or, on a probe
    // already scanning, as one changed now).
    onProbePanelChanged: {
        if (!isProbeSource || !probePanel || !(probePanel.depthValue > 0))
            return
        if (probePanel.isScan)
            probeCalibrationTimer.restart()
        else
            probePanel.resetCalibrationLine = true
    }

    // The depth changes while scanning, or the image first gets its size:
    // the line follows 50 ms later. A depth changed while frozen waits for
    // the next scan.
    Connections {
        target: setup.isProbeSource ? setup.probePanel : null
        ignoreUnknownSignals: true
        function onDepthValueChanged() {
            if (setup.probePanel.isScan)
                probeCalibrationTimer.restart()
            else
                setup.probePanel.resetCalibrationLine = true
        }
        function onVideoResolutionWidthChanged() {
            if (setup.probePanel.videoResolutionWidth > 0 && setup.probePanel.videoResolutionHeight > 0)
                probeCalibrationTimer.restart()
        }
        function onIsScanChanged() {
            if (setup.probePanel.isScan && setup.probePanel.resetCalibrationLine) {
                setup.probePanel.resetCalibrationLine = false
                setup.setProbeCalibrationLine()
            }
        }
    }

    function storeLine(line, valueKey, startKey, endKey, what) {
        const file = studyFile()
        if (!file || !line)
            return
        if (what === "value") {
            file[valueKey] = line.value
            if (line.value === 0) {
                file[startKey] = ""
                file[endKey] = ""
            }
        } else if (what === "begin") {
            file[startKey] = pointFToString(line.getBegin())
        } else if (what === "end") {
            file[endKey] = pointFToString(line.getEnd())
        }
    }

    function storeLength(line, key) {
        const file = studyFile()
        if (file && line)
            file[key] = Math.round(line.logicalLength)
    }

    // Nothing invalid reaches the plug-in: an ROI outside its limits or the
    // image, or a calibration outside its range, is handed over as none (the
    // tracker then clears its results) until it is valid again.
    function diameterRoiTimerFired() {
        refreshPausedFrame()
        diameterRoi.testValidity()
        FMD.diameterSetRoi(diameterRoi.valid ? diameterRoi : null)
        updateDiameterROIText()
    }

    // An acquisition is measured from its first frame in the ROI on screen:
    // a move whose hand-over still waits (a busy machine runs the timer
    // late) is handed over before the first frame goes.
    function handOverPendingRoi() {
        if (!roiChangeTimer.running)
            return
        roiChangeTimer.stop()
        if (diameterRoi)
            diameterRoiTimerFired()
    }

    function diameterCalibrationForPlugin() {
        const line = diameterCalibrationLine
        return line && line.valid && line.value > 0 ? line.value : 0
    }

    function diameterRoiCreated(nullRoi) {
        const line = diameterCalibrationLine
        if (line && line.valid && line.value > 0 && nullRoi) {
            const c = line.value
            diameterRoi.roiSize = Qt.point(Number(currentSettings["bmodeRoiWidth"]) * c,
                                           Number(currentSettings["bmodeRoiHeight"]) * c)
            if (diameterRoi.testValidity())
                FMD.diameterAutoSetROI(diameterRoi)
        }
        if (KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive)
            KeyboardNavigation.focusManager.focusGroup(KeyboardNavigation.focusManager.currentIndex)
    }

    function dopplerRoiChangedHandler() {
        refreshPausedFrame()
        dopplerRoi.testValidity()
        FMD.dopplerSetRoi(dopplerRoi.valid ? dopplerRoi : null)
        const file = studyFile()
        if (!file)
            return
        if (dopplerRoi.valid) {
            file.dopplerRoiPos = pointFToString(dopplerRoi.roiPosition)
            file.dopplerRoiSize = pointFToString(dopplerRoi.roiSize)
        } else {
            file.dopplerRoiPos = ""
            file.dopplerRoiSize = ""
            file.dopplerZeroLine = 0
        }
    }

    function dopplerCalibrationToPlugin() {
        const x = dopplerXCalibrationLine, y = dopplerYCalibrationLine
        const valid = x !== null && y !== null && x.valid && y.valid && x.value > 0 && y.value > 0
        FMD.dopplerSetCalibration(valid ? Qt.point(x.value, y.value) : Qt.point(0, 0))
    }

    onDopplerEnabledChanged: {
        const file = studyFile()
        if (file)
            file.dopplerEnabled = dopplerEnabled
        FMD.enableDoppler = dopplerEnabled
        if (dopplerRoi)
            dopplerRoi.visible = dopplerEnabled
        refreshPausedFrame()
    }

    Timer {
        id: roiChangeTimer
        interval: 50
        onTriggered: if (setup.diameterRoi) setup.diameterRoiTimerFired()
    }

    Connections {
        target: setup.diameterRoi
        function onRoiChanged() { if (!roiChangeTimer.running) roiChangeTimer.start() }
        function onRoiCreated(nullRoi) { setup.diameterRoiCreated(nullRoi) }
        function onDoubleClicked() {
            if (setup.diameterCalibrationLine && setup.diameterCalibrationLine.valid && setup.diameterRoi.valid)
                FMD.diameterAutoSetROI(setup.diameterRoi)
        }
        function onLeftClicked() { FMD.diameterReinit() }
    }

    Connections {
        target: setup.dopplerRoi
        function onRoiChanged() { setup.dopplerRoiChangedHandler() }
        function onRoiCreated(nullRoi) {
            if (KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive)
                KeyboardNavigation.focusManager.focusGroup(KeyboardNavigation.focusManager.currentIndex)
        }
        function onLeftClicked() { FMD.dopplerReinit() }
    }

    Connections {
        target: setup.diameterCalibrationLine
        function onValueChanged() {
            setup.refreshPausedFrame()
            setup.updateDiameterROIText()
            FMD.diameterSetCalibration(setup.diameterCalibrationForPlugin())
            setup.storeLine(setup.diameterCalibrationLine, "calLineValue", "calLineStartPoint", "calLineEndPoint", "value")
        }
        function onX1Changed() { setup.storeLine(setup.diameterCalibrationLine, "calLineValue", "calLineStartPoint", "calLineEndPoint", "begin") }
        function onY1Changed() { setup.storeLine(setup.diameterCalibrationLine, "calLineValue", "calLineStartPoint", "calLineEndPoint", "begin") }
        function onX2Changed() { setup.storeLine(setup.diameterCalibrationLine, "calLineValue", "calLineStartPoint", "calLineEndPoint", "end") }
        function onY2Changed() { setup.storeLine(setup.diameterCalibrationLine, "calLineValue", "calLineStartPoint", "calLineEndPoint", "end") }
        function onLogicalLengthChanged() { setup.storeLength(setup.diameterCalibrationLine, "calLineLength") }
    }

    Connections {
        target: setup.dopplerXCalibrationLine
        function onValueChanged() {
            setup.refreshPausedFrame()
            setup.dopplerCalibrationToPlugin()
            setup.storeLine(setup.dopplerXCalibrationLine, "dopplerXValue", "dopplerXStartPoint", "dopplerXEndPoint", "value")
        }
        function onX1Changed() { setup.storeLine(setup.dopplerXCalibrationLine, "dopplerXValue", "dopplerXStartPoint", "dopplerXEndPoint", "begin") }
        function onY1Changed() { setup.storeLine(setup.dopplerXCalibrationLine, "dopplerXValue", "dopplerXStartPoint", "dopplerXEndPoint", "begin") }
        function onX2Changed() { setup.storeLine(setup.dopplerXCalibrationLine, "dopplerXValue", "dopplerXStartPoint", "dopplerXEndPoint", "end") }
        function onY2Changed() { setup.storeLine(setup.dopplerXCalibrationLine, "dopplerXValue", "dopplerXStartPoint", "dopplerXEndPoint", "end") }
        function onLogicalLengthChanged() { setup.storeLength(setup.dopplerXCalibrationLine, "dopplerXLength") }
    }

    Connections {
        target: setup.dopplerYCalibrationLine
        function onValueChanged() {
            setup.refreshPausedFrame()
            setup.dopplerCalibrationToPlugin()
            setup.storeLine(setup.dopplerYCalibrationLine, "dopplerYValue", "dopplerYStartPoint", "dopplerYEndPoint", "value")
        }
        function onX1Changed() { setup.storeLine(setup.dopplerYCalibrationLine, "dopplerYValue", "dopplerYStartPoint", "dopplerYEndPoint", "begin") }
        function onY1Changed() { setup.storeLine(setup.dopplerYCalibrationLine, "dopplerYValue", "dopplerYStartPoint", "dopplerYEndPoint", "begin") }
        function onX2Changed() { setup.storeLine(setup.dopplerYCalibrationLine, "dopplerYValue", "dopplerYStartPoint", "dopplerYEndPoint", "end") }
        function onY2Changed() { setup.storeLine(setup.dopplerYCalibrationLine, "dopplerYValue", "dopplerYStartPoint", "dopplerYEndPoint", "end") }
        function onLogicalLengthChanged() { setup.storeLength(setup.dopplerYCalibrationLine, "dopplerYLength") }
    }

    Connections {
        target: FMD
        function onDopplerThresholdChanged() {
            const file = setup.studyFile()
            if (file)
                file.dopplerSensitivity = FMD.dopplerThreshold
        }
        function onDopplerZeroLineChanged() {
            const file = setup.studyFile()
            if (file)
                file.dopplerZeroLine = Number(Number(FMD.dopplerZeroLine).toFixed(2))
        }
        function onSettingsChanged() { setup.currentSettings = FMD.getPluginSettings() }
    }
}
