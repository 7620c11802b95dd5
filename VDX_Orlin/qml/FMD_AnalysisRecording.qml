import QtQuick
import VDXCommon
import VDX_Orlin
import "FMD_AnalysisLogic.js" as Logic

// The examinations of the FMD analysis screen: a live recording into a new
// study file (or a paused one resumed), a video played and analysed, the
// phase sounds and the automatic end of a live recording at the planned
// total, a pause or a discard; then the document of the current kind filled
// from everything recorded and stored with the study, once the results of
// the last frames recorded have come in.
FMD_AnalysisSetup {
    id: recording

    // A saved document analysed again (the host sets these): its save is
    // written over the same row.
    property bool reAnalizeMode: false
    property var docToReAnalize: null
    property int docToReAnalizeID: -1
    property real reAnalizeTime: 0.0

    property bool viewSetupPanel: true
    property int systolicPressure: 0
    property int diastolicPressure: 0
    property bool enableAcusticAlert: isOnlineSource
    // The phase durations, given by the screen.
    property FMD_IntervalsManager intervalHolder: null
    readonly property int alertTime1: intervalHolder.values[0] - 2
    readonly property int alertTime2: intervalHolder.values[0] + intervalHolder.values[1] - 2
    property var lastdocsaved: null
    // The last failure of a save, shown to the operator; empty after a good one.
    property string saveError: ""
    property var pendingDocument: null
    property alias alertSound: alertSoundItem
    property alias saveTimer: saveTimerItem
    // Given by the screen: where a failed save is told, the tags stored with
    // a saved document, and where the keyboard focus goes once an
    // examination starts or pauses.
    property WarningMessagePopup saveErrorMessage: null
    property TagsArea tagsArea: null
    property Item startButton: null
    property Item stopButton: null

    signal documentSaved(var doc)

    function setFmdAnalysis() { currentAnalysisMode = fmdMode }
    function setVasodilatioAnalysis() { currentAnalysisMode = vasodilationMode }
    function getDocumentType() { return isFmdAnalysisMode() ? FMD.documentTypeFMD() : FMD.documentTypeGTN() }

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
            KeyboardNavigation.focusManager.focusGroupItem(recording.stopButton)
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
            KeyboardNavigation.focusManager.focusGroupItem(recording.startButton)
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
        saveErrorMessage.content = text
        saveErrorMessage.open()
        return false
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
        target: recording.recordingDrain
        function onDrained() {
            if (!recording.saveWhenDrained)
                return
            recording.saveWhenDrained = false
            recording.createAndSaveDocument()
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
        doc.documentSaved.connect(recording.documentSaved)
        doc.documentSaveFailed.connect(recording.documentSaveFailed)
        return true
    }

    function disconnectDocument(doc) {
        doc.documentSaved.disconnect(recording.documentSaved)
        doc.documentSaveFailed.disconnect(recording.documentSaveFailed)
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
        tagsArea.saveAssociation(doc.id)
        if (isOnlineSource) {
            clearRecordedData()
            probeRecordedLength = 0
            dataCollecting = false
            viewSetupPanel = true
        }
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
            Qt.callLater(recording.lastFrameDone)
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
    Timer { id: lastFrameTimer; interval: 1000; onTriggered: recording.lastFrameDone() }
    Connections {
        target: FMD
        ignoreUnknownSignals: true
        function onDopplerReady(map) {
            // Not one of a frame handed over before a start.
            if (recording.player && recording.player.recordingStarting)
                return
            recording.lastResultTime = Number(map["timestamp"])
            if (recording.lastFramePending && recording.atClipEnd(recording.lastResultTime))
                Qt.callLater(recording.lastFrameDone)
        }
    }

    Timer { id: saveTimerItem; interval: 100; onTriggered: recording.saveTimerFired() }

    FMD_AlertSound { id: alertSoundItem }
}
