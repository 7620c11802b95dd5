import QtQuick
import VDXCommon

// "DOPPLER X CALIBRATION": the time axis of the Doppler spectrum in pixels per
// second. Save resets a line left outside its limits.
DopplerCalibrationX {
    id: section
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    look: SetupSection.Fmd
    title: qsTr("DOPPLER X CALIBRATION")
    line: section.fmdAnalysis.dopplerXCalibrationLine
    recording: section.fmdAnalysis.dataCollecting
}
