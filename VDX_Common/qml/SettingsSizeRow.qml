import QtQuick
import VDXCommon

// One 40-pixel row of a settings page's ROI size box: a label and its input
// field, with the keyboard focus outline around the row.
Item {
    id: row
    property string label: ""
    property color labelColor: "white"
    // A label of no set width takes the width of its text.
    property real labelWidth: -1
    property real fieldX: 120
    property var input: null
    default property alias field: fieldArea.data
    width: parent ? parent.width : 360
    height: 40
    Text {
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: row.labelWidth >= 0 ? row.labelWidth : implicitWidth
        text: row.label
        color: row.labelColor
        font.pixelSize: 14
    }
    Item {
        id: fieldArea
        anchors.verticalCenter: parent.verticalCenter
        x: row.fieldX
        width: 120
        height: 22
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 3
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                 && row.input !== null && row.input.defaultFocusItem.activeFocus
    }
}
