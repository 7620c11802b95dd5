import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Qt.labs.platform 1.0 as VDX_Platform
import VDXCommon
import Velan 1.0
import VendrixShell

// Diagnostic popup that joins up to three videos into one file through the
// carotid plug-in's conversion, with its progress and remaining time.
Popup {
    id: popup
    width: 1024
    height: 300
    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    property var plugin: PluginManager.getPlugin("fc1c7cd3-9d41-489d-bd4e-428a33620fe5")
    property string file_in1: ""
    property string file_in2: ""
    property string file_in3: ""
    property string file_out1: ""
    property string conversionResult: ""
    property string percentagestring: ""
    property string timestring: ""
    property var focusGroups: [select1, clear1, select2, clear2, select3, clear3, selectOut, clearOut, convertButton, closeButton]

    // "h:mm:ss" from an hour on, else "mm:ss".
    function formatRemaining(estimation) {
        var s = Math.floor(estimation / 1000)
        var hours = Math.floor(s / 3600)
        s -= 3600 * hours
        var minutes = Math.floor(s / 60)
        var seconds = s - 60 * minutes
        var two = function(n) { return (n < 10 ? "0" : "") + n }
        return hours > 0 ? hours + ":" + two(minutes) + ":" + two(seconds) : two(minutes) + ":" + two(seconds)
    }

    function setProgress(percentage, estimation) {
        percentagestring = String(percentage)
        timestring = formatRemaining(estimation)
    }

    function conversionComplete(res) {
        plugin.studyProgress.disconnect(setProgress)
        plugin.videoConversionComplete.disconnect(conversionComplete)
        conversionResult = res ? "true" : "false"
        convertButton.enabled = true
    }

    function inputs() {
        return Array.of(popup.file_in1, popup.file_in2, popup.file_in3).filter(function(f) { return f !== "" })
    }

    function convert() {
        if (file_out1 === "" || !plugin)
            return false
        conversionResult = "In Progress"
        convertButton.enabled = false
        percentagestring = ""
        timestring = ""
        plugin.studyProgress.connect(setProgress)
        plugin.videoConversionComplete.connect(conversionComplete)
        plugin.videoConvert(inputs(), file_out1)
        return true
    }

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    VDX_Platform.FileDialog { id: dialog1; title: qsTr("Please choose a video file"); onAccepted: popup.file_in1 = String(file) }
    VDX_Platform.FileDialog { id: dialog2; title: qsTr("Please choose a video file"); onAccepted: popup.file_in2 = String(file) }
    VDX_Platform.FileDialog { id: dialog3; title: qsTr("Please choose a video file"); onAccepted: popup.file_in3 = String(file) }
    FileSaveDialog {
        id: saveDialog
        onAccepted: popup.file_out1 = String(fileUrl)
        onRejected: close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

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
        RowLayout {
            KeyboardButton { id: select1; text: qsTr("SelectFile"); onClicked: dialog1.open() }
            KeyboardButton { id: clear1; text: qsTr("ClearFile"); onClicked: popup.file_in1 = "" }
            Text { text: "FILE IN1: " + popup.file_in1 }
        }
        RowLayout {
            KeyboardButton { id: select2; text: qsTr("SelectFile"); onClicked: dialog2.open() }
            KeyboardButton { id: clear2; text: qsTr("ClearFile"); onClicked: popup.file_in2 = "" }
            Text { text: "FILE IN2: " + popup.file_in2 }
        }
        RowLayout {
            KeyboardButton { id: select3; text: qsTr("SelectFile"); onClicked: dialog3.open() }
            KeyboardButton { id: clear3; text: qsTr("ClearFile"); onClicked: popup.file_in3 = "" }
            Text { text: "FILE IN3: " + popup.file_in3 }
        }
        RowLayout {
            KeyboardButton { id: selectOut; text: qsTr("SelectFile"); onClicked: saveDialog.open() }
            KeyboardButton { id: clearOut; text: qsTr("ClearFile"); onClicked: popup.file_out1 = "" }
            Text { text: "FILE OUT: " + popup.file_out1 }
        }
        RowLayout {
            KeyboardButton {
                id: convertButton
                objectName: "convertButton"
                text: qsTr("Convert")
                enabled: popup.plugin !== null
                onClicked: popup.convert()
            }
            Text {
                objectName: "resultLine"
                text: popup.plugin === null
                      ? qsTr("Conversion needs the Tamsel plug-in, which is not loaded.")
                      : "Conversion: " + popup.conversionResult
                        + (popup.percentagestring !== "" ? "   >>   " + popup.percentagestring + "% - " + popup.timestring : "")
            }
        }
    }
}
