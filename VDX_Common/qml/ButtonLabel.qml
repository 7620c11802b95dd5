import QtQuick
import VDXCommon

// A small dark translucent pill with a centred caption, sized to its text.
Rectangle {
    id: container
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    height: 20
    radius: 4
    width: caption.width + 18

    property string bt_label: " - "
    property string toolTip: " - "
    property bool mouseOver: KeyboardNavigation.keyboardActive ? activeFocus : mouseArea.containsMouse

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    signal clicked()

    color: mouseOver ? "#50000000" : "#30000000"
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : "transparent"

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
                || !container.enabled || !container.visible) {
            event.accepted = false
            return
        }
        container.clicked()
        event.accepted = true
    }

    LazyToolTip {
        id: tooltip
        text: container.toolTip
        shown: container.enabled && mouseArea.containsMouse
    }

    TextNormal {
        id: caption
        anchors.centerIn: parent
        text: container.bt_label
        color: "#A0FFFFFF"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: tooltip.dismiss()
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            container.clicked()
        }
    }
}
