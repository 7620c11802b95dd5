import QtQuick
import VDXCommon

// The ruler of the Doppler spectrum's velocity axis, in cm/s, upright at the
// bottom right of the image, drawn in one colour whether active or not.
CalibrationLine {
    property color lineColor: "blue"
    objectName: "dopplerYCalibrationLine"
    z: 12
    activeColor: lineColor
    inactiveColor: lineColor
    orientation: Qt.Vertical
    linePosition: Qt.AlignBottom | Qt.AlignRight
    showLogicalValue: true
    unitString: qsTr("cm/sec")
}
