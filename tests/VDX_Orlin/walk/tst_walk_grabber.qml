import QtQuick
import QtTest
import VDXCommon
import VDX_Orlin
import "../../../VDX_Sandbox/qml"

// A live FMD examination from a frame grabber over the real plug-in object:
// the device plays a phantom clip as live frames into "data.mp4". On a screen
// that runs behind the grabber, as on a busy machine, the results of the
// frames recorded before a pause, the planned end or a save are still on
// their way when it comes: they are recorded all the same, and the saved
// document holds every recorded frame's measurement. A next examination on
// the same screen records only its own frames.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    function showDashboardScreen() { mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    TestCase {
        name: "FmdGrabberWalk"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children !== undefined ? item.children : []
            for (let i = 0; i < kids.length; ++i) {
                const hit = findNamed(kids[i], name)
                if (hit)
                    return hit
            }
            return null
        }

        function shot(name) {
            const dir = fixture.shotsDir()
            if (dir !== "")
                verify(fixture.grabWindow(host, dir + "/" + name + ".png"), "no picture of " + name)
        }

        // The screen held up for a second and a half.
        function holdBusy() {
            const busyUntil = Date.now() + 1500
            while (Date.now() < busyUntil) {}
        }

        // Every frame recorded up to `recorded` s was measured and kept.
        function reachesTheRecordingsEnd(series, recorded, fps) {
            tryVerify(function() { return Math.abs(series.actual_length() - recorded) < 1.5 / fps }, 5000,
                      "results up to " + series.actual_length() + " s of a recording of " + recorded + " s")
        }

        function savedDocument(screen) {
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            const stored = fixture.document("FMD", screen.lastdocsaved.id)
            verify(stored !== null, "document " + screen.lastdocsaved.id + " not read back")
            return stored
        }

        function cleanup() {
            mainLoader.source = ""
        }

        // The screen over the grabber, set for an examination of 5 s at
        // rest, no ischemia and 5 s after, at 10 px/mm.
        function openScreen() {
            verify(fixture.clip("brachial.mp4", 5, 2, 5) !== "", "clip not written")
            FMD.currentStudy = fixture.newStudy()
            FMD.currentStudyFile = null
            mainLoader.setSource(FMD.getPluginAnalysisQMLFile(),
                                 { "hostWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "GRABBER",
                                   "grabberDevice": fixture.grabber("brachial.mp4") })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            tryCompare(screen, "currentAnalysisMode", screen.fmdMode, 5000)
            verify(screen.isGrabberSource)
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            verify(screen.player.isLiveSource)
            tryVerify(function() { return screen.diameterRoi !== null && screen.diameterCalibrationLine !== null }, 5000)
            screen.intervalHolder.values = [5, 0, 5]
            mouseClick(findNamed(screen, "buttonN"))
            tryCompare(screen.studioSetupPanel, "idxItem", 2, 3000)
            verify(screen.studioSetupPanel.setDiameterCalibrationLength(20))
            screen.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
            const roi = screen.diameterRoi
            roi.setData(Qt.point(320, 240), Qt.point(240, 80), 0)
            roi.visible = true
            roi.testValidity()
            verify(roi.valid)
            return screen
        }

        function startRecording(screen) {
            const start = findNamed(screen, "startAnalysisButton")
            tryVerify(function() { return !start.disarmed }, 5000, "Start not armed")
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            verify(FMD.currentStudyFile !== null, "no recording file")
        }

        // The time of the series' first measured frame, or -1.
        function firstSampleTime(series) {
            for (let i = 0; i < series.datasize(); ++i)
                if (series.isValid(series.valueAtPosition(i)))
                    return series.timeFromFrame(i)
            return -1
        }

        // A next examination on the same screen, started while the screen
        // runs behind the grabber: the results of the frames before its
        // start come after it, at the time the recorder stood at (the end
        // of the examination before). Its series holds only its own frames'
        // results, from its start on.
        function nextExamination(screen, fps) {
            const before = screen.player.recordedTime()
            holdBusy()
            startRecording(screen)
            tryVerify(function() { return screen.player.recordedTime() > 1 }, 10000,
                      "the next examination got no frames: recorded " + screen.player.recordedTime() + " s")
            const series = screen.instantDiameterData
            tryVerify(function() { return firstSampleTime(series) >= 0 }, 5000, "no result of the next examination")
            const recorded = screen.player.recordedTime()
            verify(series.actual_length() <= recorded + 1.5 / fps,
                   "a result at " + series.actual_length() + " s in a recording of " + recorded
                   + " s (the examination before ended at " + before + " s)")
            const first = firstSampleTime(series)
            verify(first < 0.5, "the first result at " + first + " s")
            screen.discardRecording()
        }

        // A save during the recording stops it first; the save waits for
        // the results of its last frames.
        function test_saveDuringTheRecording() {
            const screen = openScreen()
            const fps = screen.player.videoFps
            startRecording(screen)
            tryVerify(function() { return screen.player.recordedTime() > 2 }, 30000,
                      "recorded " + screen.player.recordedTime() + " s")
            shot("fmd_grabber_running")
            holdBusy()
            screen.saveTimerFired()
            verify(!screen.dataCollecting)
            verify(!screen.player.recording)
            const stopped = screen.player.recordedTime()
            verify(stopped > 3, "stopped at " + stopped)
            reachesTheRecordingsEnd(savedDocument(screen).instantDiameter, stopped, fps)
            nextExamination(screen, fps)
        }

        // A pause keeps the results of the frames recorded before it; the
        // planned end, come while the screen runs behind, lets the recording
        // go on meanwhile, and the results of all its frames are kept and
        // saved.
        function test_pauseAndPlannedEnd() {
            const screen = openScreen()
            const fps = screen.player.videoFps
            startRecording(screen)
            const file = FMD.currentStudyFile
            tryVerify(function() { return screen.player.recordedTime() > 2 }, 30000,
                      "recorded " + screen.player.recordedTime() + " s")
            holdBusy()
            findNamed(screen, "stopAnalysisButton").clicked()
            verify(!screen.dataCollecting)
            const paused = screen.player.recordedTime()
            verify(paused > 3, "paused at " + paused)
            reachesTheRecordingsEnd(screen.instantDiameterData, paused, fps)

            startRecording(screen)
            verify(FMD.currentStudyFile === file, "a resumed recording in a new file")
            tryVerify(function() { return screen.player.recordedTime() > 9.5 }, 30000,
                      "recorded " + screen.player.recordedTime() + " s")
            holdBusy()
            tryVerify(function() { return !screen.dataCollecting }, 10000, "the examination did not end by itself")
            verify(!screen.player.recording)
            const recorded = screen.player.recordedTime()
            verify(recorded > 10.5, "the recording ended at " + recorded + " s")
            reachesTheRecordingsEnd(screen.instantDiameterData, recorded, fps)
            shot("fmd_grabber_ended")
            mouseClick(findNamed(screen, "saveDocumentButton"))
            reachesTheRecordingsEnd(savedDocument(screen).instantDiameter, recorded, fps)
            // The end at the planned total paused the live picture and left
            // the recorder at the total: after the save a next examination
            // starts and gets frames all the same.
            nextExamination(screen, fps)
            mainLoader.source = ""
        }
    }
}
