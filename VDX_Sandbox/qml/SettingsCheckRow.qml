import QtQuick
import VDXCommon

// One option of a settings box: a check box with its label, 40 high, with a
// separator under it. A focus group of its own.
Item {
    id: row
    width: 400
    height: 40

    // The settings panel whose colours the row takes.
    required property Settings settingsPanel
    property alias label: box.label
    property alias checked: box.checked
    property Item defaultFocusItem: box
    property bool disarmed: false

    signal clicked()

    CheckBoxRow {
        id: box
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        labelColor: row.settingsPanel.optionTextColor
        labelSize: 14
        onClicked: row.clicked()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 1
        width: parent.width - 2
        height: 1
        color: "#e9e9e9"
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 3
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && box.activeFocus
    }
}
