import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The toolkit's push button whose click also says whether keyboard mode goes on.
Button {
    id: root

    property bool keyboardTriggeredClick: false

    // The base handler runs before any handler the button's user declares.
    onClicked: {
        KeyboardNavigation.keyboardActive = root.keyboardTriggeredClick
        root.keyboardTriggeredClick = false
    }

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
        root.keyboardTriggeredClick = true
        root.clicked()
        event.accepted = true
    }

    Rectangle {
        objectName: "focusOverlay"
        anchors.fill: parent
        z: 1000
        color: "transparent"
        border.width: 3
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && root.activeFocus && KeyboardNavigation.keyboardActive
    }
}
