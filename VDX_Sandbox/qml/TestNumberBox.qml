import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The number box of the diagnostic popups: decimal input only, 100 wide.
Rectangle {
    id: box
    width: 100
    height: 40
    color: "white"

    property alias text: input.text
    property Item defaultFocusItem: input
    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && input.activeFocus

    border.width: outlineShown ? 2 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : "lightgray"
    clip: true

    TextInput {
        id: input
        anchors.fill: parent
        anchors.leftMargin: 5
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: TextInput.AlignLeft
        validator: DoubleValidator { locale: "C" }
        clip: true
        Keys.onPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
                    || (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)) {
                event.accepted = false
                return
            }
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
        TapHandler {
            onTapped: {
                input.forceActiveFocus()
                KeyboardNavigation.keyboardActive = false
            }
        }
    }
}
