import QtQuick
import VDXCommon

// The restore button of a plug-in's settings page, in the page's dark or light
// look, and the question it asks first: only a Yes reports restoreConfirmed.
// The question opens over the host's settings panel when there is one, else
// over `dialogParent`.
Item {
    id: restore

    property bool darkStyle: false
    property Item hostPanel: null
    property Item dialogParent: null
    readonly property alias lightButton: restoreButton
    readonly property alias darkButton: restoreButtonDark

    signal restoreConfirmed()

    ButtonSet02_archive {
        id: restoreButton
        objectName: "restoreButton"
        anchors.fill: parent
        visible: !restore.darkStyle
        imageSource: "qrc:/VDX_Common/images/restore.png"
        tooltipText: qsTr("Restore default settings")
        onClicked: restoreDialog.open()
    }
    ButtonSet02 {
        id: restoreButtonDark
        objectName: "restoreButtonDark"
        anchors.fill: parent
        visible: restore.darkStyle
        imageSource: "qrc:/VDX_Common/images/restore.png"
        tooltipText: qsTr("Restore default settings")
        onClicked: restoreDialog.open()
    }

    VDXDialog {
        id: restoreDialog
        objectName: "restoreDialog"
        parent: restore.hostPanel ? restore.hostPanel : restore.dialogParent
        title: qsTr("Restore default setting?")
        icon: GlobalStyle.iconWarning
        text: qsTr("Are you sure you want to restore the default settings?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: restore.restoreConfirmed()
    }
}
