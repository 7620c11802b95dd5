import QtQuick
import VDXCommon
import Velan 1.0

// The notes of the shown study, or the note icon where it has none; a
// click or the action keys ask for the notes editor.
Rectangle {
    id: area

    required property StudyEntity study
    // The focus frame is drawn (keyboard navigation on, accessibility off, keys in use).
    required property bool outlineOn

    signal openRequested()
    signal focusMoveRequested(var event, bool forward)

    radius: 5
    color: "white"
    border.width: activeFocus && outlineOn ? 3 : 1
    border.color: border.width === 3 ? GlobalStyle.focusOutlineColor
                  : notesMouse.containsMouse ? GlobalStyle.colorOn : "#d0d0d0"
    Keys.onTabPressed: (event) => area.focusMoveRequested(event, true)
    Keys.onBacktabPressed: (event) => area.focusMoveRequested(event, false)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            KeyboardNavigation.keyboardActive = true
            area.openRequested()
            event.accepted = true
        }
    }
    MouseArea {
        id: notesMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            KeyboardNavigation.keyboardActive = false
            area.openRequested()
        }
    }
    Text {
        objectName: "notesText"
        anchors.fill: parent
        anchors.margins: 10
        font.pixelSize: 13
        color: "#222"
        wrapMode: Text.Wrap
        clip: true
        text: area.study ? area.study.notes : ""
    }
    ButtonSet02 {
        objectName: "noNotesIcon"
        anchors.centerIn: parent
        width: 30
        height: 30
        visible: !area.study || area.study.notes === ""
        imageSource: "qrc:/VDX_Common/images/note.png"
        enabled: false
        backLightDisabledColor: "#A0A0A0"
        borderOn: false
        tooltipEnabled: false
    }
}
