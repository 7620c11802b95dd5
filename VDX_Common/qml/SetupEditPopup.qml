import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The edit popup of a set-up panel's section: it lies exactly over its
// section and closes only through its own buttons. Cancel asks the section to
// restore the values captured at opening; Save closes, keeping what was typed
// (typing is applied live). A refused Save either explains itself with the
// screen's information popup, stays silent, or is drawn disabled, as each
// section asks. Declared inside a section's content strip, it is given the
// section as its parent (`parent: section`), so that it covers the title
// strip too.
Popup {
    id: popup

    property string title: ""
    property bool saveAllowed: true
    // "message": a refused Save opens refusalMessage, the screen's message
    // that the values are not valid; "silent": it does nothing; "disabled":
    // the button is greyed out instead of disarmed.
    property string refusal: "message"
    property var refusalMessage: null
    property var focusGroups: []
    property alias cancelButton: cancelButton
    property alias saveButton: saveButton
    property string cancelName: "cancelValueEdit"
    property string saveName: "saveValueEdit"
    // Where the two buttons stand; by default at the top right.
    property real buttonsX: -1
    property real buttonsY: 2
    default property alias rows: rowsArea.data

    signal cancelRequested()
    signal saveRequested()

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    property bool holdsGroups: false

    x: 0
    y: GlobalStyle.editY
    width: parent ? parent.width : 240
    height: parent ? parent.height : GlobalStyle.spcHeight
    padding: 0
    modal: true
    focus: true
    closePolicy: GlobalStyle.editClosePolicy === 0 ? Popup.NoAutoClose : GlobalStyle.editClosePolicy

    T.Overlay.modal: Rectangle { color: GlobalStyle.editOverlay }

    background: Rectangle {
        color: GlobalStyle.editBackground
        border.width: 1
        border.color: GlobalStyle.editBorder
    }

    onVisibleChanged: {
        if (visible && keyboardHandling && focusGroups.length > 0) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }

    contentItem: Item {
        Text {
            x: 6
            y: 4
            text: popup.title
            color: GlobalStyle.spcTitleColor
            font.pixelSize: 12
            font.family: GlobalStyle.textNormalFontFamily
        }
        Row {
            x: popup.buttonsX >= 0 ? popup.buttonsX : parent.width - width - 4
            y: popup.buttonsY
            spacing: 4
            ButtonSet02 {
                id: cancelButton
                objectName: popup.cancelName
                width: 25
                height: 25
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Cancel")
                onClicked: popup.cancelRequested()
            }
            ButtonSet02 {
                id: saveButton
                objectName: popup.saveName
                width: 25
                height: 25
                imageSource: "qrc:/VDX_Common/images/ok.png"
                tooltipText: qsTr("Save")
                enabled: popup.refusal !== "disabled" || popup.saveAllowed
                disarmed: !popup.saveAllowed
                onClicked: popup.saveRequested()
                onDisarmedClicked: {
                    if (popup.refusal === "message" && popup.refusalMessage)
                        popup.refusalMessage.open()
                }
            }
        }
        Item {
            id: rowsArea
            x: 6
            y: 28
            width: parent.width - 12
            height: parent.height - 30
        }
    }
}
