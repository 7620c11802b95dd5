import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import VDXCommon

// The window counterpart of the progress dialog: a small window-modal dialog
// window with a busy or determinate bar, remaining time and Cancel.
Window {
    id: dialog

    property string displayedText: ""
    property alias indeterminate: bar.indeterminate
    property alias value: bar.value
    property bool canBeAborted: false
    property string timestring: ""

    signal onAbort()

    function setProgress(percentage, estimation) {
        bar.indeterminate = false
        bar.value = percentage
        timestring = TextUtils.remainingTime(estimation)
    }
    function init() {
        remainingTimer.restart()
        bar.value = 0
        timestring = ""
        updateRemainingString()
    }
    function closeProgressDialog() {
        remainingTimer.stop()
        bar.value = 0
        timestring = ""
        remaining.text = ""
        close()
    }
    function updateRemainingString() {
        remaining.text = timestring !== "" ? "- " + timestring : ""
    }

    flags: Qt.Dialog | Qt.WindowCloseButtonHint
    modality: Qt.WindowModal
    width: 400
    height: canBeAborted ? 150 : 120
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    Timer {
        id: remainingTimer
        interval: 1000
        repeat: true
        onTriggered: dialog.updateRemainingString()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 10
        radius: 3
        color: "white"

        Image {
            width: 30
            height: 30
            source: "qrc:/VDX_Common/images/vdx-icon.png"
            sourceSize.width: 60
            sourceSize.height: 60
        }
        Text {
            id: label
            objectName: "loadingLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30
            text: dialog.displayedText
            color: "blue"
        }
        VDXProgressBar {
            id: bar
            objectName: "loadingBar"
            anchors.top: label.bottom
            anchors.topMargin: 10
            width: parent.width
            from: 0
            to: 100
            value: 0
            indeterminate: true
        }
        Text {
            id: remaining
            objectName: "remainingText"
            visible: dialog.canBeAborted
            anchors.top: bar.bottom
            anchors.topMargin: 4
            anchors.right: bar.right
            color: "#555555"
        }
        Button {
            objectName: "cancelButton"
            visible: dialog.canBeAborted
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 5
            text: qsTr("Cancel")
            onClicked: dialog.onAbort()
        }
    }
}
