import QtQuick
import VDXCommon

// "B-MODE CALIBRATION": the diameter calibration line in pixels per mm.
CalibrationSection {
    title: qsTr("B-mode calibration")
    line: diameterCalibrationLine
    lengthModel: calibrationLengthModel
    lengthIndex: calibrationIndex
    reviewHandling: true
    hoverTracked: true
    onLengthChosen: (index) => { calibrationIndex = index }
}
