import QtQuick
import VDXCommon

// A section heading of the carotid settings page, in the dark or light look.
Row {
    property string text: ""
    property string suffix: ""
    spacing: 8
    Rectangle {
        visible: root.darkStyle
        width: 12
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        color: GlobalStyle.colorOff
    }
    Text {
        text: root.darkStyle ? parent.text.toUpperCase() : parent.text + parent.suffix
        color: root.darkStyle ? "#999" : root.optionTextColor
        font.pixelSize: 12
        font.bold: !root.darkStyle
    }
}
