import QtQuick
import QtQuick.Layouts
import VDXCommon

// A labelled box with one line of text input, for the scanner's address and port.
Rectangle {
    id: box
    property alias label: boxLabel.text
    property alias input: textInput
    Layout.fillWidth: true
    Layout.preferredHeight: 70
    color: "#11EEEEEE"
    Text {
        id: boxLabel
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 14
        color: "#EEE"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        height: 30
        color: "#EEE"
        readonly property bool outlined: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                                         && textInput.activeFocus
        border.width: outlined ? 2 : 1
        border.color: outlined ? GlobalStyle.focusOutlineColor : "lightgray"
        TextInput {
            id: textInput
            anchors.fill: parent
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 14
            color: "#353637"
            Keys.onTabPressed: (event) => {
                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                    return
                KeyboardNavigation.focusManager.focusNextGroup()
                KeyboardNavigation.keyboardActive = true
                event.accepted = true
            }
            Keys.onBacktabPressed: (event) => {
                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                    return
                KeyboardNavigation.focusManager.focusPreviousGroup()
                KeyboardNavigation.keyboardActive = true
                event.accepted = true
            }
        }
        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => {
                if (KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = false
                textInput.forceActiveFocus()
                mouse.accepted = false
            }
        }
    }
}
