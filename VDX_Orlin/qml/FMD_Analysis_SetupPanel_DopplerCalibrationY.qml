import QtQuick
import VDXCommon

// "DOPPLER Y CALIBRATION": the velocity axis of the Doppler spectrum in pixels
// per cm/s. Save resets a line left outside its limits.
DopplerCalibrationY {
    look: SetupSection.Fmd
    title: qsTr("DOPPLER Y CALIBRATION")
    line: dopplerYCalibrationLine
    recording: dataCollecting
}
