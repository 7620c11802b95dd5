import QtQuick

// "DOPPLER Y CALIBRATION": the velocity axis of the Doppler spectrum in pixels
// per cm/s. Save resets a line left outside its limits.
FMD_CalibrationBlock {
    title: qsTr("DOPPLER Y CALIBRATION")
    line: dopplerYCalibrationLine
    hoverTracked: enabled
    lengthBoxVisible: dopplerEnabled
    lengthBoxEnabled: dopplerEnabled && !dataCollecting
    valueButtonVisible: dopplerEnabled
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
