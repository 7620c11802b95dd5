import QtQuick
import VDXCommon

// The 26 px title bar of a graph panel; the panel's own controls go inside.
Rectangle {
    id: title
    height: 26
    anchors.top: parent.top
    anchors.left: parent.left
    anchors.right: parent.right
    color: "transparent"

    property alias text: titleText.text

    Rectangle {
        x: 0
        y: 0
        width: 130
        height: 22
        radius: 4
        color: "black"
        TextNormal {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 4
            font.pixelSize: 13
            color: GlobalStyle.colorOn
            textFormat: Text.RichText
        }
    }
}
