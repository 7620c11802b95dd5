import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0

// The editor of the shown study's notes, at most 2000 characters. The notes
// are saved when the popup hides, whatever closed it, and only when they
// changed; a failed save puts the stored notes back and says so.
Popup {
    id: studyNotesPopup

    required property StudyEntity study
    required property bool mayWrite
    // The focus frame is drawn (keyboard navigation on, accessibility off, keys in use).
    required property bool outlineOn
    // Characters in the editor.
    property int numChr: 0
    // The notes as stored when the popup opened: only a change is saved.
    property string notesAtOpen: ""
    property var focusGroups: [notesClearButton, notesCloseButton, notesEdit]

    signal saveFailed()
    signal focusMoveRequested(var event, bool forward)

    focus: true
    width: 800
    height: 600
    anchors.centerIn: parent
    modal: true
    padding: 0
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    background: Rectangle { color: "white" }
    enter: Transition {
        NumberAnimation { property: "scale"; from: GlobalStyle.popupEnterAniZoom; to: 1; duration: GlobalStyle.popupEnterWidthAniTime; easing.type: Easing.InCubic }
    }
    exit: Transition {
        NumberAnimation { property: "scale"; from: 1; to: GlobalStyle.popupExitZoomAniTime; duration: GlobalStyle.popupExitWidthAniTime; easing.type: Easing.InCubic }
    }

    onAboutToShow: {
        notesAtOpen = studyNotesPopup.study ? studyNotesPopup.study.notes : ""
        notesEdit.text = notesAtOpen
    }
    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }
    onAboutToHide: {
        if (!studyNotesPopup.study || notesEdit.text === notesAtOpen)
            return
        studyNotesPopup.study.notes = notesEdit.text
        if (!studyNotesPopup.study.save()) {
            studyNotesPopup.study.notes = notesAtOpen
            studyNotesPopup.saveFailed()
        }
    }

    Connections {
        target: studyNotesPopup.study
        function onNotesChanged() {
            if (studyNotesPopup.visible && notesEdit.text !== studyNotesPopup.study.notes)
                notesEdit.text = studyNotesPopup.study.notes
        }
    }

    Rectangle {
        id: notesTop
        width: parent.width
        height: GlobalStyle.scTopHeight
        color: GlobalStyle.scTopColor
        Rectangle { visible: GlobalStyle.scTopLine; anchors.bottom: parent.bottom; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
        MultiLabel {
            anchors.left: parent.left
            anchors.leftMargin: GlobalStyle.scLeftMargin
            anchors.verticalCenter: parent.verticalCenter
            index: 4
            text: qsTr("Edit Study Notes")
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: GlobalStyle.scRightMargin
            anchors.verticalCenter: parent.verticalCenter
            spacing: GlobalStyle.archiveTopButtonGroupSpacing
            ButtonSet02_archive {
                id: notesClearButton
                objectName: "notesClearButton"
                width: GlobalStyle.archiveTopButtonDim
                height: width
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/clear.png"
                tooltipText: qsTr("Clear")
                enabled: studyNotesPopup.mayWrite
                onClicked: {
                    notesEdit.text = ""
                    if (studyNotesPopup.study)
                        studyNotesPopup.study.notes = ""
                }
            }
            ButtonSet02_archive {
                id: notesCloseButton
                objectName: "notesCloseButton"
                width: GlobalStyle.archiveTopButtonDim
                height: width
                radius: GlobalStyle.archiveTopButtonRadius
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                tooltipText: qsTr("Close")
                onClicked: studyNotesPopup.close()
            }
        }
    }
    Rectangle {
        anchors.top: notesTop.bottom
        anchors.bottom: notesBottom.top
        width: parent.width
        color: GlobalStyle.scContentColor
        Column {
            anchors.fill: parent
            anchors.leftMargin: GlobalStyle.scLeftMargin
            anchors.rightMargin: GlobalStyle.scRightMargin
            anchors.topMargin: GlobalStyle.scTopMargin
            anchors.bottomMargin: GlobalStyle.scBottomMargin
            spacing: 8
            Text { text: qsTr("NOTES"); font.pixelSize: 11; color: "#777" }
            Rectangle {
                width: parent.width
                height: 320
                border.width: notesEdit.activeFocus && studyNotesPopup.outlineOn ? 3 : 1
                border.color: border.width === 3 ? GlobalStyle.focusOutlineColor : GlobalStyle.scLineColor
                Flickable {
                    id: notesFlick
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    contentWidth: width
                    contentHeight: notesEdit.implicitHeight
                    ScrollBar.vertical: ScrollBar {
                        id: notesBar
                        policy: ScrollBar.AlwaysOn
                        implicitWidth: 8
                        background: Rectangle {
                            implicitWidth: 8
                            color: "transparent"
                            Rectangle { anchors.centerIn: parent; width: 6; height: parent.height; radius: 4; color: "#e0e0e0" }
                        }
                        contentItem: Rectangle {
                            implicitWidth: 6
                            implicitHeight: 100
                            radius: width / 2
                            color: notesBar.pressed ? "#777" : notesBar.hovered ? "#888" : "#999"
                        }
                    }
                    TextArea.flickable: TextArea {
                        id: notesEdit
                        objectName: "notesEdit"
                        width: notesFlick.width - 50
                        font.pixelSize: 13
                        color: "#222"
                        padding: 5
                        wrapMode: TextEdit.Wrap
                        background: null
                        Keys.onTabPressed: (event) => studyNotesPopup.focusMoveRequested(event, true)
                        Keys.onBacktabPressed: (event) => studyNotesPopup.focusMoveRequested(event, false)
                        onTextChanged: {
                            if (text.length > 2000) {
                                var at = cursorPosition
                                text = text.substring(0, 2000)
                                cursorPosition = Math.min(at, 2000)
                            }
                            studyNotesPopup.numChr = text.length
                        }
                    }
                }
            }
            Text {
                objectName: "notesCounter"
                font.pixelSize: 11
                color: "#777"
                text: 2000 - studyNotesPopup.numChr
            }
        }
    }
    Rectangle {
        id: notesBottom
        anchors.bottom: parent.bottom
        width: parent.width
        height: GlobalStyle.scBottomHeight
        color: GlobalStyle.scBottomColor
        Rectangle { visible: GlobalStyle.scBottomLine; anchors.top: parent.top; width: parent.width; height: 1; color: GlobalStyle.scLineColor }
    }
}
