import QtQuick
import VDXCommon

// "DOPPLER X CALIBRATION": the Doppler time line in pixels per second.
DopplerCalibrationX {
    enabled: false
    title: qsTr("Doppler X calibration")
    line: dopplerXCalibrationLine
    lengthModel: dopplerXLengthModel
    lengthIndex: dopplerCalibrationXIndex
    recording: dataCollecting
    valueText: valid ? lineValue.toFixed(1) : "---"
    cancelName: "cancelValueEditing"
    saveName: "saveValueEditing"
    onLengthChosen: (index) => { dopplerCalibrationXIndex = index }
}
