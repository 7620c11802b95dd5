import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The free-text notes of one analysis document, at most 250 characters.
// Closing hands the text to the document and marks it modified; the owner
// stores it. Only an operator who may write archives edits or clears them.
Popup {
    id: editor

    property var document
    property bool modified_notes: false
    property int numChr: 0
    property bool sectionPaddingVisible: false
    property int sectionPadding: sectionPaddingVisible ? GlobalStyle.popup_sectionPadding : 0
    property bool squareVisible: true
    property bool cornersVisible: false
    readonly property bool notesHovered: frameArea.containsMouse || notesBar.hovered
    property var focusGroups: [notesArea, clearButton, closeButton]

    readonly property int maxChars: 250
    // The permission of the operator when the editor opened.
    property bool mayWrite: false
    // Whether the text was changed here: stored notes longer than the limit
    // are shown cut but handed back whole when nobody edited them.
    property bool edited: false

    function canWrite() {
        var user = AuthenticationManager.getLoggedUser()
        return !!user && user.canWriteArchives()
    }

    function goEdit() {
        if (!canWrite())
            return
        notesArea.readOnly = false
        notesArea.forceActiveFocus()
        frameArea.enabled = false
    }
    function updateNotes(text) {
        if (document)
            document.notes = text
        modified_notes = true
        notesArea.readOnly = true
        frameArea.enabled = true
        frameArea.hoverEnabled = true
    }
    function cancelNotes() {
        notesArea.readOnly = true
        notesArea.text = document ? document.notes : ""
        edited = false
        frameArea.enabled = true
        frameArea.hoverEnabled = true
    }
    function clearNotes() {
        if (!mayWrite)
            return
        notesArea.text = ""
        edited = true
    }

    width: 700
    height: 450
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 0
    modal: true
    // Takes the keyboard when it opens, so that Escape closes it.
    focus: true
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle {
        color: "#000"
        border.width: 1
        border.color: GlobalStyle.colorOn
    }

    onAboutToShow: mayWrite = canWrite()
    onAboutToHide: {
        if (mayWrite)
            updateNotes(edited ? notesArea.text : (document ? document.notes : ""))
        else
            cancelNotes()
    }
    property bool holdsGroups: false
    onVisibleChanged: {
        if (visible && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }

    contentItem: Item {
        Column {
            x: GlobalStyle.popup_margins
            y: GlobalStyle.popup_margins
            width: parent.width - 2 * GlobalStyle.popup_margins
            height: parent.height - 2 * GlobalStyle.popup_margins
            spacing: GlobalStyle.popup_vertical_padding

            Item {
                width: parent.width
                height: GlobalStyle.archiveTopButtonDim
                MultiLabel {
                    index: 7
                    text: qsTr("Edit Document Notes")
                    anchors.verticalCenter: parent.verticalCenter
                }
                Row {
                    anchors.right: parent.right
                    spacing: GlobalStyle.archiveTopButtonGroupSpacing
                    ButtonSet02 {
                        id: clearButton
                        objectName: "clearButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: GlobalStyle.archiveTopButtonDim
                        visible: editor.mayWrite
                        imageSource: "qrc:/VDX_Common/images/clear.png"
                        tooltipText: qsTr("Clear")
                        onClicked: editor.clearNotes()
                    }
                    ButtonSet02 {
                        id: closeButton
                        objectName: "closeButton"
                        width: GlobalStyle.archiveTopButtonDim
                        height: GlobalStyle.archiveTopButtonDim
                        imageSource: "qrc:/VDX_Common/images/cancel.png"
                        tooltipText: qsTr("Close")
                        onClicked: editor.close()
                    }
                }
            }

            Item {
                width: parent.width
                height: 220
                SectionCaption {
                    id: notesCaption
                    text: qsTr("NOTES")
                    squareVisible: editor.squareVisible
                    highlighted: editor.notesHovered || !notesArea.readOnly
                    onColor: GlobalStyle.colorOn
                    squareOffColor: GlobalStyle.colorOff
                    textOffColor: "#999"
                }
                Item {
                    id: frame
                    objectName: "notesFrame"
                    anchors.top: notesCaption.bottom
                    anchors.topMargin: GlobalStyle.popup_sectionSpacing
                    width: parent.width
                    height: 200

                    Corners {
                        anchors.fill: parent
                        visible: editor.cornersVisible
                        dim: 10
                        cutMode: false
                        colorOn: GlobalStyle.colorOn
                        colorOff: GlobalStyle.colorOff
                        colorTrigger: editor.notesHovered
                    }
                    ScrollView {
                        id: scroll
                        anchors.fill: parent
                        anchors.margins: editor.sectionPadding
                        clip: true
                        contentWidth: availableWidth
                        ScrollBar.vertical: ThinScrollBar {
                            id: notesBar
                            parent: scroll
                            x: scroll.width - width - 1
                            y: 1
                            height: scroll.availableHeight
                            policy: ScrollBar.AlwaysOn
                            interactive: true
                            thickness: 8
                            handleThickness: 6
                            trackColor: "black"
                            trackBorderColor: "transparent"
                            grooveThickness: 6
                            grooveColor: "#333"
                            handleColor: "#555"
                            handleHoveredColor: "#777"
                            handlePressedColor: "#999"
                        }
                        TextArea {
                            id: notesArea
                            objectName: "notesArea"
                            text: editor.document ? editor.document.notes : ""
                            color: "white"
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            readOnly: true
                            selectByMouse: true
                            background: Rectangle { color: "black" }
                            onTextChanged: {
                                editor.numChr = text.length
                                if (text.length > editor.maxChars)
                                    remove(editor.maxChars, text.length)
                            }
                            // Typed and pasted text counts as an edit; the loaded text does not.
                            Connections {
                                target: notesArea
                                enabled: !notesArea.readOnly
                                function onTextChanged() { editor.edited = true }
                            }
                            Keys.onPressed: (event) => {
                                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                                    return
                                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                                    if (event.key === Qt.Key_Tab)
                                        KeyboardNavigation.focusManager.focusNextGroup()
                                    else
                                        KeyboardNavigation.focusManager.focusPreviousGroup()
                                    KeyboardNavigation.keyboardActive = true
                                    event.accepted = true
                                } else if (notesArea.readOnly && (event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                                                                  || event.key === Qt.Key_Return)) {
                                    editor.goEdit()
                                    KeyboardNavigation.keyboardActive = true
                                    event.accepted = true
                                }
                            }
                        }
                    }
                    MouseArea {
                        id: frameArea
                        objectName: "frameArea"
                        anchors.fill: parent
                        anchors.rightMargin: 8
                        hoverEnabled: true
                        onClicked: {
                            if (KeyboardNavigation.keyboardActive)
                                KeyboardNavigation.keyboardActive = false
                            editor.goEdit()
                        }
                    }
                    Rectangle {
                        objectName: "notesBorder"
                        anchors.fill: parent
                        color: "transparent"
                        readonly property bool focusShown: notesArea.activeFocus && KeyboardNavigation.enableKeyboardNavigation
                                                           && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                        border.width: editor.mayWrite && notesArea.readOnly && focusShown ? 3 : 1
                        border.color: !editor.mayWrite ? GlobalStyle.colorOff
                                      : (!notesArea.readOnly ? "red"
                                         : (focusShown ? GlobalStyle.focusOutlineColor
                                            : (editor.notesHovered ? GlobalStyle.colorOn : GlobalStyle.colorOff)))
                    }
                }
            }

            Text {
                objectName: "counter"
                text: notesArea.readOnly ? "" : (editor.maxChars - editor.numChr)
                color: GlobalStyle.colorOn
            }
        }
    }
}
