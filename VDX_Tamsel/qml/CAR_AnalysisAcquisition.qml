import QtQuick
import VDXCommon
import VDX_Tamsel

// The acquisitions of the carotid analysis screen: a start and a stop for
// each kind of source (a video or image file, a frame grabber, a live
// probe), the recording of a live source into a new study file, the switch
// to the review of what was recorded once every frame recorded before the
// stop is measured, and the end of a file's analysis at its last frame.
CAR_AnalysisDocuments {
    id: acquisition

    property int file_idx: 0
    // The live recording's file is closed by the encoder after Stop; the
    // review opens it only then.
    property bool recordingClosed: true
    property bool reopenWhenClosed: false
    readonly property bool keyboardHandling: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    // Where the keyboard focus goes once an acquisition starts or stops.
    property Item startButton: null
    property Item stopButton: null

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
            KeyboardNavigation.focusManager.focusGroupItem(acquisition.stopButton)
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
            KeyboardNavigation.focusManager.focusGroupItem(acquisition.startButton)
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
        target: acquisition.recordingDrain
        function onDrained() { Qt.callLater(acquisition.liveRecordingDone) }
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
            Qt.callLater(acquisition.lastFrameDone)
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
    Timer { id: lastFrameTimer; interval: 1000; onTriggered: acquisition.lastFrameDone() }
    Connections {
        target: CAR
        ignoreUnknownSignals: true
        function onDiameterReady(results) { acquisition.recordingDrain.resultSeen(Number(results["timestamp"])) }
        function onDopplerReady(results) {
            // Not one of a frame handed over before a start.
            if (acquisition.player && acquisition.player.recordingStarting)
                return
            acquisition.lastResultTime = Number(results["timestamp"])
            if (acquisition.lastFramePending && acquisition.atClipEnd(acquisition.lastResultTime))
                Qt.callLater(acquisition.lastFrameDone)
        }
    }

    Timer { id: playTimer; interval: 400; onTriggered: if (acquisition.isStiffnessAnalysis()) acquisition.player.playPlayer() }

    // A move of the player: during a stiffness analysis a seek or a step
    // back drops what was collected (a step forward only while nothing is
    // collected); in the review of a recording the buffers of the new time
    // are shown.
    signal playerSeeked(real seconds)
    signal playerSteppedBackward(real seconds)
    signal playerSteppedForward(real seconds)
    signal playerPositionChanged(var time)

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
            const screen = acquisition
            if (++ticks >= 20 || screen.player.isPlaying || screen.dataCollecting) {
                stop()
                screen.reAnalizeSeekPending = false
            } else if (Math.abs(screen.player.realPosition - screen.reAnalizeTime) > 0.5 / Math.max(1, screen.player.videoFps)) {
                screen.player.seekToPlayer(screen.reAnalizeTime)
            }
        }
    }
}
