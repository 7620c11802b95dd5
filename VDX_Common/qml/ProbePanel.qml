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
    readonly property bool isScan: rightColumn.scanButton.text === qsTr("Freeze")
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
    property var currentControlPageFocusGroups: leftColumn.pagesContainer.currentPage
                                                ? leftColumn.pagesContainer.currentPage.focusGroups : []
    property var focusGroups: currentControlPageFocusGroups.concat([leftColumn.buttonPreviousPage,
                                                                     leftColumn.buttonNextPage],
                                                                    mediaPlayer.focusGroups,
                                                                    [rightColumn.presetInterfaceButton, clariusIpAddress,
                                                                     clariusPort, rightColumn.scanButton])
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
        rightColumn.scanButton.text = panelProbe.isScanOn ? freezeText : scanText
        mediaPlayer.zoomable = panelProbe.isScanOn
    }

    function startProbe() {
        if (panelProbe.isScanOn)
            return
        panelProbe.scan()
        rightColumn.scanButton.text = freezeText
        mediaPlayer.zoomable = true
    }

    function stopProbe() {
        if (!panelProbe.isScanOn)
            return
        panelProbe.freeze()
        rightColumn.scanButton.text = scanText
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
        rightColumn.labelDepth.text = String(panelProbe.getDepthValue())
        rightColumn.labelGain.text = percentText(panelProbe.getGainValue(), panelProbe.getGainRange())
        rightColumn.labelPower.text = percentText(panelProbe.getPowerValue(), panelProbe.getPowerRange())
        rightColumn.labelFrequency.text = String(panelProbe.getFrequencyValue() / 1000000)
        rightColumn.labelDynamic.text = String(panelProbe.getDynamicValue())
        var focus = panelProbe.getFocusValues()
        var fi = panelProbe.getFocusPointIndex()
        if (fi >= 0 && fi < focus.length)
            rightColumn.labelFocus.text = focus[fi]
    }

    function probeLoadedSteps() {
        mediaPlayer.videoFps = panelProbe.videoFps
        leftColumn.enabled = true
        leftColumn.pagesContainer.initControls()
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
        if (rightColumn.scanButton.text === connectText) {
            var ip = clariusIpAddress.text.replace(" ", "")
            var port = clariusPort.text.replace(" ", "")
            var problem = addressProblem(ip, port)
            if (problem !== "") {
                addressWarning.text = problem
                addressWarning.open()
                return
            }
            rightColumn.scanButton.connecting = true
            panelProbe.connectProbe(ip, port)
            return
        }
        if (!panelProbe.isScanOn) {
            panelProbe.scan()
            // The depth last chosen on the first page goes again to the
            // probes that have that page, and only once one was chosen.
            if (!isClarius && leftColumn.controlsPage1.spinBoxDepthValue !== -1)
                panelProbe.setDepthValue(leftColumn.controlsPage1.spinBoxDepthValue)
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

            function updateProbeInfos() { rightColumn.probeInfos.text = getProbeInfos() }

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
                rightColumn.scanButton.text = connection ? probeContainer.scanText : probeContainer.connectText
                rightColumn.scanButton.connecting = false
                if (connection)
                    panelProbe.probeLoaded()
                else
                    clariusConnectionWarning.open()
            }
            onConnectionLost: {
                clariusConnectionLost.open()
                rightColumn.scanButton.text = probeContainer.connectText
                rightColumn.probeInfos.text = probeContainer.noProbeText
                leftColumn.clariusControlsPage.disableControls()
            }
            onCheckFirewallSettings: {
                firewallWarning.open()
                rightColumn.scanButton.text = probeContainer.scanText
            }
            onProbeLoaded: probeContainer.probeLoadedSteps()
            onProbeSettingChanged: probeContainer.showReadouts()
            onDepthChanged: {
                probeContainer.depthValue = getRealDepthValue()
                var t = probeContainer.depthValue.toFixed(3)
                rightColumn.labelDepth.text = t
                leftColumn.controlsPage1.depthValue = t
                leftColumn.clariusControlsPage.depthValue = t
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

            ProbePanel_ControlsColumn {
                id: leftColumn
                objectName: "leftColumn"
                Layout.preferredWidth: 200
                Layout.fillHeight: true
                enabled: false
                probeContainer: probeContainer
                probeManager: panelProbe
                isClarius: probeContainer.isClarius
                isTelemed: probeContainer.isTelemed
                isPWMode: probeContainer.isPWMode
                recording: probeContainer.recording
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

            ProbePanel_ReadoutsColumn {
                id: rightColumn
                objectName: "rightColumn"
                Layout.preferredWidth: 200
                Layout.fillHeight: true
                Layout.topMargin: probeContainer.rightColumnTopMargin
                isClarius: probeContainer.isClarius
                recording: probeContainer.recording
                connectText: probeContainer.connectText
                scanText: probeContainer.scanText
                freezeText: probeContainer.freezeText
                onPresetsRequested: presetInterface.open()
                onScanClicked: probeContainer.scanClicked()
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

        ProbePanel_NetworkPopup {
            id: networkPopup
            objectName: "networkPopup"
            wifiManager: wifiManager
            networksAvailable: wifiManager.networksAvailable
            onPasswordRequested: (name) => passwordDialog.ask(name)
        }

        ProbePanel_PasswordDialog {
            id: passwordDialog
            objectName: "passwordDialog"
            wifiManager: wifiManager
            onJoinAnswered: (ok, name) => networkPopup.joined(ok, name)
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
            pagesContainer: leftColumn.pagesContainer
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

    readonly property alias clariusIpAddress: rightColumn.clariusIpAddress
    readonly property alias clariusPort: rightColumn.clariusPort
}
