import QtQuick
import QtTest
import VDXCommon
import VDX_Orlin
import "../../../VDX_Sandbox/qml"

// A live FMD examination from a probe over the real plug-in object, the
// library's probe panel and the simulated Telemed scanner: the panel sits in
// the media panel's place with the measuring layer in its picture, the
// calibration line follows the probe's depth, Start records "data.mp4"
// through the panel while frames reach the plug-in at the probe's rate, a
// pause and the planned end on a screen running behind the probe record and
// measure the frames still waiting, the planned end freezes the probe and
// closes the file (read back by ffprobe), and the document is saved with
// every frame's measurement and read back.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    function showDashboardScreen() { mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    TestCase {
        name: "FmdProbeWalk"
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

        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent)
                if (p === ancestor)
                    return true
            return false
        }

        function shot(name) {
            const dir = fixture.shotsDir()
            if (dir !== "")
                verify(fixture.grabWindow(host, dir + "/" + name + ".png"), "no picture of " + name)
        }

        // The screen held up for a second and a half, as on a busy machine.
        function holdBusy() {
            const busyUntil = Date.now() + 1500
            while (Date.now() < busyUntil) {}
        }

        // Every frame recorded up to `recorded` s was measured and kept.
        function reachesTheRecordingsEnd(series, recorded, fps) {
            tryVerify(function() { return Math.abs(series.actual_length() - recorded) < 1.5 / fps }, 5000,
                      "results up to " + series.actual_length() + " s of a recording of " + recorded + " s")
        }

        function cleanup() {
            mainLoader.source = ""
            fixture.simulatedProbes(false)
        }

        function test_probeExamination() {
            fixture.simulatedProbes(true)
            const study = fixture.newStudy()
            FMD.currentStudy = study
            FMD.currentStudyFile = null
            mainLoader.setSource(FMD.getPluginAnalysisQMLFile(),
                                 { "hostWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "PROBE",
                                   "grabberDevice": "TELEMED" })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            // The screen starts (kind, default durations) once it is shown.
            tryCompare(screen, "currentAnalysisMode", screen.fmdMode, 5000)
            tryVerify(function() { return screen.probePanel !== null && screen.diameterCalibrationLine !== null }, 5000)
            const panel = screen.probePanel
            verify(panel.bInitialized)
            verify(panel.isTelemed, "the study's probe was not opened")
            verify(panel.plugin === FMD)
            verify(panel.visible)
            verify(!findNamed(screen, "mediaPanel1").visible)
            verify(screen.mediaPanel === panel.mediaPanel)
            tryVerify(function() { return panel.mediaPanel.aWorkAreaVP !== null }, 5000)
            verify(isInside(panel.mediaPanel.aWorkAreaVP, panel), "the measuring layer lies in the probe's picture")
            compare(String(screen.player.videoAreaLoader.source), "", "a second measuring layer")
            // The simulated probe has no built-in preset: the offer is declined.
            const offer = findChild(panel, "defaultPresetNotPresent")
            if (offer) {
                tryVerify(function() { return offer.visible }, 5000)
                offer.close()
            }

            panel.startProbe()
            tryVerify(function() { return panel.isScan && panel.videoResolutionWidth > 0 }, 10000)
            tryVerify(function() { return panel.videoFps > 0 }, 10000, "the probe's rate is not known")
            compare(screen.player.videoFps, panel.videoFps)
            tryVerify(function() { return panel.depthValue > 0 && panel.calibrationValue > 0 }, 10000)
            const line = screen.diameterCalibrationLine
            tryVerify(function() { return Math.abs(line.value - panel.calibrationValue) < 1e-6 }, 5000,
                      "line " + line.value + " probe " + panel.calibrationValue)
            fuzzyCompare(line.getBegin().x, panel.videoResolutionWidth - 10, 1e-6)

            // The shortest examination the plug-in allows: 5 s rest, no
            // ischemia, 5 s after.
            screen.intervalHolder.values = [5, 0, 5]
            compare(panel.mediaController.durationSeconds, 10, "the recording lasts the phases")
            const w = panel.videoResolutionWidth
            const h = panel.videoResolutionHeight
            const roi = screen.diameterRoi
            // Across both walls of the simulated vessel.
            roi.setData(Qt.point(w / 2, 0.4 * h), Qt.point(w / 4, 0.35 * h), 0)
            roi.visible = true
            roi.testValidity()
            verify(roi.valid)
            const start = findNamed(screen, "startAnalysisButton")
            tryVerify(function() { return !start.disarmed }, 5000, "Start not armed")
            shot("fmd_probe_setup")

            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            const file = FMD.currentStudyFile
            verify(file !== null, "no recording file")
            compare(file.ext, "mp4")
            verify(String(file.fileUrl()).endsWith(".mp4"), String(file.fileUrl()))
            compare(String(panel.outputFile), String(file.fileUrl()))
            verify(panel.recording)
            compare(screen.instantDiameterData.fps, panel.videoFps, "the series run at the probe's rate")
            tryVerify(function() { return screen.instantDiameterData.datasize() > 10 }, 30000,
                      "live samples " + screen.instantDiameterData.datasize())
            shot("fmd_probe_running")

            // A screen that runs behind the probe, as on a busy machine: the
            // pause comes while the frames of the last second and a half wait
            // for it. They are recorded and measured before the probe stops.
            const before = panel.mediaController.recordedTime()
            holdBusy()
            findNamed(screen, "stopAnalysisButton").clicked()
            verify(!screen.dataCollecting)
            verify(!panel.isScan)
            const paused = panel.mediaController.recordedTime()
            verify(paused - before > 1, "the recording pauses at " + paused + " s, before the pause: "
                   + before + " s before the busy stretch")
            reachesTheRecordingsEnd(screen.instantDiameterData, paused, panel.videoFps)

            // Resumed, the recording goes on in the same file.
            panel.startProbe()
            tryVerify(function() { return panel.isScan }, 5000)
            tryVerify(function() { return !start.disarmed }, 5000, "no resume after the pause")
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            verify(FMD.currentStudyFile === file, "a resumed recording in a new file")

            // The planned end, come while the screen runs behind, freezes the
            // probe and closes its recording.
            tryVerify(function() { return panel.mediaController.recordedTime() > 9.4 }, 30000,
                      "recorded " + panel.mediaController.recordedTime())
            holdBusy()
            tryVerify(function() { return !screen.dataCollecting }, 40000, "the examination did not end by itself")
            verify(!panel.isScan)
            verify(!panel.recording)
            const recorded = panel.mediaController.recordedTime()
            verify(recorded >= 10, "recorded " + recorded)
            reachesTheRecordingsEnd(screen.instantDiameterData, recorded, panel.videoFps)
            panel.startProbe()
            tryVerify(function() { return panel.isScan }, 5000)
            verify(start.disarmed, "Start armed again before the examination is saved")
            panel.stopProbe()
            const path = String(file.fileUrl()).replace("file://", "")
            let stream = ({})
            tryVerify(function() { stream = fixture.videoStream(path); return stream.width !== undefined }, 20000,
                      "ffprobe found no video in " + path)
            compare(stream.codec_name, "h264")
            compare(stream.width, w)
            compare(stream.height, h)
            const frames = Number(stream.nb_read_frames)
            // At least a second of it, and never more than the planned 10 s.
            verify(frames >= panel.videoFps && frames <= 11 * panel.videoFps,
                   frames + " frames for 10 s at " + panel.videoFps + " fps")
            // Frames a busy machine could not keep are told on the picture
            // and kept with the study.
            const lost = panel.mediaController.lostFrames
            compare(findNamed(panel, "lostFramesMessage").visible, lost > 0, "lost " + lost)
            if (lost > 0)
                verify(String(FMD.currentStudy.notes).indexOf(lost + " frame") >= 0, "notes: " + FMD.currentStudy.notes)

            const save = findNamed(screen, "saveDocumentButton")
            mouseClick(save)
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            const doc = screen.lastdocsaved
            verify(doc.id > 0)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id
                                          + " AND ext = 'mp4'")), 1)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + study.id
                                          + " AND document_type = 'FMD'")), 1)
            const stored = fixture.document("FMD", doc.id)
            verify(stored !== null, "document " + doc.id + " not read back")
            compare(stored.baselineDuration, 5)
            compare(stored.ischemiaDuration, 0)
            compare(stored.vasodilationDuration, 5)
            fuzzyCompare(stored.calibrationValue, panel.calibrationValue, 1e-6)
            verify(stored.instantDiameter.datasize() > 2)
            reachesTheRecordingsEnd(stored.instantDiameter, recorded, panel.videoFps)
            shot("fmd_probe_saved")
            // Saved, the next examination can start on the scanning probe.
            panel.startProbe()
            tryVerify(function() { return !start.disarmed }, 5000, "no new examination after the save")
            mainLoader.source = ""
        }
    }
}
