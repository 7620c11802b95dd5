import QtQuick
import VDXCommon

// The ruler of the Doppler spectrum's time axis, in seconds, along the bottom
// of the image, drawn in one colour whether active or not.
CalibrationLine {
    property color lineColor: "blue"
    objectName: "dopplerXCalibrationLine"
    z: 11
    activeColor: lineColor
    inactiveColor: lineColor
    orientation: Qt.Horizontal
    linePosition: Qt.AlignBottom
    showLogicalValue: true
    unitString: qsTr("sec")
}
