import QtQuick

// "B-MODE CALIBRATION": the image scale in pixels per millimetre, traced on the
// image with a line of known length or typed.
FMD_CalibrationBlock {
    title: qsTr("B-MODE CALIBRATION")
    width: 250
    line: diameterCalibrationLine
}
