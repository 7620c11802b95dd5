import QtQuick
import VDXCommon

// The caption of a section of the selection popups: a small square and a
// text, both lit while the pointer is over their section.
Row {
    id: caption

    property string text: ""
    property bool highlighted: false
    property bool squareVisible: true
    property color onColor: GlobalStyle.colorOn
    property color squareOffColor: "#888888"
    property color textOffColor: "#888888"

    spacing: 5
    Rectangle {
        visible: caption.squareVisible
        width: 12
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        color: caption.highlighted ? caption.onColor : caption.squareOffColor
    }
    Text {
        objectName: "captionText"
        text: caption.text
        font.pixelSize: 12
        color: caption.highlighted ? caption.onColor : caption.textOffColor
    }
}
