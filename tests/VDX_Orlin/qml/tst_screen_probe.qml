import QtQuick
import QtTest
import VDXCommon
import VDX_Orlin
import "../../VDX_Common/qml"
import "doubles"

// The FMD analysis screen with a live probe as its source, over a stand-in of
// the probe panel and the scripted plug-in object: the panel in the media
// panel's place with the measuring layer inside it, a recording into one study
// file at the probe's frame rate, pause, resume, automatic end and discard, the
// calibration line that follows the probe's depth, and a frozen probe's frame
// processed again.
TestHost {
    id: host
    width: 1600
    height: 1000

    Loader { id: loader; anchors.fill: parent }

    Component { id: studyDouble; StudyDouble {} }

    TestCase {
        name: "FmdAnalysisProbe"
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

        function open(sourceFile) {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            FMD.stop()
            FMD.currentStudy = null
            FMD.currentStudyFile = null
            loader.source = ""
            const resets = FMD.resets
            loader.setSource("qrc:/VDX_Orlin/qml/FMD_Analysis.qml",
                             { "processingMode": "ANALYSIS_MODE", "sourceOrigin": "PROBE", "grabberDevice": "TELEMED",
                               "probeSourceUrl": Qt.resolvedUrl("doubles/" + (sourceFile || "ProbeSourceDouble.qml")) })
            tryCompare(loader, "status", Loader.Ready, 10000)
            const screen = loader.item
            tryVerify(function() { return FMD.resets === resets + 1 }, 5000)
            tryVerify(function() { return screen.probePanel !== null && screen.diameterCalibrationLine !== null }, 5000)
            return screen
        }

        function cleanup() {
            loader.source = ""
            FMD.currentStudy = null
            FMD.currentStudyFile = null
        }

        function test_panelInTheMediaPanelsPlace() {
            const screen = open()
            const probe = screen.probePanel
            compare(probe.initializeCalls, 1)
            compare(probe.initializedWith, "TELEMED", "the study's probe is opened")
            verify(probe.plugin === FMD)
            verify(!findNamed(screen, "mediaPanel1").visible)
            verify(screen.mediaPanel === probe.mediaPanel)
            const layer = probe.mediaPanel.aWorkAreaVP
            verify(layer !== null && isInside(layer, probe), "the measuring layer lies in the probe's picture")
            compare(layer.width, 640)
            verify(probe.mediaPanel.aROI_rectangleVP_doppler === screen.dopplerRoi)
            compare(String(screen.player.videoAreaLoader.source), "", "no second measuring layer")
            compare(probe.mediaController.durationSeconds, screen.intervalHolder.total)
            screen.intervalHolder.updateValueFromPro(0, "90")
            compare(probe.mediaController.durationSeconds, screen.intervalHolder.total, "the recording lasts the phases")
            compare(screen.player.videoFps, 40)
            compare(screen.instantDiameterData.fps, 40, "the series run at the probe's rate")
            const groups = screen.focusGroups
            const scan = findNamed(probe, "probeScanButton")
            verify(groups.indexOf(scan) >= 0)
            verify(groups.indexOf(scan) < groups.indexOf(screen.player.focusGroups[0]), "the panel's groups before the player's")
        }

        function test_recording() {
            const screen = open()
            const probe = screen.probePanel
            const study = studyDouble.createObject(host)
            FMD.currentStudy = study
            screen.intervalHolder.values = [20, 10, 20]
            probe.videoFps = 25
            screen.startAnalysis()
            compare(study.saves, 1)
            compare(probe.mediaController.initializations, 1)
            compare(study.files.length, 1)
            compare(study.files[0].name, "data.mp4")
            compare(study.files[0].ext, "mp4")
            verify(FMD.currentStudyFile === study.files[0])
            compare(String(probe.outputFile), "file:///tmp/data.mp4_0.mp4")
            verify(probe.recording)
            compare(screen.instantDiameterData.fps, 25)
            compare(screen.zeroLines.fps, 25)
            compare(screen.pwVelocityBuffer.fps, 1, "the pulsed-wave buffers keep their own rate")
            compare(probe.storedImages, 1, "the document's picture is the probe's frame")

            // Results count only while the panel records.
            FMD.emitDiameter(0.04, 4.0, 4.0)
            compare(screen.instantDiameterData.datasize(), 2)
            probe.recording = false
            FMD.emitDiameter(0.08, 4.1, 4.0)
            compare(screen.instantDiameterData.datasize(), 2)
            probe.recording = true

            // A repeated Doppler frame is recorded once.
            screen.dopplerEnabled = true
            FMD.emitDoppler(0.08, 20, -5, [1, 2])
            FMD.emitDoppler(0.08, 20, -5, [1, 2])
            compare(screen.pwVelocityBuffer.datasize(), 2)

            // Pause freezes the probe only; a start resumes into the same file.
            screen.pauseAnalysis()
            compare(probe.stops, 1)
            verify(!probe.isScan)
            verify(probe.recording, "the panel stays in its recording state")
            verify(findNamed(screen, "startAnalysisButton").disarmed, "no start on a frozen probe")
            screen.refreshPausedFrame()
            compare(probe.refreshes, 1, "a frozen frame is processed again")
            probe.isScan = true
            screen.startAnalysis()
            compare(study.files.length, 1)
            compare(probe.mediaController.initializations, 1)

            // The planned end freezes the probe and ends its recording.
            probe.mediaController.realPosition = 50
            compare(screen.recordingPosition(), 50)
            screen.beforeLiveDiameterStored(50)
            verify(!screen.dataCollecting)
            compare(probe.stops, 2)
            compare(probe.mediaController.recordingStops, 1)
            compare(probe.mediaController.realPosition, 0)
            compare(screen.recordingPosition(), 50, "the recorded length outlives the recorder")
            compare(screen.topBar.recordedPosition, 50, "Start stays off after the planned end")

            // Discarding removes the unsaved recording.
            screen.discardRecording()
            compare(study.removed.length, 1)
            verify(study.removed[0] === study.files[0])
            verify(screen.dataVoid && screen.dataSaved)

            // After that a start opens a new file.
            probe.isScan = true
            screen.startAnalysis()
            compare(study.files.length, 2)
            compare(probe.mediaController.initializations, 2)
            // Saving ends the recording first (the stand-in study has no
            // documents: the save itself is refused, the results stay).
            FMD.currentStudy = null
            const stops = probe.mediaController.recordingStops
            screen.saveTimerFired()
            compare(probe.mediaController.recordingStops, stops + 1)
            verify(!probe.isScan)
            verify(!screen.dataCollecting)
            verify(screen.viewSetupPanel)
        }

        // The B-mode line follows the probe: the largest listed length that
        // the depth holds, along the right edge, from where the imaged depth
        // starts above the Doppler strip.
        function test_calibrationFromDepth_data() {
            return [
                { tag: "37 mm", depth: 37, factor: 10, pw: 0, length: 35, y0: 55 },
                { tag: "40 mm", depth: 40, factor: 10, pw: 0, length: 40, y0: 40 },
                { tag: "4 mm", depth: 4, factor: 10, pw: 0, length: 0, y0: 0 },
                { tag: "Doppler strip", depth: 30, factor: 8, pw: 128, length: 30, y0: 56 },
            ]
        }
        function test_calibrationFromDepth(data) {
            const screen = open()
            const probe = screen.probePanel
            const line = screen.diameterCalibrationLine
            probe.pwGraphHeight = data.pw
            probe.calibrationValue = data.factor
            probe.depthValue = data.depth
            compare(line.value, 0, "the line waits 50 ms")
            if (data.length === 0) {
                wait(150)
                compare(line.value, 0, "no listed length fits: the probe stays uncalibrated")
                return
            }
            tryVerify(function() { return line.value > 0 }, 2000)
            compare(line.value, data.factor)
            fuzzyCompare(line.getBegin().x, 630, 1e-6)
            fuzzyCompare(line.getEnd().x, 630, 1e-6)
            fuzzyCompare(line.getBegin().y, data.y0, 1e-6)
            fuzzyCompare(line.getEnd().y, data.y0 + data.length * data.factor, 1e-6)
            compare(screen.studioSetupPanel.diameterCalibrationIndex, data.length / 5 - 1)
        }

        // A real panel opens its probe and applies its preset while it is
        // made, before the screen holds it: that depth still places the line
        // once the probe scans.
        function test_depthBeforeTheScreen() {
            const screen = open("ProbeSourceOpenedDouble.qml")
            const probe = screen.probePanel
            const line = screen.diameterCalibrationLine
            compare(probe.depthValue, 30)
            verify(probe.resetCalibrationLine)
            compare(line.value, 0)
            probe.isScan = true
            compare(line.value, 10)
            fuzzyCompare(line.getEnd().y - line.getBegin().y, 300, 1e-6)
        }

        function test_depthWhileFrozen() {
            const screen = open()
            const probe = screen.probePanel
            const line = screen.diameterCalibrationLine
            probe.calibrationValue = 10
            probe.isScan = false
            probe.depthValue = 30
            wait(120)
            compare(line.value, 0, "a frozen probe keeps its line")
            verify(probe.resetCalibrationLine)
            probe.isScan = true
            compare(line.value, 10, "scanning again applies the depth at once")
            verify(!probe.resetCalibrationLine)
            fuzzyCompare(line.getEnd().y - line.getBegin().y, 300, 1e-6)

            // The image getting a new size places the line again.
            probe.calibrationValue = 5
            probe.videoResolutionWidth = 800
            tryVerify(function() { return line.value === 5 }, 2000)
            fuzzyCompare(line.getBegin().x, 790, 1e-6)
        }
    }
}
