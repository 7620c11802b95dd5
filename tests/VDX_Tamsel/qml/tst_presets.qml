import QtQuick
import QtTest
import ROIs
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"
import "qrc:/VDX_Tamsel/qml"

// Presets of the analysis screen through the library's preset service, which
// keeps them under the test's own data root.
CAR_AnalysisSetup {
    id: screen
    width: 1300
    height: 800

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property int systolicPressure: 0
    property int diastolicPressure: 0
    property var mediaPanel: QtObject { property var aROI_rectangleVP: bRoi; property var aROI_rectangleVP_doppler: dRoi }
    property var cannotSaveMessage: QtObject { function open() {} }
    property var singleImagePlaquesControls: null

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

    property var presets: CAR_AnalysisPresets { carotidAnalysis: screen }

    Item {
        width: 800
        height: 600
        ROI_Rectangle { id: bRoi; anchors.fill: parent; minWidth: 40; minHeight: 30; maxWidth: 400; maxHeight: 400 }
        ROI_Rectangle { id: dRoi; anchors.fill: parent; rotationEnabled: false; minWidth: 40; minHeight: 30; maxWidth: 1100; maxHeight: 500 }
        CalibrationLineDouble { id: bLine; minValue: 1; maxValue: 100 }
        CalibrationLineDouble { id: xLine; minValue: 30; maxValue: 500 }
        CalibrationLineDouble { id: yLine; minValue: 0.1; maxValue: 5 }
    }

    CAR_Analysis_SetupPanel { id: panel; carotidAnalysis: screen; y: 620; width: 1300; height: 150 }

    SignalSpy { id: refusedSpy; target: screen.presets; signalName: "saveRefused" }

    TestCase {
        name: "Presets"
        when: windowShown

        function init() {
            CAR.resetStandIn()
            screen.currentAnalysisMode = 0
            screen.dopplerEnabled = false
            screen.imtThreshold = 50
            screen.studyDuration = 10
            for (const l of [bLine, xLine, yLine]) { l.reset(); l.logicalLength = 1 }
            for (const r of [bRoi, dRoi]) { r.reset(); r.testValidity() }
            panel.calibrationIndex = 5
            panel.dopplerCalibrationXIndex = 3
            panel.dopplerCalibrationYIndex = 0
            panel.applyLogicalLengths()
            refusedSpy.clear()
        }

        function stiffnessSetUp() {
            panel.calibrationIndex = 3
            bLine.setFromPoints(Qt.point(590, 60), Qt.point(590, 260))
            bRoi.setData(Qt.point(300, 200), Qt.point(100, 60), 5)
            bRoi.testValidity()
            screen.imtThreshold = 70
            screen.studyDuration = 15
        }

        function test_roundTrip() {
            stiffnessSetUp()
            screen.dopplerEnabled = true
            panel.dopplerCalibrationXIndex = 1
            panel.dopplerCalibrationYIndex = 0
            xLine.setFromPoints(Qt.point(10, 390), Qt.point(210, 390))
            yLine.setFromPoints(Qt.point(790, 390), Qt.point(790, 190))
            dRoi.setData(Qt.point(400, 450), Qt.point(450, 100), 0)
            CAR.dopplerThreshold = 35
            CAR.dopplerResults.zeroLine = [Qt.point(175, 430), Qt.point(625, 430)]
            verify(screen.presets.savePresetByName("scanner a"))
            init()
            screen.presets.loadPresetbyName("scanner a")
            compare(screen.currentAnalysisMode, 0)
            compare(bLine.value, 10)
            compare(bLine.logicalLength, 20)
            compare(bRoi.roiPosition, Qt.point(300, 200))
            compare(bRoi.roiRotation, 5)
            compare(screen.imtThreshold, 70)
            compare(screen.studyDuration, 15)
            verify(screen.dopplerEnabled)
            compare(xLine.value, 100)
            compare(yLine.value, 2)
            compare(CAR.dopplerThreshold, 35)
            compare(dRoi.roiSize, Qt.point(450, 100))
            compare(CAR.dopplerZeroLine, 30)       // the same height above the ROI's top
        }

        function test_plaqueWritesOnlyTheLine() {
            screen.currentAnalysisMode = 2
            panel.calibrationIndex = 3
            bLine.setFromPoints(Qt.point(590, 60), Qt.point(590, 260))
            verify(screen.presets.savePresetByName("plaque only"))
            const map = PresetManager.getModalityPreset("car", "plaque only")
            compare(map["analysisMode"], "Plaque")
            compare(map["diameterCalibrationLength"], 20)
            verify(!("examDuration" in map) || map["examDuration"] === undefined)
            verify(!("sensivity" in map) || map["sensivity"] === undefined)
        }

        function test_uncalibratedLineLoadsReset() {
            stiffnessSetUp()
            bLine.reset()
            verify(screen.presets.savePresetByName("no line"))
            bLine.setValue(10)
            screen.presets.loadPresetbyName("no line")
            compare(bLine.value, 0)
        }

        function test_thresholdLimits_data() {
            return [ { tag: "150", value: 150, loaded: 100 }, { tag: "-5", value: -5, loaded: 0 }, { tag: "40", value: 40, loaded: 40 } ]
        }

        function test_thresholdLimits(data) {
            stiffnessSetUp()
            screen.imtThreshold = data.value
            verify(screen.presets.savePresetByName("sens"))
            screen.imtThreshold = 50
            screen.presets.loadPresetbyName("sens")
            compare(screen.imtThreshold, data.loaded)
        }

        function test_yLengthNotOfferedLeavesDopplerOff() {
            stiffnessSetUp()
            screen.dopplerEnabled = true
            panel.dopplerCalibrationXIndex = 1
            xLine.setFromPoints(Qt.point(10, 390), Qt.point(210, 390))
            yLine.setFromPoints(Qt.point(790, 390), Qt.point(790, 190))
            yLine.logicalLength = 210                 // a length the panel does not offer
            dRoi.setData(Qt.point(400, 450), Qt.point(450, 100), 0)
            verify(screen.presets.savePresetByName("bad y"))
            init()
            screen.presets.loadPresetbyName("bad y")
            verify(!screen.dopplerEnabled)
            compare(panel.dopplerCalibrationXIndex, 1)   // the X length stays selected
        }

        function test_loadingClearsFirst() {
            screen.currentAnalysisMode = 2
            verify(screen.presets.savePresetByName("empty"))
            stiffnessSetUp()
            screen.dopplerEnabled = true
            screen.presets.loadPresetbyName("empty")
            compare(bLine.value, 0)
            compare(bRoi.roiWidth, 0)
            verify(!screen.dopplerEnabled)
        }

        function test_refusedName() {
            stiffnessSetUp()
            verify(!screen.presets.savePresetByName("../outside"))
            compare(refusedSpy.count, 1)
            compare(refusedSpy.signalArguments[0][0], "../outside")
            compare(Object.keys(PresetManager.getModalityPreset("car", "../outside")).length, 0)
        }
    }
}
