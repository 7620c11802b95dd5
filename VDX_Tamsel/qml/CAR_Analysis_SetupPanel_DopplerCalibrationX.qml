import QtQuick

// "DOPPLER X CALIBRATION": the Doppler time line in pixels per second.
CAR_CalibrationSection {
    id: section
    property bool x_calibValid: lineValue >= minValue && lineValue <= maxValue
    calibValid: x_calibValid
    enabled: false
    title: qsTr("Doppler X calibration")
    line: dopplerXCalibrationLine
    lengthModel: dopplerXLengthModel
    lengthIndex: dopplerCalibrationXIndex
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
    valueText: valid ? lineValue.toFixed(1) : "---"
    popupTitle: qsTr("Doppler X Calibration Edit")
    popupRowLabel: qsTr("X Value:")
    fieldName: "dopplerCalibXTextInput"
    cancelName: "cancelValueEditing"
    saveName: "saveValueEditing"
    saveRefusal: "disabled"
    resetOutOfRangeOnSave: true
    onLengthChosen: (index) => { dopplerCalibrationXIndex = index }
}
