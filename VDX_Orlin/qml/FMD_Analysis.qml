import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Velan
import ROIs
import VDXCommon
import VDX_Orlin

// The FMD analysis screen: an FMD (baseline, ischemia, vasodilation) or GTN
// (baseline, vasodilation) examination of the brachial artery from a live
// source or a video of the study. The operator walks the set-up steps, records
// and analyses the examination frame by frame through the plug-in object
// "FMD", watches the graphs and saves the result as one document of the
// current study. The host loads it into the main window with the source's
// properties.
FMD_AnalysisReanalysis {
    id: fmdAnalysis
    objectName: "fmdAnalysis"

    property var grabberDevice
    // The main window, the screen's own window unless a test hands another;
    // untyped, as the window is no type of its own. The screen reads what it
    // offers here and nowhere else: home, archive, a new source and closing,
    // its quit action and its settings popup (null where a window has none).
    property var hostWindow: Window.window
    readonly property var hostQuitAction: hostWindow && hostWindow.quitAction ? hostWindow.quitAction : null
    readonly property var hostSettingsPopup: hostWindow && hostWindow.settingsPopup ? hostWindow.settingsPopup : null

    property int ischemiaTempFMD: FMD.ischemiaTimeDefaultFMD
    property string presetModality: "fmd"
    property rect cropArea: Qt.rect(0, 0, 0, 0)
    property bool dopplerShowNegative: true
    readonly property bool bloodPressureBlockVisible: configFlag("ORLIN_PRESSURE_IN_FMD")
    property int nTagSaved: 0

    readonly property color colorOn: GlobalStyle.menuItemColorOn
    readonly property color colorOff: GlobalStyle.menuItemColorOff
    // A probe is shown by the library's probe panel in the media panel's
    // place; its own media panel then holds the measuring objects.
    property url probeSourceUrl: Qt.resolvedUrl("FMD_Analysis_ProbeSource.qml")
    readonly property url measuringLayerUrl: "qrc:/VDX_Orlin/qml/FMD_Analysis_MediaPanel.qml"
    probePanel: probeSourceLoader.item
    // Until the probe's panel is made (when the screen is complete) the
    // hidden player's own panel stands in.
    readonly property var mediaPanel: isProbeSource && probePanel ? probePanel.mediaPanel : mediaPanel1
    readonly property int windowMargin: 8
    readonly property int windowTopMargin: 0
    readonly property int borderWindowMargin: 1
    readonly property bool windowBorderVisible: false
    readonly property color windowBackgroundColor: "#0d0d0d"
    readonly property int mediaPanelTopMargin: 0
    readonly property int mediaPanelBottomMargin: 0
    readonly property int bottomGraphsHeight: 100
    readonly property int g_sensHeightOff: 75
    readonly property int g_sensHeightOn: 140
    readonly property bool g_blockCorner: true
    readonly property var focusGroups: [topBar.modeSelector, topBar.reviewDocumentsButton, topBar.saveButton,
                                        topBar.cancelButton, topBar.stopButton, topBar.startButton, setupPanelFrame.previousButton,
                                        ...setupPanel.focusGroups,
                                        setupPanelFrame.nextButton, diagnosticsLayer.testAreaButton, diameterCalibrationLine,
                                        diameterRoi, dopplerXCalibrationLine, dopplerYCalibrationLine, dopplerRoi,
                                        ...(probePanel && probePanel.focusGroups ? probePanel.focusGroups : []),
                                        ...playerMDK.focusGroups,
                                        ...topBar.leftGroups]
                                       .filter(function(g) { return g !== null && g !== undefined })

    property FMD_GlobalStyle fmdGS: FMD_GlobalStyle {}
    intervalHolder: FMD_IntervalsManager {
        videoLengthRescale: true
        player: fmdAnalysis.player
        isVideoFileSource: fmdAnalysis.isVideoFileSource
    }
    // A refused save is told by the preset popup that started it.
    property FMD_AnalysisPresets presets: FMD_AnalysisPresets {
        fmdAnalysis: fmdAnalysis
        presetView: presetInterfaceItem.presetView
    }
    property alias presetInterface: presetInterfaceItem
    property alias cannotSaveMessage: cannotSavePopup
    property alias baselineTooShortMessage: baselineTooShortPopup
    property alias vasodilationTooShortMessage: vasodilationTooShortPopup
    saveErrorMessage: saveErrorPopup
    property alias reviewDocuments: reviewDocumentsArea
    property alias bottomGraphs: bottomGraphsStrip
    property alias topBar: topBarItem

    player: playerMDK
    studioSetupPanel: setupPanel

    readonly property bool timelineValid: ((intervalHolder.intervalsValid && (isOnlineSource || intervalHolder.totalValid))
                                          || (isVideoFileSource && !intervalHolder.valid))
    readonly property bool recReady: timelineValid && bmodeValid && (!dopplerEnabled || dopplerValid)

    tagsArea: tagsManager
    startButton: topBar.startButton
    stopButton: topBar.stopButton
    meanDiameterPanel: bottomGraphsStrip.meanDiameterPanel

    ListModel {
        id: analysisModesModel
        ListElement { value: 0; name: "FMD"; iconPath: "qrc:/VDX_Common/images/fmd.png"; textRole: ".1."; enabled: true }
        ListElement { value: 1; name: "Vasodilation"; iconPath: "qrc:/VDX_Common/images/vasodilation.png"; textRole: ".2."; enabled: true }
    }
    property alias analysisModes: analysisModesModel

    function configFlag(key) {
        return typeof SettingsManager !== "undefined" && SettingsManager !== null
                && SettingsManager.getConfigSettingValue(key) === true
    }

    // A still picture is processed again so that a set-up change shows: a
    // paused video through the player, a frozen probe through its panel (the
    // hidden player has no picture of the probe).
    function refreshPausedFrame() {
        if (isVideoFileSource && !player.isPlaying)
            player.refreshFrame()
        else if (isProbeSource && probePanel && !probePanel.isScan)
            probePanel.refreshFrame()
    }

    onCurrentAnalysisModeChanged: {
        if (currentAnalysisMode === fmdMode) {
            intervalHolder.analysisMode = "FMD"
            intervalHolder.updateValue(1, ischemiaTempFMD)
        } else if (currentAnalysisMode === vasodilationMode) {
            intervalHolder.analysisMode = "Vasodilation"
            ischemiaTempFMD = intervalHolder.values[1]
            intervalHolder.updateValue(1, 0)
        }
        viewSetupPanel = true
    }

    onDataCollectingChanged: {
        for (const line of [diameterCalibrationLine, dopplerXCalibrationLine, dopplerYCalibrationLine])
            if (line)
                line.resizable = !dataCollecting
        if (dataCollecting)
            viewSetupPanel = false
    }

    function saveClicked() {
        if (isOnlineSource && dataCollecting)
            saveOfflineDialog.open()
        else
            saveTimer.start()
    }

    function stopSource() {
        if (player.isPlaying)
            player.stopPlayer()
        if (isGrabberSource)
            player.stopRecordingPlayer()
        if (isProbeSource)
            stopProbeRecording()
    }

    function goToHome() {
        stopSource()
        const host = fmdAnalysis.hostWindow
        if (host && typeof host.showDashboardScreen === "function")
            host.showDashboardScreen()
    }

    function goToArchive() {
        stopSource()
        const host = fmdAnalysis.hostWindow
        if (host && typeof host.showArchiveScreenAndOpenStudy === "function" && FMD.currentStudy)
            host.showArchiveScreenAndOpenStudy(FMD.currentStudy.id)
    }

    function openSource() {
        const host = fmdAnalysis.hostWindow
        const creation = host ? host.addDocumentWindowComponent : undefined
        if (!creation || creation.status !== Component.Ready) {
            console.debug("component not ready")
            return
        }
        const popup = creation.createObject(host, { "newStudy": false, "fromAnalysis": true, "mainWindow": host,
                                                    "study": FMD.currentStudy, "plugin": FMD })
        if (popup)
            popup.open()
    }

    function cancelCurrentOperation() {
        const active = setupPanel.activeSelector
        if (active === diameterRoi)
            diameterRoi.reset()
        else if (active === dopplerRoi)
            dopplerRoi.reset()
        else if (active)
            active.enabled = false
    }

    function openPresets() {
        presets.updatePresetsList()
        presetInterface.open()
    }

    function openReviewDocuments() {
        reviewDocumentsArea.plugin_ = FMD
        reviewDocumentsArea.listSavedDocuments()
        reviewDocumentsArea.open()
    }

    Timer { id: startPlayerTimer; interval: 50; onTriggered: fmdAnalysis.startScreen() }

    function startScreen() {
        player.restartPlayer()
        if (reAnalizeMode && docToReAnalize) {
            initReAnalize()
        } else {
            FMD.resetProcessing()
            setFmdAnalysis()
            if (sourceType === "Stored video file")
                setFromDB()
            else if (dicom_data)
                setFromDicom()
        }
    }

    Connections {
        target: fmdAnalysis.hostWindow
        ignoreUnknownSignals: true
        function onClosing() { if (fmdAnalysis.player.isPlaying) fmdAnalysis.player.pausePlayer() }
    }
    Connections {
        target: fmdAnalysis.hostQuitAction
        ignoreUnknownSignals: true
        function onTriggered() { if (fmdAnalysis.player.isPlaying) fmdAnalysis.player.pausePlayer() }
    }

    Component.onCompleted: {
        startPlayerTimer.start()
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
            KeyboardNavigation.focusManager.pushGroups(focusGroups, fmdAnalysis)
    }
    Component.onDestruction: {
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
            KeyboardNavigation.focusManager.popGroups()
        // What the trackers hold of this study (diameter and Doppler
        // buffers) goes with the screen; the next screen starts afresh anyway.
        FMD.resetProcessing()
    }

    function diameterResultSeen() { diagnosticsLayer.refresh() }

    Rectangle {
        anchors.fill: parent
        color: fmdAnalysis.windowBackgroundColor
        border.width: fmdAnalysis.windowBorderVisible ? 1 : 0
        border.color: "red"
    }

    Item {
        id: contentArea
        anchors.fill: parent
        anchors.leftMargin: fmdAnalysis.windowMargin
        anchors.rightMargin: fmdAnalysis.windowMargin
        anchors.bottomMargin: fmdAnalysis.windowMargin
        anchors.topMargin: fmdAnalysis.windowTopMargin

        FMD_Analysis_TopBar {
            id: topBarItem
            fmdAnalysis: fmdAnalysis
            anchors { left: parent.left; right: parent.right; top: parent.top }
            z: 5
            onAppIconClicked: appInfo.open()
            onHomeClicked: fmdAnalysis.dataSaved ? fmdAnalysis.goToHome() : exitHomeDialog.open()
            onArchiveClicked: fmdAnalysis.dataSaved ? fmdAnalysis.goToArchive() : exitArchiveDialog.open()
            onNewSourceClicked: fmdAnalysis.dataSaved ? fmdAnalysis.openSource() : openSourceDialog.open()
            onTagsClicked: tagsManager.open()
            onCancelAnalysisClicked: cancelAnalysisDialog.open()
        }

        ReviewDocumentsPanel {
            id: reviewDocumentsArea
            objectName: "reviewDocumentsArea"
            player: fmdAnalysis.player
        }

        MediaPanel {
            id: mediaPanel1
            objectName: "mediaPanel1"
            property var aROI_rectangleVP_doppler: null
            anchors { left: parent.left; right: parent.right; top: topBarItem.bottom; bottom: bottomGraphsStrip.top
                      topMargin: fmdAnalysis.mediaPanelTopMargin; bottomMargin: fmdAnalysis.mediaPanelBottomMargin }
            visible: !fmdAnalysis.isProbeSource

            PlayerMdk {
                id: playerMDK
                objectName: "playerMDK"
                mediaPanel: mediaPanel1
                anchors.fill: parent
                zoomable: true
                plugin: FMD
                cropArea: fmdAnalysis.cropArea
                source: fmdAnalysis.isVideoFileSource && FMD.currentStudyFile ? FMD.currentStudyFile.fileUrl() : ""
                grabberDevice: fmdAnalysis.isGrabberSource && fmdAnalysis.grabberDevice ? fmdAnalysis.grabberDevice : null
                outputFile: fmdAnalysis.isGrabberSource && FMD.currentStudyFile ? FMD.currentStudyFile.fileUrl() : ""
                // A live recording lasts the planned total; a video file's
                // length comes from the media once it is open (the manager
                // fits the phases into it), so it is not tied to the total.
                durationSeconds: fmdAnalysis.isOnlineSource ? fmdAnalysis.intervalHolder.total : 0
                // One measuring layer per screen: a probe's lies in its panel.
                Component.onCompleted: {
                    if (!fmdAnalysis.isProbeSource)
                        playerMDK.videoAreaLoader.setSource(fmdAnalysis.measuringLayerUrl, { "fmdAnalysis": fmdAnalysis })
                }
                onSeeked: function(s) { fmdAnalysis.clearPwVelocityBuffer() }
                // A seek asked for before the video was open is lost: the
                // re-analysis seeks again once the player has its video.
                onPlayerInitialized: {
                    if (!fmdAnalysis.reAnalizeMode)
                        return
                    fmdAnalysis.reAnalizeSeekAsked = true
                    playerMDK.seekToPlayer(fmdAnalysis.reAnalizeTime)
                }
                // Read once the change's handling is over: a seek sent again
                // from within it would not be told of.
                onSeekingChanged: Qt.callLater(fmdAnalysis.checkReAnalizePlace)
                onEndOfVideoReached: {
                    if (fmdAnalysis.isVideoFileSource) {
                        playerMDK.pausePlayer()
                        if (fmdAnalysis.dataCollecting)
                            fmdAnalysis.awaitLastFrame()
                        else
                            viewSetupPanel = true
                    }
                }
            }
        }

        Loader {
            id: probeSourceLoader
            objectName: "probeSourceLoader"
            anchors.fill: mediaPanel1
            active: fmdAnalysis.isProbeSource
            // The panel is made with the study's probe, which it opens at once.
            Component.onCompleted: {
                if (fmdAnalysis.isProbeSource)
                    probeSourceLoader.setSource(fmdAnalysis.probeSourceUrl, { "grabberDevice": fmdAnalysis.grabberDevice })
            }
            onLoaded: fmdAnalysis.probePanel.areaLoader.setSource(fmdAnalysis.measuringLayerUrl, { "fmdAnalysis": fmdAnalysis })
        }
        // The probe records into the study file of the screen, for as long
        // as the phases last, and hands its frames to the plug-in; the hidden
        // player carries its frame rate for everything that reads the player.
        Binding { target: fmdAnalysis.probePanel; property: "plugin"; value: FMD; when: fmdAnalysis.probePanel !== null }
        Binding {
            target: fmdAnalysis.probePanel
            property: "outputFile"
            value: FMD.currentStudyFile ? FMD.currentStudyFile.fileUrl() : ""
            when: fmdAnalysis.probePanel !== null
        }
        Binding {
            target: fmdAnalysis.probePanel ? fmdAnalysis.probePanel.mediaController : null
            property: "durationSeconds"
            value: fmdAnalysis.intervalHolder.total
            when: fmdAnalysis.probePanel !== null
        }
        Binding { target: playerMDK; property: "videoFps"; value: fmdAnalysis.probePanel ? fmdAnalysis.probePanel.videoFps : 0; when: fmdAnalysis.probePanel !== null }

        Item {
            id: tagsLayer
            anchors.fill: mediaPanel1
            TagsOSD {
                id: tagsOSD
                anchors { left: parent.left; top: parent.top; margins: 10 }
                model: []
            }
        }

        FMD_Analysis_GraphStrip {
            id: bottomGraphsStrip
            fmdAnalysis: fmdAnalysis
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: fmdAnalysis.bottomGraphsHeight
            sensHeightOn: fmdAnalysis.g_sensHeightOn
            sensHeightOff: fmdAnalysis.g_sensHeightOff
            blockCorner: fmdAnalysis.g_blockCorner
            meanDiameterLineColor: fmdAnalysis.fmdGS.meanDiameterLineColor
            shearLineColor: fmdAnalysis.fmdGS.shearLineColor
            velocityLineColor: fmdAnalysis.fmdGS.velocityLineColor
            timelineValid: fmdAnalysis.timelineValid
            dopplerEnabled: fmdAnalysis.dopplerEnabled
            videoFileSource: fmdAnalysis.isVideoFileSource
            instantDopplerShown: fmdAnalysis.configFlag("SHOW_DOPPLER_INST_RESULTS")
            velocityPositive: fmdAnalysis.velPosDisplay
            velocityNegative: fmdAnalysis.velNegDisplay
            velocityMaximum: fmdAnalysis.maxVelocityDisplay
            velocityMinimum: fmdAnalysis.minVelocityDisplay
            velocityMinimumPositive: fmdAnalysis.edVelocityDisplay
        }

        // The set-up panel slides over the top of the picture.
        FMD_Analysis_SetupPanelFrame {
            id: setupPanelFrame
            z: 4
            setupPanel: setupPanel
            lastPageIndex: fmdAnalysis.bloodPressureBlockVisible ? 4 : 3
            filePanel: mediaPanel1
            mediaPanel: fmdAnalysis.mediaPanel
            shown: fmdAnalysis.viewSetupPanel
            objectModifyMode: fmdAnalysis.objectModifyMode
            popupShown: tagsManager.visible || fmdAnalysis.presetInterface.visible
                        || (fmdAnalysis.hostSettingsPopup && fmdAnalysis.hostSettingsPopup.visible)
            onPreviousClicked: setupPanel.goBack(setupPanel.idxItem)
            onNextClicked: setupPanel.goNext(setupPanel.idxItem)

            FMD_Analysis_SetupPanel {
                id: setupPanel
                fmdAnalysis: fmdAnalysis
                objectName: "studioSetupPanel"
                anchors.fill: parent
            }
        }
    }

    FMD_AnalysisDiagnostics {
        id: diagnosticsLayer
        fmdAnalysis: fmdAnalysis
        anchors.fill: parent
        z: 6
    }

    VDXDialog {
        id: cancelAnalysisDialog
        objectName: "cancelAnalysisDialog"
        parent: Overlay.overlay
        title: qsTr("Reset", "title in the reset dialog")
        icon: GlobalStyle.iconWarning
        text: qsTr("Are you sure you want to discard the recorded data?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: fmdAnalysis.discardRecording()
    }
    VDXDialog {
        id: saveOfflineDialog
        objectName: "saveOfflineDialog"
        parent: Overlay.overlay
        title: qsTr("Saving document?")
        icon: GlobalStyle.iconWarning
        text: qsTr("Saving data will stop the analysis. Are you sure you want to continue?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: fmdAnalysis.saveTimer.start()
    }
    VDXDialog {
        id: exitHomeDialog
        objectName: "exitHomeDialog"
        parent: Overlay.overlay
        title: qsTr("Discard data?")
        icon: GlobalStyle.iconWarning
        text: qsTr("There are unsaved data. Are you sure you want to discard unsaved data?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: { fmdAnalysis.removeUnsavedRecording(); fmdAnalysis.goToHome() }
    }
    VDXDialog {
        id: exitArchiveDialog
        objectName: "exitArchiveDialog"
        parent: Overlay.overlay
        title: qsTr("Discard data?")
        icon: GlobalStyle.iconWarning
        text: qsTr("There are unsaved data. Are you sure you want to discard unsaved data?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: { fmdAnalysis.removeUnsavedRecording(); fmdAnalysis.goToArchive() }
    }
    VDXDialog {
        id: openSourceDialog
        objectName: "openSourceDialog"
        parent: Overlay.overlay
        title: qsTr("Open a new video?")
        icon: GlobalStyle.iconWarning
        text: qsTr("There are unsaved data. Are you sure you want to discard unsaved data?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: { fmdAnalysis.removeUnsavedRecording(); fmdAnalysis.openSource() }
    }

    WarningMessagePopup {
        id: cannotSavePopup
        objectName: "cannotSaveMessage"
        info: true
        accentColor: "steelblue"
        message: qsTr("INFO")
        content: qsTr("You cannot save because the values you entered are not valid.")
    }
    WarningMessagePopup {
        id: baselineTooShortPopup
        objectName: "baselineTooShortMessage"
        info: true
        accentColor: "orange"
        message: qsTr("WARNING: Baseline is too short")
        content: qsTr("A baseline measurement of at least %1 sec is required for a reliable baseline diameter value.").arg(fmdAnalysis.intervalHolder.baselineTimeAlert)
    }
    WarningMessagePopup {
        id: vasodilationTooShortPopup
        objectName: "vasodilationTooShortMessage"
        info: true
        accentColor: "orange"
        message: fmdAnalysis.isFmdAnalysisMode() ? qsTr("WARNING: Vasodilation is too short") : ""
        content: fmdAnalysis.isFmdAnalysisMode()
                 ? qsTr("A vasodilation measurement of at least %1 sec is required to compute the Recovery diameter and the FMDr values.").arg(fmdAnalysis.intervalHolder.vasodilationTimeAlert)
                   + " " + qsTr("Note: this does not affect the computation of the Maximum diameter and the FMD values.")
                 : ""
    }
    WarningMessagePopup {
        id: saveErrorPopup
        objectName: "saveErrorPopup"
        accentColor: "red"
        message: qsTr("The document was not saved")
        content: ""
    }

    TagsArea {
        id: tagsManager
        objectName: "tagsManager"
        documentType: fmdAnalysis.getDocumentType()
        onModelUpdated: tagsOSD.model = selectedTags
    }

    InfoGlobal {
        id: appInfo
        plugin: FMD
        study: FMD.currentStudy
    }

    PresetInterface {
        id: presetInterfaceItem
        objectName: "presetInterface"
        study_modality: fmdAnalysis.presetModality
        presets: fmdAnalysis.presets
        accentColor: fmdAnalysis.colorOn
        overwriteConfirmation: presetOverwriteDialog
        deletionConfirmation: confirmPresetDeletion
    }
    VDXDialog {
        id: presetOverwriteDialog
        objectName: "presetOverwriteDialog"
        property string newPresetName: ""
        parent: Overlay.overlay
        title: qsTr("Overwrite confirmation")
        icon: GlobalStyle.iconQuestion
        text: qsTr("Preset already exists! Overwrite?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: fmdAnalysis.presetInterface.storePreset(newPresetName)
    }
    VDXDialog {
        id: confirmPresetDeletion
        objectName: "confirmPresetDeletion"
        property string presetName: ""
        parent: Overlay.overlay
        title: qsTr("Preset deletion confirmation")
        icon: GlobalStyle.iconQuestion
        text: fmdAnalysis.presetInterface.deletionQuestion(presetName)
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: fmdAnalysis.presets.deletePreset(presetName)
    }
}
