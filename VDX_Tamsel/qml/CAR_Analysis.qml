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
CAR_AnalysisDocuments {
    id: carotidAnalysis
    objectName: "carotidAnalysis"

    property var grabberDevice
    property rect cropArea: Qt.rect(0, 0, 0, 0)
    property int file_idx: 0
    // The live recording's file is closed by the encoder after Stop; the
    // review opens it only then.
    property bool recordingClosed: true
    property bool reopenWhenClosed: false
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
    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    // Tab order: top bar right side, set-up panel between its Previous and
    // Next, the overlay objects, the players, then the top bar's left side.
    readonly property var focusGroups: [topBar.modeSelector, topBar.reviewDocumentsButton, topBar.saveButton,
                                        topBar.cancelButton, topBar.stopButton, topBar.startButton,
                                        topBar.freezeButton, buttonP,
                                        ...(setupPanel.focusGroups !== undefined ? setupPanel.focusGroups : []),
                                        buttonN, testAreaButton, diameterCalibrationLine, diameterRoi,
                                        dopplerXCalibrationLine, dopplerYCalibrationLine, dopplerRoi, plaqueCanvasItem,
                                        ...(probePanel && probePanel.focusGroups ? probePanel.focusGroups : []),
                                        ...(playerMDK.focusGroups !== undefined ? playerMDK.focusGroups : []),
                                        ...topBar.leftGroups]
                                       .filter(function(g) { return g !== null && g !== undefined })

    player: playerMDK
    studioSetupPanel: setupPanel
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

    signal playerSeeked(real seconds)
    signal playerSteppedBackward(real seconds)
    signal playerSteppedForward(real seconds)
    signal playerPositionChanged(var time)


    // Save: a stiffness document from the recording; IMT and plaque keep the
    // analysed frame first, then store the document.
    function saveDocument() {
        if (isStiffnessAnalysis())
            createAndSaveDocument()
        else
            storeAnalysisImage()
    }

    function handlePlayerVideoFpsChanged() {
        // A live acquisition is tracked at the rate its series started with:
        // a new rate would restart the tracker, its filter and its cycle
        // window, in the middle of the recording.
        if (isProbePlayerActive() && dataCollecting && probeFps > 0) {
            if (CAR.fps !== probeFps)
                CAR.fps = probeFps
            return
        }
        CAR.fps = isProbePlayerActive() && probePanel ? probePanel.videoFps : player.videoFps
    }

    function refreshPausedFrame() {
        if (isImageFileSource || (isVideoFileSource && !player.isPlaying))
            player.refreshFrame()
        else if (isProbeSource && probePanel && !probePanel.isScan && !recordedVideoLoaded)
            probePanel.refreshFrame()
    }

    function startAnalysis() {
        handOverPendingSetup()
        clearRecordedData()
        lastFramePending = false
        lastResultTime = -1
        recordingDrain.cancel()
        dataCollecting = true
        if (isGrabberSource)
            grabberStartAnalysis()
        else if (isProbeSource)
            probeStartAnalysis()
        else
            videoFileStartAnalysis()
        storeAnalysisImage()
        if (keyboardHandling)
            KeyboardNavigation.focusManager.focusGroupItem(topBar.stopButton)
    }

    function videoFileStartAnalysis() {
        if (isReviewMode()) {
            setAnalysisMode()
            CAR.setLastFrameInvalid()
            restoreRoiAndCal()
        }
        if (player.endOfVideo) {
            player.goToStartPlayer()
            playTimer.start()
        } else {
            player.playWithRefreshPlayer()
        }
    }

    // A live acquisition starts over on the device and records into a new
    // study file.
    function grabberStartAnalysis() {
        if (isReviewMode()) {
            setAnalysisMode()
            CAR.setLastFrameInvalid()
            player.source = ""
            restoreRoiAndCal()
        }
        recordedVideoLoaded = false
        player.restartPlayer()
        startRecordingPlayerProbe()
    }

    // The probe scans again and records into a new study file; every series
    // and timed list counts at the probe's frame rate.
    function probeStartAnalysis() {
        if (!probePanel) {
            dataCollecting = false
            fail(qsTr("No probe is connected"))
            return
        }
        if (isReviewMode()) {
            setAnalysisMode()
            restoreRoiAndCal()
        }
        recordedVideoLoaded = false
        probePanel.mediaController.initialize()
        probePanel.startProbe()
        startRecordingPlayerProbe()
        probeFps = probePanel.videoFps
    }

    // Each recording of this screen is a new study file "data_<n>.mp4" that
    // keeps the set-up it was recorded with.
    function startRecordingPlayerProbe() {
        const study = CAR.currentStudy
        study.save()
        const name = "data_" + file_idx + ".mp4"
        file_idx += 1
        const file = study.addStudyFile(name)
        if (!file) {
            fail(qsTr("The recording cannot be created"))
            return
        }
        file.ext = "mp4"
        initializeCalDataNewStudyFile(file)
        CAR.currentStudyFile = file
        if (isProbeSource) {
            // The probe's encoder closes the file before stopRecording() returns.
            probePanel.outputFile = file.fileUrl()
            probePanel.recording = true
            return
        }
        recordingClosed = false
        player.outputFile = file.fileUrl()
        player.startRecordingPlayer()
    }

    function enterVideoFileReviewMode() {
        CAR.postProcDiameter(unfilteredDiameterData, instantDiameterData, postProcPulses)
        instantDiameterGraphData.copyFrom(instantDiameterData)
        pulses = pulsesList()
        if (instantDiameterPanel)
            instantDiameterPanel.bandsFromPulses()
        dataCollecting = false
        setReviewMode()
        saveRoiAndCal()
    }

    function stopAnalysis() {
        if (isGrabberSource)
            grabberStopAnalysis()
        else if (isProbeSource)
            probeStopAnalysis()
        else {
            player.pausePlayer()
            enterVideoFileReviewMode()
        }
        if (keyboardHandling)
            KeyboardNavigation.focusManager.focusGroupItem(topBar.startButton)
    }

    function grabberStopAnalysis() {
        dataCollecting = false
        player.stopRecordingPlayer()
        CAR.currentStudy.save()
        awaitRecordingEnd(player.recordedTime())
    }

    // The frames the probe delivered before the stop are recorded and
    // measured first, then the recording ends.
    function probeStopAnalysis() {
        let end = lastResultTime
        if (probePanel)
            probePanel.stopProbeWithWaitingFrames()
        dataCollecting = false
        if (probePanel) {
            end = probePanel.mediaController.recordedTime()
            probePanel.mediaController.stopRecording()
            probePanel.noteLostFrames(CAR.currentStudy, CAR.currentStudyFile)
        }
        CAR.currentStudy.save()
        awaitRecordingEnd(end)
    }

    // Every frame recorded up to the stop is measured: results still on their
    // way are recorded before the review opens over the recording, or its
    // last stretch would show no data.
    function awaitRecordingEnd(end) {
        if (!recordingDrain.begin(end, lastResultTime))
            liveRecordingDone()
    }
    Connections {
        target: carotidAnalysis.recordingDrain
        function onDrained() { Qt.callLater(carotidAnalysis.liveRecordingDone) }
    }
    function liveRecordingDone() {
        if (isProbeSource)
            hasValidData = instantDiameterData.countValidData(0, instantDiameterData.actual_length(), true) > 0
        liveReviewSwitch()
    }

    // A live acquisition long enough for an analysis is reviewed from its
    // recording, opened once the encoder has closed the file; a shorter one
    // stays on screen, paused.
    function liveReviewSwitch() {
        if (instantDiameterData.actual_length() <= studyDuration) {
            player.pausePlayer()
            return
        }
        saveRoiAndCal()
        setReviewMode()
        player.source = CAR.currentStudyFile.fileUrl()
        recordedVideoLoaded = true
        if (recordingClosed)
            player.restartPlayer()
        else
            reopenWhenClosed = true
    }

    // A live stiffness recording is closed before the screen goes.
    function stopOnlineRecording() {
        if (!isStiffnessAnalysis() || !dataCollecting)
            return
        if (isProbeSource && probePanel)
            probePanel.mediaController.stopRecording()
        else if (isGrabberSource)
            player.stopRecordingPlayer()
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

    function cancelAnalysis() {
        clearRecordedData()
        if (isReviewMode())
            setAnalysisMode()
    }

    function freezeOrRun() {
        if (player.isPlaying)
            player.pausePlayer()
        else
            player.stopAndPlayPlayer()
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
    onPlayerSeeked: function(seconds) {
        if (isStiffnessAnalysis() && isAnalysisMode())
            clearRecordedData()
        // A recording opened for review lands on its first frame without
        // the position moving (it was 0 before): its ROI and lines are read
        // here too, not only on a change of position.
        else if (isStiffnessAnalysis() && isReviewMode())
            readDataFromTheBuffers(seconds)
        if (reAnalizeSeekPending && Math.abs(seconds - reAnalizeTime) > 0.5 / Math.max(1, player.videoFps))
            player.seekToPlayer(reAnalizeTime)
    }
    onReAnalizeSeekPendingChanged: if (reAnalizeSeekPending) { reAnalizeSeekGuard.ticks = 0; reAnalizeSeekGuard.restart() }
    onPlayerSteppedBackward: if (isStiffnessAnalysis() && isAnalysisMode()) clearRecordedData()
    onPlayerSteppedForward: if (isStiffnessAnalysis() && isAnalysisMode() && !dataCollecting) clearRecordedData()
    onPlayerPositionChanged: function(time) { if (isStiffnessAnalysis() && isReviewMode()) readDataFromTheBuffers(time) }
    // After a live acquisition the file player's overlays are made anew when
    // the player takes over, and the recording may already stand on its
    // frame: the new ROI shows the recorded one (or the one of the end of
    // the acquisition) at once instead of waiting for the next move.
    onDiameterRoiChanged: if (diameterRoi && isStiffnessAnalysis() && isReviewMode()) showRecordedRoi()
    function showRecordedRoi() {
        const seconds = player ? Math.max(0, player.realPosition) : 0
        const rect = diameterRectsBuffer.at(diameterRectsBuffer.frameFromTime(seconds))
        if (dummyList.isValid(rect))
            diameterRoi.setRectExt(rect)
        else if (rectRoiTemp !== undefined)
            diameterRoi.setRectExt(rectRoiTemp)
        else
            return
        diameterRoi.visible = true
        diameterRoi.update()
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

    // The clip's end shows when its last frame is presented. The player
    // tells a frame's time after the plug-in's results of it, so these have
    // arrived by then, the Doppler result last, and the acquisition ends at
    // once; results that come after it are waited for, so that the clip's
    // last frame is analysed. A plug-in that gives none ends it a second later.
    property bool lastFramePending: false
    property real lastResultTime: -1
    function atClipEnd(seconds) {
        const fps = player ? player.videoFps : 0
        return fps > 0 && seconds >= player.endAt - 0.5 / fps
    }
    function awaitLastFrame() {
        lastFramePending = true
        if (atClipEnd(lastResultTime))
            Qt.callLater(carotidAnalysis.lastFrameDone)
        else
            lastFrameTimer.restart()
    }
    function lastFrameDone() {
        if (!lastFramePending)
            return
        lastFramePending = false
        lastFrameTimer.stop()
        if (isVideoFileSource && isAnalysisMode() && dataCollecting)
            enterVideoFileReviewMode()
    }
    Timer { id: lastFrameTimer; interval: 1000; onTriggered: carotidAnalysis.lastFrameDone() }
    Connections {
        target: CAR
        ignoreUnknownSignals: true
        function onDiameterReady(results) { carotidAnalysis.recordingDrain.resultSeen(Number(results["timestamp"])) }
        function onDopplerReady(results) {
            // Not one of a frame handed over before a start.
            if (carotidAnalysis.player && carotidAnalysis.player.recordingStarting)
                return
            carotidAnalysis.lastResultTime = Number(results["timestamp"])
            if (carotidAnalysis.lastFramePending && carotidAnalysis.atClipEnd(carotidAnalysis.lastResultTime))
                Qt.callLater(carotidAnalysis.lastFrameDone)
        }
    }

    Timer { id: porbeCalibrationChangeTimer; interval: 50; onTriggered: carotidAnalysis.applyProbeCalibration() }
    Timer { id: startPlayerTimer; interval: 50; onTriggered: carotidAnalysis.player.restartPlayer() }
    Timer { id: playTimer; interval: 400; onTriggered: if (carotidAnalysis.isStiffnessAnalysis()) carotidAnalysis.player.playPlayer() }
    // A loaded machine can take seconds to open the video, and the player's
    // own move to the file's start may land after our seek without a seek
    // signal of its own; for five seconds the position is checked and sent
    // back to the re-analysis time.
    Timer {
        id: reAnalizeSeekGuard
        interval: 250
        repeat: true
        property int ticks: 0
        onTriggered: {
            // Once the acquisition runs, the position is the operator's.
            const screen = carotidAnalysis
            if (++ticks >= 20 || screen.player.isPlaying || screen.dataCollecting) {
                stop()
                screen.reAnalizeSeekPending = false
            } else if (Math.abs(screen.player.realPosition - screen.reAnalizeTime) > 0.5 / Math.max(1, screen.player.videoFps)) {
                screen.player.seekToPlayer(screen.reAnalizeTime)
            }
        }
    }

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

    // The set-up panel over the top of the picture, between Previous and
    // Next; it fades out while something is drawn or edited or a popup shows.
    // Shown, it drops from behind the top bar under a shadow, then grows to
    // its size as the shadow lifts; hidden, it shrinks under the shadow and
    // goes back up.
    Rectangle {
        id: setupPanelFrame
        objectName: "setupPanelFrame"
        readonly property bool opacityRule: carotidAnalysis.viewSetupPanel && !carotidAnalysis.objectModifyMode && !carotidAnalysis.popupShown && !carotidAnalysis.dataCollecting
        // The screen opens with the panel in place; only later changes move it.
        property bool animated: false
        // Over the top of the picture. For a live probe the picture lies in
        // the probe panel between its controls column and its read-outs
        // column: the panel starts at the picture, so that the probe's mode
        // and image controls stay free, and reaches over the top of the
        // read-outs column to the right edge, where its sections find room
        // in the default window; the column starts below it.
        readonly property Item picture: carotidAnalysis.mediaPanel ? carotidAnalysis.mediaPanel : mediaPanel1
        x: mediaPanel1.x + (picture === mediaPanel1 ? 0 : picture.x)
        width: mediaPanel1.x + mediaPanel1.width - x
        // The carotid pages are taller than the library's set-up strip: the
        // frame holds the whole 150-px page, so no section is cut.
        height: Math.max(GlobalStyle.spcHeight, setupArea.height) + 10
        color: GlobalStyle.spColor
        border.color: GlobalStyle.spBorderColor
        border.width: 1
        opacity: opacityRule ? 1 : 0
        enabled: opacity !== 0
        visible: opacity !== 0
        Behavior on opacity { NumberAnimation { duration: setupPanelFrame.opacityRule ? 180 : 300 } }
        Component.onCompleted: animated = true

        states: [
            State {
                name: "shown"
                when: carotidAnalysis.viewSetupPanel
                PropertyChanges { target: setupPanelFrame; y: mediaPanel1.y; scale: 1 }
                PropertyChanges { target: setupShadow; opacity: 0 }
            },
            State {
                name: "hidden"
                when: !carotidAnalysis.viewSetupPanel
                PropertyChanges { target: setupPanelFrame; y: mediaPanel1.y - setupPanelFrame.height; scale: 0.9 }
                PropertyChanges { target: setupShadow; opacity: 1 }
            }
        ]
        transitions: [
            Transition {
                to: "shown"
                enabled: setupPanelFrame.animated
                SequentialAnimation {
                    PropertyAction { target: setupPanelFrame; property: "scale"; value: GlobalStyle.spInitialZoom }
                    PropertyAction { target: setupShadow; property: "opacity"; value: 1 }
                    NumberAnimation { target: setupPanelFrame; property: "y"; duration: GlobalStyle.spDownTime }
                    ParallelAnimation {
                        NumberAnimation { target: setupShadow; property: "opacity"; duration: GlobalStyle.spZoomInTime }
                        NumberAnimation { target: setupPanelFrame; property: "scale"; duration: GlobalStyle.spZoomInTime }
                    }
                }
            },
            Transition {
                to: "hidden"
                enabled: setupPanelFrame.animated
                SequentialAnimation {
                    ParallelAnimation {
                        NumberAnimation { target: setupPanelFrame; property: "scale"; duration: GlobalStyle.spZoomOutTime }
                        NumberAnimation { target: setupShadow; property: "opacity"; duration: GlobalStyle.spZoomOutTime }
                    }
                    NumberAnimation { target: setupPanelFrame; property: "y"; duration: GlobalStyle.spUpTime }
                }
            }
        ]

        readonly property bool calibrationFromSource: setupPanel.bmodeCalibrationChanged
                                                      || setupPanel.dopplerCalibrationChanged
                                                      || setupPanel.bmodeDeltasDiffer
        readonly property bool kindPageShown: (carotidAnalysis.isStiffnessAnalysis() && setupPanel.panelIndex === setupPanel.stiffnessPanelIndex)
                                              || (carotidAnalysis.isImtAnalysis() && setupPanel.panelIndex === setupPanel.imtPanelIndex)

        component NavButton: Rectangle {
            property alias button: navButton
            property alias imageSource: navButton.imageSource
            property alias tooltipText: navButton.tooltipText
            signal clicked()
            width: 50
            height: 50
            anchors.verticalCenter: parent.verticalCenter
            color: navButton.hovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
            ButtonSet02 {
                id: navButton
                anchors.fill: parent
                onClicked: parent.clicked()
            }
        }

        NavButton {
            id: buttonPArea
            objectName: "buttonP"
            anchors { left: parent.left; leftMargin: 4 }
            visible: (setupPanelFrame.kindPageShown && setupPanelFrame.calibrationFromSource)
                     || setupPanel.panelIndex === setupPanel.dopplerPanelIndex
            imageSource: "qrc:/VDX_Common/images/previous.png"
            tooltipText: qsTr("Previous")
            onClicked: carotidAnalysis.previousSetupPage()
        }
        Item {
            id: setupArea
            anchors { left: buttonPArea.right; right: buttonNArea.left; verticalCenter: parent.verticalCenter; margins: 4 }
            height: 150
            CAR_Analysis_SetupPanel { id: setupPanel; carotidAnalysis: carotidAnalysis; anchors.fill: parent }
        }
        NavButton {
            id: buttonNArea
            objectName: "buttonN"
            anchors { right: parent.right; rightMargin: 4 }
            visible: (setupPanel.panelIndex === setupPanel.calibrationPanelIndex && setupPanelFrame.calibrationFromSource)
                     || setupPanel.panelIndex === setupPanel.stiffnessPanelIndex
                     || setupPanel.panelIndex === setupPanel.imtPanelIndex
            imageSource: "qrc:/VDX_Common/images/next.png"
            tooltipText: qsTr("Next")
            onClicked: carotidAnalysis.nextSetupPage()
        }
        Rectangle {
            id: setupShadow
            objectName: "setupShadow"
            anchors.fill: parent
            z: 1
            color: GlobalStyle.spShadowColor
            opacity: 0
        }
    }
    readonly property var buttonP: buttonPArea.button
    readonly property var buttonN: buttonNArea.button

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

    // The state of the screen at a glance, for testing on a real set-up.
    ButtonSet02 {
        id: testAreaButton
        objectName: "testAreaButton"
        readonly property bool shown: typeof SettingsManager !== "undefined" && SettingsManager
                                      && SettingsManager.getConfigSettingValue("ENABLE_TEST_AREAS") === true
        property bool open: false
        visible: shown
        x: 8
        y: 120
        width: 30
        height: 30
        z: 5
        tooltipText: qsTr("TEST AREA")
        onClicked: open = !open
    }
    Column {
        objectName: "testArea"
        visible: testAreaButton.shown && testAreaButton.open
        anchors { left: testAreaButton.right; top: testAreaButton.top; leftMargin: 6 }
        z: 5
        Repeater {
            model: [["dataCollecting", carotidAnalysis.dataCollecting], ["dataVoid", carotidAnalysis.dataVoid], ["dataSaved", carotidAnalysis.dataSaved],
                    ["hasValidData", carotidAnalysis.hasValidData], ["bmodeValid", carotidAnalysis.bmodeValid], ["dopplerValid", carotidAnalysis.dopplerValid],
                    ["recReady", carotidAnalysis.recReady], ["objectCreationMode", carotidAnalysis.objectCreationMode],
                    ["objectEditMode", carotidAnalysis.objectEditMode], ["objectModifyMode", carotidAnalysis.objectModifyMode],
                    ["isGrabberSource", carotidAnalysis.isGrabberSource]]
            Text { required property var modelData; text: modelData[0]; color: modelData[1] ? "green" : "red"; font.pixelSize: 12 }
        }
        Repeater {
            model: [qsTr("ROI State: ") + (carotidAnalysis.diameterRoi ? carotidAnalysis.diameterRoi.state : ""),
                    qsTr("Doppler ROI State: ") + (carotidAnalysis.dopplerRoi ? carotidAnalysis.dopplerRoi.state : ""),
                    qsTr("sourceOrigin: ") + carotidAnalysis.sourceOrigin, qsTr("processingMode: ") + carotidAnalysis.processingMode,
                    qsTr("currentAnalysisMode: ") + (carotidAnalysis.isStiffnessAnalysis() ? "stiffnessAnalysis"
                                                     : carotidAnalysis.isImtAnalysis() ? "imtAnalysis" : "plaqueAnalysis"),
                    qsTr("Player source: ") + carotidAnalysis.player.source, qsTr("Player outputFile: ") + carotidAnalysis.player.outputFile,
                    qsTr("Player grabberDevice: ") + carotidAnalysis.player.grabberDevice]
            Text { required property var modelData; text: modelData; color: "white"; font.pixelSize: 12 }
        }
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

    VDXDialog {
        id: exitHomeDialog
        objectName: "exitHomeDialog"
        parent: Overlay.overlay
        title: qsTr("Exit Tamsel?")
        icon: GlobalStyle.iconWarning
        text: qsTr("There is unsaved data.") + "\n" + qsTr("Are you sure you want to discard unsaved data and exit Tamsel?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: carotidAnalysis.goToHome()
    }
    VDXDialog {
        id: exitArchiveDialog
        objectName: "exitArchiveDialog"
        parent: Overlay.overlay
        title: qsTr("Exit Tamsel?")
        icon: GlobalStyle.iconWarning
        text: qsTr("There is unsaved data.") + "\n" + qsTr("Are you sure you want to discard unsaved data and exit Tamsel?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: carotidAnalysis.goToArchive()
    }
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
