import QtQuick
import VDXCommon

// "B-MODE CALIBRATION": the image scale in pixels per millimetre, traced on the
// image with a line of known length or typed.
CalibrationSection {
    look: SetupSection.Fmd
    title: qsTr("B-MODE CALIBRATION")
    width: 250
    line: diameterCalibrationLine
}
