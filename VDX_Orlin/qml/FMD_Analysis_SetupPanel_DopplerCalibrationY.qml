import QtQuick
import VDXCommon

// "DOPPLER Y CALIBRATION": the velocity axis of the Doppler spectrum in pixels
// per cm/s. Save resets a line left outside its limits.
DopplerCalibrationY {
    id: section
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    look: SetupSection.Fmd
    title: qsTr("DOPPLER Y CALIBRATION")
    line: section.fmdAnalysis.dopplerYCalibrationLine
    recording: section.fmdAnalysis.dataCollecting
}
