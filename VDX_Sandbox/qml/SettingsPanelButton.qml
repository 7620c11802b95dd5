import QtQuick
import Qt5Compat.GraphicalEffects
import VDXCommon

// One button of the settings screen's left column: an icon and a name; a
// click or, in keyboard mode, Space, Enter or Return loads its panel.
Rectangle {
    id: control
    width: 200
    height: 40
    radius: 5

    property string text: ""
    property string tooltipText: text
    property string iconSource: "qrc:/VDX_Common/images/settings-64.png"
    // The library's icons are masks to tint; a plug-in's icon is shown as it is.
    property bool tinted: true

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus
    readonly property bool lit: KeyboardNavigation.keyboardActive ? activeFocus : mouseArea.containsMouse

    signal activated()

    color: lit ? "#e0e0e0" : "#e9e9e9"
    border.width: outlineShown ? 3 : 1
    border.color: outlineShown ? GlobalStyle.focusOutlineColor : "grey"

    Accessible.role: Accessible.Button
    Accessible.name: tooltipText

    Keys.onPressed: (event) => {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Tab)
            KeyboardNavigation.focusManager.focusNextGroup()
        else if (event.key === Qt.Key_Backtab)
            KeyboardNavigation.focusManager.focusPreviousGroup()
        else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)
            control.activated()
        else {
            event.accepted = false
            return
        }
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Image {
        id: icon
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        sourceSize.width: 48
        sourceSize.height: 48
        source: control.iconSource
        visible: !control.tinted
    }
    ColorOverlay {
        anchors.fill: icon
        source: icon
        color: "#606060"
        visible: control.tinted
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 16
        color: "black"
        text: control.text
    }
    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.activated()
        }
    }
}
