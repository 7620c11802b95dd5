import QtQuick
import VDXCommon

// "DOPPLER X CALIBRATION": the Doppler time line in pixels per second.
DopplerCalibrationX {
    // The analysis screen and the set-up panel that hold the section;
    // untyped, as their types are made of this one.
    required property var carotidAnalysis
    required property var setupPanel
    enabled: false
    title: qsTr("Doppler X calibration")
    line: carotidAnalysis.dopplerXCalibrationLine
    lengthModel: setupPanel.dopplerXLengthModel
    lengthIndex: setupPanel.dopplerCalibrationXIndex
    recording: carotidAnalysis.dataCollecting
    valueText: valid ? lineValue.toFixed(1) : "---"
    cancelName: "cancelValueEditing"
    saveName: "saveValueEditing"
    onLengthChosen: (index) => { setupPanel.dopplerCalibrationXIndex = index }
}
