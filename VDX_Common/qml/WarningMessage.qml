import QtQuick

// A warning or information box drawn inside a screen, centred in the upper
// half of its parent; shown and hidden through `visible`.
Rectangle {
    id: root

    property color accentColor: "red"
    property string message: "WARNING TEXT NOT SET"
    property string content: ""
    property bool info: false
    property string icon: info ? "qrc:/VDX_Common/images/info.png" : "qrc:/VDX_Common/images/warning.png"

    width: parent ? parent.width : 0
    height: parent ? parent.height / 2 : 0
    color: "transparent"

    Rectangle {
        id: box
        objectName: "warningBox"
        anchors.centerIn: parent
        width: 500
        height: Math.max(80, rows.implicitHeight + 30)
        radius: 4
        color: "black"
        border.width: 1
        border.color: root.accentColor

        WarningMessageContent {
            id: rows
            x: 15
            y: 15
            width: box.width - 30
            message: root.message
            content: root.content
            info: root.info
            icon: root.icon
            accentColor: root.accentColor
        }
    }
}
