import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Qt.labs.platform 1.0 as VDX_Platform
import VDXCommon
import Velan 1.0
import VideoUtilities 1.0

// Diagnostic popup over the ffmpeg and ffprobe utilities: the frame list of a
// video, the key frame before a position, and a cut by stream copy. The
// results go to the log.
Popup {
    id: popup
    width: 1024
    height: 400
    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    property string file_in1: ""
    property string file_in2: ""
    property string file_in3: ""
    property string file_out1: ""
    property var focusGroups: [selectFileIn1Button, clearFile1Button, getFramesInfoButton, selectFileIn2Button, clearFile2Button,
                               position, getPrevKeyFrameButton, selectFileIn3Button, clearFile3Button, selectFileOutButton,
                               clearFileOutButton, fromSec, durationSec, clipVideoButton, closeButton]

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    VideoUtilities { id: videoUtilities }

    VDX_Platform.FileDialog {
        id: fileDialog1
        title: qsTr("Please choose a video file")
        onAccepted: popup.file_in1 = String(file)
    }
    VDX_Platform.FileDialog {
        id: fileDialog2
        title: qsTr("Please choose a video file")
        onAccepted: popup.file_in2 = String(file)
    }
    VDX_Platform.FileDialog {
        id: fileDialog3
        title: qsTr("Please choose a video file")
        currentFile: popup.file_in3
        onAccepted: popup.file_in3 = String(file)
    }
    FileSaveDialog {
        id: saveDialog
        onAccepted: popup.file_out1 = String(fileUrl)
        onRejected: close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 20

        RowLayout {
            Item { Layout.fillWidth: true }
            ButtonSet02_archive {
                id: closeButton
                objectName: "closeButton"
                Layout.preferredWidth: GlobalStyle.topBarButtonDim
                Layout.preferredHeight: GlobalStyle.topBarButtonDim
                imageSource: "qrc:/VDX_Common/images/close.png"
                tooltipText: qsTr("Close")
                onClicked: popup.close()
            }
        }

        ColumnLayout {
            RowLayout {
                spacing: 5
                KeyboardButton { id: selectFileIn1Button; text: qsTr("SelectFile"); onClicked: fileDialog1.open() }
                KeyboardButton { id: clearFile1Button; text: qsTr("ClearFile"); onClicked: popup.file_in1 = "" }
                Rectangle { Layout.fillWidth: true; height: selectFileIn1Button.height; color: "white" }
                KeyboardButton {
                    id: getFramesInfoButton
                    objectName: "getFramesInfoButton"
                    text: qsTr("GetFramesInfo")
                    enabled: popup.file_in1 !== ""
                    onClicked: videoUtilities.processFramesInfo(popup.file_in1)
                }
            }
            Text { text: popup.file_in1 !== "" ? "File in: " + popup.file_in1 : "" }
        }

        ColumnLayout {
            RowLayout {
                spacing: 5
                KeyboardButton { id: selectFileIn2Button; text: qsTr("SelectFile"); onClicked: fileDialog2.open() }
                KeyboardButton { id: clearFile2Button; text: qsTr("ClearFile"); onClicked: popup.file_in2 = "" }
                Text { text: "Position(sec): " }
                TestNumberBox { id: position; objectName: "position"; height: selectFileIn2Button.height }
                Rectangle { Layout.fillWidth: true; height: selectFileIn2Button.height; color: "white" }
                KeyboardButton {
                    id: getPrevKeyFrameButton
                    objectName: "getPrevKeyFrameButton"
                    text: qsTr("GetPreviousKeyFrame")
                    enabled: popup.file_in2 !== "" && position.text !== ""
                    onClicked: videoUtilities.processPreviousKeyFrameTimestamp(popup.file_in2, Number(position.text))
                }
            }
            Text { text: popup.file_in2 !== "" ? "File in: " + popup.file_in2 : "" }
        }

        ColumnLayout {
            RowLayout {
                spacing: 5
                KeyboardButton { id: selectFileIn3Button; text: qsTr("SelectFileIn"); onClicked: fileDialog3.open() }
                KeyboardButton { id: clearFile3Button; text: qsTr("ClearFileIn"); onClicked: popup.file_in3 = "" }
                KeyboardButton { id: selectFileOutButton; text: qsTr("SelectFileOut"); onClicked: saveDialog.open() }
                KeyboardButton { id: clearFileOutButton; text: qsTr("ClearFileOut"); onClicked: popup.file_out1 = "" }
                Text { text: "From(sec): " }
                TestNumberBox { id: fromSec; objectName: "fromSec"; height: selectFileIn3Button.height }
                Text { text: "Duration(sec): " }
                TestNumberBox { id: durationSec; objectName: "durationSec"; height: selectFileIn3Button.height }
                Rectangle { Layout.fillWidth: true; height: selectFileIn3Button.height; color: "white" }
                KeyboardButton {
                    id: clipVideoButton
                    objectName: "clipVideoButton"
                    text: qsTr("ClipVideo")
                    enabled: popup.file_in3 !== "" && popup.file_out1 !== "" && fromSec.text !== "" && durationSec.text !== ""
                    onClicked: videoUtilities.clipVideo(popup.file_in3, popup.file_out1, Number(fromSec.text),
                                                        Number(durationSec.text))
                }
            }
            Text { text: popup.file_in3 !== "" ? "File in: " + popup.file_in3 : "" }
            Text { text: popup.file_out1 !== "" ? "File out: " + popup.file_out1 : "" }
        }
    }
}
