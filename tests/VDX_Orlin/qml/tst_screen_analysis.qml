import QtQuick
import QtTest
import Velan
import VDXCommon
import VDX_Orlin
import "../../VDX_Common/qml"
import "doubles"
import "../../VDX_Common/qmlsupport/setuptooltips.js" as Tips

// The FMD analysis screen over the scripted plug-in object: the start in the
// FMD kind and the kind switch, the intake of result maps, the pulsed-wave
// buffers on a seek, the phase sounds and the automatic end of a live
// recording, the set-up steps, the timeline totals, a save without a study,
// and the plug-in reset when the screen goes. The player has no source
// here; the walk plays a real video.
TestHost {
    id: host
    width: 1600
    height: 1000

    property int leaveCount: 0
    property bool lastResultSent: false
    function showDashboardScreen() { leaveCount += 1 }

    Loader { id: loader; anchors.fill: parent }

    Component { id: studyDouble; StudyDouble {} }

    // An FMD document as far as the screen's save fills it; it keeps how
    // many diameters the series held when given, as the real one copies it.
    Component {
        id: documentDouble
        QtObject {
            signal documentSaved(var doc)
            signal documentSaveFailed(var doc)
            property int id: 11
            // Whether the clip's last result had come when the document was filled.
            property bool holdsLastResult: false
            property var instantDiameter: null
            onInstantDiameterChanged: holdsLastResult = host.lastResultSent
            property var meanDiameter; property var shearPositive; property var shearNegative
            property var velocityPositive; property var velocityNegative; property var velocityMax
            property var velocityMin; property var velocityEd; property var zeroLines; property var updateLines
            property bool dopplerEnabled; property int systolicPressure; property int diastolicPressure
            property var picture; property var roisDiameter; property var pointsDiameter; property var roisDoppler
            property var pointsDoppler; property var posPeakPointsDoppler; property var negPeakPointsDoppler
            property var edPeakPointsDoppler; property var calibrationLines; property var dopplerX_CalibrationLines
            property var dopplerY_CalibrationLines; property real calibrationValue; property var calibrationValueDopplerX
            property var calibrationValueDopplerY; property var pwVelBuffer; property real pwVelStartTime
            property real pwVelEndTime; property real baselineDuration; property real ischemiaDuration
            property real vasodilationDuration; property real originalBaselineDuration
            property real originalIschemiaDuration; property real originalVasodilationDuration
            function computeAlerts() {}
            function computeImplicitValues() {}
            function computeResults() {}
            function nullValue() { return -1e308 }
        }
    }

    TestCase {
        name: "FmdAnalysisScreen"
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

        function open(origin) {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            FMD.stop()
            loader.source = ""
            const resets = FMD.resets
            loader.setSource("qrc:/VDX_Orlin/qml/FMD_Analysis.qml",
                             { "processingMode": "ANALYSIS_MODE", "sourceOrigin": origin, "sourceType": "Video file" })
            tryCompare(loader, "status", Loader.Ready, 10000)
            const screen = loader.item
            tryVerify(function() { return FMD.resets === resets + 1 }, 5000, "the screen did not reset the plug-in")
            return screen
        }

        function cleanup() { loader.source = "" }

        // What the plug-in's trackers hold of the study goes with the screen.
        function test_leavingResetsThePlugin() {
            open("VIDEOFILE")
            const resets = FMD.resets
            loader.source = ""
            compare(FMD.resets, resets + 1)
        }

        function test_startsInFmdKind() {
            const screen = open("VIDEOFILE")
            compare(screen.currentAnalysisMode, screen.fmdMode)
            compare(screen.getDocumentType(), "FMD")
            compare(screen.intervalHolder.values, [60, 300, 240])
            verify(!screen.enableAcusticAlert, "no sound for a video file")
            screen.setVasodilatioAnalysis()
            compare(screen.getDocumentType(), "Vasodilation")
            compare(screen.intervalHolder.values, [60, 0, 240])
            screen.intervalHolder.updateValueFromPro(2, "200")
            screen.setFmdAnalysis()
            compare(screen.intervalHolder.values, [60, 300, 200], "the ischemia comes back")
            verify(screen.viewSetupPanel)
        }

        function test_intake() {
            const screen = open("VIDEOFILE")
            const n = screen.instantDiameterData.nullValue()
            // Not recorded: the display series moves, the recorded ones do not.
            FMD.emitDiameter(0.5, 4.2, 4.1)
            compare(screen.instantDiameter, 4.2)
            compare(screen.meanDiameter, 4.1)
            compare(screen.instantDiameterData.datasize(), 0)
            verify(screen.instantDiameterVizData.datasize() > 0)
            verify(screen.dataVoid)

            screen.dataCollecting = true
            const fps = screen.instantDiameterData.fps
            FMD.emitDiameter(0, 4.0, 0)
            FMD.emitDiameter(1 / fps, n, 0)
            FMD.emitDiameter(2 / fps, 4.2, 0)
            compare(screen.instantDiameterData.datasize(), 3)
            compare(screen.instantDiameterData.valueAtPosition(1), n, "a frame without diameter is stored as missing")
            fuzzyCompare(screen.meanDiameterData.valueAtPosition(2), 4.1, 1e-6)
            compare(screen.instantDiameterVizData.datasize(), 3, "the display series is the recorded one")
            fuzzyCompare(screen.instantDiameterVizData.valueAtPosition(2), 4.2, 1e-6)
            verify(!screen.dataVoid && !screen.dataSaved)
            compare(screen.diameterPoints.listSize(), 3)

            // Doppler: recorded only with Doppler on, once per video frame.
            FMD.emitDoppler(2 / fps, 20, -5, [1, 2])
            compare(screen.velocityPosData.datasize(), 0, "Doppler off: nothing recorded")
            compare(screen.velocityPos, 20, "the latest values follow every map")
            screen.dopplerEnabled = true
            compare(FMD.enableDoppler, true)
            FMD.emitDoppler(2 / fps, 20, -5, [1, 2])
            FMD.emitDoppler(2 / fps, 20, -5, [1, 2])
            compare(screen.pwVelocityBuffer.datasize(), 2, "a repeated timestamp is recorded once")
            compare(screen.pwVelocityExtraBuffer.datasize(), 1)
            fuzzyCompare(screen.shearPosData.valueAtPosition(2), 40 * 20 / 4.1, 1e-4)
            fuzzyCompare(screen.shearNegData.valueAtPosition(2), 40 * -5 / 4.1, 1e-4)
            compare(screen.pwVelocityStartTime, 2 / fps)
            compare(screen.zeroLines.listSize(), 3)

            // A mean diameter of exactly 0 gives no shear.
            screen.meanDiameter = 0
            FMD.emitDoppler(3 / fps, 20, -5, [])
            compare(screen.shearPos, n)

            // A seek empties the pulsed-wave buffers only.
            const restarts = FMD.pwRestarts
            screen.player.seeked(1.0)
            compare(screen.pwVelocityBuffer.datasize(), 0)
            compare(screen.pwVelocityStartTime, -1)
            compare(screen.pwVelocityEndTime, -1)
            compare(FMD.pwRestarts, restarts + 1)
            compare(screen.instantDiameterData.datasize(), 3)

            screen.refreshDisplay()
            compare(screen.diameterDisplay, "4.20")
            compare(screen.srPosDisplay, "-.--")
        }

        function test_phaseSoundsAndAutomaticEnd() {
            const screen = open("GRABBER")
            verify(screen.enableAcusticAlert, "the sound starts on for a live source")
            const h = screen.intervalHolder
            h.values = [20, 10, 20]
            compare(screen.alertTime1, 18)
            compare(screen.alertTime2, 28)
            screen.dataCollecting = true
            const sound = screen.alertSound
            const plays = sound.plays
            let t = 0
            for (let k = 0; t < 50; ++k) {
                t = k / 30
                screen.beforeLiveDiameterStored(t)
            }
            compare(sound.plays - plays, 3, "two phase changes and the end")
            verify(!screen.dataCollecting, "the recording ends at the planned total")
            verify(screen.viewSetupPanel)

            // The vasodilation kind has no ischemia sound.
            screen.setVasodilatioAnalysis()
            h.values = [20, 0, 20]
            screen.dataCollecting = true
            screen.lastDiameterFrameProcessed = -10
            const before = sound.plays
            for (let s = 0; s <= 30; s += 0.5)
                screen.beforeLiveDiameterStored(s)
            compare(sound.plays - before, 1)

            // Switched off: silent, the recording still ends.
            screen.enableAcusticAlert = false
            screen.dataCollecting = true
            screen.lastDiameterFrameProcessed = -10
            const silent = sound.plays
            for (let u = 0; u <= 41; u += 0.5)
                screen.beforeLiveDiameterStored(u)
            compare(sound.plays, silent)
            verify(!screen.dataCollecting)
        }

        function test_setupSteps() {
            const screen = open("VIDEOFILE")
            const panel = screen.studioSetupPanel
            tryVerify(function() { return screen.dopplerYCalibrationLine !== null }, 5000)
            compare(screen.diameterCalibrationLine.logicalLength, 30)
            compare(screen.dopplerXCalibrationLine.logicalLength, 4)
            compare(screen.dopplerYCalibrationLine.logicalLength, 100)
            compare(panel.idxItem, 0)
            compare(panel.title, "Timeline setup")
            panel.goNext(0)
            tryCompare(panel, "idxItem", 2)
            compare(panel.title, "B-Mode setup")
            panel.goBack(2)
            tryCompare(panel, "idxItem", 0)
            panel.dopplerCalibrationChanged = true
            panel.goNext(0)
            tryCompare(panel, "idxItem", 1)
            const text = findNamed(panel, "calibrationWarningText")
            compare(text.text, "Doppler calibration values in the DICOM file vary between frames. Calibration from the first frame is being used.")
            panel.goNext(1)
            tryCompare(panel, "idxItem", 2)
            panel.goNext(2)
            tryCompare(panel, "idxItem", 3)
            panel.goNext(4)
            compare(panel.idxItem, 3, "no step after the last one")
            verify(!findNamed(screen, "buttonN").parent.visible, "Next is hidden on the last step")
            panel.goBack(0)
            compare(panel.idxItem, 3)

            verify(panel.setDiameterCalibrationLength(20))
            compare(panel.diameterCalibrationIndex, 3)
            verify(!panel.setDiameterCalibrationLength(12))
            compare(panel.diameterCalibrationIndex, 3)
            verify(panel.setDopplerCalibrationY(300))
            compare(panel.dopplerCalibrationYIndex, 13)
            compare(screen.diameterCalibrationLine.logicalLength, 20)
        }

        // Every button of each set-up step names itself when the pointer
        // rests on it, as the help and the manual name them: the sections'
        // own hover must not take the pointer from their buttons.
        function test_everyButtonShowsItsTooltip() {
            const screen = open("VIDEOFILE")
            const panel = screen.studioSetupPanel
            tryVerify(function() { return screen.dopplerYCalibrationLine !== null }, 5000)
            // The Doppler page's buttons work only with the Doppler analysis on.
            screen.dopplerEnabled = true
            const seen = []
            for (const step of screen.bloodPressureBlockVisible ? [0, 2, 3, 4] : [0, 2, 3]) {
                if (panel.idxItem !== step)
                    panel.goNext(panel.idxItem)
                tryCompare(panel, "idxItem", step)
                tryCompare(findNamed(panel, "rootStack"), "busy", false)
                const buttons = Tips.buttons(panel)
                verify(buttons.length >= 2, "step " + step + ": only " + buttons.length + " buttons found")
                for (const b of buttons) {
                    mouseMove(b, b.width / 2, b.height / 2)
                    tryVerify(function() { return Tips.shownTip(b) !== null }, 3000,
                              "step " + step + ": no tooltip over \"" + Tips.tipOf(b) + "\"")
                    compare(Tips.shownTip(b).text, Tips.tipOf(b))
                    seen.push(Tips.tipOf(b))
                    mouseMove(host, 2, 2)
                    tryVerify(function() { return Tips.shownTip(b) === null }, 3000)
                }
            }
            for (const named of ["Set the baseline [sec]", "Set the length [mm]", "Trace the Line [mm]", "Draw the ROI"])
                verify(seen.indexOf(named) >= 0, "\"" + named + "\" not among " + JSON.stringify(seen))
        }

        // A click on a button hides its tooltip at once: the tip would lie
        // over the editor or the list the click opened.
        function test_clickHidesTheTooltip_data() {
            return [
                { tag: "timeline editor", step: 0, tip: "Set the baseline [sec]" },
                { tag: "length list", step: 2, tip: "Set the length [mm]" },
                { tag: "calibration editor", step: 2, tip: "Edit the value [px/mm]" }
            ]
        }
        function test_clickHidesTheTooltip(data) {
            const screen = open("VIDEOFILE")
            const panel = screen.studioSetupPanel
            if (data.step !== 0)
                panel.goNext(0)
            tryCompare(panel, "idxItem", data.step)
            tryCompare(findNamed(panel, "rootStack"), "busy", false)
            const b = Tips.buttons(panel).find(x => Tips.tipOf(x) === data.tip)
            verify(b !== undefined, "no button \"" + data.tip + "\"")
            mouseMove(b, b.width / 2, b.height / 2)
            tryVerify(function() { return Tips.shownTip(b) !== null }, 3000)
            mouseClick(b, b.width / 2, b.height / 2)
            compare(Tips.shownTip(b), null, "the tooltip stays over what the click opened")
            keyClick(Qt.Key_Escape)
        }

        // A save and a result that comes while it is written: the screen
        // says saved only when the document holds every recorded result.
        // Asked for while the clip's last frame is awaited, the save waits
        // for it, so that the document holds the whole examination and
        // leaving asks nothing; a result come after the document was made
        // is not taken for saved.
        function test_saveAndLateResult_data() {
            return [
                { tag: "last frame awaited", lastFramePending: true, holdsLast: true, saved: true },
                { tag: "mid-clip", lastFramePending: false, holdsLast: false, saved: false }
            ]
        }
        function test_saveAndLateResult(data) {
            const screen = open("VIDEOFILE")
            const study = studyDouble.createObject(host)
            FMD.currentStudy = study
            const doc = documentDouble.createObject(host)
            FMD.nextDocument = doc
            const fps = screen.instantDiameterData.fps
            screen.dataCollecting = true
            FMD.emitDiameter(0, 4.0, 4.0)
            FMD.emitDiameter(1 / fps, 4.1, 4.0)
            screen.lastFramePending = data.lastFramePending
            // What the save button's timer runs.
            screen.saveTimerFired()
            // The last frame's result, then the end of the clip.
            host.lastResultSent = true
            FMD.emitDiameter(2 / fps, 4.2, 4.1)
            if (data.lastFramePending)
                screen.lastFrameDone()
            compare(study.stored.length, 1, "the document was not stored")
            compare(doc.holdsLastResult, data.holdsLast)
            doc.documentSaved(doc)
            compare(screen.dataSaved, data.saved)
            compare(screen.saveError, "")
            FMD.currentStudy = null
            FMD.nextDocument = null
            host.lastResultSent = false
        }

        function test_timelineTotals() {
            const screen = open("VIDEOFILE")
            const h = screen.intervalHolder
            h.videoLength = 425
            compare(h.values, [42, 212, 170])
            const total = findNamed(screen, "totalTime")
            verify(total !== null)
            compare(total.textButton, "424 / 425")
            compare(total.borderWidth, 1)
            verify(screen.timelineValid)
            h.updateValueFromPro(2, "300")
            compare(total.textButton, "554 / 425")
            compare(total.borderWidth, 3)
            verify(!screen.timelineValid)
            verify(!screen.recReady)
            verify(findNamed(screen, "startAnalysisButton").disarmed)
            // Too short for any phase: the whole video is the baseline.
            h.videoLength = 9
            compare(h.values, [9, 0, 0])
            verify(screen.timelineValid)
            verify(findNamed(screen, "shortVideoCover").visible)
            compare(findNamed(screen, "shortVideoText").text,
                    "This video is less than 10 sec long. You will be able to analyze the video but only instantaneous values will be generated. FMD value will not be calculated.")
        }

        function test_saveWithoutStudyKeepsResults() {
            const screen = open("VIDEOFILE")
            FMD.currentStudy = null
            screen.dataCollecting = true
            FMD.emitDiameter(0, 4.0, 4.0)
            screen.dataCollecting = false
            verify(!screen.createAndSaveDocument())
            compare(screen.saveError, "No study is open")
            verify(!screen.dataSaved)
            compare(screen.instantDiameterData.datasize(), 1)
        }

        function test_presets() {
            const screen = open("VIDEOFILE")
            tryVerify(function() { return screen.diameterCalibrationLine !== null && screen.diameterRoi !== null }, 5000)
            screen.setVasodilatioAnalysis()
            verify(screen.presets.savePresetByName("gtn"))
            const stored = PresetManager.getModalityPreset("fmd", "gtn")
            compare(stored["analysisMode"], "Vasodilation")
            compare(stored["baseline"], 60)
            verify(stored["ischemia"] === undefined || stored["ischemia"] === null)
            verify(!("acusticAlert" in stored), "no alert in a video file's preset")

            screen.setFmdAnalysis()
            screen.intervalHolder.updateValueFromPro(0, "30")
            screen.dopplerEnabled = true
            screen.presets.loadPresetbyName("gtn")
            compare(screen.currentAnalysisMode, screen.vasodilationMode)
            compare(screen.intervalHolder.values, [60, 0, 240])
            verify(!screen.dopplerEnabled, "a preset switches Doppler off first")

            // An FMD preset with an ischemia of 0 keeps the durations.
            screen.setFmdAnalysis()
            screen.intervalHolder.updateValueFromPro(1, "0")
            verify(screen.presets.savePresetByName("fmd zero"))
            screen.intervalHolder.values = [90, 300, 240]
            screen.presets.loadPresetbyName("fmd zero")
            compare(screen.currentAnalysisMode, screen.fmdMode)
            compare(screen.intervalHolder.values, [90, 300, 240])
            verify(PresetManager.getModalityPresets("fmd").indexOf("gtn") >= 0)
            screen.presets.deletePreset("gtn")
            compare(PresetManager.getModalityPresets("fmd").indexOf("gtn"), -1)
        }

        // A name the preset service refuses, from the popup's overwrite
        // question: the popup tells it, the screen adds nothing.
        function test_presetRefusedToldOnce() {
            const screen = open("VIDEOFILE")
            const popup = screen.presetInterface
            compare(popup.study_modality, "fmd")
            compare(popup.presets, screen.presets)
            screen.openPresets()
            tryCompare(popup, "opened", true)
            popup.storePreset("a/b")
            tryCompare(popup.messageDialog, "visible", true)
            verify(popup.messageDialog.text.indexOf("could not be stored") >= 0, popup.messageDialog.text)
            compare(screen.saveError, "")
            verify(!screen.saveErrorMessage.visible, "the screen told it a second time")
            compare(PresetManager.getModalityPresets("fmd").indexOf("a/b"), -1)
        }

        function test_liveRecordingFiles() {
            const screen = open("GRABBER")
            const study = studyDouble.createObject(host)
            FMD.currentStudy = study
            screen.intervalHolder.values = [20, 10, 20]
            screen.startAnalysis()
            verify(screen.dataCollecting)
            compare(study.files.length, 1)
            compare(study.files[0].name, "data.mp4")
            compare(study.files[0].ext, "mp4")
            verify(FMD.currentStudyFile === study.files[0])
            compare(String(screen.player.outputFile), "file:///tmp/data.mp4_0.mp4")
            // Results were recorded: a pause and a start resume into the same file.
            screen.dataSaved = false
            screen.dataVoid = false
            screen.pauseAnalysis()
            verify(!screen.dataCollecting)
            verify(screen.viewSetupPanel)
            screen.startAnalysis()
            compare(study.files.length, 1, "resumed into the same file")
            compare(study.saves, 2)
            screen.pauseAnalysis()
            // Leaving without saving removes the recording from the study.
            findNamed(screen, "homeButton").clicked()
            compare(study.removed.length, 0, "the dialog asks first")
            screen.removeUnsavedRecording()
            compare(study.removed.length, 1)
            verify(study.removed[0] === study.files[0])
            FMD.currentStudy = null
            FMD.currentStudyFile = null
        }

        function test_sensitivitySlider() {
            const screen = open("VIDEOFILE")
            screen.dopplerEnabled = true
            const panel = screen.studioSetupPanel
            panel.goNext(0)
            tryCompare(panel, "idxItem", 2)
            panel.goNext(2)
            tryCompare(panel, "idxItem", 3)
            const slider = findNamed(panel, "sensitivitySlider")
            verify(slider !== null)
            FMD.dopplerThreshold = 50
            compare(slider.value, 50)
            slider.setValue(37.6)
            compare(FMD.dopplerThreshold, 38)
            compare(slider.value, 38)
            slider.value = 37.4
            slider.setValue(37.4)
            compare(FMD.dopplerThreshold, 37)
            compare(slider.value, 37.4, "the slider keeps a value of the stored whole number")
        }

        function test_meanDiameterScale() {
            const screen = open("VIDEOFILE")
            const graph = findNamed(screen, "meanDiameterGraph")
            compare(graph.min, 1)
            compare(graph.max, 2)
            screen.dataCollecting = true
            FMD.emitDiameter(0, 3.2, 3.2)
            fuzzyCompare(graph.min, 3.20, 1e-6)
            fuzzyCompare(graph.max, 3.68, 1e-6)
            graph.zoomIn()
            fuzzyCompare(graph.min, 3.248, 1e-6)
            fuzzyCompare(graph.max, 3.632, 1e-6)
            graph.zoomOut()
            graph.moveUp()
            fuzzyCompare(graph.min, 3.08, 1e-6)
            fuzzyCompare(graph.max, 3.56, 1e-6)
            // A new recording starts on its own first value.
            screen.clearRecordedData()
            graph.resetVisualization()
            compare(graph.min, 1)
            FMD.emitDiameter(0, 4.0, 4.0)
            fuzzyCompare(graph.min, 4.0, 1e-6)
        }

        Component {
            id: listComponent
            TimedList { fps: 10 }
        }

        function test_nearestRecordedEntry_data() {
            return [
                { tag: "at the frame", frame: 5, expected: "a" },
                { tag: "earlier one", frame: 10, expected: "a" },
                { tag: "later one only", frame: 2, expected: "a" },
                { tag: "after both", frame: 40, expected: "b" },
            ]
        }
        function test_nearestRecordedEntry(data) {
            const screen = open("VIDEOFILE")
            const list = createTemporaryObject(listComponent, host)
            list.insert("a", 0.5)
            list.insert("b", 2.0)
            compare(screen.nearestEntry(list, data.frame), data.expected)
        }

        // One second of results at 30 fps, as the plug-in would send them.
        function test_scriptedSecond() {
            const screen = open("VIDEOFILE")
            screen.dataCollecting = true
            FMD.play(30, 30, 0, 4.0)
            tryVerify(function() { return !FMD.playing() }, 10000)
            compare(screen.instantDiameterData.datasize(), 30)
            compare(screen.meanDiameterData.datasize(), 30)
            compare(screen.diameterRects.listSize(), 30)
            fuzzyCompare(screen.instantDiameterData.valueAtPosition(29), 4.0 + 0.1 * 29 / 30, 1e-5)
            verify(screen.instantDiameterVizData.datasize() === 30)
            verify(!findNamed(screen, "testAreaButton").visible, "no test area without its key")
        }

        // Out-of-range set-up values reach the plug-in as none.
        function test_nothingInvalidReachesThePlugin() {
            const screen = open("VIDEOFILE")
            tryVerify(function() { return screen.diameterCalibrationLine !== null }, 5000)
            const line = screen.diameterCalibrationLine
            line.value = 12
            compare(FMD.diameterCalibration, 12)
            line.value = 2.5
            compare(FMD.diameterCalibration, 0)
            line.value = 150
            compare(FMD.diameterCalibration, 0)
            screen.dopplerXCalibrationLine.value = 50
            screen.dopplerYCalibrationLine.value = 9
            compare(FMD.dopplerCalibration, Qt.point(0, 0))
            screen.dopplerYCalibrationLine.value = 2
            compare(FMD.dopplerCalibration, Qt.point(50, 2))
            // Without a picture no ROI fits: the plug-in gets none.
            const roi = screen.diameterRoi
            roi.setData(Qt.point(20, 20), Qt.point(100, 80), 0)
            wait(120)
            compare(FMD.heldDiameterRoi, null)
        }

        function test_discardClears() {
            const screen = open("VIDEOFILE")
            screen.dataCollecting = true
            FMD.emitDiameter(0, 4.0, 4.0)
            verify(!findNamed(screen, "cancelAnalysisButton").disarmed)
            screen.discardRecording()
            verify(screen.dataVoid && screen.dataSaved && !screen.dataCollecting)
            compare(screen.instantDiameterData.datasize(), 0)
            verify(findNamed(screen, "cancelAnalysisButton").disarmed)
        }
    }
}
