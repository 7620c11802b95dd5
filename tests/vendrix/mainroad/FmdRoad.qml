import QtQuick
import QtTest
import VDX_Orlin
import "../../VDX_Common/qmlsupport/settle.js" as Settle
import "../../VDX_Common/qmlsupport/outline.js" as Outline

// The FMD examination from a machine that never ran the suite to the PDF
// report: the first login creates the administrator, who logs in, stores an
// institute and creates a study on the FMD tile from a DICOM clip of a
// brachial artery (the file's patient is stored from the file, its B-mode
// calibration comes from the clip's ultrasound region); the phases fit the
// clip on the timeline, the ROI is set and the examination recorded and
// saved; in the review popup the FMD % and the mean-diameter graph show, the
// wheel zooms the clip and scrolls the data beside it, a stretch of the
// baseline is excluded, the values recomputed and saved, and the document's
// report is written from the review.
RoadCase {
    id: fmdRoad
    name: "FmdRoad"
    walk: "fmd"

    // Phase lengths of the clip (s): baseline, cuff, release; the dilation
    // peaks halfway through the release. The baseline keeps its 5 valid
    // seconds after the excluded one.
    readonly property var phases: [8, 2, 15]
    // The clip's pixels across (cm): square unless told, and then the set-up
    // panel tells that the vertical calibration is the one used.
    property real pixelDeltaX: 0.01
    readonly property bool squarePixels: pixelDeltaX === 0.01
    // The B-mode ROI set before the examination (frame pixels): its centre
    // and size, as the analysis measures it on every frame.
    readonly property point roiCentre: Qt.point(320, 240)
    readonly property point roiSize: Qt.point(240, 80)

    function test_fmdRoad() {
        openProgram()
        firstLogin("Flora", "Road", "floraroad")
        login("floraroad")
        var institute = newInstitute("Road Vascular Lab")

        var truth = roadHelper.fmdTruth(phases[0], phases[1], phases[2])
        var clip = roadHelper.brachialDicom("brachial.dcm", phases[0], phases[1], phases[2],
                                            "BR-2026", "Walker^Flora", "19700203", "F", pixelDeltaX)
        verify(clip !== "", "DICOM clip not written")
        var popup = openCreation(FMD)
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        chooseSource(popup, clip)
        // The file's patient, unknown to the archive, is stored and chosen.
        tryVerify(function() { return popup.patientValid }, 10000, "the file's patient was not taken")
        compare(named(popup.contentItem, "patientName").text, "Flora Walker")
        compare(popup.sourceType, "DICOM file")
        roadHelper.timing("FMD study creation from the DICOM clip", createStudy(popup, "fmdAnalysis"))
        var study = FMD.currentStudy
        verify(study.id > 0)
        compare(roadHelper.scalar("SELECT p.id_vdx FROM patients p JOIN studies s ON s.patient_id = p.id WHERE s.id = "
                                  + study.id), "BR-2026")

        var docId = analyse(truth)
        // Nothing new to save: the disarmed Save stays quiet and Home then leaves.
        quietWhenDisarmed(named(screen(), "saveDocumentButton"))
        homeFromAnalysis(screen())

        var opened = openStoredStudy(study.id)
        var view = opened.view
        verify(named(view, "studyLayer").visible, "the study view shows nothing")
        tryVerify(function() { return documentCount(view) === 1 }, 5000, "documents listed: " + documentCount(view))
        shot("study_view")
        review(view, docId, truth)

        opened.popup.close()
        tryVerify(function() { return !opened.popup.visible })
        fitVerdict()
    }

    // Phases from the clip's length, the calibration from its region, the
    // ROI; recorded to the end and saved. The saved document's id.
    function analyse(truth) {
        var s = screen()
        tryCompare(s, "currentAnalysisMode", s.fmdMode, 5000)
        tryCompare(s.player, "videoResolution", Qt.size(640, 480), 20000)
        tryVerify(function() { return s.diameterRoi !== null && s.diameterCalibrationLine !== null }, 5000)
        tryCompare(s.intervalHolder, "videoLength", phases[0] + phases[1] + phases[2], 20000)
        // The phases as the clip holds them, typed into the timeline's editor.
        var timeline = named(s, "timelineBlock")
        mouseClick(named(s, "baselineValue"))
        var editor = timeline.editPopup
        tryVerify(function() { return editor.opened }, 3000)
        typeInto(named(editor.contentItem, "baselineEditField"), String(phases[0]))
        typeInto(named(editor.contentItem, "ischemiaEditField"), String(phases[1]))
        typeInto(named(editor.contentItem, "vasodilationEditField"), String(phases[2]))
        compare(s.intervalHolder.values, phases)
        shot("timeline_editor")
        mouseClick(named(editor.contentItem, "saveEditingValue"))
        tryVerify(function() { return !editor.visible }, 3000)
        compare(s.intervalHolder.values, phases)
        verify(s.timelineValid)
        // 0.01 cm per pixel in the file's region: 10 px/mm, set without a hand on it.
        tryVerify(function() { return Math.abs(s.diameterCalibrationLine.value - 10) < 0.001 }, 5000,
                  "calibration " + s.diameterCalibrationLine.value)
        shot("analysis_timeline")
        calibrationLengths(s)

        var start = named(s, "startAnalysisButton")
        var save = named(s, "saveDocumentButton")
        verify(start.disarmed, "Start armed without a ROI")
        // Nothing recorded and no ROI yet: the disarmed Save and Start stay quiet.
        quietWhenDisarmed(save)
        quietWhenDisarmed(start)
        var roi = s.diameterRoi
        roi.setData(roiCentre, roiSize, 0)
        roi.visible = true
        roi.testValidity()
        verify(roi.valid)
        tryVerify(function() { return !start.disarmed }, 5000, "Start not armed after the ROI")
        shot("analysis_setup")

        var frames = (phases[0] + phases[1] + phases[2]) * 25
        var started = elapsed()
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        tryVerify(function() { return s.meanDiameterData.datasize() > 100 }, 30000)
        shot("analysis_running")
        tryVerify(function() { return !s.dataCollecting }, 90000, "the end of the clip did not end the examination")
        var took = elapsed() - started
        var analysed = s.instantDiameterData.countValidData(0, s.instantDiameterData.length)
        roadHelper.timing("FMD examination of " + frames + " frames (" + analysed + " measured, "
                          + (frames - analysed) + " without a value, " + (analysed / (took / 1000)).toFixed(1)
                          + " fps held)", took)
        verify(analysed >= frames - 10, "frames measured " + analysed + " of " + frames)
        shot("analysis_done")

        mouseClick(save)
        tryVerify(function() { return s.dataSaved }, 20000, "not saved: " + s.saveError)
        verify(save.disarmed, "Save still armed after saving")
        var doc = s.lastdocsaved
        verify(doc.id > 0)
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM documents WHERE id = " + doc.id
                                         + " AND document_type = 'FMD'")), 1)
        shot("analysis_saved")
        return doc.id
    }

    // The review's FMD is a ratio; the truth's, a percentage.
    // The document's PDF report from the review's export: FMD documents
    // carry no system tag, so the study's report leaves them out and the
    // review's own report is the one an operator makes.
    function reviewReport(r, docId) {
        mouseClick(named(r, "exportButton"))
        var exporter = object(r, "reviewExport")
        var choice = object(exporter, "exportDocPopup")
        tryVerify(function() { return choice.opened }, 5000, "no export choice")
        shot("review_export_choice")
        var path = roadHelper.workDir() + "/fmd_report.pdf"
        var started = elapsed()
        var done = Qt.createQmlObject("import QtTest; SignalSpy { signalName: 'exportReportComplete' }", r)
        done.target = r.currentDocument
        verify(exporter.exportPdf("file://" + path))
        done.wait(120000)
        compare(done.signalArguments[0][0], true, "the report failed")
        roadHelper.timing("FMD report generation", elapsed() - started)
        var completed = object(exporter, "fileExportCompleted")
        tryVerify(function() { return completed.opened }, 5000, "no completion message")
        shot("review_export_done")
        escapeAfterCompletion(choice, completed)
        var text = roadHelper.pdfText(path)
        var stored = FMD.createPluginStudyDocument("FMD")
        verify(stored.load(docId))
        var fmd = (stored.maximumDiameter - stored.baselineDiameter) / stored.baselineDiameter * 100
        var expected = ["Walker", "Road Vascular Lab", fmd.toFixed(2)]
        for (var i = 0; i < expected.length; ++i)
            verify(text.indexOf(expected[i]) >= 0, "\"" + expected[i] + "\" not in the report:\n" + text)
        verify(roadHelper.pdfPages(path, walk + "_report") >= 1 || roadHelper.shotsDir() === "", "no report pages")
    }

    // The B-mode page of the set-up panel: its list of calibration lengths
    // opened, every row showing its length, and closed again.
    function calibrationLengths(s) {
        mouseClick(named(s, "buttonN"))
        var pages = named(s, "rootStack")
        if (!squarePixels)
            calibrationWarning(s, pages)
        tryVerify(function() { return !pages.busy && findChild(pages, "bmodeCalibrationBlock") !== null }, 5000,
                  "no B-mode page")
        var lengths = named(named(pages, "bmodeCalibrationBlock"), "calibrationLengthSelectorBox")
        lengths.popup.open()
        tryVerify(function() { return lengths.popup.opened }, 5000)
        var list = lengths.popup.contentItem
        tryVerify(function() { return list.count === lengths.count && list.count > 0 }, 5000)
        for (var i = 0; i < list.count; ++i) {
            var row = list.itemAtIndex(i)
            if (row)
                compare(row.contentItem.text, lengths.textAt(i), "calibration length " + i)
        }
        shot("analysis_calibration_lengths")
        lengths.popup.close()
        tryVerify(function() { return !lengths.popup.visible }, 5000)
    }

    // A clip whose pixels are not square: the page after the timeline says
    // so, whole on its bar, and Next goes on to the B-mode page.
    function calibrationWarning(s, pages) {
        tryVerify(function() { return !pages.busy && findChild(pages, "calibrationPanel") !== null }, 5000,
                  "no calibration warning for pixels of " + pixelDeltaX + " by 0.01 cm")
        var text = named(findChild(pages, "calibrationPanel"), "calibrationWarningText")
        compare(text.text, "The horizontal and vertical B-mode calibrations of the DICOM file differ."
                           + " The vertical calibration is being used.")
        var bar = text.parent.parent
        var top = text.mapToItem(bar, 0, 0).y
        verify(top >= 0 && top + text.contentHeight <= bar.height, "the warning leaves its bar: "
               + top + " + " + text.contentHeight + " of " + bar.height)
        shot("analysis_calibration_warning")
        mouseClick(named(s, "buttonN"))
    }

    // The clip's vasodilation is too short for a recovery diameter: the
    // warning beside it, opened from its button, tells that the FMDr is
    // not computed.
    function recoveryWarning(r) {
        var button = named(r, "recoveryFaultButton")
        verify(button.visible, "no recovery warning after a vasodilation of " + phases[2] + " s")
        mouseClick(button)
        var message = object(r, "recoveryNotEnoughDataMessage")
        tryVerify(function() { return message.opened }, 5000, "no recovery message")
        var text = named(message.contentItem, "contentText").text
        verify(/ sec is required to compute a recovery diameter value\. The FMDr value will not be computed\.$/.test(text), text)
        shot("review_recovery_warning")
        message.close()
        tryVerify(function() { return !message.visible }, 5000)
    }

    // The measured ROI outlined on the clip where the frame's pixels put it,
    // at the scale the clip is shown at, as the window shows it.
    function roiOutlined(r, what) {
        Settle.picture(fmdRoad, win.contentItem)
        var scene = win.contentItem.parent
        var fit = Outline.fittedFrame(named(r, "videoContainer"), r.player.videoResolution, scene)
        var rect = { x: roiCentre.x - roiSize.x / 2, y: roiCentre.y - roiSize.y / 2, width: roiSize.x, height: roiSize.y }
        var faults = Outline.outlineFaults(grabImage(scene), fit, rect, r.fmdGS.diameterROIstillColor)
        verify(faults.length === 0, what + ":\n" + faults.join("\n"))
        return fit
    }

    // A busy machine can leave the examination's first frames without a
    // value (the road's timing line counts them), where the review rightly
    // shows no ROI: the clip is stepped on to the first frame measured.
    function measuredFrame(r) {
        var player = r.player
        var section = named(r, "videoSection")
        tryVerify(function() { return player.realPosition >= 0 }, 10000, "the review's clip shows no frame")
        for (var i = 0; i < 25 && section.sampleAt(r.diameterRects, player.realPosition) === undefined; ++i) {
            var before = player.realPosition
            player.stepForwardPlayer()
            tryVerify(function() { return player.realPosition > before }, 10000, "the review's clip does not step on")
        }
        verify(section.sampleAt(r.diameterRects, player.realPosition) !== undefined,
               "no measured frame among the clip's first 25")
    }

    // The clip as large as the stiffness review's, its ROI outlined; the
    // data beside it whole: what the column cannot hold scrolls into view.
    function clipAndData(r) {
        measuredFrame(r)
        tryVerify(function() { return r.guiDiameterRoi.visible }, 10000, "no ROI on the clip's measured frame")
        var fit = roiOutlined(r, "the review's clip")
        verify(fit.width >= 310 && fit.height >= 231, "the clip is shown at " + fit.width + " x " + fit.height)
        var view = named(r, "dataView")
        var panel = named(r, "dataPanel")
        var column = named(r, "rightColumn")
        verify(panel.mapToItem(column, 0, panel.height).y <= column.height + 0.5, "the data panel leaves its column")
        compare(view.contentHeight, panel.implicitHeight)
        if (!view.interactive)
            return
        // Scrolled by its bar to the end, the last row shows whole; and back.
        var bar = named(r, "dataScrollBar")
        verify(bar.visible, "no scroll bar beside data that overflow")
        mouseDrag(bar, bar.width / 2, (bar.position + bar.size / 2) * bar.height, 0, bar.height)
        tryVerify(function() { return view.atYEnd && !view.moving }, 5000, "the bar does not scroll the data to their end: "
                  + view.contentY)
        var last = named(r, "calibrationDopplerYDisplay")
        var seen = last.mapToItem(view, 0, 0, last.width, last.height)
        verify(seen.y >= -0.5 && seen.y + seen.height <= view.height + 0.5, "the last row lies at " + seen.y + " in " + view.height)
        shot("review_data_scrolled")
        mouseDrag(bar, bar.width / 2, (bar.position + bar.size / 2) * bar.height, 0, -bar.height)
        tryVerify(function() { return view.atYBeginning && !view.moving }, 5000, "the bar does not scroll the data back")
        // So does the wheel turned over them, notch by notch.
        tryVerify(function() {
            if (!view.atYEnd && !view.moving)
                mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
            return view.atYEnd
        }, 5000, "the wheel does not scroll the data: " + view.contentY)
        shot("review_data_wheeled")
        tryVerify(function() {
            if (!view.atYBeginning && !view.moving)
                mouseWheel(view, view.width / 2, view.height / 2, 0, 120)
            return view.atYBeginning
        }, 5000, "the wheel does not scroll the data back: " + view.contentY)
    }

    // The review enlarged and back: the clip takes the free width, its ROI
    // outlined at the new scale.
    function enlarged(r) {
        var video = named(r, "videoSection")
        var button = named(video, "enlargeButton")
        mouseMove(named(video, "mediaPanelArea"))
        tryVerify(function() { return button.visible }, 3000)
        mouseClick(button)
        tryCompare(r, "state", "enlarged", 3000)
        // The enlarge button lies over the clip's corner, not over its ROI.
        roiOutlined(r, "the enlarged clip")
        shot("review_enlarged")
        mouseMove(named(video, "mediaPanelArea"))
        tryVerify(function() { return button.visible }, 3000)
        mouseClick(button)
        tryCompare(r, "state", "default", 3000)
        panelShownAgain(named(r, "dataPanel"))
    }

    // The data panel shown again after the enlarged clip: beside each label's
    // text its box shows the panel's own colour, not a black patch. The
    // picture is the whole window's, where the popup's content lies.
    function panelShownAgain(panel) {
        Settle.picture(fmdRoad, win.contentItem)
        var scene = win.contentItem.parent
        var picture = grabImage(scene)
        var rows = ["baselineDisplay", "maximumDisplay"]
        for (var i = 0; i < rows.length; ++i) {
            var label = findChild(named(panel, rows[i]), "label")
            var at = label.mapToItem(scene, 2, label.height / 2)
            var seen = picture.pixel(Math.round(at.x), Math.round(at.y))
            verify(Qt.colorEqual(seen, panel.color), rows[i] + ": the label's box shows " + seen + " on a panel of "
                   + panel.color)
        }
    }

    // The deletion question, asked and declined.
    function deleteQuestion(r) {
        mouseClick(named(r, "deleteButton"))
        var question = object(win, "confirmDocumentDeletionFromReview")
        tryVerify(function() { return question.opened }, 5000, "no deletion question")
        shot("review_delete_question")
        question.close()
        tryVerify(function() { return !question.visible }, 5000)
    }

    function checkFigures(r, truth, what) {
        console.log(what + ": baseline", r.baselineDiameter, "truth", truth.baselineDiameter, "maximum",
                    r.maximumDiameter, "truth", truth.peakDiameter.toFixed(4), "FMD %", r.fmd * 100, "truth", truth.fmd.toFixed(3))
        verify(Math.abs(r.baselineDiameter - truth.baselineDiameter) < 0.05, what + ": baseline " + r.baselineDiameter)
        verify(Math.abs(r.fmd * 100 - truth.fmd) <= 0.3, what + ": FMD " + r.fmd * 100 + " %, truth " + truth.fmd)
    }

    function review(view, docId, truth) {
        var r = openReview(view, 0)
        compare(r.objectName, "fmdReview")
        compare(r.currentDocument.id, docId)
        checkFigures(r, truth, "saved")
        var shown = named(r, "fmdValue").text
        compare(shown, (r.fmd * 100).toFixed(2) + " %")
        var graph = r.meanDiameterGraph
        verify(graph.visible && graph.width > 100, "no mean-diameter graph")
        shot("review_open")
        wheelZoomsClip(r.player, "the review's clip", "review_clip_zoomed")
        clipAndData(r)
        recoveryWarning(r)
        enlarged(r)
        deleteQuestion(r)

        // A stretch of the baseline dragged out of the mean-diameter graph.
        mouseClick(named(r, "editActionButton"))
        verify(r.editAction)
        var area = named(graph, "graphMouseArea")
        var x0 = 0, x1 = 0
        while (x0 < graph.width && graph.pxToTime(x0) < 2.0)
            ++x0
        x1 = x0
        while (x1 < graph.width && graph.pxToTime(x1) < 3.0)
            ++x1
        mouseDrag(area, x0, graph.height / 2, x1 - x0, 0)
        tryVerify(function() { return r.modifiedDocument }, 3000, "the cut left the document unchanged")
        var edits = r.currentDocument.meanDiameterEditing
        compare(edits.length, 1)
        verify(edits[0][0] >= 1.9 && edits[0][1] <= 3.1, "stretch " + edits[0])
        shot("review_stretch_excluded")
        checkFigures(r, truth, "stretch excluded")

        mouseClick(named(r, "saveButton"))
        tryVerify(function() { return !r.modifiedDocument }, 10000, "review not saved")
        var stored = FMD.createPluginStudyDocument("FMD")
        verify(stored.load(docId))
        compare(stored.meanDiameterEditing.length, 1)
        fuzzyCompare(stored.baselineDiameter, r.baselineDiameter, 1e-9)
        shot("review_saved")
        reviewReport(r, docId)
        mouseClick(named(r, "closeButton"))
        tryVerify(function() { return reviewOf(view) === null }, 10000, "review popup not closed")
    }
}
