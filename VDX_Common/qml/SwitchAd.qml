import QtQuick
import VDXCommon

// An on/off switch showing a state the screen owns; it only reports clicks.
Rectangle {
    id: root
    anchors.fill: parent
    color: "transparent"

    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property bool trigger: false
    property string tooltipText: "not set"
    property bool hovered: ma.containsMouse

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    signal clicked()

    border.width: outlineShown ? 2 : 0
    border.color: GlobalStyle.focusOutlineColor

    Keys.onTabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                || !root.enabled || !root.visible) {
            event.accepted = false
            return
        }
        root.clicked()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    LazyToolTip {
        id: buttonTooltip
        text: root.tooltipText
        shown: root.hovered
    }

    MouseArea {
        id: ma
        anchors.fill: parent
        hoverEnabled: true
        onPressed: buttonTooltip.dismiss()
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            root.clicked()
        }
    }

    Rectangle {
        id: holder2
        width: 40
        height: 20
        radius: 10
        anchors.centerIn: parent
        color: "transparent"
        border.width: 2
        border.color: root.colorOff

        Rectangle {
            id: cursor2
            objectName: "knob"
            width: 14
            height: 14
            radius: 7
            anchors.verticalCenter: parent.verticalCenter
            x: root.trigger ? 22 : 4
            color: root.enabled ? (root.hovered ? "white" : (root.trigger ? root.colorOn : "red"))
                                : root.colorOff
        }
    }
}
