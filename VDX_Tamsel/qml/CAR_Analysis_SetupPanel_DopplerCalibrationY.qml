import QtQuick
import VDXCommon

// "DOPPLER Y CALIBRATION": the Doppler velocity line in pixels per cm/s.
DopplerCalibrationY {
    // The analysis screen and the set-up panel that hold the section;
    // untyped, as their types are made of this one.
    required property var carotidAnalysis
    required property var setupPanel
    enabled: false
    title: qsTr("Doppler Y calibration")
    line: carotidAnalysis.dopplerYCalibrationLine
    lengthModel: setupPanel.dopplerYLengthModel
    lengthIndex: setupPanel.dopplerCalibrationYIndex
    recording: carotidAnalysis.dataCollecting
    cancelName: "cancelValueEditing"
    saveName: "saveValueEditing"
    onLengthChosen: (index) => { setupPanel.dopplerCalibrationYIndex = index }
}
