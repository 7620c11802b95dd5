import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VDX_Tamsel

// "BLOOD PRESSURE": the systolic and diastolic pressure (mmHg) stored with a
// stiffness document. Optional for the analysis: 0 means not entered. The
// popup is left only with both values in range and systolic above diastolic,
// or by Cancel, which brings back the values from before it opened.
CAR_SetupSection {
    id: section

    title: qsTr("Blood pressure")
    width: 240
    hoverTracked: true

    // The analysis screen and the set-up panel that hold the section;
    // untyped, as their types are made of this one.
    required property var carotidAnalysis
    required property var setupPanel

    readonly property int systolic: carotidAnalysis.systolicPressure
    readonly property int diastolic: carotidAnalysis.diastolicPressure
    property int systolicBeforeEdit: 0
    property int diastolicBeforeEdit: 0
    property bool sysValid: systolic >= CAR.systolicPressureMinValue && systolic <= CAR.systolicPressureMaxValue
    property bool diaValid: diastolic >= CAR.diastolicPressureMinValue && diastolic <= CAR.diastolicPressureMaxValue
    property bool bpLogical: systolic > diastolic
    property bool bpValid: sysValid && diaValid && bpLogical
    property bool valid: bpValid
    property string alertMessage: sysValid && diaValid && !bpLogical
                                  ? qsTr("ATTENTION: Diastolic pressure is greater than systolic pressure") : ""

    focusGroups: [systolicFieldView, diastolicFieldView]

    function openEditor() {
        systolicBeforeEdit = systolic
        diastolicBeforeEdit = diastolic
        setField(sysP, systolic)
        setField(diaP, diastolic)
        pressurePopup.open()
    }

    function setField(field, value) {
        field.externalValue = value
        field.defaultFocusItem.text = value === 0 ? "" : String(value)
    }

    function typed(field) {
        const t = field.defaultFocusItem.text
        return t === "" ? 0 : Math.floor(Number(t))
    }

    Grid {
        anchors.verticalCenter: parent.verticalCenter
        columns: 2
        rowSpacing: 6
        columnSpacing: 10
        Text {
            width: 110; height: 22; verticalAlignment: Text.AlignVCenter
            text: qsTr("Systolic [mmHg]"); font.pixelSize: 12; color: section.labelColor
        }
        TextButton {
            id: systolicFieldView
            objectName: "systolicFieldView"
            width: 90
            textButton: section.systolic === 0 ? "---" : String(section.systolic)
            tooltipText: qsTr("Edit the systolic value [mmHg]")
            onClicked: section.openEditor()
        }
        Text {
            width: 110; height: 22; verticalAlignment: Text.AlignVCenter
            text: qsTr("Diastolic [mmHg]"); font.pixelSize: 12; color: section.labelColor
        }
        TextButton {
            id: diastolicFieldView
            objectName: "diastolicFieldView"
            width: 90
            textButton: section.diastolic === 0 ? "---" : String(section.diastolic)
            tooltipText: qsTr("Edit the diastolic value [mmHg]")
            onClicked: section.openEditor()
        }
    }

    SetupEditPopup {
        parent: section
        id: pressurePopup
        objectName: "pressurePopup"
        refusalMessage: section.carotidAnalysis.cannotSaveMessage
        saveAllowed: section.bpValid
        focusGroups: [sysP, diaP, cancelButton, saveButton]
        onCancelRequested: {
            section.carotidAnalysis.systolicPressure = section.systolicBeforeEdit
            section.carotidAnalysis.diastolicPressure = section.diastolicBeforeEdit
            close()
        }
        onSaveRequested: { sysP.textFieldFocus = false; diaP.textFieldFocus = false; close() }
        // Two rows of a 65 px label (its name over its unit) and the field,
        // from just under the buttons to the popup's foot.
        Grid {
            columns: 2
            rowSpacing: 2
            columnSpacing: 4
            y: -2
            verticalItemAlignment: Grid.AlignVCenter
            Text { width: 65; height: 24; verticalAlignment: Text.AlignVCenter; text: qsTr("Systolic [mmHg]"); font.pixelSize: 10; lineHeight: 0.95; color: section.setupPanel.textElementColorOn; wrapMode: Text.WordWrap }
            ValueInputAd {
                id: sysP
                objectName: "sysP"
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: CAR.systolicPressureMinValue
                fieldMax: CAR.systolicPressureMaxValue
                valid: section.sysValid
                Keys.onReleased: section.carotidAnalysis.systolicPressure = section.typed(sysP)
            }
            Text { width: 65; height: 24; verticalAlignment: Text.AlignVCenter; text: qsTr("Diastolic [mmHg]"); font.pixelSize: 10; lineHeight: 0.95; color: section.setupPanel.textElementColorOn; wrapMode: Text.WordWrap }
            ValueInputAd {
                id: diaP
                objectName: "diaP"
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: CAR.diastolicPressureMinValue
                fieldMax: CAR.diastolicPressureMaxValue
                valid: section.diaValid
                Keys.onReleased: section.carotidAnalysis.diastolicPressure = section.typed(diaP)
            }
        }
    }

    // The alert band 10 px under the popup, shown while it is open.
    Text {
        objectName: "pressureAlert"
        parent: pressurePopup.contentItem
        y: pressurePopup.height + 10
        width: pressurePopup.width
        height: 50
        visible: pressurePopup.visible && text !== ""
        text: section.alertMessage
        color: "red"
        font.italic: true
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }
}
