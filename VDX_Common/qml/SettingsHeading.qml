import QtQuick
import VDXCommon

// A section heading of a plug-in's settings page, in the dark look (a grey
// square and the text upper-cased) or the light one (bold, with its unit).
Row {
    id: heading
    property string text: ""
    property string suffix: ""
    property bool darkStyle: true
    // The heading's text item, for a page whose suites find it by name.
    property string textName: ""
    spacing: 8
    Rectangle {
        visible: heading.darkStyle
        width: 12
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        color: GlobalStyle.colorOff
    }
    Text {
        objectName: heading.textName
        text: heading.darkStyle ? heading.text.toUpperCase() : heading.text + heading.suffix
        color: heading.darkStyle ? "#999" : "#000"
        font.pixelSize: 12
        font.bold: !heading.darkStyle
    }
}
