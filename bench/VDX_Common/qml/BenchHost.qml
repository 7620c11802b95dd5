import QtQuick
import VDXCommon
import "../../../VDX_Sandbox/qml"

// The names the main window provides, for the controls under measurement.
Item {
    id: mainItem
    width: 800
    height: 600

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager

    Component.onCompleted: KeyboardNavigation.enableKeyboardNavigation = true

    property int buttons: 0
    property int rows: 0
    property int listRows: 0

    Flow {
        anchors.fill: parent
        Repeater {
            model: mainItem.buttons
            ButtonSet02 { width: 28; height: 28 }
        }
    }
    Column {
        Repeater {
            model: mainItem.rows
            CustomListElement { width: 300; text: "Row " + index; defaultButton: 1 }
        }
    }
    ListView {
        objectName: "list"
        anchors.fill: parent
        visible: mainItem.listRows > 0
        model: mainItem.listRows
        delegate: CustomListElement { text: "Entry number " + index; defaultButton: 1; b3Visible: index % 3 === 0 }
    }
}
