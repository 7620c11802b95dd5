import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The help popup behind the information buttons: a title and sections, each
// a short label beside a rich-text explanation.
Popup {
    id: popup

    property string title: "MESSAGE TITLE NOT SET"
    property var infoModel: [{ section: "", content: "" }]
    property color accentColor: "white"
    property int messageMargin: 15

    parent: T.Overlay.overlay
    width: 700
    height: column.implicitHeight + 2 * messageMargin
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: messageMargin
    modal: true
    focus: true

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: GlobalStyle.fadeIn }
    }
    background: Rectangle {
        color: "black"
        radius: 4
        border.width: 1
        border.color: popup.accentColor
    }

    contentItem: Column {
        id: column
        spacing: 10

        Row {
            height: 50
            spacing: 20
            ButtonSet02 {
                objectName: "infoIcon"
                width: 30
                height: 30
                radius: 15
                imageSource: "qrc:/VDX_Common/images/info.png"
                invertMask: true
                colorOn: popup.accentColor
                colorNormal: popup.accentColor
                colorHovered: popup.accentColor
                backgroundOn: false
                borderOn: false
                tooltipEnabled: false
                margin: 0
                Component.onCompleted: margin = 0
            }
            TextInfo {
                objectName: "titleText"
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: popup.title
                color: "white"
                font.pixelSize: 24
                textFormat: Text.StyledText
            }
        }

        Repeater {
            model: popup.infoModel
            Item {
                id: infoSection
                objectName: "infoSection"
                required property var modelData
                readonly property var entry: modelData
                width: popup.width - 2 * popup.messageMargin // qmllint disable unqualified
                height: contentText.implicitHeight + 20
                Rectangle { width: parent.width; height: 1; color: popup.accentColor } // qmllint disable unqualified
                TextInfo {
                    objectName: "sectionText"
                    y: 10
                    width: 150
                    text: infoSection.entry && infoSection.entry.section !== undefined ? infoSection.entry.section : ""
                    color: "#eee"
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignTop
                }
                TextInfo {
                    id: contentText
                    objectName: "contentText"
                    x: 150
                    y: 10
                    width: parent.width - 150
                    text: infoSection.entry && infoSection.entry.content !== undefined ? infoSection.entry.content : ""
                    color: "white"
                    font.pixelSize: 13
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignTop
                }
            }
        }
    }
}
