import QtQuick
import VDXCommon

// A short read-only text that one click (or one key) copies to the clipboard.
Item {
    id: control
    implicitWidth: tc.implicitWidth
    implicitHeight: tc.implicitHeight

    property string text: textToCopy
    property string textToCopy: "NOT SET"
    property color color: GlobalStyle.textNormalColor
    property int fontPixelSize: GlobalStyle.textNormalSize
    property color bgOff: "transparent"
    property color bgOn: "#55ffffff"
    property bool borderOn: false
    property color borderColor: "#aaaaaa"

    readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                         && KeyboardNavigation.keyboardActive && activeFocus

    function copy() {
        tc.selectAll()
        tc.copy()
        tc.select(0, 0)
        redR.opacity = 1
        animation.restart()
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
                || !control.enabled || !control.visible) {
            event.accepted = false
            return
        }
        control.copy()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Rectangle {
        id: bg
        objectName: "bg"
        anchors.fill: parent
        color: (!KeyboardNavigation.keyboardActive && ma.containsMouse) || (KeyboardNavigation.keyboardActive && control.activeFocus)
               ? control.bgOn : control.bgOff
        border.width: control.borderOn ? 1 : 0
        border.color: control.borderColor
    }

    TextEdit {
        id: tc
        objectName: "tc"
        anchors.centerIn: parent
        readOnly: true
        selectByMouse: true
        text: control.text
        font.family: GlobalStyle.textNormalFontFamily
        font.pixelSize: control.fontPixelSize
        color: control.outlineShown ? GlobalStyle.focusOutlineColor : control.color
    }

    MouseArea {
        id: ma
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            console.log("Width: " + ma.width + " iWidth: " + tc.width)
            control.copy()
        }
    }

    Rectangle {
        id: redR
        objectName: "copiedOverlay"
        anchors.fill: parent
        color: "#F0FFFFFF"
        radius: 2
        opacity: 0
        TextLabel {
            anchors.centerIn: parent
            text: qsTr("copied")
        }
    }

    NumberAnimation {
        id: animation
        target: redR
        property: "opacity"
        to: 0
        duration: 1000
        easing.type: Easing.InExpo
    }
}
