import QtQuick
import VDXCommon

// The round add button placed in a corner of a list to create a new entry.
Rectangle {
    id: control
    width: 50
    height: 50
    radius: width / 2
    color: "white"
    border.color: "steelblue"
    border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && activeFocus ? 3 : 1

    property string tooltipText: "NOT SET"

    signal clicked()

    Accessible.role: Accessible.Button
    Accessible.name: tooltipText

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
        control.clicked()
        event.accepted = true
    }

    ButtonSet02 {
        id: inner
        x: 0
        y: 0
        width: 50
        height: width
        radius: width / 2
        invertMask: true
        borderOn: false
        colorNormal: "steelblue"
        colorHovered: colorOn
        imageSource: "qrc:/VDX_Common/images/new.png"
        tooltipText: control.tooltipText
        onClicked: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
            control.clicked()
        }
    }
}
