import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import QtQuick.Controls.Basic
import QtQuick.Controls.Universal as UniversalStyle
import QtQuick.Templates as T
import Velan 1.0
import VDXCommon

// The live-probe panel: opens one probe, joins a wireless scanner's network
// and connects to it, scans and freezes, shows the live image with its depth
// ruler, the probe's controls pages and read-outs, applies probe presets and
// hands every frame to the analysis plug-in and the recorder (through its
// player). The analysis screens and the probe test popup host it.
ProbeContainer {
    id: probeContainer

    property alias mediaPanel: mediaPanel1
    property alias areaLoader: mediaPlayer.imageAreaLoader
    property alias mediaController: mediaPlayer
    property alias recording: mediaPlayer.recording
    property alias plugin: mediaPlayer.plugin
    property alias outputFile: mediaPlayer.outputFile
    readonly property bool isScan: scanButton.text === qsTr("Freeze")
    property bool isClarius: false
    property bool isInterson: false
    property bool isTelemed: false
    property var availableProbeModels: ["Clarius", "MPRO-L40S", "Curve5.0MHz"]
    property bool isPWMode: false
    property int pwGraphHeight: 0
    property real videoFps: isFinite(Number(mediaPlayer.videoFps)) ? Number(mediaPlayer.videoFps) : 0
    property real videoResolutionHeight: mediaPlayer.videoResolution.height
    property real videoResolutionWidth: mediaPlayer.videoResolution.width
    property real mediaContainerAreaHeight: mediaPlayer.mediaContainerArea.height
    property real mediaContainerAreaWidth: mediaPlayer.mediaContainerArea.width
    property real calibrationValue: 0
    property real depthValue: 0
    // Room a host keeps at the top of the read-outs column for a strip of its
    // own laid over the panel's top (the carotid set-up panel): the column
    // starts below it, so that neither covers the other.
    property real rightColumnTopMargin: 0
    property var currentControlPageFocusGroups: pagesContainer.currentPage
                                                ? pagesContainer.currentPage.focusGroups : []
    property var focusGroups: currentControlPageFocusGroups.concat([buttonPreviousPage, buttonNextPage],
                                                                    mediaPlayer.focusGroups,
                                                                    [presetInterfaceButton, clariusIpAddress,
                                                                     clariusPort, scanButton])
    property bool bInitialized: false

    // The study extension of a plug-in; the player keeps its plug-in as a
    // plain object, which does not name the plug-in's operations.
    function studyExtensionOf(plugin) {
        return plugin && plugin.getPluginStudyExtension ? plugin.getPluginStudyExtension() : ""
    }

    // Adds what the last recording lost, if anything, to the study's notes,
    // so that it stays with the study; the study is saved by the caller.
    // True when there was something to note.
    function noteLostFrames(study, file) {
        const lost = mediaPlayer.lostFrames
        if (!study || lost <= 0)
            return false
        const name = file ? file.namePrefix + "." + file.ext : ""
        const line = (name !== "" ? name + ": " : "") + mediaPlayer.lostFramesText
        study.notes = study.notes ? study.notes + "\n" + line : line
        return true
    }

    signal videoRestarted()
    signal frameReceived()
    signal endOfVideoReached()

    readonly property string connectText: qsTr("Connect")
    readonly property string scanText: qsTr("Scan")
    readonly property string freezeText: qsTr("Freeze")
    readonly property string noProbeText: qsTr("NO PROBE CONNECTED")

    // Opens the probe once; a second call before release() does nothing.
    // The family is read right after the probe opened (so a probe that loads
    // at once has run its loaded steps first), whether the host calls this
    // from its completion handler or later.
    function initialize(probeName) {
        if (bInitialized)
            return
        probeContainer.findWinID()
        bInitialized = true
        panelProbe.initialize(probeName === undefined || probeName === null ? "" : String(probeName))
        detectProbeType()
    }

    function detectProbeType() {
        var name = panelProbe.getProbeName()
        isClarius = name === "CLARIUS"
        isInterson = name === "INTERSON"
        isTelemed = name === "TELEMED"
        if (isClarius) {
            if (!wifiManager.isConnectedToProbe()) {
                wifiManager.autoScanNetworks()
                networkPopup.open()
            }
        } else {
            presets.loadInitPreset()
        }
    }

    function release() {
        panelProbe.release()
        bInitialized = false
    }

    function showScanState() {
        scanButton.text = panelProbe.isScanOn ? freezeText : scanText
        mediaPlayer.zoomable = panelProbe.isScanOn
    }

    function startProbe() {
        if (panelProbe.isScanOn)
            return
        panelProbe.scan()
        scanButton.text = freezeText
        mediaPlayer.zoomable = true
    }

    function stopProbe() {
        if (!panelProbe.isScanOn)
            return
        panelProbe.freeze()
        scanButton.text = scanText
        mediaPlayer.zoomable = false
    }

    // Freezes the probe at the end of an acquisition: the frames it
    // delivered before, still waiting for a busy screen, go to the recording
    // and the analysis first, so that the acquisition ends where the
    // operator ended it.
    function stopProbeWithWaitingFrames() {
        stopProbe()
        presentNewFrames()
    }

    function refreshFrame() { mediaPlayer.setAndProcessImage(panelProbe.getCurrentImage()) }
    // Every frame the probe delivered since the last look, in order and
    // once each, with the time it arrived: after a busy moment several wait,
    // and each goes to the recording and the analysis at its own time. A
    // frame signal that finds none waiting leaves everything alone.
    function presentNewFrames() {
        const frames = panelProbe.takeNewFrames()
        for (let i = 0; i < frames.length; ++i)
            mediaPlayer.setAndProcessImage(frames[i].image, frames[i].arrivalMs, frames[i].lostBefore)
    }
    function storeImage() { return mediaPlayer.getImage() }

    // Runs cb once, delayTime ms from now; a callback that comes while the
    // timer runs joins it and runs at its expiry.
    property var pendingCallbacks: []
    function delay(delayTime, cb) {
        pendingCallbacks = pendingCallbacks.concat([cb])
        if (!timer.running) {
            timer.interval = delayTime
            timer.start()
        }
    }

    function updateDepthScale() {
        var depth = panelProbe.getDepthValue()
        var h = mediaPlayer.videoResolution.height
        if (h > 0)
            depthScale.startY = Math.trunc(panelProbe.getZeroOfYScale() / h * depthScale.height)
        depthScale.min = 0
        depthScale.max = depth
        delay(500, function () {
            var frameHeight = mediaPlayer.videoResolution.height
            var p = panelProbe.toPixel(0, depth)
            if (frameHeight > 0 && p.y !== undefined)
                depthScale.endY = Math.trunc(depthScale.startY + p.y / frameHeight * depthScale.height)
            var n = panelProbe.getNumFocusPoints()
            depthScale.clearFocusPoints()
            for (var i = 0; i < n; ++i)
                depthScale.addFocusPoint(panelProbe.getFocalZoneInfo(i).focusPoint)
            updateDepthScaleFocusPoints()
            depthScale.update()
        })
    }

    function updateDepthScaleFocusPoints() {
        depthScale.clearCurrentFocusPoints()
        var s = panelProbe.getFocusPointIndex()
        var k = panelProbe.getNumActiveFocusPoints()
        for (var i = 0; i < k; ++i)
            depthScale.addCurrentFocusPoint(s + i)
        depthScale.update()
    }

    // Percent of a value inside its range; no text for an empty or zero range.
    function percentText(value, r) {
        if (!r || r.min === undefined || r.max === undefined || r.max === r.min)
            return "--"
        return (100 * (value - r.min) / (r.max - r.min)).toFixed(0)
    }

    function showReadouts() {
        labelDepth.text = String(panelProbe.getDepthValue())
        labelGain.text = percentText(panelProbe.getGainValue(), panelProbe.getGainRange())
        labelPower.text = percentText(panelProbe.getPowerValue(), panelProbe.getPowerRange())
        labelFrequency.text = String(panelProbe.getFrequencyValue() / 1000000)
        labelDynamic.text = String(panelProbe.getDynamicValue())
        var focus = panelProbe.getFocusValues()
        var fi = panelProbe.getFocusPointIndex()
        if (fi >= 0 && fi < focus.length)
            labelFocus.text = focus[fi]
    }

    function probeLoadedSteps() {
        mediaPlayer.videoFps = panelProbe.videoFps
        leftColumn.enabled = true
        pagesContainer.initControls()
        depthScale.startY = panelProbe.getZeroOfYScale()
        depthScale.clearCurrentFocusPoints()
        depthScale.addCurrentFocusPoint(0)
        depthScale.update()
        panelProbe.updateProbeInfos()
        if (isClarius && !panelProbe.presetLoaded) {
            panelProbe.presetLoaded = true
            presets.loadInitPreset()
        }
    }

    // A scanner's address: four parts 0-255; its port: a whole number 1-65535.
    function addressProblem(ip, port) {
        if (!/^((25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)$/.test(ip))
            return qsTr("The IP address \"%1\" is not valid: enter four numbers from 0 to 255 separated by dots.")
                   .arg(escapedText(ip))
        var n = Number(port)
        if (!/^\d{1,5}$/.test(port) || n < 1 || n > 65535)
            return qsTr("The port \"%1\" is not valid: enter a whole number from 1 to 65535.").arg(escapedText(port))
        return ""
    }

    function escapedText(t) {
        return String(t).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                        .replace(/"/g, "&quot;")
    }

    function scanClicked() {
        if (scanButton.text === connectText) {
            var ip = clariusIpAddress.text.replace(" ", "")
            var port = clariusPort.text.replace(" ", "")
            var problem = addressProblem(ip, port)
            if (problem !== "") {
                addressWarning.text = problem
                addressWarning.open()
                return
            }
            scanButton.connecting = true
            panelProbe.connectProbe(ip, port)
            return
        }
        if (!panelProbe.isScanOn) {
            panelProbe.scan()
            // The depth last chosen on the first page goes again to the
            // probes that have that page, and only once one was chosen.
            if (!isClarius && controlsPage1.spinBoxDepthValue !== -1)
                panelProbe.setDepthValue(controlsPage1.spinBoxDepthValue)
        } else {
            panelProbe.freeze()
        }
        showScanState()
    }

    Window {
        objectName: "hiddenWindow"
        opacity: 0
        visible: false
    }

    Timer {
        id: timer
        repeat: false
        onTriggered: {
            var callbacks = probeContainer.pendingCallbacks
            probeContainer.pendingCallbacks = []
            for (var i = 0; i < callbacks.length; ++i)
                callbacks[i]()
        }
    }

    Rectangle {
        id: mainItem
        objectName: "probePanelMain"
        anchors.fill: parent
        color: "#000"
        UniversalStyle.Universal.theme: UniversalStyle.Universal.Dark

        // The panel's dialogs hold this guard instead of the main window's.
        property bool enableClose: true

        Component.onDestruction: probeContainer.release()

        WifiManager {
            id: wifiManager
            objectName: "wifiManager"
            property var networksAvailable
            onWifiNetworksChanged: networksAvailable = directWifiNetworks.length > 0
        }

        ProbeManager {
            id: panelProbe
            objectName: "probeManager"
            property bool presetLoaded: false

            function findIdx(values, value) {
                if (!values)
                    return -1
                for (var i = 0; i < values.length; ++i)
                    if (values[i] === value)
                        return i
                return -1
            }

            function updateProbeInfos() { probeInfos.text = getProbeInfos() }

            onImageChanged: probeContainer.presentNewFrames()
            onVideoFpsChanged: {
                mediaPlayer.videoFps = panelProbe.videoFps
                updateProbeInfos()
            }
            onScanStateChanged: {
                probeContainer.showScanState()
                if (isScanOn && firewallWarning.visible)
                    firewallWarning.close()
            }
            onConnectionStatusChanged: (connection) => {
                if (!probeContainer.isClarius)
                    return
                scanButton.text = connection ? probeContainer.scanText : probeContainer.connectText
                scanButton.connecting = false
                if (connection)
                    panelProbe.probeLoaded()
                else
                    clariusConnectionWarning.open()
            }
            onConnectionLost: {
                clariusConnectionLost.open()
                scanButton.text = probeContainer.connectText
                probeInfos.text = probeContainer.noProbeText
                clariusControlsPage.disableControls()
            }
            onCheckFirewallSettings: {
                firewallWarning.open()
                scanButton.text = probeContainer.scanText
            }
            onProbeLoaded: probeContainer.probeLoadedSteps()
            onProbeSettingChanged: probeContainer.showReadouts()
            onDepthChanged: {
                probeContainer.depthValue = getRealDepthValue()
                var t = probeContainer.depthValue.toFixed(3)
                labelDepth.text = t
                controlsPage1.depthValue = t
                clariusControlsPage.depthValue = t
            }
            onCalibrationChanged: probeContainer.calibrationValue = getRealCalibrationValue()
            onModeChanged: {
                probeContainer.depthValue = 0
                probeContainer.isPWMode = isPWMode()
                if (!probeContainer.isPWMode)
                    probeContainer.pwGraphHeight = 0
                else if (probeContainer.isTelemed)
                    probeContainer.pwGraphHeight = 512
                else if (probeContainer.isClarius)
                    probeContainer.pwGraphHeight = 128
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 10

            Rectangle {
                id: leftColumn
                objectName: "leftColumn"
                Layout.preferredWidth: 200
                Layout.fillHeight: true
                clip: true
                color: "#55DDDDDD"
                border.width: 1
                border.color: "#888888"
                enabled: false

                Rectangle {
                    id: pagesContainer
                    objectName: "pagesContainer"
                    anchors.fill: parent
                    color: "transparent"
                    scale: 0.7
                    transformOrigin: Item.Top

                    property int currentIndex: 0
                    property var pages: probeContainer.isClarius
                                        ? [clariusControlsPage]
                                        : probeContainer.isTelemed
                                          ? [controlsPage1, controlsPage2, telemedControlsPage1,
                                             telemedControlsPage2, controlsPage3]
                                          : [controlsPage1, controlsPage2, controlsPage3]
                    readonly property var currentPage: currentIndex >= 0 && currentIndex < pages.length
                                                       ? pages[currentIndex] : null
                    readonly property int lastIndex: probeContainer.isTelemed ? 4 : 2

                    function initControls() {
                        if (currentPage)
                            currentPage.initControls()
                    }

                    function reinitAllControls() {
                        for (var i = 0; i < pages.length; ++i) {
                            pages[i].initialized = false
                            pages[i].initControls()
                        }
                    }

                    ProbeControlsPage1 {
                        id: controlsPage1
                        objectName: "controlsPage1"
                        probeContainer: probeContainer
                        probeManager: panelProbe
                        anchors.fill: parent
                        visible: pagesContainer.currentIndex === 0 && !probeContainer.isClarius
                        isPWMode: probeContainer.isPWMode
                        recording: probeContainer.recording
                    }
                    ProbeControlsPage2 {
                        id: controlsPage2
                        objectName: "controlsPage2"
                        probeContainer: probeContainer
                        isTelemed: probeContainer.isTelemed
                        probeManager: panelProbe
                        anchors.fill: parent
                        visible: pagesContainer.currentIndex === 1 && !probeContainer.isClarius
                        recording: probeContainer.recording
                    }
                    TelemedControlsPage1 {
                        id: telemedControlsPage1
                        objectName: "telemedControlsPage1"
                        probeManager: panelProbe
                        anchors.fill: parent
                        visible: pagesContainer.currentIndex === 2 && probeContainer.isTelemed
                        isPWMode: probeContainer.isPWMode
                    }
                    TelemedControlsPage2 {
                        id: telemedControlsPage2
                        objectName: "telemedControlsPage2"
                        probeManager: panelProbe
                        anchors.fill: parent
                        visible: pagesContainer.currentIndex === 3 && probeContainer.isTelemed
                        isPWMode: probeContainer.isPWMode
                    }
                    ProbeControlsPage3 {
                        id: controlsPage3
                        objectName: "controlsPage3"
                        probeManager: panelProbe
                        anchors.fill: parent
                        visible: (pagesContainer.currentIndex === 4 && probeContainer.isTelemed)
                                 || (pagesContainer.currentIndex === 2 && !probeContainer.isClarius
                                     && !probeContainer.isTelemed)
                    }
                    ClariusControlsPage {
                        id: clariusControlsPage
                        objectName: "clariusControlsPage"
                        probeContainer: probeContainer
                        probeManager: panelProbe
                        anchors.fill: parent
                        visible: pagesContainer.currentIndex === 0 && probeContainer.isClarius
                        isPWMode: probeContainer.isPWMode
                        recording: probeContainer.recording
                    }
                }

                Item {
                    objectName: "pageNavigation"
                    visible: !probeContainer.isClarius
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 5
                    height: 40

                    KeyboardButton {
                        id: buttonPreviousPage
                        objectName: "buttonPreviousPage"
                        anchors.left: parent.left
                        height: parent.height
                        text: qsTr("<<")
                        enabled: pagesContainer.currentIndex > 0
                        onClicked: {
                            if (pagesContainer.currentIndex > 0) {
                                pagesContainer.currentIndex--
                                pagesContainer.initControls()
                            }
                        }
                    }
                    KeyboardButton {
                        id: buttonNextPage
                        objectName: "buttonNextPage"
                        anchors.right: parent.right
                        height: parent.height
                        text: qsTr(">>")
                        enabled: pagesContainer.currentIndex < pagesContainer.lastIndex
                        onClicked: {
                            if (pagesContainer.currentIndex < pagesContainer.lastIndex) {
                                pagesContainer.currentIndex++
                                pagesContainer.initControls()
                            }
                        }
                    }
                }
            }

            MediaPanel {
                id: mediaPanel1
                objectName: "mediaPanel1"
                Layout.fillWidth: true
                Layout.fillHeight: true
                property var aROI_rectangleVP_doppler: null

                Row {
                    anchors.fill: parent

                    DepthScale {
                        id: depthScale
                        objectName: "depthScale"
                        width: 50
                        height: parent.height
                        fillColor: "black"
                        zoomFactor: mediaPanel1.areaZoom.xScale
                        translateY: mediaPlayer.videoResolution.height > 0
                                    ? mediaPlayer.zoomCenter.y / mediaPlayer.videoResolution.height : 0.5
                    }

                    ProbePlayer {
                        id: mediaPlayer
                        objectName: "mediaPlayer"
                        mediaPanel: mediaPanel1
                        width: parent.width - depthScale.width
                        height: parent.height
                        clip: true
                        zoomable: panelProbe.isScanOn
                        videoFps: panelProbe.videoFps

                        function isPlaying() { return panelProbe.isScanOn }

                        function updateScale() {
                            if (!visibleArea || !(visibleArea.width > 0) || !(width > 0) || !(height > 0))
                                return
                            var r = Math.min((visibleArea.height / height) / (visibleArea.width / width), 1)
                            console.debug("probe panel: player size", width, "x", height)
                            console.debug("probe panel: visible area", visibleArea.width, "x", visibleArea.height)
                            depthScale.height = height * r
                            console.debug("probe panel: depth scale height", depthScale.height)
                        }

                        onVisibleAreaChanged: updateScale()
                        onWidthChanged: {
                            updateScale()
                            probeContainer.updateDepthScale()
                        }
                        onHeightChanged: {
                            updateScale()
                            probeContainer.updateDepthScale()
                        }
                        onVideoResolutionChanged: probeContainer.updateDepthScale()
                    }
                }
            }

            Rectangle {
                id: rightColumn
                objectName: "rightColumn"
                Layout.preferredWidth: 200
                Layout.fillHeight: true
                Layout.topMargin: probeContainer.rightColumnTopMargin
                color: "#55DDDDDD"
                border.width: 1
                border.color: "#888888"

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10

                    Label { text: "" }
                    Item { Layout.preferredHeight: 40 }

                    Label {
                        id: probeInfos
                        objectName: "probeInfos"
                        Layout.fillWidth: true
                        text: "NO PROBE CONNECTED"
                        font.pixelSize: 14
                        color: "#EEE"
                        wrapMode: Text.Wrap
                    }

                    GridLayout {
                        objectName: "readouts"
                        visible: !probeContainer.isClarius
                        columns: 3
                        columnSpacing: 5
                        rowSpacing: 5

                        Label { text: "Power:"; color: "#EEE" }
                        Label { id: labelPower; objectName: "labelPower"; text: "--"; color: "#EEE"
                                horizontalAlignment: Text.AlignRight; Layout.fillWidth: true }
                        Label { text: "%"; color: "#EEE"; Layout.preferredWidth: 30 }

                        Label { text: "Depth:"; color: "#EEE" }
                        Label { id: labelDepth; objectName: "labelDepth"; text: "--"; color: "#EEE"
                                horizontalAlignment: Text.AlignRight; Layout.fillWidth: true }
                        Label { text: "mm"; color: "#EEE"; Layout.preferredWidth: 30 }

                        Label { text: "Gain:"; color: "#EEE" }
                        Label { id: labelGain; objectName: "labelGain"; text: "--"; color: "#EEE"
                                Layout.fillWidth: true }
                        Label { text: "%"; color: "#EEE"; Layout.preferredWidth: 30 }

                        Label { text: "Frequency:"; color: "#EEE" }
                        Label { id: labelFrequency; objectName: "labelFrequency"; text: "--"; color: "#EEE"
                                Layout.fillWidth: true }
                        Label { text: "MHz"; color: "#EEE"; Layout.preferredWidth: 30 }

                        Label { text: "Dynamic:"; color: "#EEE" }
                        Label { id: labelDynamic; objectName: "labelDynamic"; text: "--"; color: "#EEE"
                                Layout.fillWidth: true }
                        Label { text: "dB"; color: "#EEE"; Layout.preferredWidth: 30 }

                        Label { text: "Focus:"; color: "#EEE" }
                        Label { id: labelFocus; objectName: "labelFocus"; text: "--"; color: "#EEE"
                                Layout.fillWidth: true }
                        Label { text: "mm"; color: "#EEE"; Layout.preferredWidth: 30 }
                    }

                    Item { Layout.fillHeight: true }

                    KeyboardButton {
                        id: presetInterfaceButton
                        objectName: "presetInterfaceButton"
                        Layout.fillWidth: true
                        text: qsTr("Presets management")
                        onClicked: presetInterface.open()
                    }

                    ProbeAddressBox {
                        id: ipBox
                        objectName: "ipBox"
                        visible: probeContainer.isClarius
                        label: qsTr("IP address")
                        input.objectName: "clariusIpAddress"
                        input.text: "192.168.1.1"
                        input.validator: RegularExpressionValidator {
                            regularExpression: /((25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)/
                        }
                    }

                    // Digits only while typing; the whole number is checked on Connect.
                    ProbeAddressBox {
                        id: portBox
                        objectName: "portBox"
                        visible: probeContainer.isClarius
                        label: qsTr("Port")
                        input.objectName: "clariusPort"
                        input.validator: RegularExpressionValidator { regularExpression: /\d{0,5}/ }
                    }

                    KeyboardButton {
                        id: scanButton
                        objectName: "scanButton"
                        Layout.fillWidth: true
                        // Set while a connection request waits for its answer.
                        property bool connecting: false
                        text: probeContainer.isClarius ? probeContainer.connectText : probeContainer.scanText
                        enabled: !connecting && !(probeContainer.recording && text === probeContainer.freezeText)
                        onClicked: probeContainer.scanClicked()
                    }
                }
            }
        }

        ProbePresetInterface {
            id: presetInterface
            objectName: "presetInterface"
            anchors.centerIn: parent
            presets: presets
            accentColor: GlobalStyle.colorOn
            overwriteConfirmation: presetOverwriteDialog
            deletionConfirmation: confirmPresetDeletion
        }

        VDXDialog {
            id: clariusConnectionWarning
            objectName: "clariusConnectionWarning"
            title: qsTr("Clarius Connection Warning")
            icon: GlobalStyle.iconWarning
            standardButtons: GlobalStyle.buttonYes
            text: qsTr("Connection can not be established with the ultrasound device.") + "<br><br>"
                  + qsTr("Please check the following:") + "<br><br>"
                  + qsTr("- Verify that the IP address and port settings are correct;") + "<br>"
                  + qsTr("- Ensure that you are connected to the correct Wi-Fi network;") + "<br>"
                  + qsTr("- Make sure the Clarius mobile app is currently active and running on your device.")
        }

        VDXDialog {
            id: clariusConnectionLost
            objectName: "clariusConnectionLost"
            icon: GlobalStyle.iconWarning
            standardButtons: GlobalStyle.buttonYes
            text: qsTr("Connection with the ultrasound device was lost.") + "<br>" + qsTr("Please try to reconnect.")
        }

        VDXDialog {
            id: firewallWarning
            objectName: "firewallWarning"
            icon: GlobalStyle.iconWarning
            standardButtons: GlobalStyle.buttonYes
            text: qsTr("Please make sure that the firewall on this device is turned off and probe scanning is active on the mobile app.")
        }

        VDXDialog {
            id: addressWarning
            objectName: "addressWarning"
            title: qsTr("Clarius Connection Warning")
            icon: GlobalStyle.iconWarning
            standardButtons: GlobalStyle.buttonYes
        }

        // Joining a wireless scanner's own network: the scanners in range,
        // their key when the system holds none, and the join itself.
        Popup {
            id: networkPopup
            objectName: "networkPopup"
            width: 300
            height: 400
            padding: 0
            anchors.centerIn: parent
            modal: true
            focus: true
            closePolicy: Popup.NoAutoClose
            property var focusGroups: [networkList, cancelButton]
            property alias errorText: errorMessage.text

            T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }
            background: Rectangle { color: GlobalStyle.scContentColor }

            onVisibleChanged: {
                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                    return
                if (visible)
                    KeyboardNavigation.focusManager.pushGroups(focusGroups)
                else
                    KeyboardNavigation.focusManager.popGroups()
            }

            function joined(ok, name) {
                if (ok) {
                    errorMessage.text = ""
                    close()
                } else {
                    errorMessage.text = qsTr("Failed to connect to the network ") + name + qsTr(", please try again.")
                }
            }

            function choose(name) {
                if (!wifiManager.checkSavedPassword(name)) {
                    passwordDialog.networkName = name
                    passwordInput.text = ""
                    passwordDialog.open()
                    return
                }
                joined(wifiManager.connectToNetwork(name, ""), name)
            }

            Column {
                anchors.fill: parent
                spacing: 0

                Rectangle {
                    width: parent.width
                    height: GlobalStyle.scTopHeight
                    color: GlobalStyle.scTopColor
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        text: qsTr("Select Wi-Fi Network")
                        font.family: "Helvetica"
                        font.pixelSize: 20
                        font.weight: Font.Thin
                        color: "#999"
                    }
                    ButtonSet02 {
                        id: cancelButton
                        objectName: "wifiCancelButton"
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        width: 25
                        height: 25
                        imageSource: "qrc:/VDX_Common/images/cancel.png"
                        colorOn: "#888"
                        colorHovered: "#444"
                        darkBackground: false
                        tooltipText: qsTr("Cancel")
                        onClicked: {
                            wifiManager.stopAutoScanningNetworks()
                            networkPopup.close()
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: GlobalStyle.scLineColor
                    }
                }

                Item {
                    width: parent.width
                    height: 250 + 20 + 10
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: 20
                        anchors.leftMargin: 30
                        anchors.rightMargin: 30
                        anchors.bottomMargin: 10
                        color: "transparent"
                        border.color: "steelblue"
                        clip: true

                        ListView {
                            id: networkList
                            objectName: "networkList"
                            anchors.fill: parent
                            anchors.margins: 1
                            model: wifiManager.directWifiNetworks
                            spacing: 5
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            visible: wifiManager.networksAvailable === true
                            delegate: CustomListElement {
                                objectName: "networkRow"
                                required property var modelData
                                text: modelData
                                defaultButton: 1
                                height: 40
                                myWidth: ListView.view.width - 10
                                darkBackground: false
                                elide: Text.ElideMiddle
                                b2Visible: false
                                clip: true
                                focus: ListView.isCurrentItem
                                onB1Clicked: networkPopup.choose(modelData) // qmllint disable unqualified
                            }
                            ScrollBar.vertical: ScrollBar {
                                id: networkScrollBar
                                width: 8
                                active: true
                                position: 0.5
                                background: Rectangle {
                                    color: "white"
                                    Rectangle {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 8
                                        height: parent.height
                                        radius: 4
                                        color: "transparent"
                                        border.color: "#888"
                                    }
                                }
                                contentItem: Rectangle {
                                    implicitWidth: 8
                                    implicitHeight: 100
                                    radius: width / 2
                                    color: networkScrollBar.pressed ? "#555" : networkScrollBar.hovered ? "#777" : "#999"
                                }
                            }
                        }

                        Text {
                            objectName: "networkStatus"
                            anchors.fill: parent
                            anchors.leftMargin: 5
                            anchors.topMargin: 5
                            font.pixelSize: 14
                            wrapMode: Text.WordWrap
                            visible: wifiManager.networksAvailable !== true
                            text: wifiManager.networksAvailable === undefined
                                  ? qsTr("Searching for networks...")
                                  : qsTr("There are no available direct Wi-Fi networks. Please ensure that the Clarius ultrasound is properly connected to the mobile app.")
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: networkPopup.height - GlobalStyle.scTopHeight - 280
                    clip: true
                    Text {
                        id: errorMessage
                        objectName: "wifiErrorMessage"
                        anchors.fill: parent
                        anchors.leftMargin: 30
                        anchors.rightMargin: 30
                        anchors.bottomMargin: 10
                        color: "red"
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: ""
                    }
                }
            }
        }

        // The network's key goes to the join and nowhere else: the field is
        // emptied as soon as the join has it.
        Dialog {
            id: passwordDialog
            objectName: "passwordDialog"
            width: 250
            height: 105
            anchors.centerIn: parent
            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape
            standardButtons: Dialog.Ok | Dialog.Cancel
            property string networkName: ""

            TextField {
                id: passwordInput
                objectName: "passwordInput"
                width: parent.width
                placeholderText: "Enter password"
                echoMode: TextInput.Password
                onAccepted: passwordDialog.accept()
            }

            onAccepted: {
                var key = passwordInput.text
                passwordInput.text = ""
                networkPopup.joined(wifiManager.connectToNetwork(networkName, key), networkName)
            }
            onRejected: {
                passwordInput.text = ""
                wifiManager.autoScanNetworks()
            }
        }

        // The preset functions (stored per family, built-in defaults, the
        // choice at start); the popup tells every refusal and failure.
        ProbePresets {
            id: presets
            objectName: "presets"
            probeManager: panelProbe
            extension: probeContainer.studyExtensionOf(probeContainer.plugin)
            presetInterface: presetInterface
            isClarius: probeContainer.isClarius
            isTelemed: probeContainer.isTelemed
            isInterson: probeContainer.isInterson
            pagesContainer: pagesContainer
            defaultPresetNotPresent: defaultPresetNotPresent
        }

        VDXDialog {
            id: presetOverwriteDialog
            objectName: "presetOverwriteDialog"
            property var newPresetName
            icon: GlobalStyle.iconQuestion
            title: qsTr("Overwrite confirmation")
            text: qsTr("Preset already exists! Overwrite?")
            standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
            onYes: presetInterface.storePreset(newPresetName)
        }

        VDXDialog {
            id: confirmPresetDeletion
            objectName: "confirmPresetDeletion"
            property var presetName
            icon: GlobalStyle.iconQuestion
            title: qsTr("Preset deletion confirmation")
            text: presetInterface.deletionQuestion(presetName === undefined ? "" : presetName)
            standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
            onYes: presets.deletePresetByName(presetName)
        }

        VDXDialog {
            id: defaultPresetNotPresent
            objectName: "defaultPresetNotPresent"
            property string availableModel: ""
            property bool askAgain: true
            icon: GlobalStyle.iconWarning
            standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
            text: presets.defaultMissingText(availableModel)
            onYes: presets.acceptDifferentDefault()
        }
    }

    readonly property alias clariusIpAddress: ipBox.input
    readonly property alias clariusPort: portBox.input
}
