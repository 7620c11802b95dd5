import QtQuick
import VDXCommon

// The analysis screen's two diagnostic overlays, each switched on by a
// configuration key: the test area with the screen's flags and series sizes
// ("ENABLE_TEST_AREAS") and the per-frame processing times of the plug-in
// ("ENABLE_PROFILING"). Fills the screen; takes no input outside its items.
Item {
    id: diagnostics
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis

    readonly property bool testAreasEnabled: diagnostics.fmdAnalysis.configFlag("ENABLE_TEST_AREAS")
    readonly property bool profilingEnabled: diagnostics.fmdAnalysis.configFlag("ENABLE_PROFILING")
    property bool testAreaShown: false
    property alias testAreaButton: testAreaButton
    // Refreshed at every diameter result (the screen calls refresh()).
    property int vizSize: 0
    property int instantSize: 0
    property int meanSize: 0
    property string diameterTime: ""
    property string dopplerTime: ""

    function refresh() {
        vizSize = diagnostics.fmdAnalysis.instantDiameterVizData.datasize()
        instantSize = diagnostics.fmdAnalysis.instantDiameterData.datasize()
        meanSize = diagnostics.fmdAnalysis.meanDiameterData.datasize()
    }

    function microseconds(ns) {
        return Number(Math.round(Number(ns) / 1000)).toLocaleString(Qt.locale(), "f", 0) + " us"
    }

    component Flag: Text {
        property bool on: false
        property string name: ""
        text: name
        color: on ? "lightgreen" : "red"
        font.pixelSize: 12
        font.bold: true
    }
    component Line: Text {
        color: "white"
        font.pixelSize: 12
        font.bold: true
    }

    Column {
        x: 10
        y: 120
        spacing: 6
        ButtonSet02 {
            id: testAreaButton
            objectName: "testAreaButton"
            visible: diagnostics.testAreasEnabled
            width: GlobalStyle.topBarButtonDim
            height: GlobalStyle.topBarButtonDim
            imageSource: "qrc:/VDX_Common/images/next.png"
            tooltipText: "TEST AREA"
            onClicked: diagnostics.testAreaShown = !diagnostics.testAreaShown
        }
        Column {
            objectName: "testArea"
            visible: diagnostics.testAreasEnabled && diagnostics.testAreaShown
            spacing: 6
            topPadding: 20
            Column {
                Flag { name: "dataCollecting"; on: diagnostics.fmdAnalysis.dataCollecting }
                Flag { name: "dataVoid"; on: diagnostics.fmdAnalysis.dataVoid }
                Flag { name: "dataSaved"; on: diagnostics.fmdAnalysis.dataSaved }
            }
            Flag { name: "reAnalizeMode"; on: diagnostics.fmdAnalysis.reAnalizeMode }
            Column {
                Flag { name: "timelineValid"; on: diagnostics.fmdAnalysis.timelineValid }
                Flag { name: "bmodeValid"; on: diagnostics.fmdAnalysis.bmodeValid }
                Flag { name: "dopplerValid"; on: diagnostics.fmdAnalysis.dopplerValid }
                Flag { name: "recReady"; on: diagnostics.fmdAnalysis.recReady }
            }
            Column {
                Flag { name: "objectCreationMode"; on: diagnostics.fmdAnalysis.objectCreationMode }
                Flag { name: "objectEditMode"; on: diagnostics.fmdAnalysis.objectEditMode }
                Flag { name: "objectModifyMode"; on: diagnostics.fmdAnalysis.objectModifyMode }
            }
            Flag { name: "isGrabberSource"; on: diagnostics.fmdAnalysis.isGrabberSource }
            Line { text: "ROI State: " + (diagnostics.fmdAnalysis.diameterRoi ? diagnostics.fmdAnalysis.diameterRoi.state : "") }
            Column {
                Line { color: "yellow"; text: "sourceOrigin: " + diagnostics.fmdAnalysis.sourceOrigin }
                Line { color: "yellow"; text: "processingMode: " + diagnostics.fmdAnalysis.processingMode }
            }
            Column {
                Line { text: "currentAnalysisMode: " + (diagnostics.fmdAnalysis.isFmdAnalysisMode() ? "FMDAnalysis" : "VasodilationAnalysis") }
                Line { text: "Player source: " + diagnostics.fmdAnalysis.player.source }
                Line { text: "Player outputFile: " + diagnostics.fmdAnalysis.player.outputFile }
                Line { text: "Player grabberDevice: " + diagnostics.fmdAnalysis.player.grabberDevice }
                Line { text: "instantDiameterVizData size: " + diagnostics.vizSize }
                Line { text: "instantDiameterData size: " + diagnostics.instantSize }
                Line { text: "meanDiameterData size: " + diagnostics.meanSize }
            }
        }
    }

    Rectangle {
        objectName: "profilingPanel"
        visible: diagnostics.profilingEnabled
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 150
        height: 100
        color: "blue"
        Grid {
            anchors.fill: parent
            anchors.margins: 5
            columns: 2
            columnSpacing: 10
            Line { text: "Diameter:" }
            Line { text: diagnostics.diameterTime; horizontalAlignment: Text.AlignRight }
            Line { text: "Doppler:" }
            Line { text: diagnostics.dopplerTime; horizontalAlignment: Text.AlignRight }
        }
        Timer {
            interval: 250
            repeat: true
            running: diagnostics.profilingEnabled && typeof ProfilingManager !== "undefined" && ProfilingManager !== null
            onTriggered: {
                diagnostics.diameterTime = diagnostics.microseconds(ProfilingManager.profileData0)
                diagnostics.dopplerTime = diagnostics.microseconds(ProfilingManager.profileData1)
            }
        }
    }
}
