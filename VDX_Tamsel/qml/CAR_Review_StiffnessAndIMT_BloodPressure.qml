import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VDX_Tamsel

// The blood pressures of the reviewed stiffness document. Each edit of a
// field writes the typed value into the document in memory, so the screen's
// elastic parameters follow the typing; Cancel brings back the values from
// before the edit, Save (only with both values in range and systolic above
// diastolic) keeps them and marks the screen modified. Nothing is stored
// here: the screen stores the document.
Rectangle {
    id: control
    objectName: "bloodPressurePanel"
    width: 250
    height: 86
    radius: 4
    color: "transparent"

    // The review screen that holds the panel: its document and its colours;
    // untyped, as that type is made of this one.
    required property var carotidReview
    property bool inEditing: false
    property bool modified_pressure: false
    property int systolicBeforeEdit: 0
    property int diastolicBeforeEdit: 0

    readonly property int systolic: control.carotidReview.currentDocument ? control.carotidReview.currentDocument.systolicPressure : 0
    readonly property int diastolic: control.carotidReview.currentDocument ? control.carotidReview.currentDocument.diastolicPressure : 0
    property bool sysValid: systolic >= CAR.systolicPressureMinValue && systolic <= CAR.systolicPressureMaxValue
    property bool diaValid: diastolic >= CAR.diastolicPressureMinValue && diastolic <= CAR.diastolicPressureMaxValue
    property bool bpValidValues: sysValid && diaValid
    property bool bpLogical: systolic > diastolic
    property bool bpValid: sysValid && diaValid && bpLogical

    readonly property bool keyboardMode: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus

    property var focusGroups: [pbNotValidPressure, bpAlertButton, cancelEditingButton, saveEditingButton,
                               systolicFieldView, sysP, diastolicFieldView, diaP]

    signal notValidPressureClicked()
    signal notLogicalPressureClicked()
    signal editingEnabled()

    border.width: outlineShown ? 2 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : (inEditing ? GlobalStyle.colorOn : "transparent")

    function goEditing() {
        systolicBeforeEdit = systolic
        diastolicBeforeEdit = diastolic
        setField(sysP, systolic)
        setField(diaP, diastolic)
        editingEnabled()
        inEditing = true
    }

    function cancelEditing() {
        if (!inEditing)
            return
        control.carotidReview.currentDocument.systolicPressure = systolicBeforeEdit
        control.carotidReview.currentDocument.diastolicPressure = diastolicBeforeEdit
        leaveEditing()
    }

    function saveEditing() {
        if (!inEditing || !bpValid)
            return
        modified_pressure = true
        leaveEditing()
    }

    function leaveEditing() {
        inEditing = false
        sysP.textFieldFocus = false
        diaP.textFieldFocus = false
        if (keyboardMode && KeyboardNavigation.keyboardActive)
            KeyboardNavigation.focusManager.popGroups()
    }

    function setField(field, value) {
        field.externalValue = value
        field.defaultFocusItem.text = value === 0 ? "" : String(value)
    }

    // The field's text as a whole number; an empty field is 0.
    function typed(field) {
        const t = field.defaultFocusItem.text
        const v = t === "" ? 0 : Math.floor(Number(t))
        return isFinite(v) ? v : 0
    }

    Keys.onPressed: function(event) {
        if (!keyboardMode)
            return
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            KeyboardNavigation.keyboardActive = true
            event.accepted = true
        } else if (!inEditing && (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)) {
            KeyboardNavigation.focusManager.pushGroups(control.focusGroups, control)
            goEditing()
            event.accepted = true
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: control.inEditing ? "transparent" : control.carotidReview.lineColor
    }

    // Read view.
    Column {
        objectName: "readView"
        visible: !control.inEditing
        anchors { fill: parent; margins: 5 }
        spacing: 5
        Row {
            spacing: 6
            Text { text: qsTr("Blood Pressure"); font.bold: true; font.pixelSize: 13; color: control.carotidReview.dataLabelColor }
            ButtonSet02 {
                id: pbNotValidPressure
                objectName: "pbNotValidPressure"
                width: control.carotidReview.infoPointWidth; height: control.carotidReview.infoPointWidth
                imageSource: "qrc:/VDX_Common/images/warning.png"
                borderOn: false
                tooltipEnabled: false
                visible: !control.bpValidValues
                onClicked: control.notValidPressureClicked()
            }
        }
        Row {
            spacing: 6
            Text { width: 120; height: 18; verticalAlignment: Text.AlignVCenter; text: qsTr("Systolic [mmHg]"); font.pixelSize: 12; color: control.carotidReview.dataLabelColor }
            TextButton {
                id: systolicFieldView
                objectName: "systolicFieldView"
                width: 70; height: 18
                textButton: control.systolic === 0 ? "---" : String(control.systolic)
                tooltipText: qsTr("Edit the systolic value [mmHg]")
                onClicked: { control.goEditing(); sysP.textFieldFocus = true; KeyboardNavigation.focusManager.focusGroupItem(sysP) }
            }
        }
        Row {
            spacing: 6
            Text { width: 120; height: 18; verticalAlignment: Text.AlignVCenter; text: qsTr("Diastolic [mmHg]"); font.pixelSize: 12; color: control.carotidReview.dataLabelColor }
            TextButton {
                id: diastolicFieldView
                objectName: "diastolicFieldView"
                width: 70; height: 18
                textButton: control.diastolic === 0 ? "---" : String(control.diastolic)
                tooltipText: qsTr("Edit the diastolic value [mmHg]")
                onClicked: { control.goEditing(); diaP.textFieldFocus = true; KeyboardNavigation.focusManager.focusGroupItem(diaP) }
            }
        }
    }

    // Edit view.
    Column {
        objectName: "editView"
        visible: control.inEditing
        anchors { fill: parent; margins: 5 }
        spacing: 4
        Row {
            spacing: 6
            Text { text: qsTr("Blood Pressure"); font.bold: true; font.pixelSize: 13; color: control.carotidReview.dataLabelColor }
            ButtonSet02 {
                id: bpAlertButton
                objectName: "bpAlertButton"
                width: control.carotidReview.infoPointWidth; height: control.carotidReview.infoPointWidth
                imageSource: "qrc:/VDX_Common/images/warning.png"
                borderOn: false
                tooltipEnabled: false
                colorOn: control.bpValidValues ? "yellow" : "red"
                visible: !control.bpValid
                onClicked: control.bpValidValues ? control.notLogicalPressureClicked() : control.notValidPressureClicked()
            }
            Item { width: 20; height: 1 }
            ButtonSet02 {
                id: cancelEditingButton
                objectName: "cancelEditingButton"
                width: 22; height: 22
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: control.cancelEditing()
            }
            ButtonSet02 {
                id: saveEditingButton
                objectName: "saveEditingButton"
                width: 22; height: 22
                imageSource: "qrc:/VDX_Common/images/ok.png"
                tooltipText: qsTr("Save")
                enabled: control.bpValid
                onClicked: control.saveEditing()
            }
        }
        Row {
            spacing: 6
            Text { width: 120; height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Systolic [mmHg]"); font.pixelSize: 12; color: control.carotidReview.dataLabelColor }
            ValueInputAd {
                id: sysP
                objectName: "sysP"
                width: 100; height: 22
                textFieldWidth: 45
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: CAR.systolicPressureMinValue
                fieldMax: CAR.systolicPressureMaxValue
                valid: control.sysValid
            }
        }
        Row {
            spacing: 6
            Text { width: 120; height: 22; verticalAlignment: Text.AlignVCenter; text: qsTr("Diastolic [mmHg]"); font.pixelSize: 12; color: control.carotidReview.dataLabelColor }
            ValueInputAd {
                id: diaP
                objectName: "diaP"
                width: 100; height: 22
                textFieldWidth: 45
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: CAR.diastolicPressureMinValue
                fieldMax: CAR.diastolicPressureMaxValue
                valid: control.diaValid
            }
        }
    }

    // Every edit of a field (typing, deleting, pasting) reaches the document
    // at once; values set by the panel itself do not count as edits.
    Connections {
        target: sysP.defaultFocusItem
        function onTextEdited() { if (control.inEditing) control.carotidReview.currentDocument.systolicPressure = control.typed(sysP) }
    }
    Connections {
        target: diaP.defaultFocusItem
        function onTextEdited() { if (control.inEditing) control.carotidReview.currentDocument.diastolicPressure = control.typed(diaP) }
    }
}
