import QtQuick
import QtQuick.Controls
import Velan
import VDXCommon
import ROIs
import VDX_Tamsel
import "CAR_DocumentValues.js" as DocumentValues

// The carotid analysis screen: the source in the file player with the
// measuring overlays, the set-up panel, the running values and the saving of
// the analysis into the current study. The host loads it into the main
// window's loader with the source's properties.
CAR_AnalysisAcquisition {
    id: carotidAnalysis
    objectName: "carotidAnalysis"

    property var grabberDevice
    property rect cropArea: Qt.rect(0, 0, 0, 0)
    property bool viewSetupPanel: true
    property int nTagSaved: 0
    property bool lastDopplerEnabledState: false

    property var diameterCalibrationLineSelector: null
    property var dopplerXCalibrationLineSelector: null
    property var dopplerYCalibrationLineSelector: null
    mediaPanel: isProbePlayerActive() && probePanel ? probePanel.mediaPanel : mediaPanel1
    probePanel: probePanelLoader.item
    // The probe's depth or picture changed while it was frozen: the
    // calibration line follows when scanning starts again.
    property bool probeCalibrationResetDue: false

    property CAR_GlobalStyle carGS: CAR_GlobalStyle {}
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property var presets: CAR_AnalysisPresets {
        carotidAnalysis: carotidAnalysis
        // The preset popup tells a refusal itself; elsewhere the screen does.
        onSaveRefused: function(name) {
            const text = qsTr("The preset \"%1\" cannot be stored").arg(name)
            if (carotidAnalysis.presetInterface && carotidAnalysis.presetInterface.visible)
                carotidAnalysis.saveError = text
            else
                carotidAnalysis.fail(text)
        }
    }
    property var presetInterface: null
    property url presetInterfaceUrl: "qrc:/VDX_Common/qml/VDXCommon/PresetInterface.qml"
    property var cannotSaveMessage: cannotSavePopup
    saveErrorPopup: errorPopup
    property alias presetOverwriteDialog: presetOverwriteDialogItem
    property alias confirmPresetDeletion: confirmPresetDeletionItem
    property alias reviewDocumentsArea: reviewDocumentsPanel
    property alias tagsManager: tagsManagerItem
    // The window that shows the screen: Home, the archive, the study creation
    // popup and the plug-in settings popup are the main window's. A host may
    // give another; a window without them leaves those steps undone.
    property var mainWindow: Window.window
    readonly property bool popupShown: tagsManagerItem.visible || (presetInterface !== null && presetInterface.visible)
                                       || (!!mainWindow && !!mainWindow.settingsPopup
                                           && mainWindow.settingsPopup.visible === true)
    // Tab order: top bar right side, set-up panel between its Previous and
    // Next, the overlay objects, the players, then the top bar's left side.
    readonly property var focusGroups: [topBar.modeSelector, topBar.reviewDocumentsButton, topBar.saveButton,
                                        topBar.cancelButton, topBar.stopButton, topBar.startButton,
                                        topBar.freezeButton, buttonP,
                                        ...(setupPanel.focusGroups !== undefined ? setupPanel.focusGroups : []),
                                        buttonN, testArea.button, diameterCalibrationLine, diameterRoi,
                                        dopplerXCalibrationLine, dopplerYCalibrationLine, dopplerRoi, plaqueCanvasItem,
                                        ...(probePanel && probePanel.focusGroups ? probePanel.focusGroups : []),
                                        ...(playerMDK.focusGroups !== undefined ? playerMDK.focusGroups : []),
                                        ...topBar.leftGroups]
                                       .filter(function(g) { return g !== null && g !== undefined })

    player: playerMDK
    studioSetupPanel: setupPanel
    startButton: topBar.startButton
    stopButton: topBar.stopButton
    studyDuration: currentSettings["recordingTime"] !== undefined ? currentSettings["recordingTime"] : 10

    readonly property bool bmodeValid: diameterCalibrationLine !== null && diameterCalibrationLine.valid
                                       && diameterCalibrationLine.value > 0
                                       && diameterRoi !== null && diameterRoi.valid
    readonly property bool dopplerValid: dopplerXCalibrationLine !== null && dopplerYCalibrationLine !== null
                                         && dopplerXCalibrationLine.value > 0 && dopplerYCalibrationLine.value > 0
                                         && dopplerRoi !== null && dopplerRoi.valid
    readonly property bool recReady: bmodeValid && (!dopplerEnabled || dopplerValid)

    // What the operator is drawing or editing on the picture right now.
    readonly property bool bMode_LineCreation: diameterCalibrationLineSelector !== null && diameterCalibrationLineSelector.enabled
    readonly property bool bMode_LineEdit: diameterCalibrationLine !== null && diameterCalibrationLine.inEditing === true
    readonly property bool bMode_RoiCreation: diameterRoi !== null && diameterRoi.state === AbstractROI.CREATION
    readonly property bool bMode_RoiEdit: diameterRoi !== null && diameterRoi.inEditing && !bMode_RoiCreation
    readonly property bool plaque_border1Creation: plaqueCanvasItem !== null && plaqueCanvasItem.drawingBorder0 === true
    readonly property bool plaque_border2Creation: plaqueCanvasItem !== null && plaqueCanvasItem.drawingBorder1 === true
    readonly property bool plaque_plaqueCreation: plaqueCanvasItem !== null && plaqueCanvasItem.drawingPlaque === true
    readonly property bool plaque_videoEdit: plaqueCanvasItem !== null && plaqueCanvasItem.inEditing === true
    readonly property bool doppler_XLineCreation: dopplerXCalibrationLineSelector !== null && dopplerXCalibrationLineSelector.enabled
    readonly property bool doppler_XLineEdit: dopplerXCalibrationLine !== null && dopplerXCalibrationLine.inEditing === true
    readonly property bool doppler_YLineCreation: dopplerYCalibrationLineSelector !== null && dopplerYCalibrationLineSelector.enabled
    readonly property bool doppler_YLineEdit: dopplerYCalibrationLine !== null && dopplerYCalibrationLine.inEditing === true
    readonly property bool doppler_RoiCreation: dopplerRoi !== null && dopplerRoi.state === AbstractROI.CREATION
    readonly property bool doppler_RoiEdit: dopplerRoi !== null && dopplerRoi.inEditing && !doppler_RoiCreation
    readonly property bool objectCreationMode: bMode_LineCreation || bMode_RoiCreation || plaque_border1Creation
                                               || plaque_border2Creation || plaque_plaqueCreation
                                               || doppler_XLineCreation || doppler_YLineCreation || doppler_RoiCreation
    readonly property bool objectEditMode: bMode_LineEdit || bMode_RoiEdit || doppler_XLineEdit || doppler_YLineEdit
                                           || doppler_RoiEdit
    readonly property bool objectModifyMode: objectCreationMode || objectEditMode
    readonly property bool sourceRunning: isFilePlayerActive() ? player.isPlaying
                                                               : (probePanel !== null && probePanel.isScan === true)
    readonly property bool saveArmed: objectModifyMode ? false : isStiffnessAnalysis() ? !dataSaved && !dataVoid && hasValidData && !dataCollecting
                                    : isImtAnalysis() ? !dataSaved && !sourceRunning
                                    : isPlaqueAnalysis() ? plaqueCanvasReady() && !sourceRunning
                                    : false

    // Save: a stiffness document from the recording; IMT and plaque keep the
    // analysed frame first, then store the document.
    function saveDocument() {
        if (isStiffnessAnalysis())
            createAndSaveDocument()
        else
            storeAnalysisImage()
    }

    function refreshPausedFrame() {
        if (isImageFileSource || (isVideoFileSource && !player.isPlaying))
            player.refreshFrame()
        else if (isProbeSource && probePanel && !probePanel.isScan && !recordedVideoLoaded)
            probePanel.refreshFrame()
    }

    // Leaving asks first only when something would be lost: a stiffness
    // recording, an IMT result or plaque outlines not yet saved, or a
    // re-analysis under way.
    function hasUnsavedData() {
        if (dataSaved)
            return false
        if (reAnalizeMode)
            return true
        if (isStiffnessAnalysis())
            return !dataVoid
        if (isImtAnalysis())
            return imtMeasured
        const c = plaqueCanvas()
        return c !== null && c.modified === true
    }

    function goToHome() {
        stopOnlineRecording()
        if (mainWindow && typeof mainWindow.showDashboardScreen === "function")
            mainWindow.showDashboardScreen()
    }

    function goToArchive() {
        stopOnlineRecording()
        if (mainWindow && typeof mainWindow.showArchiveScreenAndOpenStudy === "function" && CAR.currentStudy)
            mainWindow.showArchiveScreenAndOpenStudy(CAR.currentStudy.id)
    }

    function openSource() {
        const creation = mainWindow ? mainWindow.addDocumentWindowComponent : undefined
        if (!creation || creation.status !== Component.Ready) {
            console.debug("component not ready")
            return
        }
        const popup = creation.createObject(mainWindow, { "newStudy": false, "fromAnalysis": true, "mainWindow": mainWindow,
                                                         "study": CAR.currentStudy, "plugin": CAR })
        if (popup)
            popup.open()
    }

    // The preset popup comes from the library when it is there.
    function openPresets() {
        if (!presetInterface) {
            const c = Qt.createComponent(presetInterfaceUrl)
            if (c.status !== Component.Ready) {
                console.debug("preset popup not available")
                return
            }
            presetInterface = c.createObject(carotidAnalysis, { "presets": presets, "study_modality": presetModality,
                                                                "accentColor": colorOn,
                                                                "overwriteConfirmation": presetOverwriteDialog,
                                                                "deletionConfirmation": confirmPresetDeletion })
            presets.presetView = presetInterface.presetView
        }
        presets.updatePresetsList()
        presetInterface.open()
    }

    function openReviewDocuments() {
        if (isGrabberSource) {
            if (isStiffnessAnalysis() && dataCollecting)
                stopAnalysis()
            else if (player.isPlaying)
                player.pausePlayer()
        }
        reviewDocumentsPanel.plugin_ = CAR
        reviewDocumentsPanel.listSavedDocuments()
        reviewDocumentsPanel.open()
    }

    // Cancel of the object being drawn: in stiffness the ROI or line the
    // set-up panel started; in the other kinds by what is being created.
    function cancelCurrentOperation() {
        const active = setupPanel.activeSelector
        if (isStiffnessAnalysis()) {
            if (active === diameterRoi || active === dopplerRoi)
                active.reset()
            else if (active)
                active.enabled = false
            return
        }
        if (bMode_LineCreation || doppler_XLineCreation || doppler_YLineCreation) {
            if (active)
                active.enabled = false
        } else if (bMode_RoiCreation) {
            diameterRoi.reset()
        } else if (plaque_border1Creation || plaque_border2Creation) {
            plaqueCanvasItem.deselectAll()
            plaqueCanvasItem.reset()
        } else if (plaque_plaqueCreation) {
            plaqueCanvasItem.abortPlaqueCreation()
        } else {
            console.debug("Value not expectet")
        }
    }

    function leave() { goToHome() }

    onImtThresholdChanged: {
        CAR.imtThreshold = imtThreshold
        refreshPausedFrame()
    }
    onDopplerEnabledChanged: {
        if (isStiffnessAnalysis())
            lastDopplerEnabledState = dopplerEnabled
        CAR.enableDoppler = dopplerEnabled
        if (dopplerRoi)
            dopplerRoi.visible = dopplerEnabled
        refreshPausedFrame()
    }
    onProcessingModeChanged: CAR.isReviewMode = isReviewMode()
    // A media panel made again (the other player became active) shows the
    // canvas as the kind wants it.
    onPlaqueCanvasItemChanged: if (plaqueCanvasItem) plaqueCanvasItem.visible = isPlaqueAnalysis()
    onCurrentAnalysisModeChanged: {
        if (currentAnalysisMode < 0)
            return
        if (CAR.currentStudy)
            CAR.currentStudy.measurements = currentAnalysisMode
        if (plaqueCanvas())
            plaqueCanvas().visible = isPlaqueAnalysis()
        if (isPlaqueAnalysis()) {
            if (diameterRoi)
                diameterRoi.visible = false
            dopplerEnabled = false
        } else {
            CAR.setStaticAnalysis(isImtAnalysis())
            if (isImtAnalysis())
                CAR.setDiameterRoi()
            if (diameterRoi)
                diameterRoi.visible = true
            dopplerEnabled = lastDopplerEnabledState
        }
        setupPanel.panelIndex = isPlaqueAnalysis() ? setupPanel.plaquePanelIndex
                              : isImtAnalysis() ? setupPanel.imtPanelIndex : setupPanel.stiffnessPanelIndex
        if (isReviewMode())
            setAnalysisMode()
        viewSetupPanel = true
        refreshPausedFrame()
    }
    Connections {
        target: CAR
        function onSettingsChanged() {
            carotidAnalysis.currentSettings = CAR.getPluginSettings()
            carotidAnalysis.studyDuration = carotidAnalysis.currentSettings["recordingTime"]
            carotidAnalysis.clearRecordedData()
        }
    }

    // Scanning starts over on a new picture: what was collected is dropped.
    function probeScanChanged() {
        if (!probePanel || !probePanel.isScan)
            return
        clearRecordedData()
        if (probeCalibrationResetDue) {
            probeCalibrationResetDue = false
            applyProbeCalibration()
        }
    }

    // A probe that tells no depth or scale yet (or none in its Doppler
    // mode) leaves the line as it is.
    function applyProbeCalibration() {
        if (isProbeSource && probePanel && probePanel.depthValue > 0 && probePanel.calibrationValue > 0)
            setProbeCalibrationLine()
    }

    function probeGeometryChanged() {
        if (probePanel && probePanel.isScan)
            porbeCalibrationChangeTimer.restart()
        else
            probeCalibrationResetDue = true
    }

    Timer { id: porbeCalibrationChangeTimer; interval: 50; onTriggered: carotidAnalysis.applyProbeCalibration() }
    Timer { id: startPlayerTimer; interval: 50; onTriggered: carotidAnalysis.player.restartPlayer() }

    Rectangle { anchors.fill: parent; color: "#0d0d0d" }

    CAR_Analysis_TopBar {
        id: topBar
        carotidAnalysis: carotidAnalysis
        anchors { left: parent.left; right: parent.right; top: parent.top }
        z: 2
        onAppIconClicked: appInfo.open()
        onHomeClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.goToHome() : exitHomeDialog.open()
        onArchiveClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.goToArchive() : exitArchiveDialog.open()
        onNewSourceClicked: !carotidAnalysis.hasUnsavedData() ? carotidAnalysis.openSource() : openSourceDialog.open()
    }

    // The measuring layer lies over the active player's picture: the file
    // player's, or the probe panel's while the probe analyses live frames. The
    // player's own loader makes it from its URL, with the screen and the media
    // panel it registers its objects in.
    readonly property url measuringLayerUrl: "qrc:/VDX_Tamsel/qml/CAR_Analysis_MediaPanel.qml"
    function placeMeasuringLayer(loader, wanted, panel) {
        if (!wanted)
            loader.source = ""
        else if (loader.source.toString() !== measuringLayerUrl.toString())
            loader.setSource(measuringLayerUrl, { "carotidAnalysis": carotidAnalysis, "targetPanel": panel })
    }
    // The file player's layer loads only once the screen's media panel is
    // this player's again.
    readonly property bool fileLayerWanted: isFilePlayerActive() && mediaPanel === mediaPanel1
    onFileLayerWantedChanged: placeMeasuringLayer(playerMDK.videoAreaLoader, fileLayerWanted, mediaPanel1)

    MediaPanel {
        id: mediaPanel1
        objectName: "mediaPanel1"
        property var aROI_rectangleVP_doppler: null
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: resultsFrame.top; margins: 8; topMargin: 0 }
        visible: carotidAnalysis.isFilePlayerActive()

        PlayerMdk {
            id: playerMDK
            objectName: "playerMDK"
            mediaPanel: mediaPanel1
            anchors.fill: parent
            zoomable: true
            plugin: CAR
            cropArea: carotidAnalysis.cropArea
            initToEnd: carotidAnalysis.isOnlineSource
            grabberDevice: carotidAnalysis.isGrabberSource && carotidAnalysis.grabberDevice ? carotidAnalysis.grabberDevice : null
            source: carotidAnalysis.isFileSource && CAR.currentStudyFile ? CAR.currentStudyFile.fileUrl() : ""
            outputFile: CAR.currentStudyFile ? CAR.currentStudyFile.fileUrl() : ""
            onVideoFpsChanged: carotidAnalysis.handlePlayerVideoFpsChanged()
            onSeeked: function(s) { carotidAnalysis.playerSeeked(s) }
            onSteppedBackward: function(s) { carotidAnalysis.playerSteppedBackward(s) }
            onSteppedForward: function(s) { carotidAnalysis.playerSteppedForward(s) }
            onPositionChanged: function(t) { carotidAnalysis.playerPositionChanged(t) }
            onEndOfVideoReached: if (carotidAnalysis.isVideoFileSource && carotidAnalysis.isAnalysisMode() && carotidAnalysis.dataCollecting) carotidAnalysis.awaitLastFrame()
            onVideoRestarted: if (carotidAnalysis.isAnalysisMode()) carotidAnalysis.clearRecordedData()
            onRecordingFileClosed: {
                carotidAnalysis.recordingClosed = true
                if (carotidAnalysis.reopenWhenClosed) {
                    carotidAnalysis.reopenWhenClosed = false
                    restartPlayer()
                }
            }
            onPlayerPaused: if (!carotidAnalysis.isStiffnessAnalysis() && carotidAnalysis.isVideoFileSource && carotidAnalysis.singleImagePlaquesControls)
                                carotidAnalysis.singleImagePlaquesControls.performComputation()
            onPlayerInitialized: {
                if (carotidAnalysis.reAnalizeMode) {
                    if (!carotidAnalysis.reAnalizeInitDone)
                        carotidAnalysis.initReAnalize()
                } else if (carotidAnalysis.sourceType === "Stored video file")
                    carotidAnalysis.setFromDB()
                else if (carotidAnalysis.dicom_data)
                    carotidAnalysis.setFromDicom()
            }
        }
    }

    // The live probe, only for a probe source: the panel opens the scanner.
    // The media panel moves into it while the screen analyses live frames.
    Loader {
        id: probePanelLoader
        objectName: "probePanelLoader"
        anchors.fill: mediaPanel1
        active: carotidAnalysis.isProbeSource
        visible: carotidAnalysis.isProbePlayerActive()
        sourceComponent: Component {
            ProbePanel {
                id: probe
                objectName: "probePanel"
                // The screen, named once for the panel's handlers.
                readonly property CAR_Analysis analysisScreen: carotidAnalysis // qmllint disable unqualified
                // The measuring layer lies over the probe's picture while the
                // probe analyses live frames.
                readonly property bool layerWanted: probe.analysisScreen.isProbePlayerActive()
                plugin: CAR
                outputFile: CAR.currentStudyFile ? CAR.currentStudyFile.fileUrl() : ""
                onLayerWantedChanged: probe.analysisScreen.placeMeasuringLayer(probe.areaLoader, probe.layerWanted, probe.mediaPanel)
                // The probe tells its rate after its first second of frames.
                // An acquisition keeps the rate its series started with: a
                // rate measured anew under load would move every sample
                // already taken to another time, and the new ones over them.
                // Only an acquisition started before the probe knew its rate
                // takes the first one it tells.
                onVideoFpsChanged: {
                    probe.analysisScreen.handlePlayerVideoFpsChanged()
                    if (probe.analysisScreen.dataCollecting && videoFps > 0 && !(probe.analysisScreen.probeFps > 0))
                        probe.analysisScreen.probeFps = videoFps
                }
                onIsScanChanged: probe.analysisScreen.probeScanChanged()
                onDepthValueChanged: probe.analysisScreen.probeGeometryChanged()
                onCalibrationValueChanged: probe.analysisScreen.probeGeometryChanged()
                onVideoResolutionWidthChanged: if (videoResolutionWidth > 0 && videoResolutionHeight > 0)
                                                   probe.analysisScreen.probeGeometryChanged()
                Component.onCompleted: {
                    probe.analysisScreen.placeMeasuringLayer(probe.areaLoader, probe.layerWanted, probe.mediaPanel)
                    if (probe.layerWanted)
                        initialize(typeof probe.analysisScreen.grabberDevice === "string"
                                   ? probe.analysisScreen.grabberDevice : "")
                }
            }
        }
    }

    // The set-up panel reaches over the top of the probe's read-outs column,
    // where its sections find room in the default window: the column starts
    // below it.
    Binding {
        target: probePanelLoader.item
        property: "rightColumnTopMargin"
        value: setupPanelFrame.height + 10
    }

    CAR_AnalysisResultsFrame {
        id: resultsFrame
        carotidAnalysis: carotidAnalysis
        objectName: "resultsFrame"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }

    CAR_Analysis_SetupPanelFrame {
        id: setupPanelFrame
        setupPanel: setupPanel
        filePanel: mediaPanel1
        mediaPanel: carotidAnalysis.mediaPanel
        shown: carotidAnalysis.viewSetupPanel
        objectModifyMode: carotidAnalysis.objectModifyMode
        popupShown: carotidAnalysis.popupShown
        dataCollecting: carotidAnalysis.dataCollecting
        stiffnessAnalysis: carotidAnalysis.isStiffnessAnalysis()
        imtAnalysis: carotidAnalysis.isImtAnalysis()
        onPreviousClicked: carotidAnalysis.previousSetupPage()
        onNextClicked: carotidAnalysis.nextSetupPage()

        CAR_Analysis_SetupPanel { id: setupPanel; carotidAnalysis: carotidAnalysis; anchors.fill: parent }
    }
    readonly property var buttonP: setupPanelFrame.previousButton
    readonly property var buttonN: setupPanelFrame.nextButton

    function kindPanelIndex() {
        return isPlaqueAnalysis() ? setupPanel.plaquePanelIndex
             : isImtAnalysis() ? setupPanel.imtPanelIndex : setupPanel.stiffnessPanelIndex
    }

    function previousSetupPage() {
        if (isPlaqueAnalysis())
            setupPanel.panelIndex = setupPanel.plaquePanelIndex
        else if (setupPanel.panelIndex === kindPanelIndex())
            setupPanel.panelIndex = setupPanel.calibrationPanelIndex
        else
            setupPanel.panelIndex = kindPanelIndex()
    }

    function nextSetupPage() {
        setupPanel.panelIndex = setupPanel.panelIndex === setupPanel.calibrationPanelIndex ? kindPanelIndex()
                                                                                          : setupPanel.dopplerPanelIndex
        if (keyboardHandling)
            buttonP.forceActiveFocus()
    }

    CAR_Analysis_TestArea {
        id: testArea
        anchors.fill: parent
        z: 5
        carotidAnalysis: carotidAnalysis
    }

    // The tags chosen for the next document, shown over the picture.
    TagsOSD {
        id: tagsOSD
        objectName: "tagsOSD"
        anchors { right: mediaPanel1.right; top: setupPanelFrame.bottom; margins: 8 }
        z: 3
    }
    TagsArea {
        id: tagsManagerItem
        objectName: "tagsManager"
        documentType: carotidAnalysis.getCurrentDocumentType()
        onModelUpdated: tagsOSD.model = selectedTags
    }

    WarningMessagePopup {
        id: cannotSavePopup
        objectName: "cannotSaveMessage"
        info: true
        accentColor: "pink"
        message: qsTr("INFO")
        content: qsTr("You cannot save because the values you entered are not valid.")
    }
    WarningMessagePopup {
        id: errorPopup
        objectName: "saveErrorPopup"
        accentColor: "red"
        message: qsTr("The document was not saved")
        content: ""
    }

    CAR_Analysis_ExitDialog { id: exitHomeDialog; objectName: "exitHomeDialog"; onYes: carotidAnalysis.goToHome() }
    CAR_Analysis_ExitDialog { id: exitArchiveDialog; objectName: "exitArchiveDialog"; onYes: carotidAnalysis.goToArchive() }
    VDXDialog {
        id: openSourceDialog
        objectName: "openSourceDialog"
        parent: Overlay.overlay
        title: carotidAnalysis.isStiffnessAnalysis() ? qsTr("Open a new video?") : qsTr("Open a new video/image?")
        icon: GlobalStyle.iconWarning
        text: qsTr("There is unsaved data. Are you sure you want to discard unsaved data?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: carotidAnalysis.openSource()
    }
    VDXDialog {
        id: presetOverwriteDialogItem
        objectName: "presetOverwriteDialog"
        property string newPresetName: ""
        parent: Overlay.overlay
        title: qsTr("Overwrite confirmation")
        icon: GlobalStyle.iconQuestion
        text: qsTr("Preset already exists! Overwrite?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        // The popup's own store tells a refusal and keeps its list right.
        onYes: carotidAnalysis.presetInterface ? carotidAnalysis.presetInterface.storePreset(newPresetName) : carotidAnalysis.presets.savePresetByName(newPresetName)
    }
    VDXDialog {
        id: confirmPresetDeletionItem
        objectName: "confirmPresetDeletion"
        property string presetName: ""
        parent: Overlay.overlay
        title: qsTr("Preset deletion confirmation")
        icon: GlobalStyle.iconQuestion
        text: carotidAnalysis.presetInterface ? carotidAnalysis.presetInterface.deletionQuestion(presetName)
                              : qsTr("Are you sure you want to delete the preset") + " \"" + presetName + "\"?"
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: {
            if (!carotidAnalysis.presets.deletePreset(presetName) && carotidAnalysis.presetInterface)
                carotidAnalysis.presetInterface.showMessage(qsTr("The preset \"%1\" could not be deleted.").arg(presetName))
        }
    }

    ReviewDocumentsPanel {
        id: reviewDocumentsPanel
        objectName: "reviewDocumentsArea"
        player: carotidAnalysis.player
        plugin_: CAR
    }

    InfoGlobal {
        id: appInfo
        objectName: "appInfo"
        plugin: CAR
        study: CAR.currentStudy
    }

    Component.onDestruction: {
        if (keyboardHandling)
            KeyboardNavigation.focusManager.popGroups()
        reloadUnsavedReAnalysis()
        // The scanner is handed back, so the next screen can open it.
        if (probePanel)
            probePanel.release()
        // What the trackers hold of this study (contours, histories, Doppler
        // buffers) goes with the screen; the next screen starts afresh anyway.
        CAR.resetProcessing()
    }

    Component.onCompleted: {
        placeMeasuringLayer(playerMDK.videoAreaLoader, fileLayerWanted, mediaPanel1)
        if (keyboardHandling)
            KeyboardNavigation.focusManager.pushGroups(focusGroups, carotidAnalysis)
        startPlayerTimer.start()
        currentAnalysisMode = CAR.currentStudy ? CAR.currentStudy.measurements : 0
        CAR.resetProcessing()
        if (!isImageFileSource) {
            handlePlayerVideoFpsChanged()
        } else {
            analysisModes.setProperty(0, "enabled", false)
            if (isStiffnessAnalysis())
                setImtAnalysis()
        }
    }
}
