import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VDXCommon
import VDX_Orlin

// The systolic and diastolic blood pressure of the document under review,
// edited in place. Typed values stay in the panel until its Save confirms a
// valid pair; only then do they reach the document and mark it modified.
// Cancel drops them.
Rectangle {
    id: panel
    objectName: "bloodPressurePanel"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    implicitWidth: 250
    implicitHeight: 86
    radius: 4
    color: "transparent"
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus
    border.width: outlineShown ? 2 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : (inEditing ? GlobalStyle.colorOn : "transparent")

    property int systolicBeforeEdit: 0
    property int diastolicBeforeEdit: 0
    property bool inEditing: false
    property bool modified_pressure: false
    // The pair being edited; the document's own while not editing.
    property int editSystolic: 0
    property int editDiastolic: 0
    readonly property int documentSystolic: panel.fmdReview.currentDocument ? panel.fmdReview.currentDocument.systolicPressure : 0
    readonly property int documentDiastolic: panel.fmdReview.currentDocument ? panel.fmdReview.currentDocument.diastolicPressure : 0
    readonly property int systolic: inEditing ? editSystolic : documentSystolic
    readonly property int diastolic: inEditing ? editDiastolic : documentDiastolic

    readonly property bool sysValid: systolic >= FMD.systolicPressureMinValue && systolic <= FMD.systolicPressureMaxValue
    readonly property bool diaValid: diastolic >= FMD.diastolicPressureMinValue && diastolic <= FMD.diastolicPressureMaxValue
    readonly property bool bpValidValues: sysValid && diaValid
    readonly property bool bpLogical: systolic > diastolic
    readonly property bool bpValid: sysValid && diaValid && bpLogical
    // An edit that may not be stored as it stands.
    readonly property bool blocksSave: inEditing && !bpValid
    property var focusGroups: [pbNotValidPressure, bpAlertButton, cancelEditingButton, saveEditingButton,
                               systolicFieldView, sysP, diastolicFieldView, diaP]

    signal notValidPressureClicked()
    signal notLogicalPressureClicked()

    readonly property bool keyboardOn: (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && KeyboardNavigation.keyboardActive

    function goEditing() {
        systolicBeforeEdit = documentSystolic
        diastolicBeforeEdit = documentDiastolic
        editSystolic = documentSystolic
        editDiastolic = documentDiastolic
        inEditing = true
    }
    function cancelEditing() {
        // The document never saw the typed values: nothing to write back.
        editSystolic = systolicBeforeEdit
        editDiastolic = diastolicBeforeEdit
        inEditing = false
        if (keyboardOn)
            KeyboardNavigation.focusManager.popGroups()
    }
    function saveEditing() {
        if (!bpValid)
            return
        panel.fmdReview.currentDocument.systolicPressure = editSystolic
        panel.fmdReview.currentDocument.diastolicPressure = editDiastolic
        panel.fmdReview.documentTouched = true
        inEditing = false
        modified_pressure = true
        sysP.textFieldFocus = false
        diaP.textFieldFocus = false
        if (keyboardOn)
            KeyboardNavigation.focusManager.popGroups()
    }
    function typed(field) {
        var t = field.defaultFocusItem.text
        return t === "" ? 0 : Math.floor(Number(t))
    }
    function shown(v) { return v !== 0 ? String(v) : "---" }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            if (!inEditing)
                goEditing()
        } else {
            return
        }
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: panel.inEditing ? "transparent" : panel.fmdReview.lineColor
    }

    // View layout.
    ColumnLayout {
        objectName: "viewLayout"
        anchors { fill: parent; margins: 5 }
        spacing: 5
        visible: !panel.inEditing

        RowLayout {
            Text { text: qsTr("Blood Pressure"); font.bold: true; font.pixelSize: 14; color: panel.fmdReview.dataLabelColor; Layout.fillWidth: true }
            ButtonSet02 {
                id: pbNotValidPressure
                objectName: "pbNotValidPressure"
                Layout.preferredWidth: panel.fmdReview.infoPointWidth; Layout.preferredHeight: panel.fmdReview.infoPointWidth
                imageSource: "qrc:/VDX_Common/images/warning.png"
                borderOn: false
                colorOn: "red"
                tooltipEnabled: false
                visible: !panel.bpValidValues
                onClicked: panel.notValidPressureClicked()
            }
        }
        RowLayout {
            Text { text: qsTr("Systolic [mmHg]"); font.pixelSize: 13; color: panel.fmdReview.dataLabelColor; Layout.fillWidth: true }
            TextButton {
                id: systolicFieldView
                objectName: "systolicFieldView"
                Layout.preferredWidth: 70; Layout.preferredHeight: 22
                textButton: panel.shown(panel.documentSystolic)
                tooltipText: qsTr("Edit the systolic value [mmHg]")
                onClicked: { panel.goEditing(); KeyboardNavigation.focusManager.focusGroupItem(sysP) }
            }
        }
        RowLayout {
            Text { text: qsTr("Diastolic [mmHg]"); font.pixelSize: 13; color: panel.fmdReview.dataLabelColor; Layout.fillWidth: true }
            TextButton {
                id: diastolicFieldView
                objectName: "diastolicFieldView"
                Layout.preferredWidth: 70; Layout.preferredHeight: 22
                textButton: panel.shown(panel.documentDiastolic)
                tooltipText: qsTr("Edit the diastolic value [mmHg]")
                onClicked: { panel.goEditing(); KeyboardNavigation.focusManager.focusGroupItem(diaP) }
            }
        }
    }

    // Edit layout.
    ColumnLayout {
        objectName: "editLayout"
        anchors { fill: parent; margins: 5 }
        spacing: 5
        visible: panel.inEditing

        RowLayout {
            Text { text: qsTr("Blood Pressure"); font.bold: true; font.pixelSize: 14; color: panel.fmdReview.dataLabelColor; Layout.fillWidth: true }
            ButtonSet02 {
                id: bpAlertButton
                objectName: "bpAlertButton"
                Layout.preferredWidth: panel.fmdReview.infoPointWidth; Layout.preferredHeight: panel.fmdReview.infoPointWidth
                imageSource: "qrc:/VDX_Common/images/warning.png"
                borderOn: false
                colorOn: panel.bpValidValues ? "yellow" : "red"
                tooltipEnabled: false
                visible: !panel.bpValid
                onClicked: panel.bpValidValues ? panel.notLogicalPressureClicked() : panel.notValidPressureClicked()
            }
            ButtonSet02 {
                id: cancelEditingButton
                objectName: "cancelEditingButton"
                Layout.preferredWidth: 22; Layout.preferredHeight: 22
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: panel.cancelEditing()
            }
            ButtonSet02 {
                id: saveEditingButton
                objectName: "saveEditingButton"
                Layout.preferredWidth: 22; Layout.preferredHeight: 22
                imageSource: "qrc:/VDX_Common/images/ok.png"
                tooltipText: qsTr("Save")
                enabled: panel.bpValid
                onClicked: panel.saveEditing()
            }
        }
        RowLayout {
            Text { text: qsTr("Systolic [mmHg]"); Layout.preferredWidth: 110; font.pixelSize: 13; color: panel.fmdReview.dataLabelColor }
            ValueInputAd {
                id: sysP
                objectName: "sysP"
                Layout.preferredWidth: 45; Layout.preferredHeight: 22
                textFieldWidth: 45
                externalValue: panel.editSystolic
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: FMD.systolicPressureMinValue
                fieldMax: FMD.systolicPressureMaxValue
                valid: panel.sysValid
                Keys.onReleased: panel.editSystolic = panel.typed(sysP)
            }
        }
        RowLayout {
            Text { text: qsTr("Diastolic [mmHg]"); Layout.preferredWidth: 110; font.pixelSize: 13; color: panel.fmdReview.dataLabelColor }
            ValueInputAd {
                id: diaP
                objectName: "diaP"
                Layout.preferredWidth: 45; Layout.preferredHeight: 22
                textFieldWidth: 45
                externalValue: panel.editDiastolic
                validatorRule: RegularExpressionValidator { regularExpression: /^\d{2,3}$/ }
                fieldMin: FMD.diastolicPressureMinValue
                fieldMax: FMD.diastolicPressureMaxValue
                valid: panel.diaValid
                Keys.onReleased: panel.editDiastolic = panel.typed(diaP)
            }
        }
    }
}
