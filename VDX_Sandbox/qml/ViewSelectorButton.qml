import QtQuick
import VDXCommon

// One of the two buttons that switch the studies panel between its lists.
Rectangle {
    id: button
    // The colour of the shown list's button, the screen's accent.
    required property color colorOn
    property string label: ""
    property bool shown: false
    readonly property bool hovered: mouse.containsMouse
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus
    signal activated()

    width: 230
    height: 40
    radius: 4
    color: shown ? button.colorOn : "#ddd"
    border.width: outlineShown ? 3 : (!shown && hovered ? 1 : 0)
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : button.colorOn
    Accessible.role: Accessible.Button
    Accessible.name: label

    Text {
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: 16
        color: button.shown ? "white" : (button.hovered || button.outlineShown ? "#000" : "#999")
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            button.activated()
        }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            button.activated()
            event.accepted = true
        } else if ((event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
                   && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }
}
