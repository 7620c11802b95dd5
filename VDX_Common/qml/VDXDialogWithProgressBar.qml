import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The modal "please wait" dialog of long jobs: a text, a busy or determinate
// bar and, for jobs that can be stopped, the remaining time and Cancel. It
// never closes by itself; its owner closes it when the job has reported back.
Popup {
    id: dialog

    property string displayedText: ""
    property alias indeterminateProgressBar: bar.indeterminate
    property alias value: bar.value
    property bool canBeAborted: false
    property string timestring: ""
    property color bgColor: Qt.rgba(0.92, 0.92, 0.92, 1)
    property color borderColor: Qt.rgba(0.56, 0.56, 0.56, 1)
    property var focusGroups: [cancelButton]

    // Named as its callers connect to it: `dialog.onAbort.connect(job.abort)`.
    signal onAbort()

    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    function setProgress(percentage, estimation) {
        bar.indeterminate = false
        bar.value = percentage
        timestring = TextUtils.remainingTime(estimation)
    }
    function setTo(max) { bar.to = max }
    function setValue(newValue) { bar.value = newValue }
    function setLabelText(textForLabel) { label.text = textForLabel }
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

    parent: DialogLayer.overlay
    width: 420
    height: canBeAborted ? 180 : 120
    padding: 15
    leftPadding: 30
    rightPadding: 30
    x: Math.round(((parent ? parent.width : width) - width) / 2)
    y: 0
    modal: true
    focus: false
    closePolicy: Popup.NoAutoClose

    // The main window's quit guard is held while the dialog is open.
    onAboutToShow: {
        DialogLayer.allowClose(false)
        if (keyboardHandling)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
    }
    onAboutToHide: {
        DialogLayer.allowClose(true)
        if (keyboardHandling)
            KeyboardNavigation.focusManager.popGroups()
    }

    enter: Transition {
        SequentialAnimation {
            NumberAnimation { target: backgroundRect; property: "opacity"; from: 0; to: 1; duration: 200 }
            NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 200 }
        }
    }
    exit: Transition {
        SequentialAnimation {
            NumberAnimation { target: content; property: "opacity"; from: 1; to: 0; duration: 200 }
            NumberAnimation { target: backgroundRect; property: "opacity"; from: 1; to: 0; duration: 200 }
        }
    }

    background: Rectangle {
        id: backgroundRect
        opacity: 0
        radius: 4
        color: dialog.bgColor
        border.color: dialog.borderColor
    }

    Timer {
        id: remainingTimer
        interval: 1000
        repeat: true
        onTriggered: dialog.updateRemainingString()
    }

    contentItem: Item {
        Rectangle {
            id: content
            objectName: "progressContent"
            opacity: 0
            // Inset 10 from the dialog's edges, whatever the padding.
            x: 10 - dialog.leftPadding
            y: 10 - dialog.topPadding
            width: dialog.width - 20
            height: dialog.height - 20
            radius: 3
            color: "white"

            Image {
                x: 0
                y: 0
                width: 60
                height: 60
                source: "qrc:/VDX_Common/images/vdx-icon.png"
                sourceSize.width: 120
                sourceSize.height: 120
                smooth: true
            }

            Text {
                id: label
                objectName: "progressLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 30
                text: dialog.displayedText
                font.pixelSize: 12
                color: "blue"
            }

            VDXProgressBar {
                id: bar
                objectName: "progressBar"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: label.bottom
                anchors.topMargin: 10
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
                font.pixelSize: 12
            }

            Button {
                id: cancelButton
                objectName: "cancelButton"
                visible: dialog.canBeAborted
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                text: qsTr("Cancel")
                Accessible.name: text
                onClicked: {
                    if (KeyboardNavigation.keyboardActive)
                        KeyboardNavigation.keyboardActive = false
                    dialog.onAbort()
                }
                Keys.onPressed: (event) => {
                    var activation = event.key === Qt.Key_Space || event.key === Qt.Key_Enter
                                     || event.key === Qt.Key_Return
                    if (activation && dialog.keyboardHandling) {
                        dialog.onAbort()
                        event.accepted = true
                    }
                }
                Keys.onReleased: (event) => {
                    // The press was handled above; the button must not click again on release.
                    if (event.key === Qt.Key_Space && dialog.keyboardHandling)
                        event.accepted = true
                }

                Rectangle {
                    objectName: "cancelOutline"
                    anchors.fill: parent
                    color: "transparent"
                    border.width: 3
                    border.color: GlobalStyle.focusOutlineColor
                    visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                             && cancelButton.activeFocus && KeyboardNavigation.keyboardActive
                }
            }
        }
    }
}
