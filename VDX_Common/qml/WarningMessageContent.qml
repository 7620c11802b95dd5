import QtQuick

// The two rows shared by the warning popup and the inline warning box: the
// icon beside the message, and the explanation lined up under the message.
Column {
    id: rows

    property string message: ""
    property string content: ""
    property bool info: false
    property string icon: info ? "qrc:/VDX_Common/images/info.png" : "qrc:/VDX_Common/images/warning.png"
    property color accentColor: "red"

    Row {
        width: rows.width
        spacing: 20
        ButtonSet02 {
            id: iconButton
            objectName: "messageIcon"
            width: 30
            height: 30
            imageSource: rows.icon
            colorOn: rows.accentColor
            colorNormal: rows.accentColor
            colorHovered: rows.accentColor
            backgroundOn: false
            borderOn: false
            tooltipEnabled: false
            radius: rows.info ? 15 : 0
            invertMask: rows.info
            margin: 0
            Component.onCompleted: margin = 0
        }
        TextInfo {
            objectName: "messageText"
            width: rows.width - 30 - parent.spacing
            height: Math.max(30, implicitHeight)
            verticalAlignment: Text.AlignVCenter
            text: rows.message
            color: "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
        }
    }
    Row {
        width: rows.width
        spacing: 20
        // Lines the explanation up under the message; as tall as the text.
        Item { width: 30; height: 1 }
        TextInfo {
            objectName: "contentText"
            width: rows.width - 30 - parent.spacing
            text: rows.content
            color: "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
        }
    }
}
