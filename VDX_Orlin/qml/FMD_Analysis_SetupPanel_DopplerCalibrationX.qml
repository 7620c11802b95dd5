import QtQuick

// "DOPPLER X CALIBRATION": the time axis of the Doppler spectrum in pixels per
// second. Save resets a line left outside its limits.
FMD_CalibrationBlock {
    title: qsTr("DOPPLER X CALIBRATION")
    line: dopplerXCalibrationLine
    hoverTracked: enabled
    lengthBoxVisible: dopplerEnabled
    lengthBoxEnabled: dopplerEnabled && !dataCollecting
    valueButtonVisible: dopplerEnabled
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
