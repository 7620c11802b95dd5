import QtQuick
import QtTest
import VDXCommon
import ROIs
import VDX_Orlin
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The main road over the real plug-in object: a study is created from a
// phantom clip of a short FMD examination, the analysis screen opens on it as
// the study creation popup hands it over, the phases fit the video, the
// calibration and the ROI are set, the clip is analysed to its end, the FMD
// document is saved and read back from the archive. A refused save keeps
// every result on the screen.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    property int leaveCount: 0
    function showDashboardScreen() { leaveCount += 1; mainLoader.source = "" }

    Loader { id: mainLoader; anchors.fill: parent }

    SignalSpy { id: createdSpy; target: FMD; signalName: "studyCreateComplete" }

    TestCase {
        name: "FmdAnalysisWalk"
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
            if (dir !== "")
                verify(fixture.grabWindow(host, dir + "/" + name + ".png"), "no picture of " + name)
            if (fixture.holdMs() > 0)
                wait(fixture.holdMs())
        }

        property int savedDocId: -1
        property var savedStudy: null

        // An analysis of a clip ends at the clip's end. On a busy machine the
        // player slows down rather than skip a frame, so the limit is only
        // there against a hang, and the failure says where the player stood.
        function waitForTheAnalysisEnd(screen, what) {
            const until = Date.now() + 180000
            while (screen.dataCollecting && Date.now() < until)
                wait(50)
            verify(!screen.dataCollecting, what + " did not end: the player at " + screen.player.realPosition
                   + " s, stop " + screen.player.mediaController.stopFrameTime + " s, " + screen.player.playerState)
        }

        function test_mainRoad() {
            // 5 + 2 + 5 s at 25 fps: the defaults fit into it as [5, 2, 5].
            const url = fixture.clip("brachial.mp4", 5, 2, 5)
            verify(url !== "", "clip not written")
            const study = fixture.newStudy()
            verify(FMD.createStudy(study, [url], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            verify(FMD.currentStudyFile !== null)

            mainLoader.setSource(FMD.getPluginAnalysisQMLFile(),
                                 { "hostWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE",
                                   "dicom_data": null, "sourceType": "Video file" })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            tryCompare(screen, "currentAnalysisMode", screen.fmdMode, 5000)
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            tryVerify(function() { return screen.diameterRoi !== null && screen.diameterCalibrationLine !== null }, 5000)
            tryCompare(screen.intervalHolder, "videoLength", 12, 20000)
            compare(screen.intervalHolder.values, [5, 2, 5])
            verify(screen.timelineValid)
            shot(screen, "fmd_setup_timeline")
            const timeline = findNamed(screen, "timelineBlock")
            mouseClick(findNamed(screen, "baselineValue"))
            tryVerify(function() { return timeline.editPopup.opened }, 3000)
            shot(screen, "fmd_setup_timeline_editor")
            timeline.editPopup.cancelRequested()
            compare(screen.intervalHolder.values, [5, 2, 5])

            const start = findNamed(screen, "startAnalysisButton")
            const save = findNamed(screen, "saveDocumentButton")
            verify(start && save)
            verify(start.disarmed, "Start armed without calibration and ROI")

            // The B-mode page; 20 mm over 200 px: 10 px/mm, the phantom's scale.
            mouseClick(findNamed(screen, "buttonN"))
            tryCompare(screen.studioSetupPanel, "idxItem", 2, 3000)
            verify(screen.studioSetupPanel.setDiameterCalibrationLength(20))
            screen.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
            fuzzyCompare(screen.diameterCalibrationLine.value, 10, 0.001)
            compare(FMD.currentStudyFile.calLineStartPoint, "(600, 140)")
            Settle.picture(this, screen)
            shot(screen, "fmd_setup_bmode")
            // The ROI placed and Start pressed at once, before the screen's
            // own hand-over of the moved ROI (as on a busy machine, where it
            // comes late): the clip is measured in it from its first frame.
            const roi = screen.diameterRoi
            roi.setData(Qt.point(320, 240), Qt.point(240, 80), 0)
            roi.visible = true
            roi.testValidity()
            verify(roi.valid)
            verify(!start.disarmed, "Start not armed after calibration and ROI")

            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            tryVerify(function() { return screen.meanDiameterData.datasize() > 100 }, 30000)
            shot(screen, "fmd_running")
            waitForTheAnalysisEnd(screen, "the analysis up to the clip's end")
            const baseline = screen.instantDiameterData.computeAverage(0, 4)
            verify(baseline > 3.8 && baseline < 4.2, "baseline diameter " + baseline)
            // Every frame of the baseline (0 to 5 s at 25 fps) has its diameter and mean.
            compare(screen.instantDiameterData.countValidData(0, 5, true), 126)
            compare(screen.meanDiameterData.countValidData(0, 5, true), 126)
            verify(!screen.dataSaved && !screen.dataVoid)
            shot(screen, "fmd_done")

            // A refused save shows the error and keeps every result.
            fixture.allowWrites(false)
            const series = screen.instantDiameterData
            const samples = series.countValidData(0, series.length)
            ignoreWarning("The study cannot be saved")
            mouseClick(save)
            tryVerify(function() { return screen.saveError !== "" }, 10000)
            verify(!screen.dataSaved)
            compare(series.countValidData(0, series.length), samples)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents")), 0)
            tryVerify(function() { return screen.saveErrorMessage.opened }, 3000, "the refusal was not shown")
            screen.saveErrorMessage.close()
            fixture.allowWrites(true)

            mouseClick(save)
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            const doc = screen.lastdocsaved
            verify(doc.id > 0)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + study.id
                                          + " AND document_type = 'FMD'")), 1)
            verify(save.disarmed, "Save still armed after saving")
            shot(screen, "fmd_saved")

            const stored = fixture.document("FMD", doc.id)
            verify(stored !== null, "document " + doc.id + " not read back")
            compare(stored.baselineDuration, 5)
            compare(stored.ischemiaDuration, 2)
            compare(stored.vasodilationDuration, 5)
            compare(stored.originalBaselineDuration, 5)
            fuzzyCompare(stored.calibrationValue, 10, 0.001)
            verify(!stored.dopplerEnabled)
            verify(stored.instantDiameter.datasize() > 250)
            verify(stored.baselineDiameter > 3.8 && stored.baselineDiameter < 4.2,
                   "baseline " + stored.baselineDiameter + " from " + stored.meanDiameter.countValidData(0, 5, true)
                   + " valid mean diameters of " + stored.meanDiameter.datasize() + " at " + stored.meanDiameter.fps + " fps")
            verify(stored.maximumDiameter > stored.baselineDiameter, "maximum " + stored.maximumDiameter)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents_files WHERE document_id = " + doc.id)), 1)

            // The study's documents are one click away.
            const reviewButton = findNamed(screen, "reviewDocumentsButton")
            verify(!reviewButton.disarmed, "a study with a document can be reviewed")
            mouseClick(reviewButton)
            const reviewArea = screen.reviewDocuments
            tryVerify(function() { return reviewArea.opened }, 3000)
            compare(reviewArea.documentCount(), 1)
            shot(screen, "fmd_review_documents")
            reviewArea.close()
            tryVerify(function() { return !reviewArea.visible }, 3000)

            savedDocId = doc.id
            savedStudy = study
            mouseClick(findNamed(screen, "homeButton"))
            compare(host.leaveCount, 1)
        }

        function typeInto(field, text) {
            const input = field.defaultFocusItem
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
        }

        // The set-up blocks on a real 640 x 480 picture: typed calibrations
        // place their lines, a Cancel on a line without value drops what was
        // typed, a ROI made by a click gets the default size, and bad values
        // disarm Save without reaching the plug-in.
        function test_setupBlocks() {
            const url = fixture.clip("blocks.mp4", 5, 2, 5)
            const study = fixture.newStudy()
            createdSpy.clear()
            verify(FMD.createStudy(study, [url], true, false))
            createdSpy.wait(60000)
            mainLoader.setSource(FMD.getPluginAnalysisQMLFile(),
                                 { "hostWindow": host, "processingMode": "ANALYSIS_MODE", "sourceOrigin": "VIDEOFILE", "sourceType": "Video file" })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            const panel = screen.studioSetupPanel
            panel.goNext(0)
            tryCompare(panel, "idxItem", 2, 3000)
            Settle.picture(this, screen) // the page transition
            const line = screen.diameterCalibrationLine
            compare(line.logicalLength, 30, "30 mm is the default length")

            // 12.5 px/mm over 30 mm: a 375 px vertical line 30 px from the right edge.
            const bBlock = findNamed(screen, "bmodeCalibrationBlock")
            mouseClick(bBlock.valueButton)
            tryVerify(function() { return bBlock.editPopup.opened }, 3000)
            typeInto(bBlock.valueField, "12.5")
            fuzzyCompare(line.value, 12.5, 0.001)
            shot(screen, "fmd_setup_bmode_editor")
            fuzzyCompare(Math.abs(line.getEnd().y - line.getBegin().y), 375, 1)
            fuzzyCompare(line.getBegin().x, 610, 1)
            // Opened without a value: Cancel leaves the line uncalibrated.
            mouseClick(bBlock.editPopup.cancelButton)
            compare(line.value, 0)
            compare(FMD.currentStudyFile.calLineStartPoint, "", "an unset line keeps no points")

            mouseClick(bBlock.valueButton)
            tryVerify(function() { return bBlock.editPopup.opened }, 3000)
            typeInto(bBlock.valueField, "2.5")
            compare(line.value, 2.5)
            verify(!line.valid)
            verify(bBlock.editPopup.saveButton.disarmed)
            typeInto(bBlock.valueField, "10")
            mouseClick(bBlock.editPopup.saveButton)
            fuzzyCompare(line.value, 10, 0.001)

            // A ROI made by a click gets 10 x 8 mm (the default settings).
            // (The handler of the ROI's creation signal, as a click ends it.)
            const roi = screen.diameterRoi
            roi.setData(Qt.point(320, 240), Qt.point(1, 1), 0)
            screen.diameterRoiCreated(true)
            compare(roi.roiWidth, 100)
            compare(roi.roiHeight, 80)

            // Only the ROI under the pointer takes input; elsewhere the press
            // goes to the player.
            roi.visible = true
            roi.setActive()
            const layer = screen.mediaPanel.aWorkAreaVP
            const dRoi = screen.dopplerRoi
            verify(layer.arbitrate(Qt.point(320, 240)) === roi)
            compare(roi.z, 1)
            verify(roi.enabled && !dRoi.enabled)
            compare(layer.arbitrate(Qt.point(20, 20)), null)
            verify(!roi.enabled && !dRoi.enabled)
            fuzzyCompare(layer.scaleFactor * screen.mediaPanel.areaScale.xScale * screen.mediaPanel.areaZoom.xScale, 1, 1e-6)

            // The same with the pointer: over both ROIs the B-mode one wins;
            // over the Doppler ROI alone that one is raised; switching Doppler
            // off then leaves the choice to the pointer; over neither a
            // control-click reaches the player, which zooms the picture; a
            // drag over the B-mode ROI moves it.
            screen.dopplerEnabled = true
            dRoi.visible = true
            dRoi.setActive()
            dRoi.setData(Qt.point(340, 260), Qt.point(140, 120), 0)
            tryVerify(function() { return !bBlock.editPopup.visible }, 3000, "the editor has gone")
            // (A move to where the pointer already is reports no position.)
            mouseMove(layer, 300, 230)
            mouseMove(layer, 330, 250)
            verify(roi.enabled && !dRoi.enabled, "the B-mode ROI comes first")
            compare(roi.z, 1)
            compare(dRoi.z, 0)
            const zoom = screen.mediaPanel.areaZoom.xScale
            // (Below the set-up panel, which lies over the top of the picture.)
            mouseMove(layer, 100, 400)
            verify(!roi.enabled && !dRoi.enabled)
            mouseClick(layer, 100, 400, Qt.LeftButton, Qt.ControlModifier)
            tryVerify(function() { return screen.mediaPanel.areaZoom.xScale > zoom }, 2000,
                      "the press over no ROI reaches the player")
            screen.player.resetZoom()
            screen.player.updateZoom()
            mouseMove(layer, 400, 310)
            verify(dRoi.enabled && !roi.enabled, "only the Doppler ROI is under the pointer")
            compare(dRoi.z, 1)
            screen.dopplerEnabled = false
            verify(dRoi.enabled, "the pointer, not the Doppler switch, decides")
            verify(!dRoi.visible, "a Doppler ROI is hidden with Doppler off")
            mouseMove(layer, 330, 250)
            verify(roi.enabled)
            const before = Qt.point(roi.roiPosition.x, roi.roiPosition.y)
            mouseDrag(layer, 330, 250, 12, 8)
            fuzzyCompare(roi.roiPosition.x, before.x + 12, 2)
            fuzzyCompare(roi.roiPosition.y, before.y + 8, 2)
            // The Doppler ROI goes back to how the page found it.
            const dState = dRoi.state
            dRoi.visible = false
            dRoi.state = AbstractROI.VISIBLE_ONLY
            roi.setData(Qt.point(320, 240), Qt.point(100, 80), 0)
            verify(!screen.objectModifyMode, "state " + dState)

            // Doppler X: 50 px/s over 4 s is a 200 px horizontal line; 600 is refused.
            screen.dopplerEnabled = true
            panel.goNext(2)
            tryCompare(panel, "idxItem", 3, 3000)
            Settle.picture(this, screen) // the page transition
            const xLine = screen.dopplerXCalibrationLine
            const xBlock = findNamed(screen, "dopplerXBlock")
            mouseClick(xBlock.valueButton)
            tryVerify(function() { return xBlock.editPopup.opened }, 3000)
            typeInto(xBlock.valueField, "50")
            fuzzyCompare(Math.abs(xLine.getEnd().x - xLine.getBegin().x), 200, 1)
            typeInto(xBlock.valueField, "600")
            compare(xLine.value, 600)
            verify(!xBlock.editPopup.saveButton.enabled, "Save is off for an out-of-range value")
            shot(screen, "fmd_setup_doppler_editor")
            // Opened on a line without value: Cancel drops the typed values.
            mouseClick(xBlock.editPopup.cancelButton)
            compare(xLine.value, 0)
            compare(FMD.currentStudyFile.dopplerXValue, 0)
            compare(FMD.dopplerThreshold, findNamed(screen, "sensitivitySlider").value)
            verify(!screen.recReady, "no Doppler ROI yet")

            // The same clip as a GTN examination: baseline and vasodilation only.
            screen.dopplerEnabled = false
            screen.setVasodilatioAnalysis()
            compare(screen.intervalHolder.values, [5, 0, 5])
            compare(screen.getDocumentType(), "Vasodilation")
            roi.setData(Qt.point(320, 240), Qt.point(240, 80), 0)
            roi.testValidity()
            tryVerify(function() { return screen.recReady }, 5000)
            mouseClick(findNamed(screen, "startAnalysisButton"))
            tryVerify(function() { return screen.dataCollecting }, 5000)
            waitForTheAnalysisEnd(screen, "the GTN analysis")
            mouseClick(findNamed(screen, "saveDocumentButton"))
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            const gtn = fixture.document("Vasodilation", screen.lastdocsaved.id)
            verify(gtn !== null)
            compare(gtn.baselineDuration, 5)
            compare(gtn.vasodilationDuration, 5)
            compare(gtn.originalVasodilationDuration, 5)
            fuzzyCompare(gtn.calibrationValue, 10, 0.001)
            verify(gtn.baselineDiameter > 3.8 && gtn.baselineDiameter < 4.2, "baseline " + gtn.baselineDiameter)
            mainLoader.source = ""
        }

        // The review hands a saved document back for analysis from a time:
        // kind, durations and the set-up recorded at that time come back, and
        // the save overwrites the same document.
        function test_reAnalysis() {
            verify(savedDocId > 0, "the main road saved no document")
            const doc = fixture.document("FMD", savedDocId)
            verify(doc !== null)
            FMD.currentStudy = savedStudy
            mainLoader.setSource(FMD.getPluginAnalysisQMLFile(),
                                 { "hostWindow": host, "reAnalizeMode": true, "docToReAnalize": doc, "docToReAnalizeID": doc.id,
                                   "reAnalizeTime": 3.0, "sourceOrigin": "VIDEOFILE", "processingMode": "ANALYSIS_MODE" })
            tryVerify(function() { return mainLoader.status === Loader.Ready }, 10000)
            const screen = mainLoader.item
            tryCompare(screen.player, "videoResolution", Qt.size(640, 480), 20000)
            tryVerify(function() { return screen.diameterRoi !== null && screen.diameterRoi.valid }, 5000,
                      "the recorded ROI was not restored")
            compare(screen.currentAnalysisMode, screen.fmdMode)
            compare(screen.intervalHolder.values, [5, 2, 5])
            fuzzyCompare(screen.diameterCalibrationLine.value, 10, 0.001)
            fuzzyCompare(screen.diameterRoi.roiPosition.x, 320, 1)
            verify(screen.instantDiameterData === doc.instantDiameter, "the document's series is written in place")
            verify(findNamed(screen, "modeSelectorCenter").locked)
            verify(!findNamed(screen, "openSourceButton").visible)
            shot(screen, "fmd_reanalysis")

            // Start arms once the restored ROI and calibration have reached
            // the analysis, which a busy machine takes its time for; a click
            // before that is rightly ignored.
            // Start also waits for the player to stand at the re-analysis
            // time: a start before that would play from the video's start or
            // be undone by the open's own pause.
            const start = findNamed(screen, "startAnalysisButton")
            tryVerify(function() { return !start.disarmed }, 60000,
                      "Start not armed for the re-analysis: the player at " + screen.player.realPosition + " s")
            fuzzyCompare(screen.player.realPosition, 3.0, 0.5 / screen.player.videoFps + 0.001)
            const series = screen.instantDiameterData
            const kept = series.frameFromTime(3.0) - 1
            verify(kept > 0)
            const before = []
            for (let i = 0; i < kept; ++i)
                before.push(JSON.stringify(series.valueAtPosition(i)))
            mouseClick(start)
            tryVerify(function() { return screen.dataCollecting }, 5000)
            waitForTheAnalysisEnd(screen, "the re-analysis")
            for (let j = 0; j < kept; ++j)
                compare(JSON.stringify(series.valueAtPosition(j)), before[j], "the result before the re-analysis time at frame " + j)
            mouseClick(findNamed(screen, "saveDocumentButton"))
            tryVerify(function() { return screen.dataSaved }, 20000, "not saved: " + screen.saveError)
            compare(screen.lastdocsaved.id, savedDocId, "the same document")
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents")), 1)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents_files WHERE document_id = " + savedDocId)), 1)
            mainLoader.source = ""
        }
    }
}
