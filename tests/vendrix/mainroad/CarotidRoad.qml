import QtQuick
import QtTest
import VDX_Tamsel
import VDXCommon

// The carotid examination from a machine that never ran the suite to the
// PDF report: the first login creates the administrator, who logs in, stores
// a patient and creates a study from a phantom clip on the carotid tile; the
// analysis screen is calibrated from a line, gets its B-mode ROI (Doppler
// off) and records a stiffness-and-IMT acquisition, which is saved; the
// study is opened from the archive, its clip zoomed by the wheel in the study
// view's player, the document reviewed in the review popup (the clip zoomed
// by the wheel, one heart cycle cut, recomputed, tagged, saved), sent to the
// real solver, and the study's report written; the archive lists the study
// and its document, and the study is exported for the import walk.
RoadCase {
    name: "CarotidRoad"
    walk: "carotid"

    readonly property real seconds: 12

    function test_carotidRoad() {
        verify(roadHelper.useLocalSolver(), "the solver client is not there")
        var exchange = roadHelper.freshDir("../exchange-tmp")
        // The solver is offered where the installation enables it.
        openProgram({ "ENABLE_HALVEX": true })
        firstLogin("Carla", "Road", "carlaroad")
        login("carlaroad")
        // The archive as it first opens: its filter area in the window.
        var firstArchive = openArchive()
        shot("archive_open")
        // The filter grid stands inside its area, the search field at its right end.
        var grid = object(firstArchive, "filterGridArea")
        verify(grid.width <= grid.parent.width + 0.5, "filter grid " + grid.width + " wide in " + grid.parent.width)
        var patient = newPatient("Carlo", "Vasi", "M", new Date(1961, 4, 12))
        // No address: the report leaves its lines empty, not "/ - /".
        var institute = newInstitute("Road Vascular Lab")

        // A new study on the carotid tile, from the phantom clip.
        var truth = roadHelper.carotidTruth(seconds)
        var clip = roadHelper.carotidClip("carotid.mp4", seconds)
        verify(clip !== "", "clip not written")
        var popup = openCreation(CAR)
        chooseRecord(popup, "patientRow", "patientView", patient)
        compare(named(popup.contentItem, "patientName").text, "Carlo Vasi")
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        compare(named(popup.contentItem, "instituteName").text, "Road Vascular Lab")
        chooseSource(popup, clip)
        roadHelper.timing("carotid study creation from the clip", createStudy(popup, "carotidAnalysis"))
        var study = CAR.currentStudy
        verify(study.id > 0)
        compare(Number(roadHelper.scalar("SELECT patient_id FROM studies WHERE id = " + study.id)), patient)
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id)), 1)

        var doc = analyse(truth)
        var docId = doc.id
        // Nothing new to save: the disarmed Save stays quiet and Home then leaves.
        quietWhenDisarmed(named(screen(), "saveDocumentButton"))
        homeFromAnalysis(screen())

        var opened = openStoredStudy(study.id)
        var view = opened.view
        compare(named(view, "patientName").text.indexOf("Vasi") >= 0, true, named(view, "patientName").text)
        tryVerify(function() { return documentCount(view) === 1 }, 5000, "documents listed: " + documentCount(view))
        shot("study_view")

        verify(named(view, "studyLayer").visible, "the study view shows nothing")
        studyClip(view)
        documentPreview(view)
        documentExport(view)
        review(view, docId, truth)
        var reportPath = report(view, "carotid_report")
        checkReport(reportPath, docId)

        opened.popup.close()
        tryVerify(function() { return !opened.popup.visible })
        archiveLists(opened.archive, study.id, docId)
        exportStudy(opened.archive, study.id, exchange, truth)
        // The walk ends with a review open: the window's teardown closes it.
        var again = openStoredStudy(study.id)
        openReview(again.view, 0)
        shot("review_left_open")
        fitVerdict()
    }

    // Calibration from a line, the B-mode ROI, Doppler left off; the clip
    // recorded from Start to its end and saved. The saved document.
    function analyse(truth) {
        var s = screen()
        compare(s.currentAnalysisMode, s.stiffnessMode)
        tryCompare(s.player, "videoResolution", Qt.size(640, 480), 20000)
        tryVerify(function() { return s.diameterRoi !== null && s.diameterCalibrationLine !== null }, 5000)
        tryVerify(function() { return Math.abs(CAR.fps - 25) < 0.01 }, 10000, "fps " + CAR.fps)
        verify(!s.dopplerEnabled, "Doppler on by default")
        var start = named(s, "startButton")
        var save = named(s, "saveDocumentButton")
        verify(!start.armed, "Start armed without calibration and ROI")
        shot("analysis_open")
        // Nothing measured yet: Save and Start are disarmed and stay quiet.
        quietWhenDisarmed(save)
        quietWhenDisarmed(start)

        carotidSetup(s)
        tryVerify(function() { return start.armed }, 5000, "Start not armed after calibration and ROI")
        shot("analysis_setup")
        setupPopups(s)

        var started = elapsed()
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        tryVerify(function() { return s.unfilteredDiameterData.datasize() > 50 }, 30000)
        shot("analysis_running")
        quietWhenDisarmed(save)
        tryVerify(function() { return !s.dataCollecting }, 90000, "the end of the clip did not stop the acquisition")
        var took = elapsed() - started
        var analysed = s.unfilteredDiameterData.datasize()
        roadHelper.timing("carotid acquisition of " + truth.frames + " frames (" + analysed + " analysed, "
                          + (truth.frames - analysed) + " dropped, " + (analysed / (took / 1000)).toFixed(1) + " fps held)", took)
        verify(analysed >= truth.frames - 5, "frames analysed " + analysed + " of " + truth.frames)
        verify(s.hasValidData)
        tryVerify(function() { return s.diameterDisplay !== "---" }, 5000)
        shot("analysis_done")
        bandsOnFeet(s)
        graphLabelsReadable(s, s.instantDiameterPanel, "diameter graph", "analysis_done_hovered")
        graphLabelsReadable(s, s.imtPanel, "IMT graph")
        positionWithinTotal(s.player)

        verify(save.armed, "Save not armed after a complete acquisition")
        mouseClick(save)
        tryVerify(function() { return s.dataSaved }, 20000, "not saved: " + s.saveError)
        verify(!save.armed, "Save still armed after saving")
        var doc = s.lastdocsaved
        verify(doc.id > 0)
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM documents WHERE id = " + doc.id
                                         + " AND document_type = 'StiffnessAndIMT'")), 1)
        shot("analysis_saved")
        plaqueResults(s)
        return doc
    }

    // The set-up panel's popups and lists, each opened and closed again as
    // the operator would: the blood pressures' editor, the calibration
    // lengths, the presets and the quit question.
    function setupPopups(s) {
        var pages = named(s, "setupStack")
        tryVerify(function() { return !pages.busy }, 5000, "the set-up panel's page does not settle")
        var systolic = named(s, "systolicFieldView")
        // The pointer resting on the value names it; the click that opens
        // the editor hides the name, which would lie over the editor.
        mouseMove(systolic, systolic.width / 2, systolic.height / 2)
        var tip = null
        tryVerify(function() { tip = shownTooltip(systolic); return tip !== null }, 5000, "no tooltip on the systolic value")
        compare(tip.text, systolic.tooltipText)
        mouseClick(systolic)
        var pressure = object(s, "pressurePopup")
        tryVerify(function() { return pressure.opened }, 5000, "no blood-pressure editor")
        compare(shownTooltip(systolic), null, "the systolic value's tooltip stays over its editor")
        shot("analysis_pressure_editor")
        mouseClick(named(pressure.contentItem, "cancelValueEdit"))
        tryVerify(function() { return !pressure.visible }, 5000)
        compare(s.systolicPressure, 125)

        var lengths = named(s, "calibrationLengthSelectorBox")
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

        mouseClick(named(s, "presetInterfaceButton"))
        tryVerify(function() { return s.presetInterface !== null && s.presetInterface.opened }, 5000, "no presets popup")
        shot("analysis_presets")
        s.presetInterface.close()
        tryVerify(function() { return !s.presetInterface.visible }, 5000)

        object(win, "quitAction").trigger()
        var quit = object(win, "quitDialog")
        tryVerify(function() { return quit.opened }, 5000, "no quit question")
        shot("quit_question")
        quit.close()
        tryVerify(function() { return !quit.visible }, 5000)
    }

    // The tooltip `control` shows now, or null.
    function shownTooltip(control) {
        for (var i = 0; i < control.children.length; ++i) {
            var tip = control.children[i].item
            if (tip && tip.text !== undefined && tip.opened)
                return tip
        }
        return null
    }

    // After the acquisition the diameter graph's cycle bands start and end
    // on the marked feet of the cycles shown.
    function bandsOnFeet(s) {
        var graph = s.instantDiameterPanel.graph
        var feet = s.pulses.filter(function(t, i) { return i % 2 === 0 })
        var bands = graph.timedIntervals
        verify(feet.length > 2, "cycles found " + feet.length)
        compare(bands.length, feet.length - 1, "one band per closed cycle")
        for (var i = 0; i < bands.length; ++i) {
            fuzzyCompare(bands[i][0], feet[i], 1e-9, "band " + i + " start")
            fuzzyCompare(bands[i][1], feet[i + 1], 1e-9, "band " + i + " end")
        }
    }

    // The plaque kind's results under the picture, every row in the window.
    function plaqueResults(s) {
        var selector = named(s, "modeSelectorCenter")
        selector.targetIndex = -1
        selector.targetIndex = s.plaqueMode
        tryCompare(s, "currentAnalysisMode", s.plaqueMode, 5000)
        var pages = named(s, "setupStack")
        tryVerify(function() { return !pages.busy }, 5000, "the set-up panel's page does not settle")
        named(named(s, "resultsFrame"), "result_Kurtosis")
        shot("analysis_plaque_results")
    }

    function checkFigures(doc, truth, what) {
        verify(Math.abs(doc.meanDiameter - truth.meanDiameter) < 0.1,
               what + ": mean diameter " + doc.meanDiameter + ", truth " + truth.meanDiameter)
        verify(Math.abs(doc.distension - truth.distension) < 0.05,
               what + ": distension " + doc.distension + ", truth " + truth.distension)
        console.log(what + ": mean diameter", doc.meanDiameter, "truth", truth.meanDiameter.toFixed(4),
                    "distension", doc.distension, "truth", truth.distension, "IMT", doc.meanImt, "truth", truth.imt)
    }

    // The stored document in the review popup: values as shown, one cycle
    // cut, recomputed, a system tag, saved; then the solver.
    function review(view, docId, truth) {
        var r = openReview(view, 0)
        compare(r.objectName, "carotidReview")
        var doc = r.currentDocument
        compare(doc.id, docId)
        checkFigures(doc, truth, "saved")
        compare(named(r, "meanDiameterText").text, doc.meanDiameter.toFixed(2))
        compare(named(r, "distensionRow").value, doc.distension.toFixed(3))
        verify(!r.modifiedDocument)
        // The clip's first picture with the ROI and the wall tracking over it.
        tryVerify(function() { return r.player.videoResolution.width > 0 && r.guiDiameterRoi.visible }, 20000,
                  "no picture or no ROI on the clip: " + r.player.videoResolution)
        shot("review_open")
        wheelZoomsClip(r.player, "the review's clip", "review_clip_zoomed")
        // The clip shares the column with the data: big enough to check the
        // ROI and the wall tracking while cutting cycles.
        var video = named(r, "videoSection")
        verify(video.width >= 400 && video.height >= 250, "the clip is shown at " + video.width + " x " + video.height)
        enlarged(r)
        reviewDialogs(r)

        verify(validCycles(doc) >= 5, "valid cycles " + validCycles(doc))
        var distensionBefore = doc.distension
        var validBefore = cutFirstCycle(r)
        verify(doc.distension !== distensionBefore, "distension not recomputed")
        checkFigures(doc, truth, "one cycle cut")
        compare(named(r, "distensionRow").value, doc.distension.toFixed(3))
        shot("review_cycle_cut")

        // A system tag, so that the document goes into the study's report.
        var tags = object(r, "tagsManager")
        tags.open()
        tryVerify(function() { return tags.opened }, 5000)
        var systemList = named(tags.contentItem, "systemList")
        tryVerify(function() { return systemList.count > 0 })
        mouseClick(systemList.itemAtIndex(0))
        tryCompare(tags, "modified_tags", true, 3000)
        shot("review_tag")
        tags.close()

        mouseClick(r.saveButton)
        tryVerify(function() { return !r.modifiedDocument }, 10000, "review not saved")
        var stored = CAR.createPluginStudyDocument("StiffnessAndIMT")
        verify(stored.load(docId), "document not read back")
        compare(stored.pulses.filter(function(c) { return c[3] }).length, validBefore - 1)
        fuzzyCompare(stored.distension, doc.distension, 1e-9)
        verify(Number(roadHelper.scalar("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + docId
                                        + " AND tag_id < 0")) === 1, "system tag not stored")
        shot("review_saved")

        // The solver, started by the review on its first use.
        mouseClick(r.halvexButton)
        var result = named(r, "halvexPopup")
        tryVerify(function() { return result.visible }, 30000, "result popup not shown, solver state " + Halvex.state)
        tryVerify(function() { return result.hasResult }, 60000, "no reply from the solver")
        shot("review_solver")
        compare(result.errorCode, 0, "solver error " + result.errorCode)
        verify(Math.abs(result.result.hr - truth.heartRate) < 5, "heart rate " + result.result.hr)
        result.close()
        tryVerify(function() { return !result.visible })

        mouseClick(r.closeButton)
        tryVerify(function() { return reviewOf(view) === null }, 10000, "review popup not closed")
    }

    // The study's clip in the study view's player, opened by a click on its
    // row: the wheel zooms it.
    function studyClip(view) {
        mouseClick(object(view, "mediaRow0"))
        var popup = object(view, "videoPlayerPopup")
        tryVerify(function() { return popup.opened && popup.player.videoResolution.width > 0 }, 20000,
                  "the study's clip not shown")
        wheelZoomsClip(popup.player, "the study's clip", "study_clip_zoomed")
        popup.close()
        tryVerify(function() { return !popup.visible }, 5000)
    }

    // The study view's first document expanded: its preview shows whole.
    function documentPreview(view) {
        var documents = object(view, "tableDocsSingleStudy")
        documents.table.selectRow(0, false)
        documents.table.forceLayout()
        var text = null
        tryVerify(function() { text = findChild(documents, "previewText"); return text !== null && text.text !== "" },
                  5000, "no preview of the document")
        verify(text.contentHeight <= text.height + 0.5, "the preview is cut: " + text.contentHeight + " of " + text.height)
        shot("study_view_preview")
        documents.table.deselectRow(0)
        documents.table.forceLayout()
    }

    // The study view's first document exported as its results: the export
    // choice stays open behind the completion message, and Escape then
    // closes it.
    function documentExport(view) {
        var documents = object(view, "tableDocsSingleStudy")
        documents.table.selectRow(0, false)
        var buttons = object(view, "documentsTableButtons")
        tryVerify(function() { return buttons.selected === 1 }, 5000, "the document is not selected")
        mouseClick(object(buttons, "singleMultipleDocumentExport"))
        var choice = object(buttons, "exportDocPopup")
        tryVerify(function() { return choice.opened }, 5000, "no export choice")
        shot("study_view_export_choice")
        // Into the folder chosen in the folder dialog.
        var folder = roadHelper.freshDir("document-export")
        mouseClick(named(choice.contentItem, "exportButton"))
        answerFileDialog(folder)
        var completed = object(buttons, "exportCompletedDialog")
        tryVerify(function() { return completed.opened }, 20000, "no completion message")
        compare(roadHelper.files(folder).length, 1, "documents exported into " + folder)
        shot("study_view_export_done")
        escapeAfterCompletion(choice, completed)
        documents.table.deselectRow(0)
        documents.table.forceLayout()
    }

    // The review enlarged and back: the clip takes the free width, its
    // overlays drawn at the new scale.
    function enlarged(r) {
        var button = named(r, "enlargeButton")
        // The button shows while the pointer is over the clip.
        button.clicked()
        tryCompare(named(r, "columns"), "state", "enlarged", 3000)
        var roi = r.guiDiameterRoi
        tryVerify(function() { return roi.visible }, 5000, "no ROI on the clip")
        shot("review_enlarged")
        button.clicked()
        tryCompare(named(r, "columns"), "state", "default", 3000)
        shot("review_reduced")
    }

    // The review's export choice, opened; the results exported to a file
    // from it, the choice staying open behind the completion message and
    // closed by Escape once the message is answered; the deletion question,
    // asked and declined.
    function reviewDialogs(r) {
        mouseClick(r.exportButton)
        var choice = object(r, "exportDocPopup")
        tryVerify(function() { return choice.opened }, 5000, "no export choice")
        shot("review_export_choice")
        // The results as the choice's default writes them, into the file
        // named in the file dialog: the completion message stands over the
        // review.
        var exporter = choice.parent
        var path = roadHelper.freshDir("review-export") + "/carotid_results.csv"
        mouseClick(named(choice.contentItem, "exportButton"))
        answerFileDialog(path)
        var completed = exporter.fileExportCompleted
        tryVerify(function() { return completed.opened }, 5000, "no completion message")
        verify(roadHelper.fileExists(path), "no file at " + path)
        shot("review_export_done")
        escapeAfterCompletion(choice, completed)
        mouseClick(r.deleteButton)
        var question = object(win, "confirmDocumentDeletionFromReview")
        tryVerify(function() { return question.opened }, 5000, "no deletion question")
        shot("review_delete_question")
        question.close()
        tryVerify(function() { return !question.visible }, 5000)
    }

    // The report's text names the patient and the institute and holds the
    // stored document's figures as the review shows them.
    function checkReport(path, docId) {
        var text = roadHelper.pdfText(path)
        verify(text.length > 0, "no text in " + path)
        var doc = CAR.createPluginStudyDocument("StiffnessAndIMT")
        verify(doc.load(docId))
        var expected = ["Vasi Carlo", "Road Vascular Lab", "Lateral Right", doc.meanImt.toFixed(3) + " mm",
                        doc.distension.toFixed(3) + " mm"]
        for (var i = 0; i < expected.length; ++i)
            verify(text.indexOf(expected[i]) >= 0, "\"" + expected[i] + "\" not in the report")
        var pages = roadHelper.pdfPages(path, walk + "_report")
        verify(pages >= 1 || roadHelper.shotsDir() === "", "no report pages")
        console.log("carotid report:", pages, "pages")
    }

    // The archive's studies and documents lists hold the study and its document.
    function archiveLists(archive, studyId, docId) {
        verify(studyRow(studyId) >= 0)
        mouseClick(object(archive, "documentsButton"))
        var docs = object(archive, "tableEntities_documents")
        tryVerify(function() {
            for (var i = 0; i < ArchiveLists.documentFilter.count; ++i)
                if (Number(ArchiveLists.documentFilter.get(i).document_id) === docId)
                    return true
            return false
        }, 5000, "document " + docId + " not listed")
        docs.table.forceLayout()
        shot("archive_documents")
        mouseClick(object(archive, "studiesButton"))
    }

    // The study as an exchange folder for the import walk, with what the
    // import must give back.
    function exportStudy(archive, studyId, exchange, truth) {
        var table = object(archive, "tableEntities_studies")
        table.table.selectRow(studyRow(studyId), false)
        var exporter = object(archive, "studyExport")
        exporter.startSingle()
        var save = object(archive, "exportStudyDialog")
        var name = save.filename
        verify(name.length > 0)
        save.close()
        // The carotid plug-in's exchange folders end in its own extension.
        var folder = name + "." + CAR.getPluginStudyExtension()
        exporter.exportSingleTo("file://" + exchange + "/" + folder)
        tryVerify(function() { return object(archive, "singleExportCompleted").visible
                                      || object(archive, "errorSavingStudy").visible }, 30000)
        verify(object(archive, "singleExportCompleted").visible, "study not exported: " + object(archive, "errorSavingStudy").text)
        shot("exported")
        object(archive, "singleExportCompleted").close()
        var stored = CAR.createPluginStudyDocument("StiffnessAndIMT")
        var docId = Number(roadHelper.scalar("SELECT id FROM documents WHERE study_id = " + studyId))
        verify(stored.load(docId))
        verify(roadHelper.writeText(exchange + "/expected.json", JSON.stringify({
            "folder": folder, "patient": "Vasi", "distension": stored.distension,
            "meanDiameter": stored.meanDiameter, "validCycles": stored.pulses.filter(function(c) { return c[3] }).length })))
        // Only a complete export is handed to the import walk.
        verify(roadHelper.replaceDir(exchange, roadHelper.exchangeDir()))
    }
}
