import QtQuick

// Stands in for a plug-in's analysis screen: it takes the hand-over
// properties and shows them.
Rectangle {
    objectName: "standInAnalysis"
    color: "#203040"
    property string sourceOrigin
    property string processingMode
    property var grabberDevice
    property var dicom_data: null
    property var sourceType
    property bool reAnalizeMode: false
    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 22
        text: "Analysis screen\n" + sourceOrigin + " / " + processingMode + " / " + sourceType
    }
}
