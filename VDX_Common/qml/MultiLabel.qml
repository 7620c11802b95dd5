import QtQuick
import QtQuick.Layouts

// One text in one of eight fixed label styles chosen by `index`.
Item {
    id: control
    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    width: implicitWidth
    height: implicitHeight

    property int index: 0
    property string text: "NOT SET"
    property bool trigger: false
    property int fullWidth: 50

    ColumnLayout {
        id: content
        x: 0
        y: 0
        spacing: 0

        RowLayout {
            visible: control.index === 0
            Rectangle { width: 12; height: 12; color: control.trigger ? "steelblue" : "gray" }
            Text { text: control.text; font.pixelSize: 11; color: control.trigger ? "steelblue" : "#555" }
        }
        Rectangle {
            visible: control.index === 1
            implicitWidth: tag1.implicitWidth + 10
            implicitHeight: 20
            color: control.trigger ? "steelblue" : "gray"
            Text { id: tag1; x: 5; anchors.verticalCenter: parent.verticalCenter; text: control.text; font.pixelSize: 11; color: "white" }
        }
        Rectangle {
            visible: control.index === 2
            implicitWidth: 250
            implicitHeight: 20
            color: control.trigger ? "steelblue" : "gray"
            Text { x: 5; anchors.verticalCenter: parent.verticalCenter; text: control.text; font.pixelSize: 11; color: "white" }
        }
        Rectangle {
            visible: control.index === 3
            implicitWidth: control.fullWidth
            implicitHeight: 20
            color: "#999"
            Text { x: 5; anchors.verticalCenter: parent.verticalCenter; text: control.text; font.pixelSize: 11; color: "white" }
        }
        Rectangle {
            visible: control.index === 4
            implicitWidth: title4.implicitWidth
            implicitHeight: title4.implicitHeight
            color: "transparent"
            Text { id: title4; text: control.text; font.family: "Helvetica"; font.pixelSize: 30; font.weight: Font.Thin; color: "#999" }
        }
        Rectangle {
            visible: control.index === 5
            implicitWidth: label5.implicitWidth
            implicitHeight: label5.implicitHeight
            color: "transparent"
            Text { id: label5; text: control.text; font.family: "Helvetica"; font.pixelSize: 11; color: "#777" }
        }
        Text {
            visible: control.index === 6
            text: control.text
            font.italic: true
            color: "#999"
        }
        Rectangle {
            visible: control.index === 7
            implicitWidth: title7.implicitWidth
            implicitHeight: title7.implicitHeight
            color: "transparent"
            Text { id: title7; text: control.text; font.family: "Helvetica"; font.pixelSize: 30; font.weight: Font.Thin; color: "white" }
        }
    }
}
