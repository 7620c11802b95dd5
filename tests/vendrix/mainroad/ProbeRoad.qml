import QtQuick
import QtTest
import VDX_Tamsel

// The carotid examination on a live probe, in the program's real window: an
// installation with probes enabled and the simulated scanners plugged in
// (its "config.json"), the study creation offers the probes found, the
// simulated Telemed is chosen, the analysis screen shows its probe panel,
// the operator scans, sets the B-mode ROI over the artery, records a
// stiffness acquisition of the screen's 10 s, stops and saves. The study
// then holds the recording (a video ffprobe decodes) and the document, and
// the study view opens the document in the review popup over the recording.
RoadCase {
    name: "ProbeRoad"
    walk: "probe"

    // The simulated scanner's artery, 16 mm deep: a mean lumen of 6.4 mm
    // that widens by 0.6 mm in systole, walls of 0.12 mm intima and 0.5 mm
    // media.
    readonly property real arteryMm: 6.4
    readonly property real arteryDepthMm: 16
    readonly property real imtMm: 0.62
    readonly property real adventitiaMm: arteryMm + 2 * imtMm
    readonly property real distensionMm: 0.6

    function test_probeRoad() {
        openProgram({ "ENABLE_PROBES": true, "SIMULATED_PROBES": true })
        firstLogin("Petra", "Road", "petraroad")
        login("petraroad")
        var patient = newPatient("Paolo", "Sonda", "M", new Date(1957, 8, 23))
        var institute = newInstitute("Road Vascular Lab")

        var popup = openCreation(CAR)
        chooseRecord(popup, "patientRow", "patientView", patient)
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        chooseProbe(popup, "TELEMED")
        tryCompare(popup, "readyToGo", true, 5000)
        shot("creation_summary")
        mouseClick(named(popup.contentItem, "goButton"))
        tryVerify(function() { return screenName() === "carotidAnalysis" }, 60000, "analysis screen not shown: " + screenName())

        var s = screen()
        var doc = acquire(s)
        var study = CAR.currentStudy
        verify(study.id > 0, "the live study has no row")
        compare(Number(roadHelper.scalar("SELECT patient_id FROM studies WHERE id = " + study.id)), patient)
        compare(Number(roadHelper.scalar("SELECT institute_id FROM studies WHERE id = " + study.id)), institute)

        // The study holds the recording and the document.
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id)), 1)
        compare(roadHelper.scalar("SELECT name_prefix || '.' || ext FROM files WHERE study_id = " + study.id), "data_0.mp4")
        var recording = roadHelper.localPath(CAR.currentStudyFile.fileUrl())
        compare(recording.indexOf(roadHelper.studyStorageDir(study.id) + "/data_0"), 0, recording)
        verify(roadHelper.fileExists(recording), "no recording at " + recording)
        var facts = roadHelper.videoFacts(recording)
        console.log("probe recording:", JSON.stringify(facts))
        verify(facts.frames > 0, "ffprobe reads no frame in " + recording + ": " + JSON.stringify(facts))
        compare(facts.width, s.probePanel.videoResolutionWidth)
        compare(facts.height, s.probePanel.videoResolutionHeight)
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + study.id
                                         + " AND id = " + doc.id + " AND document_type = 'StiffnessAndIMT'")), 1)
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM documents_files WHERE document_id = " + doc.id)), 1)
        verify(roadHelper.fileExists(roadHelper.studyStorageDir(study.id) + "/" + doc.id), "no document file")

        // Nothing new to save: the disarmed Save stays quiet and Home then leaves.
        quietWhenDisarmed(named(s, "saveDocumentButton"))
        homeFromAnalysis(s)

        var opened = openStoredStudy(study.id)
        tryVerify(function() { return documentCount(opened.view) === 1 }, 5000, "documents listed: " + documentCount(opened.view))
        shot("study_view")
        var r = openReview(opened.view, 0)
        compare(r.objectName, "carotidReview")
        var reviewed = r.currentDocument
        compare(reviewed.id, doc.id)
        fuzzyCompare(reviewed.meanDiameter, doc.meanDiameter, 1e-9)
        fuzzyCompare(reviewed.distension, doc.distension, 1e-9)
        compare(named(r, "meanDiameterText").text, reviewed.meanDiameter.toFixed(2))
        // The review plays the recording: a frame of the probe's size.
        tryVerify(function() { return r.player.videoResolution === Qt.size(facts.width, facts.height) }, 20000,
                  "the recording is not shown: " + r.player.videoResolution)
        shot("review")
        mouseClick(r.closeButton)
        tryVerify(function() { return reviewOf(opened.view) === null }, 10000, "review popup not closed")
        opened.popup.close()
        tryVerify(function() { return !opened.popup.visible })
        fitVerdict()
    }

    // The live diameter trace as recorded: every marked foot at a low of the
    // trace and every marked peak at a high, whatever the machine's load.
    // Frames the probe never handed over while the machine stalled leave
    // holes in the trace (they are counted in the log); a frame handed over
    // twice under two times would sit at the wrong time and pull the marks
    // off the trace's lows and highs.
    function liveTrace(s) {
        var series = s.instantDiameterData
        var fps = series.fps
        var first = -1, last = -1, missing = 0
        for (var i = 0; i < series.datasize(); ++i) {
            if (!series.isValid(series.valueAtPosition(i)))
                continue
            if (first < 0)
                first = i
            last = i
        }
        verify(first >= 0, "no diameter in the trace")
        for (i = first; i <= last; ++i)
            if (!series.isValid(series.valueAtPosition(i)))
                ++missing
        console.log("live trace:", last - first + 1, "frames,", missing, "without a value,", s.pulses.length / 2, "cycles",
                    "(samples", first, "to", last, "of", series.datasize(), "at", fps, "fps)")
        var p = s.pulses
        verify(p.length >= 6, "cycles marked " + p.length / 2)
        // Frames the machine failed to deliver leave gaps a mark cannot be
        // judged over: a mark with frames lost in its neighbourhood is not
        // checked, every other one is.
        var around = 0.25
        var unjudged = 0
        for (i = 0; i < p.length; ++i) {
            var v = series.valueAt(p[i])
            verify(series.isValid(v), "mark " + i + " at " + p[i] + " s has no value under it")
            // Where the trace begins or ends inside a mark's neighbourhood the
            // cycle's own extreme may lie outside the recording.
            if (p[i] - around < first / fps || p[i] + around > last / fps)
                continue
            var slots = series.frameFromTime(p[i] + around) - series.frameFromTime(p[i] - around) + 1
            if (series.countValidData(p[i] - around, p[i] + around, true) < slots) {
                ++unjudged
                continue
            }
            var low = series.computeMin(p[i] - around, p[i] + around)
            var high = series.computeMax(p[i] - around, p[i] + around)
            if (i % 2 === 0)
                verify(v - low <= 0.25 * (high - low), "foot " + i / 2 + " at " + p[i] + " s is not at a low: "
                       + v + " in " + low + " .. " + high)
            else
                verify(high - v <= 0.25 * (high - low), "peak " + (i - 1) / 2 + " at " + p[i] + " s is not at a high: "
                       + v + " in " + low + " .. " + high)
        }
        if (missing > 0)
            console.log("live trace with", missing, "frames lost:", unjudged, "of", p.length, "marks beside them not checked")
    }

    // The set-up panel lies over the top of the probe panel: none of its
    // sections may lie over the probe's read-outs column, nor it over them.
    function setupBesideReadouts(s, panel) {
        var page = named(s, "setupStack")
        tryVerify(function() { return !page.busy && findChild(page, "stiffnessPage") !== null }, 5000,
                  "the stiffness page does not settle")
        var column = named(panel, "rightColumn")
        var c = column.mapToItem(null, 0, 0, column.width, column.height)
        var sections = ["calibrationSettingsArea", "bModeRoiSettingsArea", "bloodPressureSettingsArea", "infoButtonStiffness"]
        for (var i = 0; i < sections.length; ++i) {
            var it = named(page, sections[i])
            var r = it.mapToItem(null, 0, 0, it.width, it.height)
            var apart = r.x + r.width <= c.x || c.x + c.width <= r.x || r.y + r.height <= c.y || c.y + c.height <= r.y
            verify(apart, sections[i] + " at " + r.x + "," + r.y + " " + r.width + "x" + r.height
                   + " lies over the probe's read-outs at " + c.x + "," + c.y + " " + c.width + "x" + c.height)
        }
    }

    // The source page's probe list, found by the simulated scanners; the
    // probe's row chosen by a click.
    function chooseProbe(popup, probeName) {
        mouseClick(named(popup.contentItem, "sourceRow"))
        var source = creationPage(popup, "sourceSelector")
        verify(named(source, "probesSection").visible, "no probe devices offered")
        var model = source.probesModel
        var index = -1
        tryVerify(function() {
            for (var i = 0; i < model.count; ++i)
                if (model.get(i).name === probeName) {
                    index = i
                    return true
                }
            return false
        }, 15000, "probe " + probeName + " not found")
        var list = source.probesList
        list.positionViewAtIndex(index, ListView.Contain)
        var row = list.itemAtIndex(index)
        verify(row !== null, "probe row not shown")
        shot("creation_probes")
        mouseClick(row)
        backToSummary(popup)
        compare(named(popup.contentItem, "sourceSingle").text, probeName)
    }

    // The probe panel scans, the B-mode ROI goes over the artery, Start
    // records, Stop ends it after the screen's acquisition time, Save stores
    // the document. The saved document.
    function acquire(s) {
        compare(s.currentAnalysisMode, s.stiffnessMode)
        tryVerify(function() { return s.probePanel !== null && s.probePanel !== undefined }, 10000, "no probe panel")
        var panel = s.probePanel
        verify(s.isProbePlayerActive())
        verify(panel.visible, "the probe panel is hidden")
        tryVerify(function() { return panel.isTelemed }, 10000, "the Telemed was not opened")
        var scan = named(panel, "scanButton")
        compare(scan.text, panel.scanText)
        mouseClick(scan)
        // The simulated scanner's model has no default preset on a fresh
        // installation: the offer of another model's is declined.
        var offer = roadHelper.findObject(panel, "defaultPresetNotPresent")
        verify(offer !== null)
        tryVerify(function() { return offer.visible }, 10000, "no offer of another model's preset")
        shot("preset_offer")
        mouseClick(named(offer.contentItem, "cancelButton"))
        tryVerify(function() { return !offer.visible }, 5000)
        tryVerify(function() { return panel.isScan && panel.videoResolutionWidth > 0 }, 10000, "no live image")
        tryVerify(function() { return panel.videoFps > 0 }, 10000, "the probe's rate is not known")
        tryVerify(function() { return panel.depthValue > 0 && panel.calibrationValue > 0 }, 10000)
        tryVerify(function() { return Math.abs(s.diameterCalibrationLine.value - panel.calibrationValue) < 1e-6 }, 5000,
                  "calibration line " + s.diameterCalibrationLine.value + ", probe " + panel.calibrationValue)
        var depthLabel = named(panel, "labelDepth")
        tryVerify(function() { return Number(depthLabel.text) === panel.depthValue }, 5000,
                  "depth shown " + depthLabel.text + ", probe " + panel.depthValue)
        shot("probe_scanning")
        var spread = roadHelper.imageSpread(win, named(panel, "mediaPlayer"))
        verify(spread > 10, "the live image is blank: grey spread " + spread)

        // The artery lies `arteryDepthMm` deep; the picture's rows span the depth.
        var w = panel.videoResolutionWidth
        var h = panel.videoResolutionHeight
        var ppm = h / panel.depthValue
        var roi = s.diameterRoi
        roi.setData(Qt.point(w / 2, arteryDepthMm * ppm), Qt.point(w / 3, 2.2 * arteryMm * ppm), 0)
        roi.visible = true
        roi.enabled = true
        roi.testValidity()
        verify(roi.valid, "ROI not valid")
        s.systolicPressure = 125
        s.diastolicPressure = 80
        var start = named(s, "startButton")
        var save = named(s, "saveDocumentButton")
        // Nothing recorded yet: the disarmed Save stays quiet.
        quietWhenDisarmed(save)
        tryVerify(function() { return start.armed }, 5000, "Start not armed")
        setupBesideReadouts(s, panel)
        shot("probe_setup")

        var started = elapsed()
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        verify(panel.recording, "Start does not record")
        var file = CAR.currentStudyFile
        compare(file.namePrefix, "data_0")
        compare(file.ext, "mp4")
        compare(file.calLineValue, panel.calibrationValue)
        // A little past the acquisition time, so that Stop reviews the recording.
        tryVerify(function() { return s.instantDiameterData.actual_length() > s.studyDuration + 0.5 },
                  s.studyDuration * 4000, "live samples " + s.instantDiameterData.actual_length())
        shot("probe_recording")
        verify(s.diameterDisplay !== "---", "no diameter shown while recording")
        quietWhenDisarmed(save)
        var took = elapsed() - started
        var samples = s.unfilteredDiameterData.datasize()
        roadHelper.timing("probe acquisition of " + samples + " frames at " + panel.videoFps + " fps ("
                          + (samples / (took / 1000)).toFixed(1) + " fps analysed)", took)

        mouseClick(named(s, "stopButton"))
        verify(!s.dataCollecting)
        verify(!panel.recording)
        console.log("live recording:", named(panel, "mediaPlayer").lostFrames, "frames lost")
        verify(s.hasValidData, "no valid diameter in the acquisition")
        liveTrace(s)
        tryVerify(function() { return s.isReviewMode() && s.recordedVideoLoaded }, 10000, "the recording is not reviewed")
        tryVerify(function() { return s.player.isVideoSource && s.player.videoResolution === Qt.size(w, h) }, 20000,
                  "the recording was not opened: " + s.player.videoResolution)
        // The review opens the recording at its end: its frame size is known
        // from the first frame, its end only once the player got there. A
        // later arrival moves the analysed stretch, which leaves a document
        // saved before it unsaved, as it should for the operator. Until the
        // file's duration is known its stop time is 0, where the first frame
        // already counts as the end; the end that counts is the one the
        // review has read its stretch at.
        tryVerify(function() { return s.player.endOfVideo && s.player.mediaController.duration > 0
                                      && s.player.mediaController.stopFrameTime > 0 && s.reviewedStretch !== null
                                      && s.reviewedStretch[0] === s.instantDiameterData.frameFromTime(s.player.realPosition) }, 20000,
                  "the recording's review did not reach its end: at " + s.player.realPosition
                  + " s, stop " + s.player.mediaController.stopFrameTime + " s, duration "
                  + s.player.mediaController.duration + " ms, " + s.player.playerState)
        positionWithinTotal(s.player)
        // The recording under review shows the ROI it was analysed with.
        tryVerify(function() { return s.diameterRoi !== null && s.diameterRoi.visible && s.diameterRoi.roiWidth > 0 },
                  10000, "the ROI is gone after Stop")
        tryVerify(function() { return s.roi_text.text.indexOf("---") < 0 }, 5000, "ROI read-out: " + s.roi_text.text)
        shot("probe_stopped")
        graphLabelsReadable(s, s.instantDiameterPanel, "diameter graph", "probe_stopped_hovered")
        graphLabelsReadable(s, s.imtPanel, "IMT graph")

        tryVerify(function() { return save.armed }, 5000, "Save not armed after the acquisition")
        mouseClick(save)
        tryVerify(function() { return s.dataSaved }, 20000, "not saved: " + s.saveError)
        var doc = s.lastdocsaved
        verify(doc.id > 0)
        // The simulated artery's figures, not only some number: the
        // diameter between the media-adventitia borders (lumen plus both
        // walls' intima and media), the distension, the far wall's IMT.
        verify(Math.abs(doc.meanDiameter - adventitiaMm) < 0.15, "mean diameter " + doc.meanDiameter + ", truth " + adventitiaMm)
        verify(Math.abs(doc.distension - distensionMm) < 0.1, "distension " + doc.distension + ", truth " + distensionMm)
        verify(Math.abs(doc.meanImt - imtMm) < 0.05, "IMT " + doc.meanImt + ", truth " + imtMm)
        console.log("probe document: mean diameter", doc.meanDiameter, "distension", doc.distension, "IMT", doc.meanImt,
                    "valid cycles", doc.pulses.filter(function(c) { return c[3] }).length)
        shot("probe_saved")
        return doc
    }
}
