import QtQuick
import VDXCommon

// A preset range of the date filter, or its submit button when it shows an icon.
Rectangle {
    id: preset
    property string text: ""
    property string iconSource: ""
    property string tooltipText: ""
    readonly property bool focusShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus
    signal chosen()

    width: 100
    height: 30
    radius: iconSource === "" ? 3 : 5
    color: mouse.containsMouse || activeFocus ? (iconSource === "" ? "#88b0c4de" : "#D6D6D6")
                                              : (iconSource === "" ? "transparent" : "#e8e8e8")
    border.width: focusShown ? 2 : (iconSource === "" ? 1 : 0)
    border.color: focusShown ? "#327fdf" : "#aaa"
    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : tooltipText

    Text {
        visible: preset.text !== ""
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        text: preset.text
        font.pixelSize: 13
    }
    ButtonSet02 {
        visible: preset.iconSource !== ""
        anchors.centerIn: parent
        width: 32
        height: 32
        enabled: false
        borderOn: false
        imageSource: preset.iconSource !== "" ? preset.iconSource : "qrc:/VDX_Common/images/ok.png"
        tooltipText: preset.tooltipText
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            KeyboardNavigation.keyboardActive = false
            preset.chosen()
        }
    }
    Keys.onPressed: (event) => {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            preset.chosen()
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
