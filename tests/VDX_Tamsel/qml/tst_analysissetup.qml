import QtQuick
import QtTest
import ROIs
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"
import "qrc:/VDX_Tamsel/qml"

// The analysis screen's calibration and ROI set-up, with the real set-up
// panel, over an 800 x 600 image.
CAR_AnalysisSetup {
    id: screen
    width: 1300
    height: 800

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property int imtThreshold: 50
    property int systolicPressure: 0
    property int diastolicPressure: 0
    property var mediaPanel: QtObject { property var aROI_rectangleVP: bRoi; property var aROI_rectangleVP_doppler: dRoi }
    property var cannotSaveMessage: QtObject { function open() {} }
    property var singleImagePlaquesControls: null
    property var diameterCalibrationLineSelector: null
    property var dopplerXCalibrationLineSelector: null
    property var dopplerYCalibrationLineSelector: null

    sourceOrigin: "VIDEOFILE"
    processingMode: "ANALYSIS_MODE"
    currentAnalysisMode: 0
    player: QtObject { property real videoFps: 25 }
    diameterRoi: bRoi
    dopplerRoi: dRoi
    diameterCalibrationLine: bLine
    dopplerXCalibrationLine: xLine
    dopplerYCalibrationLine: yLine
    studioSetupPanel: panel
    probePanel: probe
    roi_text: roiText

    QtObject {
        id: probe
        property real depthValue: 25
        property real calibrationValue: 10
        property int videoResolutionWidth: 800
        property int videoResolutionHeight: 600
        property int pwGraphHeight: 0
    }

    Item {
        id: image
        width: 800
        height: 600
        ROI_Rectangle { id: bRoi; anchors.fill: parent; minWidth: 40; minHeight: 30; maxWidth: 400; maxHeight: 400 }
        ROI_Rectangle { id: dRoi; anchors.fill: parent; rotationEnabled: false; minWidth: 40; minHeight: 30; maxWidth: 1100; maxHeight: 500 }
        CalibrationLineDouble { id: bLine; minValue: 1; maxValue: 100 }
        CalibrationLineDouble { id: xLine; minValue: 30; maxValue: 500 }
        CalibrationLineDouble { id: yLine; minValue: 0.1; maxValue: 5 }
        Text { id: roiText }
    }

    CAR_Analysis_SetupPanel { id: panel; carotidAnalysis: screen; y: 620; width: 1300; height: 150 }

    StudyFileDouble { id: file }

    TestCase {
        name: "AnalysisSetup"
        when: windowShown

        function init() {
            CAR.resetStandIn()
            CAR.currentStudyFile = null
            screen.dopplerEnabled = false
            for (const l of [bLine, xLine, yLine]) { l.reset(); l.p0 = Qt.point(0, 0); l.p1 = Qt.point(0, 0) }
            for (const r of [bRoi, dRoi]) { r.reset(); r.testValidity() }
            panel.calibrationIndex = 5
            panel.dopplerCalibrationXIndex = 3
            panel.dopplerCalibrationYIndex = 0
            panel.bmodeCalibrationChanged = false
            panel.bmodeDeltasDiffer = false
            panel.dopplerCalibrationChanged = false
            panel.panelIndex = -1
            probe.depthValue = 25
            probe.pwGraphHeight = 0
        }

        function test_pointText_data() {
            return [
                { tag: "trailing zeros", p: Qt.point(12.5, 3.0), text: "(12.5, 3)" },
                { tag: "rounded", p: Qt.point(1.005, 2.456), text: "(1, 2.46)" },
                { tag: "negative", p: Qt.point(-4.25, 0), text: "(-4.25, 0)" },
            ]
        }

        function test_pointText(data) {
            compare(screen.pointFToString(data.p), data.text)
            const back = screen.stringToPointF(data.text)
            compare(screen.pointFToString(back), data.text)
        }

        function test_bmodeFromDicom_data() {
            return [
                { tag: "region", map: { "hasBModeCalibration": true, "bmode_x0": "0", "bmode_x1": "600", "bmode_y0": "50",
                                        "bmode_calib": "10", "bmodeCalibrationChanged": false },
                  p0: Qt.point(590, 60), p1: Qt.point(590, 260), value: 10, page: -1, length: 20 },
                { tag: "region just tall enough", map: { "hasBModeCalibration": true, "bmode_x0": "0", "bmode_x1": "600",
                                                         "bmode_y0": "50", "bmode_y1": "270", "bmode_calib": "10" },
                  p0: Qt.point(590, 60), p1: Qt.point(590, 260), value: 10, page: -1, length: 20 },
                // 240 rows of B-mode above a Doppler strip: 20 mm would run
                // 10 px into the strip; 15 mm stays on the B-mode picture.
                { tag: "short region", map: { "hasBModeCalibration": true, "bmode_x0": "0", "bmode_x1": "600",
                                              "bmode_y0": "0", "bmode_y1": "240", "bmode_calib": "12" },
                  p0: Qt.point(590, 10), p1: Qt.point(590, 190), value: 12, page: -1, length: 15 },
                { tag: "no region", map: { "hasBModeCalibration": true, "bmode_x0": "", "bmode_x1": "", "bmode_y0": "",
                                           "bmode_calib": "5", "bmodeCalibrationChanged": true },
                  p0: Qt.point(10, 10), p1: Qt.point(10, 110), value: 5, page: 0, length: 20 },
                { tag: "deltas differ", map: { "hasBModeCalibration": true, "bmode_x0": "0", "bmode_x1": "600",
                                               "bmode_y0": "50", "bmode_calib": "10", "bmodeDeltasDiffer": true },
                  p0: Qt.point(590, 60), p1: Qt.point(590, 260), value: 10, page: 0, length: 20 },
            ]
        }

        function test_bmodeFromDicom(data) {
            screen.dicom_data = data.map
            screen.setFromDicom()
            compare(bLine.getBegin(), data.p0)
            compare(bLine.getEnd(), data.p1)
            compare(bLine.value, data.value)
            compare(panel.calibrationLengthModel.get(panel.calibrationIndex).length, data.length)
            compare(bLine.logicalLength, data.length)
            compare(panel.bmodeCalibrationChanged, data.map["bmodeCalibrationChanged"] === true)
            compare(panel.bmodeDeltasDiffer, data.map["bmodeDeltasDiffer"] === true)
            compare(panel.panelIndex, data.page)
            compare(screen.dicom_data, null)
            if (data.map["bmodeDeltasDiffer"]) {
                // Told on the calibration page, not only in the log.
                const notice = findChild(panel, "calibrationNotice")
                verify(notice !== null && notice.visible, "no calibration notice")
                verify(notice.text.indexOf("vertical calibration") >= 0, notice.text)
            }
        }

        function test_dopplerFromDicom() {
            screen.dicom_data = { "hasBModeCalibration": false, "hasDopplerCalibration": true,
                                  "doppler_x0": "0", "doppler_x1": "800", "doppler_y0": "300", "doppler_y1": "400",
                                  "doppler_calibx": "100", "doppler_caliby": "2", "dopplerCalibrationChanged": false }
            screen.setFromDicom()
            verify(screen.dopplerEnabled)
            compare(xLine.getBegin(), Qt.point(10, 390))
            compare(xLine.getEnd(), Qt.point(210, 390))
            compare(xLine.logicalLength, 2)
            compare(yLine.getBegin(), Qt.point(790, 390))
            compare(yLine.getEnd(), Qt.point(790, 190))
            compare(yLine.logicalLength, 100)
            compare(yLine.value, 2)
        }

        function test_dopplerDicomDefaults() {
            screen.dicom_data = { "hasDopplerCalibration": true, "doppler_x0": "", "doppler_calibx": "50",
                                  "doppler_caliby": "", "dopplerCalibrationChanged": true }
            screen.setFromDicom()
            compare(xLine.value, 50)
            compare(yLine.value, 0)                      // not given: left as it was
            compare(panel.panelIndex, panel.calibrationPanelIndex)
        }

        function test_fromStoredFile() {
            file.calLineStartPoint = "(590, 60)"
            file.calLineEndPoint = "(590, 260)"
            file.calLineLength = 20
            file.calLineValue = 10
            file.dopplerXStartPoint = ""
            file.dopplerRoiPos = "(400, 450)"
            file.dopplerRoiSize = "(450, 180)"
            file.dopplerSensitivity = 60
            file.dopplerZeroLine = 12.5
            file.dopplerEnabled = true
            CAR.currentStudyFile = file
            screen.setFromDB()
            compare(bLine.getEnd(), Qt.point(590, 260))
            compare(bLine.value, 10)
            compare(panel.calibrationIndex, 3)
            compare(xLine.value, 0)                      // no stored points: left as it was
            compare(dRoi.roiPosition, Qt.point(400, 450))
            compare(dRoi.roiSize, Qt.point(450, 180))
            compare(CAR.dopplerThreshold, 60)
            compare(CAR.dopplerZeroLine, 12.5)
            verify(screen.dopplerEnabled)
        }

        function test_writtenBackToNewFile() {
            panel.calibrationIndex = 3
            bLine.setFromPoints(Qt.point(12.5, 3.0), Qt.point(12.5, 203))
            screen.dopplerEnabled = true
            dRoi.setData(Qt.point(400, 450), Qt.point(450, 180), 0)
            dRoi.testValidity()
            CAR.dopplerThreshold = 35
            CAR.dopplerZeroLine = 20.456
            const f = Qt.createQmlObject('StudyFileDouble {}', screen)
            screen.initializeCalDataNewStudyFile(f)
            compare(f.calLineStartPoint, "(12.5, 3)")
            compare(f.calLineEndPoint, "(12.5, 203)")
            compare(f.calLineValue, 10)
            compare(f.calLineLength, 20)
            compare(f.dopplerXStartPoint, "")             // value 0: no points
            compare(f.dopplerRoiPos, "(400, 450)")
            compare(f.dopplerRoiSize, "(450, 180)")
            compare(f.dopplerSensitivity, 35)
            compare(f.dopplerZeroLine, 20.46)
            verify(f.dopplerEnabled)
            dRoi.reset()
            dRoi.testValidity()
            screen.initializeCalDataNewStudyFile(f)
            compare(f.dopplerRoiPos, "")
            compare(f.dopplerZeroLine, 0)
            f.destroy()
        }

        function test_zeroValueEmptiesStoredPoints() {
            CAR.currentStudyFile = file
            file.calLineStartPoint = "(1, 2)"
            file.calLineEndPoint = "(1, 5)"
            bLine.setValue(10)
            tryCompare(file, "calLineValue", 10)
            bLine.reset()
            tryCompare(file, "calLineValue", 0)
            compare(file.calLineStartPoint, "")
            compare(file.calLineEndPoint, "")
        }

        function test_probeLine_data() {
            return [
                { tag: "24 mm depth", depth: 24, length: 20, p0: Qt.point(790, 180), p1: Qt.point(790, 380), pw: 0 },
                { tag: "exact 30", depth: 30, length: 30, p0: Qt.point(790, 150), p1: Qt.point(790, 450), pw: 0 },
                { tag: "PW strip", depth: 24, length: 20, p0: Qt.point(790, 116), p1: Qt.point(790, 316), pw: 128 },
                { tag: "too shallow", depth: 4, length: 0, p0: Qt.point(790, 280), p1: Qt.point(790, 280), pw: 0 },
            ]
        }

        function test_probeLine(data) {
            probe.depthValue = data.depth
            probe.pwGraphHeight = data.pw
            screen.setProbeCalibrationLine()
            compare(bLine.getBegin(), data.p0)
            compare(bLine.getEnd(), data.p1)
            compare(bLine.value, 10)
            if (data.length > 0)
                compare(bLine.logicalLength, data.length)
        }

        function test_probeLengthChoice() {
            // With 5, 10, 20 and 30 mm offered, a 25 mm depth takes the 20 mm line.
            const model = panel.calibrationLengthModel
            const kept = []
            for (let i = 0; i < model.count; ++i) kept.push(model.get(i)["length"])
            model.clear()
            for (const v of [5, 10, 20, 30]) model.append({ "length": v, "text": String(v) })
            const chosen = screen.probeCalibrationLength(25)
            model.clear()
            for (const v of kept) model.append({ "length": v, "text": String(v) })
            compare(chosen, 20)
            compare(screen.probeCalibrationLength(25), 25)
        }

        function test_keptAcrossPlayerSwitch() {
            bRoi.setData(Qt.point(300, 200), Qt.point(100, 60), 10)
            panel.calibrationIndex = 3
            bLine.setFromPoints(Qt.point(5, 5), Qt.point(5, 205))
            screen.saveRoiAndCal()
            bRoi.reset()
            bLine.reset()
            bLine.logicalLength = 30
            screen.restoreRoiAndCal()
            compare(bRoi.roiPosition, Qt.point(300, 200))
            compare(bRoi.roiRotation, 10)
            compare(bLine.value, 10)
            compare(bLine.logicalLength, 20)
            compare(screen.rectRoiTemp, undefined)
            verify(screen.calibValueTemp !== undefined)   // still serves the review frames
        }

        function test_roiText() {
            bRoi.setData(Qt.point(300, 200), Qt.point(100, 60), 0)
            compare(screen.diameterRoiText(), "(--- x ---)\nrot 0.0\u00B0")
            bLine.setValue(10)
            compare(screen.diameterRoiText(), "(10.00x6.00)\nrot 0.0\u00B0")
        }

        function test_roiCreatedByClick_data() {
            return [ { tag: "calibrated", value: 10, size: Qt.point(100, 100), auto: 1 },
                     { tag: "no calibration", value: 0, size: Qt.point(40, 30), auto: 0 } ]
        }

        function test_roiCreatedByClick(data) {
            if (data.value > 0)
                bLine.setValue(data.value)
            // A plain click leaves a rectangle of the minimum size at the click.
            bRoi.setData(Qt.point(300, 200), Qt.point(40, 30), 0)
            bRoi.roiCreated(true)
            compare(bRoi.roiSize, data.size)
            compare(CAR.autoPlacements, data.auto)
        }
    }
}
