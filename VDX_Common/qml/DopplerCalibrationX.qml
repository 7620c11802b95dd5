import QtQuick
import VDXCommon

// "DOPPLER X CALIBRATION": the time axis of the Doppler spectrum in pixels per
// second. Its length and value show only with a Doppler spectrum on screen,
// and the length is fixed while recording. Save resets a line left outside its
// limits.
CalibrationSection {
    // The screen shows a Doppler spectrum; the screen records.
    property bool doppler: false
    property bool recording: false

    lengthBoxVisible: doppler
    lengthBoxEnabled: doppler && !recording
    valueButtonVisible: doppler
    traceButtonName: "xCalibrationButton"
    traceIcon: "qrc:/VDX_Common/images/edit2-x.png"
    traceTooltip: qsTr("Trace the Line [sec]")
    lengthLabel: qsTr("X Line Length")
    lengthBoxName: "comboXIndex"
    lengthTooltip: qsTr("Set the length [sec]")
    valueLabel: qsTr("X Value")
    valueButtonName: "xCalibration"
    valueTooltip: qsTr("Edit the value [px/sec]")
    valueText: lineValue !== 0 ? lineValue.toFixed(1) : "---"
    popupTitle: qsTr("Doppler X Calibration Edit")
    popupRowLabel: qsTr("X Value:")
    fieldName: "dopplerCalibXTextInput"
    saveRefusal: "disabled"
    resetOutOfRangeOnSave: true
}
