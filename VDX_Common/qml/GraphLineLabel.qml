import QtQuick

// The label box of the graph cursor lines: black, 20 px high, the text plus
// 10 px wide, bordered in the line's active or resting colour.
Rectangle {
    id: box
    property string text: ""
    property color textColor: "white"
    property color borderColor: "white"
    property int borderWidth: 1
    height: 20
    width: labelText.implicitWidth + 10
    color: "black"
    border.color: borderColor
    border.width: borderWidth
    Text {
        id: labelText
        anchors.centerIn: parent
        text: box.text
        color: box.textColor
        font.pixelSize: 10
    }
}
