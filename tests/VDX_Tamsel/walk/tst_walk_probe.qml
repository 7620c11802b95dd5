import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"

// A stiffness acquisition from a live probe over the real plug-in object and
// the simulated Telemed scanner: the screen's media panel sits in the probe
// panel, the calibration line follows the probe's depth and pixels per mm,
// an IMT on a frozen frame is stored with the frame as acquired,
// Start records "data_0.mp4" through the panel while frames reach the
// plug-in at the probe's rate, and Stop, on a screen running behind the
// probe, records and measures the frames still waiting before it reviews the
// recording in the file player.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    function showDashboardScreen() { mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    TestCase {
        name: "ProbeWalk"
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

        function test_probe() {
            fixture.simulatedProbes(true)
            const study = fixture.newStudy()
            CAR.currentStudy = study
            CAR.currentStudyFile = null
            mainLoader.setSource(CAR.getPluginAnalysisQMLFile(),
                                 { "mainWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "PROBE",
                                   "grabberDevice": "TELEMED" })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            const panel = screen.probePanel
            verify(panel !== null && panel !== undefined, "no probe panel")
            verify(screen.isProbePlayerActive())
            verify(panel.visible)
            compare(screen.mediaPanel, panel.mediaPanel)
            verify(screen.diameterRoi !== null && screen.diameterCalibrationLine !== null)
            // One measuring layer, over the probe's picture, registered in the
            // probe's media panel.
            verify(panel.areaLoader.item !== null, "no measuring layer over the probe's picture")
            compare(String(screen.player.videoAreaLoader.source), "", "a second measuring layer")
            compare(panel.mediaPanel.aROI_rectangleVP, screen.diameterRoi)
            // The simulated probe has no built-in preset: the offer is declined.
            const offer = findChild(panel, "defaultPresetNotPresent")
            if (offer)
                tryVerify(function() { return offer.visible }, 5000)
            if (offer)
                offer.close()

            panel.startProbe()
            tryVerify(function() { return panel.isScan && panel.videoResolutionWidth > 0 }, 10000)
            tryVerify(function() { return panel.videoFps > 0 }, 10000, "the probe's rate is not known")
            compare(CAR.fps, panel.videoFps)
            // The diameter line is the probe's: its pixels per mm, the longest
            // length that fits the depth, at the picture's right edge.
            tryVerify(function() { return panel.depthValue > 0 && panel.calibrationValue > 0 }, 10000)
            const line = screen.diameterCalibrationLine
            tryVerify(function() { return Math.abs(line.value - panel.calibrationValue) < 1e-6 }, 5000,
                      "line " + line.value + " probe " + panel.calibrationValue)
            const length = screen.probeCalibrationLength(panel.depthValue)
            verify(length > 0 && length <= panel.depthValue, length + " for depth " + panel.depthValue)

            const w = panel.videoResolutionWidth
            const h = panel.videoResolutionHeight
            const roi = screen.diameterRoi

            // IMT on a frozen frame before anything was recorded: the study
            // has no row yet. The frame is stored in the study's own folder,
            // as acquired: the panel shows it with the wall marks drawn in,
            // the stored picture has none.
            const selector = findNamed(screen, "modeSelectorCenter")
            selector.targetIndex = -1
            selector.targetIndex = screen.imtMode
            compare(screen.currentAnalysisMode, screen.imtMode)
            roi.setData(Qt.point(w / 2, h * 0.4), Qt.point(w / 4, h * 0.34), 0)
            roi.visible = true
            roi.enabled = true
            roi.testValidity()
            tryVerify(function() { return screen.imtMax > 0 && screen.imtMax < 1e30 }, 20000,
                      "no IMT on the live frames: " + screen.imtMax)
            panel.stopProbe()
            tryVerify(function() { return !panel.isScan }, 5000)
            verify(study.id <= 0, "the study already has a row")
            const save = findNamed(screen, "saveDocumentButton")
            tryVerify(function() { return save.armed }, 5000, "Save not armed on the frozen frame")
            shot(screen, "probe_imt_frozen")
            mouseClick(save)
            tryVerify(function() { return screen.dataSaved }, 20000, "IMT not saved: " + screen.saveError)
            const grab = screen.lastdocsaved.getFile(0)
            compare(grab.namePrefix, "grab1")
            verify(study.id > 0)
            compare(fixture.colouredPixels(study.filePath(grab.id), Qt.rect(w * 3 / 8, h * 0.23, w / 4, h * 0.34), 60), 0,
                    "the stored frame is missing or carries the marks")
            selector.targetIndex = screen.stiffnessMode
            compare(screen.currentAnalysisMode, screen.stiffnessMode)
            panel.startProbe()
            tryVerify(function() { return panel.isScan }, 10000)

            roi.setData(Qt.point(w / 2, h / 2), Qt.point(w / 4, h / 4), 0)
            roi.visible = true
            roi.enabled = true
            roi.testValidity()
            screen.studyDuration = 1.5
            const start = findNamed(screen, "startButton")
            tryVerify(function() { return start.armed }, 5000, "Start not armed")

            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            // The document's picture: the probe's image at Start, cut to the
            // ROI's box enlarged by a fifth.
            const picture = fixture.pictureSize(screen.player.getStoredImage())
            verify(Math.abs(picture.width - w * 0.3) < 1 && Math.abs(picture.height - h * 0.3) < 1,
                   "the acquisition's picture is " + picture.width + " x " + picture.height)
            const file = CAR.currentStudyFile
            compare(file.namePrefix, "data_0")
            compare(file.ext, "mp4")
            compare(file.calLineValue, panel.calibrationValue)
            compare(file.calLineLength, length)
            verify(panel.recording)
            compare(screen.instantDiameterData.fps, panel.videoFps)
            compare(screen.diameterRectsBuffer.fps, panel.videoFps)
            // Each frame the plug-in analyses comes back as a sample.
            tryVerify(function() { return screen.instantDiameterData.actual_length() > 2.5 }, 30000,
                      "live samples " + screen.instantDiameterData.actual_length())
            shot(screen, "probe_running")

            // A screen that runs behind the probe, as on a busy machine: Stop
            // comes while the frames of the last second and a half wait for
            // it. They are recorded and measured before the recording ends.
            const before = panel.mediaController.recordedTime()
            const busyUntil = Date.now() + 1500
            while (Date.now() < busyUntil) {}
            findNamed(screen, "stopButton").clicked()
            verify(!screen.dataCollecting)
            verify(!panel.isScan)
            verify(!panel.recording)
            const recorded = panel.mediaController.recordedTime()
            verify(recorded - before > 1, "the recording ends at " + recorded + " s, before the stop: "
                   + before + " s before the busy stretch")
            tryVerify(function() { return screen.isReviewMode() && screen.recordedVideoLoaded }, 10000)
            // Every frame recorded up to the stop was measured and kept.
            verify(Math.abs(screen.instantDiameterData.actual_length() - recorded) < 1.5 / panel.videoFps,
                   "results up to " + screen.instantDiameterData.actual_length() + " s of a recording of "
                   + recorded + " s")
            verify(!panel.visible)
            // The layer moved over the file player's picture.
            compare(String(panel.areaLoader.source), "", "the probe's layer stayed")
            verify(screen.player.videoAreaLoader.item !== null, "no measuring layer over the recording")
            compare(screen.mediaPanel.aROI_rectangleVP, screen.diameterRoi)
            compare(String(screen.player.source), String(file.fileUrl()))
            // The recording holds the probe's frames: the file player opens it
            // as a video and shows a frame of the probe's size.
            tryVerify(function() { return screen.player.isVideoSource
                                          && screen.player.videoResolution === Qt.size(w, h) }, 20000,
                      "the recording was not opened: " + screen.player.isVideoSource + " "
                      + screen.player.videoResolution)
            verify(fixture.readText(String(file.fileUrl()).replace("file://", "")).length > 10000)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id
                                          + " AND name_prefix = 'data_0' AND ext = 'mp4'")), 1)
            shot(screen, "probe_review")
            mainLoader.source = ""
        }
    }
}
