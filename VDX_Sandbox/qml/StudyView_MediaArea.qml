import QtQuick
import VDXCommon
import Velan 1.0

// The media files of the shown study, one row each with its kind's icon; a
// click on a row, or the action keys on the focused one, asks for the video
// player at that file, and a click beside the rows for the first file.
Rectangle {
    id: area

    required property StudyEntity study
    // The focus frame is drawn (keyboard navigation on, accessibility off, keys in use).
    required property bool outlineOn
    // The list the video player popup follows.
    readonly property alias mediaLV: mediaLV

    signal mediaOpenRequested(int index)
    signal focusMoveRequested(var event, bool forward)

    // A file's kind by its name's ending: "video", "image" or none.
    function fileKind(name) {
        var dot = name.lastIndexOf(".")
        var ext = dot < 0 ? "" : name.substring(dot + 1).toUpperCase()
        if (ext === "MP4" || ext === "AVI")
            return "video"
        if (ext === "PNG" || ext === "JPG" || ext === "JPEG" || ext === "BMP" || ext === "TIF")
            return "image"
        return ""
    }
    function fileIcon(name) {
        var kind = fileKind(name)
        return kind === "video" ? "qrc:/VDX_Common/images/sourceVideo.png"
             : kind === "image" ? "qrc:/VDX_Common/images/sourceImage.png" : ""
    }

    radius: 5
    color: "white"
    border.width: 1
    border.color: mediaMouse.containsMouse ? GlobalStyle.colorOn : "#d0d0d0"
    MouseArea {
        id: mediaMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: area.mediaOpenRequested(0)
    }
    Text {
        anchors.centerIn: parent
        visible: !area.study || area.study.files.length === 0
        text: "MEDIA FILES"
        font.pixelSize: 10
        color: "#aaa"
    }
    ListView {
        id: mediaLV
        objectName: "mediaLV"
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        spacing: 5
        visible: area.study !== null && area.study.files.length > 0
        model: area.study ? area.study.files : []
        currentIndex: -1
        Keys.onTabPressed: (event) => area.focusMoveRequested(event, true)
        Keys.onBacktabPressed: (event) => area.focusMoveRequested(event, false)
        delegate: Rectangle {
            id: mediaRow
            objectName: "mediaRow" + index
            required property int index
            required property var modelData
            readonly property string fileName: modelData.computePath()
            width: mediaLV.width // qmllint disable unqualified
            height: 30
            color: rowMouse.containsMouse ? GlobalStyle.colorHoverOn : "#f6f6f6"
            border.width: activeFocus && area.outlineOn ? 3 : 0 // qmllint disable unqualified
            border.color: GlobalStyle.focusOutlineColor
            focus: ListView.isCurrentItem
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                    KeyboardNavigation.keyboardActive = true
                    area.mediaOpenRequested(mediaRow.index)
                    event.accepted = true
                }
            }
            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    KeyboardNavigation.keyboardActive = false
                    area.mediaOpenRequested(mediaRow.index) // qmllint disable unqualified
                }
            }
            Row {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 10
                ButtonSet02 {
                    objectName: "mediaIcon"
                    width: 30
                    height: 30
                    enabledMA: false
                    borderOn: false
                    colorOn: "#888"
                    colorNormal: rowMouse.containsMouse ? "green" : "#888"
                    tooltipText: qsTr("...")
                    visible: imageSource !== ""
                    imageSource: area.fileIcon(mediaRow.fileName) // qmllint disable unqualified
                }
                Text {
                    width: parent.width - 40
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideMiddle
                    font.pixelSize: 13
                    color: "#333"
                    text: mediaRow.fileName
                }
            }
        }
    }
}
