import QtQuick
import VDXCommon

// One 40-pixel row of the ROI size box: a label and its input field, with the
// keyboard focus outline around the row.
Item {
    id: row
    property string label: ""
    property var input: null
    default property alias field: fieldArea.data
    width: parent ? parent.width : 360
    height: 40
    Text {
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        text: row.label
        color: root.optionTextColor
        font.pixelSize: 14
    }
    Item {
        id: fieldArea
        anchors.verticalCenter: parent.verticalCenter
        x: 120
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
