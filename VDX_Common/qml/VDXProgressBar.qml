import QtQuick
import QtQuick.Controls.Basic

// The style's progress bar, drawn the same, for a bar that turns from busy
// to determinate while it shows (the "please wait" dialogs). The style's
// own bar, switched in place, unlinks the blocks of its busy mode from the
// scene without deleting them: every study created leaked them. Here each
// mode has a bar of its own that never switches, and the one hidden lets
// its nodes go whole.
ProgressBar {
    id: control

    contentItem: Item {
        implicitWidth: 116
        implicitHeight: 6

        ProgressBar {
            objectName: "busyBlocks"
            anchors.fill: parent
            visible: control.indeterminate
            indeterminate: true
            background: null
        }
        ProgressBar {
            objectName: "progressFill"
            anchors.fill: parent
            visible: !control.indeterminate
            value: control.position
            background: null
        }
    }
}
