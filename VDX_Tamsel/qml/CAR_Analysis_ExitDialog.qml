import QtQuick
import QtQuick.Controls
import VDXCommon

// The question before the analysis screen is left with unsaved data for the
// dashboard or the archive; Yes leaves, No stays.
VDXDialog {
    parent: Overlay.overlay
    title: qsTr("Exit Tamsel?")
    icon: GlobalStyle.iconWarning
    text: qsTr("There is unsaved data.") + "\n" + qsTr("Are you sure you want to discard unsaved data and exit Tamsel?")
    standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
}
