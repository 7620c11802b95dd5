import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The toolkit's slider whose moves also say whether keyboard mode goes on.
Slider {
    id: root

    property bool keyboardTriggeredClick: false

    onMoved: {
        KeyboardNavigation.keyboardActive = keyboardTriggeredClick
        keyboardTriggeredClick = false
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
        if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right)
                && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            root.keyboardTriggeredClick = true
        // Left unaccepted: the slider steps itself and reports the move.
        event.accepted = false
    }

    Rectangle {
        objectName: "focusOutline"
        anchors.fill: parent
        z: 1000
        color: "transparent"
        border.width: 3
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && root.activeFocus
    }
}
