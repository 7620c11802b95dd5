import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"

// A stiffness acquisition from a frame grabber over the real plug-in object:
// the device plays a phantom clip as live frames; each Start records a new
// study file "data_<n>.mp4", and a Stop after more than the analysis time
// reviews the recording just made once the encoder has closed it, while a
// shorter one stays live and paused.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    function showDashboardScreen() { mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    TestCase {
        name: "GrabberWalk"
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

        function shot(screen, name) {
            const dir = fixture.shotsDir()
            if (dir === "")
                return
            let done = false
            screen.grabToImage(function(r) { r.saveToFile(dir + "/" + name + ".png"); done = true })
            tryVerify(function() { return done }, 5000)
        }

        function recordings(study, prefix) {
            return Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id
                                         + " AND name_prefix = '" + prefix + "' AND ext = 'mp4'"))
        }

        function test_grabber() {
            verify(fixture.clip("live.mp4", 50) !== "", "clip not written")
            const study = fixture.newStudy()
            CAR.currentStudy = study
            CAR.currentStudyFile = null
            mainLoader.setSource(CAR.getPluginAnalysisQMLFile(),
                                 { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "GRABBER",
                                   "grabberDevice": fixture.grabber("live.mp4") })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            verify(screen.isGrabberSource && screen.isOnlineSource)
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            verify(screen.player.isLiveSource)

            verify(screen.studioSetupPanel.setCalibrationLength(20))
            screen.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
            const roi = screen.diameterRoi
            roi.setData(Qt.point(320.3, 240.6), Qt.point(200, 100), 0)
            roi.visible = true
            roi.enabled = true
            roi.testValidity()
            screen.studyDuration = 1.5
            const start = findNamed(screen, "startButton")
            tryVerify(function() { return start.armed }, 5000, "Start not armed")

            // First recording: longer than the analysis time, reviewed from its file.
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            compare(CAR.currentStudyFile.namePrefix, "data_0")
            compare(CAR.currentStudyFile.ext, "mp4")
            const dot = findNamed(screen, "recCircle")
            verify(dot.visible, "no recording dot: " + dot + " " + screen.currentAnalysisMode + " " + dot.parent.visible)
            tryVerify(function() { return screen.instantDiameterData.actual_length() > 2.2 }, 30000,
                      "live diameter " + screen.instantDiameterData.actual_length())
            shot(screen, "grabber_running")
            // A screen that runs behind the grabber, as on a busy machine:
            // Stop comes while the results of the last second and a half of
            // frames, recorded and measured meanwhile, still wait for it.
            const busyUntil = Date.now() + 1500
            while (Date.now() < busyUntil) {}
            findNamed(screen, "stopButton").clicked()
            verify(!screen.dataCollecting)
            const recorded = screen.player.recordedTime()
            verify(recorded > 2.2, "recorded " + recorded)
            tryVerify(function() { return screen.isReviewMode() && screen.recordedVideoLoaded }, 10000)
            compare(String(screen.player.source), String(CAR.currentStudyFile.fileUrl()))
            tryVerify(function() { return screen.player.isVideoSource && screen.player.durationSeconds > 1.5 }, 20000,
                      "the recording was not opened: " + screen.player.durationSeconds)
            compare(recordings(study, "data_0"), 1)
            // Every frame recorded up to the stop was measured and kept.
            verify(Math.abs(screen.instantDiameterData.actual_length() - recorded) < 1.5 / screen.player.videoFps,
                   "results up to " + screen.instantDiameterData.actual_length() + " s of a recording of "
                   + recorded + " s")
            // The review opens at the recording's end, over what was just analysed.
            tryVerify(function() { return screen.player.realPosition > 1.5 }, 10000,
                      "the review is not at the recording's end: " + screen.player.realPosition)
            tryVerify(function() { return screen.hasValidData }, 5000, "no valid data in review at "
                      + screen.player.realPosition + " of " + screen.instantDiameterData.actual_length()
                      + " valid " + screen.instantDiameterData.countValidData(0, 100, true))
            shot(screen, "grabber_review")

            // Second recording, stopped before the analysis time: live and paused.
            screen.studyDuration = 100
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting && screen.isAnalysisMode() }, 5000)
            compare(CAR.currentStudyFile.namePrefix, "data_1")
            verify(!screen.recordedVideoLoaded)
            tryVerify(function() { return screen.player.isLiveSource }, 10000)
            tryVerify(function() { return screen.instantDiameterData.actual_length() > 0.5 }, 20000)
            mouseClick(findNamed(screen, "stopButton"))
            verify(screen.isAnalysisMode())
            verify(!screen.recordedVideoLoaded)
            verify(screen.player.isLiveSource)
            compare(recordings(study, "data_1"), 1)
            tryVerify(function() { return recordings(study, "data_0") + recordings(study, "data_1") === 2 }, 5000,
                      "recordings " + recordings(study, "data_0") + " + " + recordings(study, "data_1"))
            mainLoader.source = ""
        }
    }
}
