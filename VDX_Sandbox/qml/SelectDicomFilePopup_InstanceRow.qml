import QtQuick
import QtQuick.Layouts
import VDXCommon

// One DICOM instance of the list: its patient and study date and time over
// the study and instance identifiers, the description, the referring
// physician and the modality. A click chooses it; a double click, or the
// action keys on a row not yet chosen, also take it as the source.
MouseArea {
    id: row

    required property int index
    required property var model
    required property bool selected
    // The patient and date lines, as the popup words them.
    required property string patientText
    required property string dateTimeText

    readonly property string sop: model.sopInstanceUID
    readonly property string url: model.fileUrl
    readonly property alias patientLine: patientLabel.text
    readonly property alias dateLine: dateLabel.text
    readonly property var detailLines: [
        "Study Instance UID: " + model.studyInstanceUID,
        "SOP Instance UID: " + model.sopInstanceUID,
        "Study Description: " + model.studyDescription,
        "Referring Physician: " + (model.referringPhysician !== "" ? model.referringPhysician : "Unknown"),
        "Modality: " + model.modality]
    readonly property bool keysOn: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    // The row is chosen; and then taken as the source.
    signal chosen()
    signal confirmRequested()

    height: 140
    focus: ListView.isCurrentItem

    onClicked: {
        KeyboardNavigation.keyboardActive = false
        row.chosen()
    }
    onDoubleClicked: {
        KeyboardNavigation.keyboardActive = false
        row.chosen()
        row.confirmRequested()
    }
    Keys.onPressed: function (event) {
        if (!row.keysOn)
            return
        if (event.key === Qt.Key_Tab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusNextGroup()
        } else if (event.key === Qt.Key_Backtab) {
            KeyboardNavigation.keyboardActive = true
            KeyboardNavigation.focusManager.focusPreviousGroup()
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                   || event.key === Qt.Key_Return) {
            if (!row.selected) {
                row.chosen()
                row.confirmRequested()
            }
        } else {
            return
        }
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: 6
        border.width: 1
        color: row.selected ? "#e0f7fa" : "white"
        border.color: row.selected ? "#333333" : "#cccccc"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 7
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Text {
                    id: patientLabel
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    text: row.patientText
                }
                Text {
                    id: dateLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    text: row.dateTimeText
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Repeater {
                    model: row.detailLines
                    Text {
                        required property var modelData
                        width: parent.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: "#333"
                        text: modelData
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                height: 1
                color: "#cccccc"
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 3
        border.color: GlobalStyle.focusOutlineColor
        visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && row.activeFocus
    }
}
