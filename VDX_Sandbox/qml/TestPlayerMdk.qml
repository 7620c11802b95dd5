import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Qt.labs.platform 1.0 as VDX_Platform
import VDXCommon

// Diagnostic popup that drives the player view by hand: a file or a capture
// device, every transport and recording call, and the player's state read-outs.
Popup {
    id: popup
    width: 1024
    height: 720
    parent: T.Overlay.overlay
    anchors.centerIn: T.Overlay.overlay
    modal: true
    focus: true
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    property var playerQml: null
    property var selectedDevice: null
    property var focusGroups: [restartButton, deviceSelector, selectFileButton, clearFileButton, reloadButton,
                               pauseButton, playButton, stopButton, stopAndStartButton, goToStartButton,
                               stepFButton, stepBButton, startRecButton, pauseRecButton, stopRecButton, recPlayButton]
                              .concat(playerQml && playerQml.focusGroups ? playerQml.focusGroups : [])
                              .concat([closeButton])

    readonly property string recordingFile:
        String(VDX_Platform.StandardPaths.writableLocation(VDX_Platform.StandardPaths.DesktopLocation)) + "/testGrabber.mp4"

    function call(name) {
        if (playerQml)
            playerQml[name]()
    }

    function setSource(url) {
        if (playerQml)
            playerQml.source = url
    }

    function reload() {
        playerLoader.sourceComponent = undefined
        playerQml = null
        playerLoader.sourceComponent = testPlayerComp
    }

    function recPlay() {
        if (!playerQml)
            return
        playerQml.stopRecordingPlayer()
        playerQml.source = playerQml.outputFile
        playerQml.restartPlayer()
    }

    function devicesArrived(devices) {
        devicesModel.clear()
        for (var i = 0; i < devices.length; ++i)
            devicesModel.append({ "text": devices[i].friendlyName, "device": devices[i] })
        deviceSelector.currentIndex = devicesModel.count > 0 ? 0 : -1
        updateSelectedDevice()
    }

    function updateSelectedDevice() {
        var i = deviceSelector.currentIndex
        selectedDevice = i >= 0 && i < devicesModel.count ? devicesModel.get(i).device : null
    }

    Component.onCompleted: {
        if (typeof GrabberManager !== "undefined" && GrabberManager)
            GrabberManager.getAvailableDevices()
    }

    Connections {
        target: typeof GrabberManager !== "undefined" ? GrabberManager : null
        ignoreUnknownSignals: true
        function onDevicesReady(devices) { popup.devicesArrived(devices) }
    }

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    ListModel { id: devicesModel }

    VDX_Platform.FileDialog {
        id: fileDialog
        title: qsTr("Please choose a video file")
        onAccepted: popup.setSource(file)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        RowLayout {
            Text { objectName: "fileLine"; text: "FILE: " + (popup.playerQml ? popup.playerQml.source : "") }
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
            KeyboardButton { id: restartButton; objectName: "restartButton"; text: qsTr("Restart"); onClicked: popup.call("restartPlayer") }
            Item { width: 20 }
            ComboBox {
                id: deviceSelector
                objectName: "deviceSelector"
                implicitWidth: 200
                model: devicesModel
                textRole: "text"
                onActivated: popup.updateSelectedDevice()
                onCurrentIndexChanged: popup.updateSelectedDevice()
                Keys.onTabPressed: (event) => {
                    if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                        KeyboardNavigation.focusManager.focusNextGroup()
                        KeyboardNavigation.keyboardActive = true
                    }
                    event.accepted = true
                }
                Keys.onBacktabPressed: (event) => {
                    if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) {
                        KeyboardNavigation.focusManager.focusPreviousGroup()
                        KeyboardNavigation.keyboardActive = true
                    }
                    event.accepted = true
                }
                Rectangle {
                    objectName: "focusOverlay"
                    anchors.fill: parent
                    z: 1000
                    color: "transparent"
                    border.width: 3
                    border.color: GlobalStyle.focusOutlineColor
                    visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && deviceSelector.activeFocus && KeyboardNavigation.keyboardActive
                }
            }
            KeyboardButton { id: selectFileButton; objectName: "selectFileButton"; text: qsTr("SelectFile"); onClicked: fileDialog.open() }
            KeyboardButton { id: clearFileButton; objectName: "clearFileButton"; text: qsTr("ClearFile"); onClicked: popup.setSource("") }
            Item { width: 20 }
            KeyboardButton { id: reloadButton; objectName: "reloadButton"; text: qsTr("Reload"); onClicked: popup.reload() }
        }
        RowLayout {
            KeyboardButton { id: pauseButton; text: qsTr("Pause"); onClicked: popup.call("pausePlayer") }
            KeyboardButton { id: playButton; objectName: "playButton"; text: qsTr("Play"); onClicked: popup.call("playPlayer") }
            KeyboardButton { id: stopButton; text: qsTr("Stop"); onClicked: popup.call("stopPlayer") }
            Item { width: 20 }
            KeyboardButton { id: stopAndStartButton; text: qsTr("StopAndStart"); onClicked: popup.call("stopAndPlayPlayer") }
            KeyboardButton { id: goToStartButton; text: qsTr("GoToStart"); onClicked: popup.call("goToStartPlayer") }
            Item { width: 20 }
            KeyboardButton { id: stepFButton; objectName: "stepFButton"; text: qsTr("StepF"); onClicked: popup.call("stepForwardPlayer") }
            KeyboardButton { id: stepBButton; text: qsTr("StepB"); onClicked: popup.call("stepBackwardPlayer") }
        }
        RowLayout {
            KeyboardButton { id: startRecButton; text: qsTr("Start REC"); onClicked: popup.call("startRecordingPlayer") }
            KeyboardButton { id: pauseRecButton; text: qsTr("pause REC"); onClicked: popup.call("pauseRecordingPlayer") }
            KeyboardButton { id: stopRecButton; text: qsTr("Stop REC"); onClicked: popup.call("stopRecordingPlayer") }
            Item { width: 20 }
            KeyboardButton { id: recPlayButton; text: qsTr("REC Play"); onClicked: popup.recPlay() }
            Item { width: 20 }
            Text { objectName: "stateLine"; text: "playerState: " + (popup.playerQml ? popup.playerQml.playerState : "") }
            Item { width: 20 }
            Text { objectName: "statusLine"; text: "mediaStatus: " + (popup.playerQml ? popup.playerQml.mediaStatus : "") }
            Item { width: 20 }
            Text { objectName: "bufferLine"; text: "buffer: " + (popup.playerQml ? popup.playerQml.bufferSize : "") }
        }

        // The panel whose zoom, scale and pan the player writes.
        MediaPanel {
            id: playerPanel
            Layout.fillWidth: true
            Layout.fillHeight: true

            Component {
                id: testPlayerComp
                PlayerMdk {
                    objectName: "testPlayer"
                    mediaPanel: playerPanel // qmllint disable unqualified
                    anchors.fill: parent
                    grabberDevice: popup.selectedDevice // qmllint disable unqualified
                    zoomable: true
                    showRecordButton: true
                    enableBufferSize: true
                    outputFile: popup.recordingFile // qmllint disable unqualified
                    Component.onCompleted: popup.playerQml = this
                }
            }
            Loader {
                id: playerLoader
                objectName: "playerLoader"
                anchors.fill: parent
                sourceComponent: testPlayerComp
            }
        }
    }
}
