import QtQuick
import VDXCommon

// "DOPPLER Y CALIBRATION": the Doppler velocity line in pixels per cm/s.
DopplerCalibrationY {
    enabled: false
    title: qsTr("Doppler Y calibration")
    line: dopplerYCalibrationLine
    lengthModel: dopplerYLengthModel
    lengthIndex: dopplerCalibrationYIndex
    recording: dataCollecting
    cancelName: "cancelValueEditing"
    saveName: "saveValueEditing"
    onLengthChosen: (index) => { dopplerCalibrationYIndex = index }
}
