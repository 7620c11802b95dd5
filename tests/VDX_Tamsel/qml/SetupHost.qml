import QtQuick
import ROIs
import "../../VDX_Common/qml"
import VDXCommon
import VDX_Tamsel

// Stands in for the carotid analysis screen around its set-up panel: the
// state, lines, ROIs, functions and popups the panel and its sections read
// from the screen they are given, over an 800 x 600 image.
TestHost {
    id: screenRoot

    property bool dataCollecting: false
    property bool isProbeSource: false
    property bool isFileSource: true
    property real studyDuration: 10
    property int systolicPressure: 0
    property int diastolicPressure: 0
    property string sourceType: ""
    property var currentSettings: ({ "recordingTime": 10, "bmodeRoiWidth": 10, "bmodeRoiHeight": 10,
                                     "grayLevelNormalization": true })
    property bool dopplerEnabled: false
    property int imtThreshold: 50
    property int dopplerThreshold: CAR.dopplerThreshold
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property bool reviewMode: false
    property bool stiffness: true
    property int cleared: 0
    property int refreshed: 0

    property var diameterCalibrationLine: bLine
    property var dopplerXCalibrationLine: xLine
    property var dopplerYCalibrationLine: yLine
    property var diameterCalibrationLineSelector: bSelector
    property var dopplerXCalibrationLineSelector: xSelector
    property var dopplerYCalibrationLineSelector: ySelector
    property var diameterRoi: bRoi
    property var dopplerRoi: dRoi
    property var singleImagePlaquesControls: null
    property var mediaPanel: mediaPanelDouble

    property string plaqueNumber: ""
    property string plaqueArea: "-.-"
    property string plaquePerimeter: "-.-"
    property string plaqueMean: "-.-"
    property string plaqueStdDev: "-.-"
    property string plaqueSkewness: "-.--"
    property string plaqueKurtosis: "-.--"
    property string plaqueMinDiameter: "-.--"
    property string plaqueMaxDiameter: "-.--"
    property string plaqueLinearStenosis: "-.-"
    property string plaqueAreaStenosis: "-.-"
    property string plaqueBlackValue: "---"
    property string plaqueWhiteValue: "---"

    property var cannotSaveMessage: QtObject {
        property int opened: 0
        function open() { opened += 1 }
    }

    function isStiffnessAnalysis() { return stiffness }
    function isReviewMode() { return reviewMode }
    function setAnalysisMode() { reviewMode = false }
    function clearRecordedData() { cleared += 1 }
    function refreshPausedFrame() { refreshed += 1 }
    function getCurrentImage() { return image.grabbed }

    function resetScreen() {
        resetHost()
        dataCollecting = false
        isProbeSource = false
        dopplerEnabled = false
        systolicPressure = 0
        diastolicPressure = 0
        imtThreshold = 50
        reviewMode = false
        stiffness = true
        cleared = 0
        refreshed = 0
        CAR.resetStandIn()
        cannotSaveMessage.opened = 0
        testConfig.set({})
        for (const l of [bLine, xLine, yLine]) { l.reset(); l.logicalLength = 1 }
        for (const r of [bRoi, dRoi]) { r.reset(); r.testValidity() }
    }

    Item {
        id: image
        width: 800
        height: 600
        property var grabbed: null
        ROI_Rectangle {
            id: bRoi
            anchors.fill: parent
            minWidth: 40; minHeight: 30; maxWidth: 400; maxHeight: 400
        }
        ROI_Rectangle {
            id: dRoi
            anchors.fill: parent
            rotationEnabled: false
            minWidth: 40; minHeight: 30; maxWidth: 1100; maxHeight: 500
        }
        CalibrationLineDouble { id: bLine; minValue: 1.0; maxValue: 100.0 }
        CalibrationLineDouble { id: xLine; minValue: 30.0; maxValue: 500.0 }
        CalibrationLineDouble { id: yLine; minValue: 0.1; maxValue: 5.0 }
        Item { id: bSelector; enabled: false }
        Item { id: xSelector; enabled: false }
        Item { id: ySelector; enabled: false }
        CanvasManager {
            id: canvasItem
            anchors.fill: parent
            visible: false
            property bool drawingBorder0: false
            property bool drawingBorder1: false
            property bool drawingPlaque: false
            property var bordo0: null
            property var bordo1: null
            property var centerLine: null
            property int numPlacche: 0
            property bool plaqueSelected: selectedElement !== null && selectedElement.name.startsWith("plaque")
            property var result: null
            function reset() {
                bordo0 = null; bordo1 = null; centerLine = null; result = null
                numPlacche = 0
                clear()
                drawingBorder0 = false; drawingBorder1 = false; drawingPlaque = false
            }
        }
    }

    QtObject {
        id: mediaPanelDouble
        property var aROI_rectangleVP: bRoi
        property var aROI_rectangleVP_doppler: dRoi
        property var canvas: canvasItem
        property var areaScale: QtObject { property real xScale: 1.0 }
    }
}
