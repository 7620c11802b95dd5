import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// One calibration block of the set-up panel: trace a line of known length on
// the image, pick that length from the panel's list, read or type the value in
// pixels per unit. The B-mode and the two Doppler blocks are this one family
// with their own names, texts and rules (the thin files that use it).
FMD_SetupBlock {
    id: block

    property var line: null
    property var lengthModel: null
    property int lengthIndex: 0
    property bool lengthBoxVisible: true
    property bool lengthBoxEnabled: true
    property bool valueButtonVisible: true

    property string traceButtonName: "lineCalibrationButton"
    property string traceIcon: "qrc:/VDX_Common/images/edit2-y.png"
    property string traceTooltip: qsTr("Trace the Line [mm]")
    property string lengthLabel: qsTr("Line length")
    property string lengthBoxName: "calibrationLengthSelectorBox"
    property string lengthTooltip: qsTr("Set the length [mm]")
    property string valueLabel: qsTr("Value")
    property string valueButtonName: "calibrationValue"
    property string valueTooltip: qsTr("Edit the value [px/mm]")
    property string valueText: valid ? lineValue.toFixed(2) : "---"
    property string popupTitle: qsTr("Calibration Line Edit")
    property string popupRowLabel: qsTr("Value") + ":"
    property string fieldName: "calibTextInput"
    property string saveRefusal: "message"
    property bool resetOutOfRangeOnSave: false

    readonly property real lineValue: line ? line.value : 0
    readonly property real minValue: line ? line.minValue : 0
    readonly property real maxValue: line ? line.maxValue : 0
    property bool valid: line ? line.valid && line.value > 0 : false
    property real calibBeforeEdit: 0
    readonly property bool calibValid: lineValue >= minValue && lineValue <= maxValue

    property alias traceButton: traceButton
    property alias lengthBox: lengthBox
    property alias valueButton: valueButton
    property alias editPopup: editPopup
    property alias valueField: valueField

    signal drawingEnabled()
    signal lengthChosen(int index)

    focusGroups: [traceButton, lengthBox, valueButton]

    function openEditor() {
        calibBeforeEdit = lineValue
        valueField.externalValue = Number(lineValue.toFixed(2))
        valueField.defaultFocusItem.text = String(valueField.externalValue)
        editPopup.open()
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ButtonSet02 {
            id: traceButton
            objectName: block.traceButtonName
            width: 50
            height: 50
            imageSource: block.traceIcon
            valid: block.valid
            tooltipText: block.traceTooltip
            onClicked: block.drawingEnabled()
        }
        Grid {
            columns: 2
            rowSpacing: 6
            columnSpacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: block.lengthLabel
                color: block.labelColor
                font.pixelSize: 12
                visible: block.lengthBoxVisible
            }
            ComboBox3 {
                id: lengthBox
                objectName: block.lengthBoxName
                width: 70
                height: 22
                model: block.lengthModel
                textRole: "text"
                currentIndex: block.lengthIndex
                visible: block.lengthBoxVisible
                enabled: block.lengthBoxEnabled
                tooltipText: block.lengthTooltip
                onActivated: (index) => {
                    block.lengthChosen(index)
                    currentIndex = Qt.binding(function() { return block.lengthIndex })
                }
            }
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: block.valueLabel
                color: block.labelColor
                font.pixelSize: 12
                visible: block.valueButtonVisible
            }
            TextButton {
                id: valueButton
                objectName: block.valueButtonName
                width: 70
                height: 22
                textButton: block.valueText
                visible: block.valueButtonVisible
                tooltipText: block.valueTooltip
                onClicked: block.openEditor()
            }
        }
    }

    SetupEditPopup {

        parent: block
        id: editPopup
        title: block.popupTitle
        refusal: block.saveRefusal
        saveAllowed: valueField.valid
        focusGroups: [valueField, cancelButton, saveButton]
        onCancelRequested: {
            // Opened on a line without value: what was typed since is dropped
            // as well, so Cancel never leaves a value the operator rejected.
            if (block.calibBeforeEdit > 0)
                block.line.setValue(block.calibBeforeEdit)
            else
                block.line.reset()
            close()
        }
        onSaveRequested: {
            if (block.resetOutOfRangeOnSave && !block.calibValid)
                block.line.reset()
            valueField.textFieldFocus = false
            close()
        }
        Row {
            spacing: 6
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: block.popupRowLabel
                color: textElementColorOn
                font.pixelSize: 14
            }
            ValueInputAd {
                id: valueField
                objectName: block.fieldName
                textFieldWidth: 60
                width: 130
                height: 22
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{1,3}(\.\d{1,2})?$/ }
                fieldMin: block.minValue
                fieldMax: block.maxValue
                valid: typedValue >= block.minValue && typedValue <= block.maxValue
                Keys.onReleased: block.line.setValue(typedValue)
            }
        }
    }
}
