import QtQuick
import VDXCommon

// "DOPPLER X CALIBRATION": the time axis of the Doppler spectrum in pixels per
// second. Save resets a line left outside its limits.
DopplerCalibrationX {
    look: SetupSection.Fmd
    title: qsTr("DOPPLER X CALIBRATION")
    line: dopplerXCalibrationLine
    recording: dataCollecting
}
