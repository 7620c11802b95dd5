import QtQuick
import VDXCommon

// A radio-style choice with an icon: which list (studies or documents) a
// filter is meant for.
Rectangle {
    id: choice
    // The colour of the mark, the screen's accent.
    required property color colorOn
    property bool marked: false
    property string iconSource: ""
    property color iconColor: "#202020"
    property string tooltipText: ""
    readonly property bool focusShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus
    signal chosen()

    width: 80
    height: 30
    radius: 5
    color: mouse.containsMouse || focusShown ? "#D6D6D6" : "transparent"
    border.width: focusShown ? 2 : 0
    border.color: GlobalStyle.focusOutlineColor
    Accessible.role: Accessible.RadioButton
    Accessible.name: tooltipText

    Row {
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            width: 16
            height: 16
            radius: 8
            color: "white"
            border.color: "#909090"
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: choice.colorOn
                visible: choice.marked
            }
        }
        ButtonSet02 {
            width: 28
            height: 28
            enabled: false
            margin: 6
            borderOn: false
            imageSource: choice.iconSource
            backLight: choice.iconColor
            tooltipText: choice.tooltipText
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            KeyboardNavigation.keyboardActive = false
            choice.chosen()
        }
    }
    Keys.onPressed: (event) => {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            choice.chosen()
            event.accepted = true
        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            if (event.key === Qt.Key_Tab)
                KeyboardNavigation.focusManager.focusNextGroup()
            else
                KeyboardNavigation.focusManager.focusPreviousGroup()
            KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }
}
