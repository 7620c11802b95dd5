import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic

// A frameless window-modal window with a determinate bar driven by three setters.
Window {
    id: dialog

    function setMaximum(max) { bar.to = max }
    function setValue(newValue) { bar.value = newValue }
    function setLabelText(textForLabel) { label.text = textForLabel }

    flags: Qt.Dialog | Qt.WindowCloseButtonHint | Qt.FramelessWindowHint
    modality: Qt.WindowModal
    width: 400
    height: 120
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    Rectangle {
        anchors.fill: parent
        anchors.margins: 10
        radius: 3
        color: "white"

        Image {
            width: 60
            height: 60
            source: "qrc:/VDX_Common/images/vdx-icon.png"
            sourceSize.width: 120
            sourceSize.height: 120
        }
        Text {
            id: label
            objectName: "loadingLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30
            text: ""
            font.pixelSize: 12
            color: "blue"
        }
        ProgressBar {
            id: bar
            objectName: "loadingBar"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: label.bottom
            anchors.topMargin: 10
            from: 0
            to: 1
            value: 0
        }
    }
}
