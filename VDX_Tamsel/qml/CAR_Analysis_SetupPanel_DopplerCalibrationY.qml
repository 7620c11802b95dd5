import QtQuick

// "DOPPLER Y CALIBRATION": the Doppler velocity line in pixels per cm/s.
CAR_CalibrationSection {
    id: section
    property bool y_calibValid: lineValue >= minValue && lineValue <= maxValue
    calibValid: y_calibValid
    enabled: false
    title: qsTr("Doppler Y calibration")
    line: dopplerYCalibrationLine
    lengthModel: dopplerYLengthModel
    lengthIndex: dopplerCalibrationYIndex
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
    cancelName: "cancelValueEditing"
    saveName: "saveValueEditing"
    saveRefusal: "disabled"
    resetOutOfRangeOnSave: true
    onLengthChosen: (index) => { dopplerCalibrationYIndex = index }
}
