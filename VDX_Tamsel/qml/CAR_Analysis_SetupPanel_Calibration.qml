import QtQuick
import VDXCommon

// "B-MODE CALIBRATION": the diameter calibration line in pixels per mm.
CalibrationSection {
    // The analysis screen and the set-up panel that hold the section;
    // untyped, as their types are made of this one.
    required property var carotidAnalysis
    required property var setupPanel
    title: qsTr("B-mode calibration")
    line: carotidAnalysis.diameterCalibrationLine
    lengthModel: setupPanel.calibrationLengthModel
    lengthIndex: setupPanel.calibrationIndex
    reviewScreen: carotidAnalysis
    refusalMessage: carotidAnalysis.cannotSaveMessage
    hoverTracked: true
    onLengthChosen: (index) => { setupPanel.calibrationIndex = index }
}
