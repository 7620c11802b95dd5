import QtQuick
import VDXCommon

// "B-MODE CALIBRATION": the image scale in pixels per millimetre, traced on the
// image with a line of known length or typed.
CalibrationSection {
    id: section
    // The analysis screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdAnalysis
    refusalMessage: fmdAnalysis.cannotSaveMessage
    look: SetupSection.Fmd
    title: qsTr("B-MODE CALIBRATION")
    width: 250
    line: section.fmdAnalysis.diameterCalibrationLine
}
