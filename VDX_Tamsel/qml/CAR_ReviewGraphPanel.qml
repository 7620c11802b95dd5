import QtQuick
import VDXCommon

// A bordered graph panel of the stiffness review with its title tag. The
// border shows the focus outline while the panel's graph area has the
// keyboard, red in cut mode, and the style's quiet colour otherwise.
Rectangle {
    id: panel
    color: "transparent"
    border.width: 2
    border.color: KeyboardNavigation.keyboardActive && areaFocused ? GlobalStyle.focusOutlineColor
                                                : (cutMode && !KeyboardNavigation.keyboardActive ? "red" : GlobalStyle.menuItemColorOff)

    property string titleText: ""
    property bool cutMode: false
    property bool areaFocused: false
    default property alias content: holder.data

    Item { id: holder; anchors.fill: parent }

    GraphTitle {
        z: 10
        anchors { left: parent.left; top: parent.top; margins: 2 }
        text: panel.titleText
    }
}
