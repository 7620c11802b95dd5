import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// One calibration section of a set-up panel: trace a line of known length on
// the image, pick that length from the panel's list, read or type the value in
// pixels per unit. The B-mode and the two Doppler sections of both analyses are
// this one family with their own names, texts and rules (the thin files that
// use it); `look` also carries the few rules in which the FMD panel differs.
SetupSection {
    id: section

    // The calibration line the section drives (a screen property).
    property var line: null
    property var lengthModel: null
    property int lengthIndex: 0
    // Tracing from a shown recording first clears it and goes back to
    // analysis: the analysis screen that does so, or null where the section's
    // screen has no recording to show; untyped, as it is a plug-in's screen.
    property var reviewScreen: null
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
    // The FMD section calls a line valid only with a value, and shows the
    // value only then; the carotid one shows any value but zero.
    property bool valueNeeded: look === SetupSection.Fmd
    property string valueText: (valueNeeded ? valid : lineValue !== 0) ? lineValue.toFixed(2) : "---"
    property string popupTitle: qsTr("Calibration Line Edit")
    property string popupRowLabel: qsTr("Value") + ":"
    property int popupLabelSize: look === SetupSection.Fmd ? 14 : 12
    property string fieldName: "calibTextInput"
    // The typed value may leave out its decimals (FMD) or must give them.
    property bool decimalsOptional: look === SetupSection.Fmd
    property string cancelName: "cancelValueEdit"
    property string saveName: "saveValueEdit"
    property string saveRefusal: "message"
    // The screen's message for a refused Save (see SetupEditPopup).
    property var refusalMessage: null
    property bool resetOutOfRangeOnSave: false
    // Save takes the keyboard focus from the typed field (FMD).
    property bool saveReleasesField: look === SetupSection.Fmd

    readonly property real lineValue: line ? line.value : 0
    readonly property real minValue: line ? line.minValue : 0
    readonly property real maxValue: line ? line.maxValue : 0
    property bool valid: line ? line.valid && (!valueNeeded || line.value > 0) : false
    property real valueBeforeEdit: 0
    property bool calibValid: lineValue >= minValue && lineValue <= maxValue

    property alias traceButton: traceButton
    property alias lengthBox: lengthBox
    property alias valueButton: valueButton
    property alias editPopup: editPopup
    property alias valueField: valueField

    signal drawingEnabled()
    signal lengthChosen(int index)

    focusGroups: [traceButton, lengthBox, valueButton]

    function openEditor() {
        valueBeforeEdit = lineValue
        valueField.externalValue = Number(lineValue.toFixed(2))
        valueField.defaultFocusItem.text = String(valueField.externalValue)
        editPopup.open()
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ButtonSet02 {
            id: traceButton
            objectName: section.traceButtonName
            width: 50
            height: 50
            imageSource: section.traceIcon
            valid: section.valid
            tooltipText: section.traceTooltip
            onClicked: {
                const screen = section.reviewScreen
                if (screen && screen.isReviewMode()) {
                    screen.clearRecordedData()
                    screen.setAnalysisMode()
                }
                section.drawingEnabled()
            }
        }
        Grid {
            columns: 2
            rowSpacing: 6
            columnSpacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: section.lengthLabel
                color: section.labelColor
                font.pixelSize: 12
                visible: section.lengthBoxVisible
            }
            ComboBox3 {
                id: lengthBox
                objectName: section.lengthBoxName
                width: 70
                height: 22
                model: section.lengthModel
                textRole: "text"
                currentIndex: section.lengthIndex
                visible: section.lengthBoxVisible
                enabled: section.lengthBoxEnabled
                tooltipText: section.lengthTooltip
                onActivated: (index) => {
                    section.lengthChosen(index)
                    currentIndex = Qt.binding(function() { return section.lengthIndex })
                }
            }
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: section.valueLabel
                color: section.labelColor
                font.pixelSize: 12
                visible: section.valueButtonVisible
            }
            TextButton {
                id: valueButton
                objectName: section.valueButtonName
                width: 70
                height: 22
                textButton: section.valueText
                visible: section.valueButtonVisible
                tooltipText: section.valueTooltip
                onClicked: section.openEditor()
            }
        }
    }

    SetupEditPopup {
        parent: section
        id: editPopup
        title: section.popupTitle
        cancelName: section.cancelName
        saveName: section.saveName
        refusal: section.saveRefusal
        refusalMessage: section.refusalMessage
        saveAllowed: valueField.valid
        focusGroups: [valueField, cancelButton, saveButton]
        onCancelRequested: {
            // Opened on a line without value: what was typed since is dropped
            // as well, so Cancel never leaves a value the operator rejected.
            if (section.valueBeforeEdit > 0)
                section.line.setValue(section.valueBeforeEdit)
            else
                section.line.reset()
            close()
        }
        onSaveRequested: {
            if (section.resetOutOfRangeOnSave && !section.calibValid)
                section.line.reset()
            if (section.saveReleasesField)
                valueField.textFieldFocus = false
            close()
        }
        Row {
            spacing: 6
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: section.popupRowLabel
                color: section.textElementColorOn
                font.pixelSize: section.popupLabelSize
            }
            ValueInputAd {
                id: valueField
                objectName: section.fieldName
                textFieldWidth: 60
                width: 130
                height: 22
                validatorRule: RegularExpressionValidator {
                    regularExpression: section.decimalsOptional ? /^\d{1,3}(\.\d{1,2})?$/ : /^\d{1,3}\.\d{1,2}$/
                }
                fieldMin: section.minValue
                fieldMax: section.maxValue
                valid: typedValue >= section.minValue && typedValue <= section.maxValue
                Keys.onReleased: section.line.setValue(typedValue)
            }
        }
    }
}
