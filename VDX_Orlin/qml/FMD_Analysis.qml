import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Velan
import ROIs
import VDXCommon
import VDX_Orlin
import "FMD_AnalysisLogic.js" as Logic

// The FMD analysis screen: an FMD (baseline, ischemia, vasodilation) or GTN
// (baseline, vasodilation) examination of the brachial artery from a live
// source or a video of the study. The operator walks the set-up steps, records
// and analyses the examination frame by frame through the plug-in object
// "FMD", watches the graphs and saves the result as one document of the
// current study. The host loads it into the main window with the source's
// properties.
FMD_AnalysisSetup {
    id: fmdAnalysis
    objectName: "fmdAnalysis"

    property var grabberDevice
    property bool reAnalizeMode: false
    property var docToReAnalize: null
    property int docToReAnalizeID: -1
    property real reAnalizeTime: 0.0
    // A re-analysis is started only from its time: a start before the
    // player stands there (the video still opening, the move there still
    // on its way) would be undone by the open's pause on the first frame or
    // by the move itself, or would write over the results before that time.
    property bool reAnalizeSeekPending: false
    property bool reAnalizeSeekAsked: false
    property int reAnalizeSeekTries: 0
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
    property int systolicPressure: 0
    property int diastolicPressure: 0
    readonly property bool bloodPressureBlockVisible: configFlag("ORLIN_PRESSURE_IN_FMD")
    property bool enableAcusticAlert: isOnlineSource
    readonly property int alertTime1: intervalHolder.values[0] - 2
    readonly property int alertTime2: intervalHolder.values[0] + intervalHolder.values[1] - 2
    property var lastdocsaved: null
    property int nTagSaved: 0
    property bool viewSetupPanel: true
    // The last failure of a save, shown to the operator; empty after a good one.
    property string saveError: ""
    property var pendingDocument: null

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
                                        topBar.cancelButton, topBar.stopButton, topBar.startButton, buttonP,
                                        ...setupPanel.focusGroups,
                                        buttonN, diagnosticsLayer.testAreaButton, diameterCalibrationLine,
                                        diameterRoi, dopplerXCalibrationLine, dopplerYCalibrationLine, dopplerRoi,
                                        ...(probePanel && probePanel.focusGroups ? probePanel.focusGroups : []),
                                        ...playerMDK.focusGroups,
                                        ...topBar.leftGroups]
                                       .filter(function(g) { return g !== null && g !== undefined })

    property FMD_GlobalStyle fmdGS: FMD_GlobalStyle {}
    property FMD_IntervalsManager intervalHolder: FMD_IntervalsManager {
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
    property alias alertSound: alertSoundItem
    property alias cannotSaveMessage: cannotSavePopup
    property alias baselineTooShortMessage: baselineTooShortPopup
    property alias vasodilationTooShortMessage: vasodilationTooShortPopup
    property alias saveErrorMessage: saveErrorPopup
    property alias reviewDocuments: reviewDocumentsArea
    property alias bottomGraphs: bottomGraphsStrip
    property alias topBar: topBarItem
    property alias saveTimer: saveTimerItem

    player: playerMDK
    studioSetupPanel: setupPanel

    readonly property bool timelineValid: ((intervalHolder.intervalsValid && (isOnlineSource || intervalHolder.totalValid))
                                          || (isVideoFileSource && !intervalHolder.valid))
    readonly property bool recReady: timelineValid && bmodeValid && (!dopplerEnabled || dopplerValid)

    signal documentSaved(var doc)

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

    function setFmdAnalysis() { currentAnalysisMode = fmdMode }
    function setVasodilatioAnalysis() { currentAnalysisMode = vasodilationMode }
    function getDocumentType() { return isFmdAnalysisMode() ? FMD.documentTypeFMD() : FMD.documentTypeGTN() }

    // A still picture is processed again so that a set-up change shows: a
    // paused video through the player, a frozen probe through its panel (the
    // hidden player has no picture of the probe).
    function refreshPausedFrame() {
        if (isVideoFileSource && !player.isPlaying)
            player.refreshFrame()
        else if (isProbeSource && probePanel && !probePanel.isScan)
            probePanel.refreshFrame()
    }

    // The probe's recorder goes back to 0 when it stops, which comes before
    // the save: the length it reached is kept until the recording is saved,
    // discarded or followed by a new one.
    property real probeRecordedLength: 0
    readonly property real probePosition: probePanel ? Math.max(probePanel.mediaController.realPosition, probeRecordedLength) : 0

    function recordingPosition() {
        if (isProbeSource)
            return probePosition
        return player ? player.realPosition : 0
    }

    function sourceResolution() {
        if (isProbeSource)
            return probePanel ? Qt.size(probePanel.videoResolutionWidth, probePanel.videoResolutionHeight) : Qt.size(0, 0)
        return player.videoResolution
    }

    // The probe stops scanning and writing its recording.
    function stopProbeRecording() {
        if (!probePanel)
            return
        const length = probePosition
        probePanel.stopProbe()
        probePanel.mediaController.stopRecording()
        if (probePanel.noteLostFrames(FMD.currentStudy, FMD.currentStudyFile))
            FMD.currentStudy.save()
        probeRecordedLength = length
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

    // Recording: a live start opens a new study file "data.mp4" unless it
    // resumes a paused recording that is not saved yet.
    function newRecordingFile() {
        const study = FMD.currentStudy
        if (!study)
            return null
        const file = study.addStudyFile("data.mp4")
        if (!file)
            return null
        file.ext = "mp4"
        console.debug("recording into", file.computePath())
        FMD.currentStudyFile = file
        return file
    }

    // The automatic end at the planned total leaves the live picture
    // paused on its last frame: a start plays it again, as it plays on
    // after a stop or a save.
    function onlineStartAnalysis() {
        if (FMD.currentStudy)
            FMD.currentStudy.save()
        if (dataSaved) {
            const file = newRecordingFile()
            if (file)
                player.outputFile = file.fileUrl()
        }
        player.startRecordingPlayer()
        if (player.isPaused)
            player.playPlayer()
    }

    // A new probe recording gets its own study file and series at the probe's
    // frame rate; a paused one that is not saved yet goes on in the same file.
    function probeStartAnalysis() {
        if (FMD.currentStudy)
            FMD.currentStudy.save()
        if (dataSaved) {
            probeRecordedLength = 0
            probePanel.mediaController.initialize()
            newRecordingFile()
            setSeriesFps(probePanel.videoFps)
        }
        probePanel.recording = true
    }

    function startAnalysis() {
        lastFramePending = false
        saveAfterLastFrame = false
        lastResultTime = -1
        handOverPendingRoi()
        if (isProbeSource)
            probeStartAnalysis()
        else if (isGrabberSource)
            onlineStartAnalysis()
        else if (isVideoFileSource)
            player.playWithRefreshPlayer()
        dataCollecting = true
        storeAnalysisImage()
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
            KeyboardNavigation.focusManager.focusGroupItem(topBar.stopButton)
    }

    function pauseAnalysis() {
        if (isProbeSource)
            probePanel.stopProbeWithWaitingFrames()
        else if (isVideoFileSource)
            player.pausePlayer()
        else if (isGrabberSource)
            player.pauseRecordingPlayer()
        dataCollecting = false
        viewSetupPanel = true
        if (isOnlineSource)
            awaitRecordingEnd()
        if (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)
            KeyboardNavigation.focusManager.focusGroupItem(topBar.startButton)
    }

    function alertSoundCheck(t0, t1) {
        if (Logic.alertCrossed(t0, t1, alertTime1, alertTime2, isFmdAnalysisMode()))
            alertSound.play()
    }

    // A live recording ends by itself at the planned total; the result that
    // reached it is still stored.
    function beforeLiveDiameterStored(t) {
        if (t >= intervalHolder.total) {
            if (player.isPlaying)
                player.pausePlayer()
            player.stopRecordingPlayer()
            if (isProbeSource)
                stopProbeRecording()
            if (enableAcusticAlert)
                alertSound.play()
            dataCollecting = false
            viewSetupPanel = true
            awaitRecordingEnd()
        } else if (enableAcusticAlert) {
            alertSoundCheck(lastDiameterFrameProcessed, t)
        }
        lastDiameterFrameProcessed = t
    }

    function removeUnsavedRecording() {
        if (isOnlineSource && !dataSaved && FMD.currentStudy && FMD.currentStudyFile) {
            FMD.currentStudy.removeStudyFile(FMD.currentStudyFile)
            FMD.currentStudyFile = null
        }
    }

    function discardRecording() {
        recordingDrain.cancel()
        saveWhenDrained = false
        if (isOnlineSource)
            player.stopRecordingPlayer()
        if (isProbeSource)
            stopProbeRecording()
        if (isOnlineSource)
            removeUnsavedRecording()
        probeRecordedLength = 0
        if (isVideoFileSource)
            player.goToStartPlayer()
        dataCollecting = false
        viewSetupPanel = true
        clearRecordedData()
    }

    // The document's picture: what the operator sees of a video or grabber,
    // the processed frame of a probe.
    function storeAnalysisImage() {
        const resolution = sourceResolution()
        const w0 = Math.max(1, resolution.width), h0 = Math.max(1, resolution.height)
        if (isProbeSource) {
            if (probePanel)
                player.storeImage(probePanel.storeImage(), w0, h0, false, 0, 0, 0, 0)
            return
        }
        const area = player.mediaContainerArea
        const w1 = Math.max(1, area.width), h1 = Math.max(1, area.height)
        const r0 = w0 / w1, r1 = h0 / h1
        const size = r0 > r1 ? Qt.size(w0, h1 * r0) : Qt.size(w1 * r1, h0)
        area.grabToImage(function(result) {
            player.storeImage(result.image, w0, h0, false, 0, 0, 0, 0)
        }, size)
    }

    function timedRecords(list) {
        const records = []
        for (let i = 0; i < list.listSize(); ++i)
            records.push(list.at(i))
        return records
    }

    function computeCalibrationValue(doc, calibrationLines) {
        return CalibrationUtils.overallCalibration(timedRecords(calibrationLines), doc.nullValue())
    }

    function fail(text) {
        saveError = text
        console.warn(text)
        saveErrorPopup.content = text
        saveErrorPopup.open()
        return false
    }

    function saveClicked() {
        if (isOnlineSource && dataCollecting)
            saveOfflineDialog.open()
        else
            saveTimer.start()
    }

    // A save asked for while the clip's last frame is still awaited waits
    // for it: the document then holds the whole examination, and no result
    // comes after it.
    property bool saveAfterLastFrame: false
    property int resultsInSavedDocument: -1
    function saveTimerFired() {
        if (lastFramePending) {
            saveAfterLastFrame = true
            return
        }
        const stopping = isOnlineSource && dataCollecting
        if (isProbeSource) {
            if (stopping && probePanel)
                probePanel.stopProbeWithWaitingFrames()
            stopProbeRecording()
            dataCollecting = false
            viewSetupPanel = true
        } else if (isGrabberSource) {
            player.stopRecordingPlayer()
            dataCollecting = false
            viewSetupPanel = true
        }
        if (stopping)
            awaitRecordingEnd()
        if (recordingDrain.pending)
            saveWhenDrained = true
        else
            createAndSaveDocument()
    }

    // A pause or a stop of a live recording: the results of the frames
    // recorded up to it may still be on their way on a busy machine. They
    // are recorded, and a save waits for them.
    property bool saveWhenDrained: false
    function awaitRecordingEnd() {
        const recorder = isProbeSource ? (probePanel ? probePanel.mediaController : null) : player
        if (recorder)
            recordingDrain.begin(recorder.recordedTime(), lastResultTime)
    }
    Connections {
        target: fmdAnalysis.recordingDrain
        function onDrained() {
            if (!fmdAnalysis.saveWhenDrained)
                return
            fmdAnalysis.saveWhenDrained = false
            fmdAnalysis.createAndSaveDocument()
        }
    }

    // Fills a document of the current kind from the recorded series and lists
    // and stores it with the study. Nothing recorded is dropped before the
    // archive has the document: a refused study save or a failed document
    // save shows an error and leaves the results (and, for a re-analysis,
    // the stored document) as they were.
    function createAndSaveDocument() {
        saveError = ""
        const study = FMD.currentStudy
        if (!study)
            return fail(qsTr("No study is open"))
        const reuse = reAnalizeMode && docToReAnalize
        const doc = reuse ? docToReAnalize : FMD.createPluginStudyDocument(getDocumentType())
        if (!doc)
            return fail(qsTr("The document cannot be created"))
        const fmd = isFmdAnalysisMode()
        const durations = Logic.savedDurations(Math.floor(recordingPosition()), intervalHolder.values, fmd, isOnlineSource)
        doc.baselineDuration = durations[0]
        doc.vasodilationDuration = durations[2]
        doc.originalBaselineDuration = durations[0]
        doc.originalVasodilationDuration = durations[2]
        if (fmd) {
            doc.ischemiaDuration = durations[1]
            doc.originalIschemiaDuration = durations[1]
        }
        const d = isVideoFileSource ? player.durationSeconds : instantDiameterData.length
        const series = [instantDiameterData, meanDiameterData, shearPosData, shearNegData, velocityPosData,
                        velocityNegData, velocityMaxData, velocityMinData, velocityEdData]
        for (const s of series)
            s.resizeWithDuration(d)
        for (const l of [diameterRects, diameterPoints, dopplerRects, dopplerPoints, dopplerPosPeakPoints,
                         dopplerNegPeakPoints, dopplerEDPeakPoints, diameterCalibrationLines,
                         dopplerX_CalibrationLines, dopplerY_CalibrationLines])
            l.resizeWithDuration(d)
        doc.instantDiameter = instantDiameterData
        doc.meanDiameter = meanDiameterData
        doc.shearPositive = shearPosData
        doc.shearNegative = shearNegData
        doc.velocityPositive = velocityPosData
        doc.velocityNegative = velocityNegData
        doc.velocityMax = velocityMaxData
        doc.velocityMin = velocityMinData
        doc.velocityEd = velocityEdData
        doc.zeroLines = zeroLines
        doc.updateLines = updateLines
        doc.dopplerEnabled = velocityPosData.isValid(velocityPosData.getFirstValidValue())
        doc.systolicPressure = systolicPressure
        doc.diastolicPressure = diastolicPressure
        doc.computeAlerts()
        doc.computeImplicitValues()
        doc.computeResults()
        doc.picture = player.getStoredImage()
        doc.roisDiameter = diameterRects
        doc.pointsDiameter = diameterPoints
        doc.roisDoppler = dopplerRects
        doc.pointsDoppler = dopplerPoints
        doc.posPeakPointsDoppler = dopplerPosPeakPoints
        doc.negPeakPointsDoppler = dopplerNegPeakPoints
        doc.edPeakPointsDoppler = dopplerEDPeakPoints
        doc.calibrationLines = diameterCalibrationLines
        doc.dopplerX_CalibrationLines = dopplerX_CalibrationLines
        doc.dopplerY_CalibrationLines = dopplerY_CalibrationLines
        doc.calibrationValue = computeCalibrationValue(doc, doc.calibrationLines)
        doc.calibrationValueDopplerX = computeCalibrationValue(doc, doc.dopplerX_CalibrationLines)
        doc.calibrationValueDopplerY = computeCalibrationValue(doc, doc.dopplerY_CalibrationLines)
        doc.pwVelBuffer = pwVelocityBuffer
        for (let i = 0; i < pwVelocityExtraBuffer.datasize(); ++i)
            doc.pwVelBuffer.append(pwVelocityExtraBuffer.valueAtPosition(i))
        doc.pwVelStartTime = pwVelocityStartTime
        doc.pwVelEndTime = pwVelocityEndTime
        // A re-analysis is written over its own row: the recorded series
        // are the document's own and are stored in place.
        const options = { "reanalysis": !!reuse, "sameRow": true }
        if (!reuse && FMD.currentStudyFile)
            options.sourceFile = FMD.currentStudyFile
        resultsInSavedDocument = resultsRecorded
        const started = study.storeDocumentAsync(doc, options)
        if (!started.started)
            return fail(started.error)
        pendingDocument = doc
        doc.documentSaved.connect(fmdAnalysis.documentSaved)
        doc.documentSaveFailed.connect(fmdAnalysis.documentSaveFailed)
        return true
    }

    function disconnectDocument(doc) {
        doc.documentSaved.disconnect(fmdAnalysis.documentSaved)
        doc.documentSaveFailed.disconnect(fmdAnalysis.documentSaveFailed)
        if (pendingDocument === doc)
            pendingDocument = null
    }

    function documentSaveFailed(doc) {
        disconnectDocument(doc)
        fail(qsTr("The document cannot be saved"))
    }

    onDocumentSaved: function(doc) {
        disconnectDocument(doc)
        console.debug("Saved document", doc.id)
        dataSaved = resultsRecorded === resultsInSavedDocument
        lastdocsaved = doc
        tagsManager.saveAssociation(doc.id)
        if (isOnlineSource) {
            clearRecordedData()
            probeRecordedLength = 0
            dataCollecting = false
            viewSetupPanel = true
        }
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

    // The clip's end shows when its last frame is presented. The player
    // tells a frame's time after the plug-in's results of it, so these have
    // arrived by then, the Doppler result last, and the examination ends at
    // once; results that come after it are waited for, so that the clip's
    // last frame is measured. A plug-in that gives none ends it a second later.
    property bool lastFramePending: false
    property real lastResultTime: -1
    function atClipEnd(seconds) {
        const fps = player ? player.videoFps : 0
        return fps > 0 && seconds >= player.endAt - 0.5 / fps
    }
    function awaitLastFrame() {
        lastFramePending = true
        if (atClipEnd(lastResultTime))
            Qt.callLater(fmdAnalysis.lastFrameDone)
        else
            lastFrameTimer.restart()
    }
    function lastFrameDone() {
        if (!lastFramePending)
            return
        lastFramePending = false
        lastFrameTimer.stop()
        dataCollecting = false
        viewSetupPanel = true
        if (saveAfterLastFrame) {
            saveAfterLastFrame = false
            createAndSaveDocument()
        }
    }
    Timer { id: lastFrameTimer; interval: 1000; onTriggered: fmdAnalysis.lastFrameDone() }
    Connections {
        target: FMD
        ignoreUnknownSignals: true
        function onDopplerReady(map) {
            // Not one of a frame handed over before a start.
            if (fmdAnalysis.player && fmdAnalysis.player.recordingStarting)
                return
            fmdAnalysis.lastResultTime = Number(map["timestamp"])
            if (fmdAnalysis.lastFramePending && fmdAnalysis.atClipEnd(fmdAnalysis.lastResultTime))
                Qt.callLater(fmdAnalysis.lastFrameDone)
        }
    }

    Timer { id: startPlayerTimer; interval: 50; onTriggered: fmdAnalysis.startScreen() }
    Timer { id: saveTimerItem; interval: 100; onTriggered: fmdAnalysis.saveTimerFired() }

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

    // Re-analysis: the saved document's kind, durations, series and lists
    // are taken over; new results are written over the old ones from
    // `reAnalizeTime` on, and a save overwrites the same document.
    function initReAnalize() {
        const doc = docToReAnalize
        const fmd = doc.getDocumentType() === FMD.documentTypeFMD()
        if (fmd)
            setFmdAnalysis()
        else
            setVasodilatioAnalysis()
        doc.meanDiameterEditing = []
        reAnalizeSeekPending = true
        player.seekToPlayer(reAnalizeTime)
        dopplerEnabled = doc.dopplerEnabled
        const h = intervalHolder
        h.analysisMode = fmd ? "FMD" : "Vasodilation"
        h.values = [doc.baselineDuration, fmd ? doc.ischemiaDuration : 0, doc.vasodilationDuration]
        h.originalValues = [doc.originalBaselineDuration, fmd ? doc.originalIschemiaDuration : 0,
                            doc.originalVasodilationDuration]
        if (h.originalValues[0] === 0 && h.originalValues[1] === 0 && h.originalValues[2] === 0) {
            h.originalValues = h.values.slice()
            doc.originalBaselineDuration = h.values[0]
            doc.originalVasodilationDuration = h.values[2]
            if (fmd)
                doc.originalIschemiaDuration = h.values[1]
        }
        h.values = h.values.slice()
        instantDiameterData = doc.instantDiameter
        const copies = [[meanDiameterData, doc.meanDiameter], [shearPosData, doc.shearPositive],
                        [shearNegData, doc.shearNegative], [velocityPosData, doc.velocityPositive],
                        [velocityNegData, doc.velocityNegative], [velocityMaxData, doc.velocityMax],
                        [velocityMinData, doc.velocityMin], [velocityEdData, doc.velocityEd]]
        for (const c of copies)
            c[0].copyFrom(c[1])
        diameterRects = doc.roisDiameter
        dopplerRects = doc.roisDoppler
        diameterPoints = doc.pointsDiameter
        dopplerPoints = doc.pointsDoppler
        dopplerPosPeakPoints = doc.posPeakPointsDoppler
        dopplerNegPeakPoints = doc.negPeakPointsDoppler
        dopplerEDPeakPoints = doc.edPeakPointsDoppler
        diameterCalibrationLines = doc.calibrationLines
        dopplerX_CalibrationLines = doc.dopplerX_CalibrationLines
        dopplerY_CalibrationLines = doc.dopplerY_CalibrationLines
        zeroLines = doc.zeroLines
        updateLines = doc.updateLines
        meanDiameterPanel.restore()
        reAnalizeTimer.start()
    }

    // The entry of `list` at `frame`, else the nearest earlier one, else the
    // nearest later one; undefined when the list holds none.
    function nearestEntry(list, frame) {
        const size = list.listSize()
        for (let i = Math.min(frame, size - 1); i >= 0; --i) {
            const e = list.at(i)
            if (e !== undefined && e !== null)
                return e
        }
        for (let j = Math.max(frame + 1, 0); j < size; ++j) {
            const e = list.at(j)
            if (e !== undefined && e !== null)
                return e
        }
        return undefined
    }

    function restoreRoi(roi, rect) {
        if (!roi || rect === undefined)
            return
        roi.setRectExt(rect)
        roi.update()
        roi.visible = true
        roi.enabled = true
        roi.state = AbstractROI.NORMAL
    }

    function restoreLine(line, record) {
        if (!line || record === undefined || record === null)
            return
        line.visible = true
        line.logicalLength = record["logicalLength"]
        line.value = record["value"]
        line.setFromPoints(record["p0"], record["p1"])
    }

    function setRoisAndCalibrationLines(time) {
        if (time < diameterRects.actual_length())
            restoreRoi(diameterRoi, nearestEntry(diameterRects, diameterRects.frameFromTime(time)))
        if (time < diameterCalibrationLines.actual_length())
            restoreLine(diameterCalibrationLine,
                        nearestEntry(diameterCalibrationLines, diameterCalibrationLines.frameFromTime(time)))
        if (!dopplerEnabled)
            return
        if (time < dopplerRects.actual_length())
            restoreRoi(dopplerRoi, nearestEntry(dopplerRects, dopplerRects.frameFromTime(time)))
        for (const pair of [[dopplerXCalibrationLine, dopplerX_CalibrationLines],
                            [dopplerYCalibrationLine, dopplerY_CalibrationLines]]) {
            const list = pair[1]
            if (list.listSize() === 0)
                continue
            const frame = time < list.actual_length() ? list.frameFromTime(time) : list.listSize() - 1
            restoreLine(pair[0], nearestEntry(list, frame))
        }
    }

    // Once the open video's last seek has landed, the player is to stand,
    // paused, on the frame of the re-analysis time; the open's own moves
    // (to the first frame, playing on a little before its pause) may have
    // come after ours, so it is sent there again, a few times at most: a
    // time it cannot stand on leaves it where it came.
    // The player is read as it stands now, not as its notices told so far:
    // those of the last seek's frames may still be on their way.
    function checkReAnalizePlace() {
        const kit = player.mediaController
        if (!reAnalizeSeekPending || !reAnalizeSeekAsked || kit.seeking)
            return
        const halfFrame = 0.5 / Math.max(1, kit.videoFps)
        const placed = Math.abs(kit.frameTime - reAnalizeTime) <= halfFrame + 0.0005
        const playing = kit.isPlayingMdk()
        if ((placed && !playing) || reAnalizeSeekTries >= 3) {
            reAnalizeSeekPending = false
            return
        }
        ++reAnalizeSeekTries
        if (playing)
            player.pausePlayer()
        player.seekToPlayer(reAnalizeTime)
    }

    Timer { id: reAnalizeTimer; interval: 0; onTriggered: fmdAnalysis.setRoisAndCalibrationLines(fmdAnalysis.reAnalizeTime) }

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

    FMD_AlertSound { id: alertSoundItem }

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

        Rectangle {
            id: bottomGraphsStrip
            objectName: "bottomGraphs"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: fmdAnalysis.bottomGraphsHeight
            color: "black"
            readonly property alias hovered: stripHover.containsMouse

            MouseArea {
                id: stripHover
                anchors.bottom: parent.bottom
                width: parent.width
                height: containsMouse ? fmdAnalysis.g_sensHeightOn : fmdAnalysis.g_sensHeightOff
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }

            Rectangle {
                anchors.bottom: graphsRow.top
                width: parent.width
                height: 40
                color: "black"
                visible: bottomGraphsStrip.hovered
                Rectangle { width: parent.width; height: 1; color: "#333333" }
            }

            RowLayout {
                id: graphsRow
                anchors.fill: parent
                spacing: 0
                FMD_Analysis_InstantDiameterPanel {
                    id: instantDiameterPanel2
                    fmdAnalysis: fmdAnalysis
                    objectName: "instantDiameterPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sensHeightOff: fmdAnalysis.g_sensHeightOff
                    sensHeightOn: fmdAnalysis.g_sensHeightOn
                    blockCorner: fmdAnalysis.g_blockCorner
                    valueOnGraph: ""
                }
                FMD_Analysis_MeanDiameterPanel {
                    id: meanDiameterPanel
                    fmdAnalysis: fmdAnalysis
                    objectName: "meanDiameterPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sensHeightOff: fmdAnalysis.g_sensHeightOff
                    sensHeightOn: fmdAnalysis.g_sensHeightOn
                    blockCorner: fmdAnalysis.g_blockCorner
                    linecolor: fmdAnalysis.fmdGS.meanDiameterLineColor
                    enabled: fmdAnalysis.timelineValid
                    vasodilationGripEnable: fmdAnalysis.isVideoFileSource
                }
                FMD_Analysis_ShearVelocityPanel {
                    id: shearVelocity
                    fmdAnalysis: fmdAnalysis
                    objectName: "shearVelocityPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sensHeightOff: fmdAnalysis.g_sensHeightOff
                    sensHeightOn: fmdAnalysis.g_sensHeightOn
                    blockCorner: fmdAnalysis.g_blockCorner
                    linecolor_shear: fmdAnalysis.fmdGS.shearLineColor
                    linecolor_velocity: fmdAnalysis.fmdGS.velocityLineColor
                    enabled: fmdAnalysis.dopplerEnabled
                    vasodilationGripEnable: fmdAnalysis.isVideoFileSource
                }
                Rectangle {
                    Layout.preferredWidth: 250
                    Layout.fillHeight: true
                    visible: fmdAnalysis.configFlag("SHOW_DOPPLER_INST_RESULTS")
                    enabled: fmdAnalysis.dopplerEnabled
                    color: "black"
                    Column {
                        anchors.centerIn: parent
                        Repeater {
                            model: [[qsTr("Mean Positive"), fmdAnalysis.velPosDisplay], [qsTr("Mean Negative"), fmdAnalysis.velNegDisplay],
                                    [qsTr("Maximum"), fmdAnalysis.maxVelocityDisplay], [qsTr("Minimum"), fmdAnalysis.minVelocityDisplay],
                                    [qsTr("Minimum Positive"), fmdAnalysis.edVelocityDisplay]]
                            TextButton {
                                required property var modelData
                                width: 240
                                height: 18
                                split: true
                                label: modelData[0]
                                labelColor: "#AAA"
                                textButton: modelData[1]
                                valueWidth: 50
                                unit_measure: "[cm/sec]"
                                borderOn: "transparent"
                                borderOff: "transparent"
                                tooltipEnabled: false
                            }
                        }
                    }
                }
            }
        }

        // The set-up panel slides over the top of the picture.
        Rectangle {
            id: setupPanelFrame
            objectName: "setupPanelFrame"
            readonly property bool opacityRule: fmdAnalysis.viewSetupPanel && !fmdAnalysis.objectModifyMode && !tagsManager.visible
                                                && !fmdAnalysis.presetInterface.visible
                                                && !(fmdAnalysis.hostSettingsPopup && fmdAnalysis.hostSettingsPopup.visible)
            // Over the top of the picture. A live probe's picture lies in its
            // panel between the controls column and the read-outs column:
            // the panel starts at the picture, so that the probe's mode and
            // image controls stay free, and reaches over the read-outs to
            // the right edge, where its blocks find room in the default window.
            readonly property Item picture: fmdAnalysis.mediaPanel ? fmdAnalysis.mediaPanel : mediaPanel1
            x: mediaPanel1.x + (picture === mediaPanel1 ? 0 : picture.x)
            width: mediaPanel1.x + mediaPanel1.width - x
            height: GlobalStyle.spcHeight + 10
            y: fmdAnalysis.viewSetupPanel ? mediaPanel1.y : -height
            z: 4
            color: GlobalStyle.spColor
            border.width: 1
            border.color: GlobalStyle.spBorderColor
            opacity: opacityRule ? 1 : 0
            enabled: opacity !== 0
            Behavior on opacity { NumberAnimation { duration: setupPanelFrame.opacityRule ? 180 : 300 } }
            Behavior on y { NumberAnimation { duration: fmdAnalysis.viewSetupPanel ? GlobalStyle.spDownTime : GlobalStyle.spUpTime } }

            Item {
                id: setupHover
                anchors.fill: parent
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                scale: fmdAnalysis.viewSetupPanel ? 1 : 0.9
                Behavior on scale { NumberAnimation { duration: fmdAnalysis.viewSetupPanel ? GlobalStyle.spZoomInTime : GlobalStyle.spZoomOutTime } }

                Item {
                    id: prevCell
                    width: 50 + 2 * GlobalStyle.spcContentMargin
                    height: parent.height
                    Rectangle {
                        x: GlobalStyle.spcContentMargin
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: GlobalStyle.spcContentMargin
                        width: 50
                        height: 50
                        visible: setupPanel.idxItem !== 0
                        color: buttonP.hovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
                        ButtonSet02 {
                            id: buttonP
                            objectName: "buttonP"
                            anchors.fill: parent
                            imageSource: "qrc:/VDX_Common/images/previous.png"
                            tooltipText: qsTr("Previous")
                            onClicked: setupPanel.goBack(setupPanel.idxItem)
                        }
                    }
                }
                Item {
                    id: panelArea
                    anchors.left: prevCell.right
                    anchors.leftMargin: 5
                    anchors.right: nextCell.left
                    anchors.rightMargin: 5
                    height: 150
                    clip: true
                    FMD_Analysis_SetupPanel {
                        id: setupPanel
                        fmdAnalysis: fmdAnalysis
                        objectName: "studioSetupPanel"
                        anchors.fill: parent
                    }
                }
                Item {
                    id: nextCell
                    anchors.right: parent.right
                    width: 50 + 2 * GlobalStyle.spcContentMargin
                    height: parent.height
                    Rectangle {
                        x: GlobalStyle.spcContentMargin
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: GlobalStyle.spcContentMargin
                        width: 50
                        height: 50
                        visible: setupPanel.idxItem !== (fmdAnalysis.bloodPressureBlockVisible ? 4 : 3)
                        color: buttonN.hovered ? GlobalStyle.spcContentColorHovered : GlobalStyle.spcContentColor
                        ButtonSet02 {
                            id: buttonN
                            objectName: "buttonN"
                            anchors.fill: parent
                            imageSource: "qrc:/VDX_Common/images/next.png"
                            tooltipText: qsTr("Next")
                            onClicked: {
                                setupPanel.goNext(setupPanel.idxItem)
                                if (!parent.visible && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                                    KeyboardNavigation.focusManager.focusGroupItem(buttonP)
                            }
                        }
                    }
                }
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
