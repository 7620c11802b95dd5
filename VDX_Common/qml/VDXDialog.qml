import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The modal message dialog of every screen: an icon, a message, a row of
// action buttons and an optional fold-out box. It closes itself before the
// button's own signals reach the caller, so a handler may open another dialog
// or this one again. Escape and presses outside never close it: a question
// must be answered.
Popup {
    id: dialog

    property string title: ""
    property string description: "description/text not set"
    property string text: description
    property string detailedText: ""
    property bool detailedTextVisible: false
    property int icon: 0
    property var iconPath: ["qrc:/VDX_Common/images/settings-64.png",
                            "qrc:/VDX_Common/images/info.png",
                            "qrc:/VDX_Common/images/warning.png",
                            "qrc:/VDX_Common/images/cancel.png",
                            "qrc:/VDX_Common/images/question.png"]
    property string iconSource: iconPath[icon] !== undefined ? iconPath[icon] : ""
    property int standardButtons: 0
    // Each action button shows its name beside its icon, for a question
    // whose text names the buttons it offers.
    property bool labelledButtons: false
    property color bgColor: Qt.rgba(0.92, 0.92, 0.92, 1)
    property color borderColor: Qt.rgba(0.56, 0.56, 0.56, 1)
    property var focusGroups: [discardButton, foldButton, addNewButton, cancelButton, okButton, saveButton]

    signal buttonPressed()
    signal ok()
    signal cancel()
    signal addnew()
    signal discard()
    signal save()
    signal no()
    signal yes()
    signal rejected()
    signal accepted()

    function setIcon(newIcon) { icon = newIcon }
    function setText(newText) { text = newText }

    function hasButton(code) { return (standardButtons & code) !== 0 }

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    // The quit guard lives on the main window; a host without it is left alone.
    function setCloseGuard(allowed) {
        DialogLayer.allowClose(allowed)
    }

    width: 420
    height: 2 * padding + content.implicitHeight
    padding: 15
    leftPadding: 30
    rightPadding: 30
    x: Math.round(((parent ? parent.width : width) - width) / 2)
    y: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    exit: null

    background: Rectangle {
        color: dialog.bgColor
        border.width: 1
        border.color: dialog.borderColor
    }

    // Whether this dialog pushed its focus groups and holds the quit guard.
    property bool holdsGroups: false
    property bool holdsGuard: false

    onButtonPressed: close()
    onAboutToShow: { setCloseGuard(false); holdsGuard = true }
    onAboutToHide: { setCloseGuard(true); holdsGuard = false }
    onVisibleChanged: {
        if (visible && keyboardHandling) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }
    // A screen unloaded while its dialog shows must not leave the window
    // unable to quit, nor the focus manager holding dead buttons.
    Component.onDestruction: {
        if (holdsGuard)
            setCloseGuard(true)
        if (holdsGroups)
            KeyboardNavigation.focusManager.popGroups()
    }

    component ActionButton: ButtonSet02 {
        width: 25
        height: 25
        colorOn: "#888"
        colorNormal: "#888"
        colorHovered: "#444"
        darkBackground: false
    }
    // The name before a labelled button; a click on it is a click on the button.
    component ButtonName: Text {
        required property ButtonSet02 button
        objectName: button.objectName + "Label"
        visible: dialog.labelledButtons && button.visible // qmllint disable unqualified
        height: 25
        verticalAlignment: Text.AlignVCenter
        text: button.tooltipText
        font.family: "Arial"
        font.pixelSize: 13
        color: "black"
        MouseArea {
            anchors.fill: parent
            onClicked: parent.button.clicked()
        }
    }

    Column {
        id: content
        width: dialog.availableWidth
        spacing: 10

        Row {
            id: messageRow
            width: parent.width
            spacing: 20

            ButtonSet02 {
                id: iconImage
                objectName: "dialogIcon"
                width: 50
                height: 50
                imageSource: dialog.iconSource
                colorOn: "#888"
                colorNormal: "#888"
                colorHovered: "#888"
                borderOn: false
                margin: 0
                radius: 0
                tooltipEnabled: false
                enabledMA: false
                activeFocusOnTab: false
                Component.onCompleted: margin = 0
            }

            Text {
                id: messageText
                objectName: "messageText"
                width: parent.width - iconImage.width - parent.spacing
                text: dialog.text
                textFormat: Text.AutoText
                font.family: "Arial"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "black"
                wrapMode: Text.Wrap
            }
        }

        Row {
            id: buttonRow
            width: parent.width
            spacing: 10
            readonly property bool discardShown: dialog.hasButton(GlobalStyle.buttonDiscard)

            // Keeps Discard under the start of the message text.
            Item {
                width: 60
                height: 25
                visible: buttonRow.discardShown
            }
            ActionButton {
                id: discardButton
                objectName: "discardButton"
                visible: buttonRow.discardShown
                imageSource: "qrc:/VDX_Common/images/discard.png"
                tooltipText: qsTr("Discard")
                onClicked: { dialog.buttonPressed(); dialog.discard() }
            }
            Item {
                // The gap that pushes the remaining buttons to the right edge.
                height: 25
                width: Math.max(0, buttonRow.width - rightButtons.width
                                - (buttonRow.discardShown ? 60 + 25 + 2 * buttonRow.spacing : 0)
                                - buttonRow.spacing)
            }
            Row {
                id: rightButtons
                spacing: 10

                ActionButton {
                    id: foldButton
                    objectName: "foldButton"
                    visible: dialog.detailedText !== ""
                    imageSource: dialog.detailedTextVisible ? "qrc:/VDX_Common/images/MD-Up.png"
                                                            : "qrc:/VDX_Common/images/MD-Down.png"
                    tooltipText: dialog.detailedTextVisible ? qsTr("Less info") : qsTr("More info")
                    onClicked: dialog.detailedTextVisible = !dialog.detailedTextVisible
                }
                ButtonName { button: addNewButton }
                ActionButton {
                    id: addNewButton
                    objectName: "addNewButton"
                    visible: dialog.hasButton(GlobalStyle.buttonAddNew)
                    imageSource: "qrc:/VDX_Common/images/new.png"
                    tooltipText: qsTr("Add new")
                    onClicked: { dialog.buttonPressed(); dialog.addnew() }
                }
                ButtonName { button: cancelButton }
                ActionButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    visible: dialog.hasButton(GlobalStyle.buttonNo)
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Cancel")
                    onClicked: { dialog.buttonPressed(); dialog.cancel(); dialog.no(); dialog.rejected() }
                }
                ButtonName { button: okButton }
                ActionButton {
                    id: okButton
                    objectName: "okButton"
                    visible: dialog.standardButtons === 0 || dialog.hasButton(GlobalStyle.buttonYes)
                    imageSource: "qrc:/VDX_Common/images/ok.png"
                    tooltipText: qsTr("OK")
                    onClicked: { dialog.buttonPressed(); dialog.ok(); dialog.yes(); dialog.accepted() }
                }
                ButtonName { button: saveButton }
                ActionButton {
                    id: saveButton
                    objectName: "saveButton"
                    visible: dialog.hasButton(GlobalStyle.buttonSave)
                    imageSource: "qrc:/VDX_Common/images/save.png"
                    tooltipText: qsTr("Save")
                    onClicked: { dialog.buttonPressed(); dialog.save() }
                }
            }
        }

        Rectangle {
            objectName: "separator"
            visible: dialog.detailedTextVisible
            width: parent.width
            height: 1
            color: dialog.borderColor
        }

        Rectangle {
            id: detailsBox
            objectName: "detailsBox"
            visible: dialog.detailedTextVisible
            width: parent.width
            height: detailsText.implicitHeight + 20
            radius: 4
            color: "white"

            Text {
                id: detailsText
                objectName: "detailsText"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.detailedText
                textFormat: Text.AutoText
                font: messageText.font
                color: messageText.color
                wrapMode: Text.Wrap
            }
        }
    }
}
