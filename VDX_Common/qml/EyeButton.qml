import QtQuick
import Qt5Compat.GraphicalEffects
import VDXCommon

// The show/hide button of the password field, laid over the input's right end.
Rectangle {
    id: eye
    width: 30
    height: 30
    color: "transparent"
    anchors.right: parent.right
    anchors.rightMargin: 10
    anchors.verticalCenter: parent.verticalCenter

    property alias source: image.source

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    signal toggled()
    signal keyToggled()
    signal tabbedBack()

    border.width: outlineShown ? 2 : 1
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
            eye.tabbedBack()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
        }
        event.accepted = true
    }
    Keys.onPressed: (event) => {
        var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Return
        if (!activation || !(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                || !eye.enabled || !eye.visible) {
            event.accepted = false
            return
        }
        eye.keyToggled()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    // The icon is a mask like every icon of the controls; grey reads on the light input.
    Image {
        id: image
        anchors.fill: parent
        sourceSize.width: 60
        sourceSize.height: 60
        visible: false
    }
    ColorOverlay {
        anchors.fill: image
        source: image
        color: "#666666"
    }
    MouseArea {
            anchors.fill: parent
            onClicked: {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                eye.toggled()
            }
    }
}
