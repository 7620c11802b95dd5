import QtQuick

// The messages of an editor's last check or save, shown at its bottom, so
// that a refusal names what failed.
Text {
    property var errors: []
    objectName: "recordErrors"
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    wrapMode: Text.WordWrap
    visible: errors.length > 0
    text: errors.join("\n")
    color: "red"
    font.pixelSize: 11
}
