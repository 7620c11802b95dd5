import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The labelled one-line text input of the record forms and login popups.
Rectangle {
    id: control
    width: 450
    height: 64
    color: "transparent"

    property string label: "NOT SET"
    property string error_text: "ERROR TEXT HERE"
    property bool star: false
    property color tfColor: enabled ? tfColorEnabled : tfColorDisabled
    property color tfColorDisabled: GlobalStyle.tfColorDisabled
    property color tfColorEnabled: GlobalStyle.tfColorEnabled
    property color tfColorActive: GlobalStyle.tfColorActive
    property color bcDisabled: GlobalStyle.tfBorderColorDisabled
    property color bcEnabled: GlobalStyle.tfBorderColorEnabled
    property color bcActive: GlobalStyle.tfBorderColorActive
    property color bcError: GlobalStyle.tfBorderColorError
    property color tfBorderColor: errorFlag ? bcError
                                            : (!enabled ? bcDisabled
                                                        : (input.activeFocus ? bcActive : bcEnabled))
    property alias readOnly: input.readOnly
    property alias text: input.text
    property bool errorFlag: false
    property int errorFlagIndex: 2
    property int textFieldPadding: 0
    property alias validator: input.validator
    readonly property alias acceptableInput: input.acceptableInput
    property alias echoMode: input.echoMode
    property int cstyle: 0
    property Item defaultFocusItem: input

    signal changed()
    signal gotFocus()
    signal tabPressed()

    function release() {
        input.focus = false
    }

    onTabPressed: KeyboardNavigation.focusManager.focusNextGroup()

    Text {
        id: caption
        objectName: "caption"
        x: 0
        y: 0
        font.pixelSize: 10
        color: "#555"
        text: control.label
    }

    Text {
        id: errorText
        objectName: "errorText"
        visible: control.errorFlag && control.errorFlagIndex === 2
        anchors.top: input.bottom
        x: 10
        font.pixelSize: 10
        color: "red"
        text: control.error_text
    }

    Text {
        id: starText
        visible: control.star
        x: caption.x + caption.width + 6
        y: -2
        font.pixelSize: 20
        color: "#666"
        text: "*"
    }

    TextField {
        id: input
        objectName: "input"
        anchors.top: caption.bottom
        anchors.topMargin: control.cstyle === 1 ? -6 : 0
        x: 0
        font.pixelSize: echoMode === TextInput.Password && text.length > 0 ? 22 : 14
        color: acceptableInput ? "#222" : "red"
        selectionColor: "cyan"
        rightPadding: control.textFieldPadding
        placeholderText: qsTr("...")
        placeholderTextColor: "#888"
        Accessible.name: control.label
        Accessible.role: Accessible.EditableText

        readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                             && KeyboardNavigation.keyboardActive && activeFocus

        background: Rectangle {
            implicitWidth: control.width
            implicitHeight: 40
            radius: 2
            color: input.activeFocus ? control.tfColorActive : control.tfColor
            border.width: input.outlineShown ? 3 : 1
            border.color: input.outlineShown ? GlobalStyle.focusOutlineColor : control.tfBorderColor
        }

        onTextChanged: control.changed()
        onActiveFocusChanged: {
            if (activeFocus) {
                control.gotFocus()
                control.errorFlag = false
                selectAll()
            }
        }
        onPressed: {
            if (KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = false
        }

        Keys.onTabPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                event.accepted = false
                return
            }
            control.tabPressed()
            if (!KeyboardNavigation.keyboardActive) {
                KeyboardNavigation.keyboardActive = true
                KeyboardNavigation.focusManager.focusGroupItem(control)
            }
            event.accepted = true
        }
        Keys.onBacktabPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                event.accepted = false
                return
            }
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (!KeyboardNavigation.keyboardActive) {
                KeyboardNavigation.keyboardActive = true
                KeyboardNavigation.focusManager.focusGroupItem(control)
            }
            event.accepted = true
        }
        Keys.onReturnPressed: (event) => {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                event.accepted = false
                return
            }
            KeyboardNavigation.focusManager.focusNextGroup()
            if (!KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            event.accepted = true
        }
    }

    Item {
        id: errorBar
        objectName: "errorBar"
        visible: control.errorFlag && control.errorFlagIndex === 1
        clip: true
        width: 5
        x: 2
        height: input.height - 4
        anchors.bottom: input.bottom
        anchors.bottomMargin: 2
        Rectangle {
            width: 10
            height: parent.height
            color: "#aaff0000"
            radius: 2
        }
    }

    Rectangle {
        id: errorDot
        objectName: "errorDot"
        visible: control.errorFlag && control.errorFlagIndex === 3
        width: 6
        height: 6
        radius: width / 2
        x: input.x + 2
        y: input.y + 2
        color: control.enabled ? "transparent" : "red"
    }
}
