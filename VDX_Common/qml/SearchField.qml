import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The free-text filter box of the record lists; reports changes at most once a second.
Rectangle {
    id: control
    width: 250
    height: 40
    color: "#eeeeee"

    property alias text: input.text
    property alias tf_focus: input.focus
    property string placeHolderText: qsTr("search...")
    property color accentColor: "#327fdf"
    property Item defaultFocusItem: input

    signal changed()

    border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && input.activeFocus ? 3 : 1
    border.color: input.focus ? accentColor : "#bbbbbb"

    Timer {
        id: searchTimer
        interval: 1000
        repeat: false
        onTriggered: control.changed()
    }

    ButtonSet02_archive {
        id: searchIcon
        width: 30
        height: 30
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        imageSource: "qrc:/VDX_Common/images/zoom.png"
        tooltipText: qsTr("Search")
        enabled: false
        borderEnabledColor: "transparent"
        borderDisabledColor: borderEnabledColor
    }

    TextField {
        id: input
        objectName: "input"
        anchors.left: searchIcon.right
        anchors.leftMargin: 5
        anchors.right: clearButton.left
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: control.placeHolderText
        placeholderTextColor: "#888"
        color: "#333"
        selectionColor: "cyan"
        background: Rectangle {
            color: "transparent"
            implicitHeight: GlobalStyle.textNormalSize + 8
            implicitWidth: 100
        }

        onTextChanged: {
            if (!searchTimer.running)
                searchTimer.start()
        }
        onPressed: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
        }

        Keys.onBacktabPressed: (event) => {
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                KeyboardNavigation.focusManager.focusPreviousGroup()
                if (!KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = true
            }
            event.accepted = true
        }
        Keys.onTabPressed: (event) => {
            if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                if (input.text === "") {
                    KeyboardNavigation.focusManager.focusNextGroup()
                } else {
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                    clearButton.forceActiveFocus()
                }
                if (!KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = true
            }
            event.accepted = true
        }
    }

    ButtonSet02_archive {
        id: clearButton
        objectName: "clearButton"
        visible: input.text !== ""
        width: 16
        height: 16
        radius: 8
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        imageSource: "qrc:/VDX_Common/images/close.png"
        tooltipText: qsTr("Clear")
        onClicked: {
            input.text = ""
            input.forceActiveFocus()
        }
        // These run after the icon button's own Tab and Backtab handlers: Tab
        // steps once more (past this field's group), Backtab returns to the input.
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
                input.forceActiveFocus()
                if (!KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = true
            }
            event.accepted = true
        }
    }
}
