import QtQuick
import VDXCommon

// "DOPPLER Y CALIBRATION": the velocity axis of the Doppler spectrum in pixels
// per cm/s. Its length and value show only with a Doppler spectrum on screen,
// and the length is fixed while recording. Save resets a line left outside its
// limits.
CalibrationSection {
    // The screen shows a Doppler spectrum; the screen records.
    property bool doppler: false
    property bool recording: false

    lengthBoxVisible: doppler
    lengthBoxEnabled: doppler && !recording
    valueButtonVisible: doppler
    traceButtonName: "yCalibrationButton"
    traceIcon: "qrc:/VDX_Common/images/edit2-y.png"
    traceTooltip: qsTr("Trace the Line [cm/sec]")
    lengthLabel: qsTr("Y Line Length")
    lengthBoxName: "comboYIndex"
    lengthTooltip: qsTr("Set the length [cm/sec]")
    valueLabel: qsTr("Y Value")
    valueButtonName: "yCalibration"
    valueTooltip: qsTr("Edit the value [px/cm/sec]")
    valueText: lineValue !== 0 ? lineValue.toFixed(3) : "---"
    popupTitle: qsTr("Doppler Y Calibration Edit")
    popupRowLabel: qsTr("Y Value:")
    fieldName: "dopplerCalibYTextInput"
    saveRefusal: "disabled"
    resetOutOfRangeOnSave: true
}
