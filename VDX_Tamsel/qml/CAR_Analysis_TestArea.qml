import QtQuick
import VDXCommon

// The state of the analysis screen at a glance, for testing on a real
// set-up: a button, shown when the configuration asks for test areas, opens
// the screen's flags (green when set) and its source, mode and player.
// Lies over the whole screen.
Item {
    id: testArea
    // The analysis screen whose state is shown; untyped, as that type is
    // made of this one.
    required property var carotidAnalysis

    property alias button: testAreaButton

    ButtonSet02 {
        id: testAreaButton
        objectName: "testAreaButton"
        readonly property bool shown: typeof SettingsManager !== "undefined" && SettingsManager
                                      && SettingsManager.getConfigSettingValue("ENABLE_TEST_AREAS") === true
        property bool open: false
        visible: shown
        x: 8
        y: 120
        width: 30
        height: 30
        tooltipText: qsTr("TEST AREA")
        onClicked: open = !open
    }
    Column {
        objectName: "testArea"
        visible: testAreaButton.shown && testAreaButton.open
        anchors { left: testAreaButton.right; top: testAreaButton.top; leftMargin: 6 }
        Repeater {
            model: [["dataCollecting", testArea.carotidAnalysis.dataCollecting], ["dataVoid", testArea.carotidAnalysis.dataVoid],
                    ["dataSaved", testArea.carotidAnalysis.dataSaved], ["hasValidData", testArea.carotidAnalysis.hasValidData],
                    ["bmodeValid", testArea.carotidAnalysis.bmodeValid], ["dopplerValid", testArea.carotidAnalysis.dopplerValid],
                    ["recReady", testArea.carotidAnalysis.recReady], ["objectCreationMode", testArea.carotidAnalysis.objectCreationMode],
                    ["objectEditMode", testArea.carotidAnalysis.objectEditMode], ["objectModifyMode", testArea.carotidAnalysis.objectModifyMode],
                    ["isGrabberSource", testArea.carotidAnalysis.isGrabberSource]]
            Text { required property var modelData; text: modelData[0]; color: modelData[1] ? "green" : "red"; font.pixelSize: 12 }
        }
        Repeater {
            model: [qsTr("ROI State: ") + (testArea.carotidAnalysis.diameterRoi ? testArea.carotidAnalysis.diameterRoi.state : ""),
                    qsTr("Doppler ROI State: ") + (testArea.carotidAnalysis.dopplerRoi ? testArea.carotidAnalysis.dopplerRoi.state : ""),
                    qsTr("sourceOrigin: ") + testArea.carotidAnalysis.sourceOrigin,
                    qsTr("processingMode: ") + testArea.carotidAnalysis.processingMode,
                    qsTr("currentAnalysisMode: ") + (testArea.carotidAnalysis.isStiffnessAnalysis() ? "stiffnessAnalysis"
                                                     : testArea.carotidAnalysis.isImtAnalysis() ? "imtAnalysis" : "plaqueAnalysis"),
                    qsTr("Player source: ") + testArea.carotidAnalysis.player.source,
                    qsTr("Player outputFile: ") + testArea.carotidAnalysis.player.outputFile,
                    qsTr("Player grabberDevice: ") + testArea.carotidAnalysis.player.grabberDevice]
            Text { required property var modelData; text: modelData; color: "white"; font.pixelSize: 12 }
        }
    }
}
