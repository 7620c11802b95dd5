import QtQuick
import VDXCommon

// The bar between the stiffness review's two graphs: cut mode, the IMT
// graph's undo and redo, restoring both graphs, and cursor mode. The screen
// switches the modes and runs the commands; the bar shows which mode is on.
Rectangle {
    id: commandBar

    required property bool cutMode
    required property bool cursorMode
    required property bool canUndo
    required property bool canRedo
    required property color lineColor

    property alias editActionButton: editActionButton
    property alias undoButton: undoButton
    property alias redoButton: redoButton
    property alias restoreButton: restoreButton
    property alias eyeActionButton: eyeActionButton

    signal cutToggled()
    signal undoClicked()
    signal redoClicked()
    signal restoreClicked()
    signal cursorToggled()

    color: "transparent"
    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: commandBar.lineColor }
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: commandBar.lineColor }
    Row {
        anchors.centerIn: parent
        spacing: 10
        ButtonSet02 {
            id: editActionButton
            objectName: "editActionButton"
            width: 28; height: 28
            imageSource: "qrc:/VDX_Common/images/cut.png"
            tooltipText: qsTr("Cut")
            invertMask: commandBar.cutMode
            onClicked: commandBar.cutToggled()
        }
        ButtonSet02 {
            id: undoButton
            objectName: "undoButton"
            width: 28; height: 28
            imageSource: "qrc:/VDX_Common/images/undo.png"
            tooltipText: qsTr("Undo")
            enabled: commandBar.canUndo
            onClicked: commandBar.undoClicked()
        }
        ButtonSet02 {
            id: redoButton
            objectName: "redoButton"
            width: 28; height: 28
            imageSource: "qrc:/VDX_Common/images/redo.png"
            tooltipText: qsTr("Redo")
            enabled: commandBar.canRedo
            onClicked: commandBar.redoClicked()
        }
        ButtonSet02 {
            id: restoreButton
            objectName: "restoreButton"
            width: 28; height: 28
            imageSource: "qrc:/VDX_Common/images/restore.png"
            tooltipText: qsTr("Restore")
            onClicked: commandBar.restoreClicked()
        }
        ButtonSet02 {
            id: eyeActionButton
            objectName: "eyeActionButton"
            width: 28; height: 28
            imageSource: "qrc:/VDX_Common/images/cursor.png"
            tooltipText: qsTr("Cursor")
            invertMask: commandBar.cursorMode
            onClicked: commandBar.cursorToggled()
        }
    }
}
