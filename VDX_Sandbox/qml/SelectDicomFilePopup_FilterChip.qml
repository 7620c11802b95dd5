import QtQuick
import VDXCommon

// One active filter of the DICOM instance list as a chip: its kind's icon,
// its text and a remove button. A click anywhere on it, or the action keys,
// ask for its removal; it lights up red while the pointer is over it or
// over the button that removes every filter.
Rectangle {
    id: chip

    property alias text: chipText.text
    // "patient", "date" or "modality".
    property string attribute
    // The patient key of a patient chip; empty otherwise.
    property string key
    property color filterColor: "#FFEEEEEE"
    property string iconSource: ""
    // The pointer is over the button that removes every filter.
    property bool removeAllHovered: false

    signal removeTrigger(var elem)

    readonly property bool showsFocus: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                                       && activeFocus
    readonly property bool lit: chipMouse.containsMouse || removeButton.hovered || removeAllHovered
    readonly property bool keysOn: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    width: chipText.implicitWidth + 72
    height: 40
    radius: 2
    color: filterColor
    border.width: showsFocus ? 3 : 1
    border.color: showsFocus ? GlobalStyle.focusOutlineColor : (lit ? "red" : "darkgrey")
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("REMOVE FILTER") + text

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            chip.removeTrigger(chip)
            event.accepted = true
        } else if (chip.keysOn && event.key === Qt.Key_Tab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusNextGroup()
            event.accepted = true
        } else if (chip.keysOn && event.key === Qt.Key_Backtab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusPreviousGroup()
            event.accepted = true
        }
    }

    MouseArea {
        id: chipMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            KeyboardNavigation.keyboardActive = false
            chip.removeTrigger(chip)
        }
    }
    Row {
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        ButtonSet02 {
            width: 26
            height: 26
            margin: 0
            enabled: false
            borderOn: false
            backLightDisabledColor: "#555555"
            tooltipEnabled: false
            imageSource: chip.iconSource
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: chipText
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: chipMouse.containsMouse ? "black" : "#555555"
        }
        ButtonSet02 {
            id: removeButton
            objectName: "removeButton"
            width: 26
            height: 26
            radius: 13
            borderOn: false
            anchors.verticalCenter: parent.verticalCenter
            imageSource: "qrc:/VDX_Common/images/cancel.png"
            backLight: "red"
            tooltipText: qsTr("Remove filter")
            opacity: chip.lit || chip.showsFocus ? 1 : 0
            onClicked: chip.removeTrigger(chip)
        }
    }
}
