import QtQuick

// Stands in for a plug-in's analysis screen: it takes the hand-over
// properties of a re-analysis and shows them.
Rectangle {
    objectName: "standInAnalysis"
    color: "#203040"
    property string sourceOrigin
    property string processingMode
    property var grabberDevice
    property var dicom_data: null
    property var sourceType
    property bool reAnalizeMode: false
    property var docToReAnalize: null
    property int docToReAnalizeID: -1
    property real reAnalizeTime: 0
    Text {
        anchors.centerIn: parent
        color: "white"
        text: "Analysis " + sourceOrigin + " " + processingMode + " " + docToReAnalizeID
    }
}
