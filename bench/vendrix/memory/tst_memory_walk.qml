import QtQuick
import QtTest
import VDX_Tamsel
import VDX_Orlin
import VendrixShell
import "../../../tests/vendrix/mainroad"

// A day's work in rounds, each ending on the dashboard: the stored study
// opened from the archive, its document reviewed, both closed; a carotid
// study made from a clip, acquired to the clip's end, saved, home; an FMD
// study made from a DICOM clip, acquired, saved, home. Figures after each
// round, and the growth from the tenth to the last (see bench_memory.cpp).
RoadCase {
    id: memoryWalk
    name: "MemoryWalk"
    walk: "memory"

    readonly property real carotidSeconds: 4
    // FMD phases (s): baseline, cuff, release.
    readonly property var phases: [5, 1, 5]

    // No pictures: nothing but the walk's own work between the figures.
    function shot(name) {}

    // The program's releases of memory done so far: a figure on the
    // dashboard is taken once the release its arrival asked for is done.
    property int releases: 0
    Connections {
        target: MemoryRelease
        function onReleased() { memoryWalk.releases += 1 }
    }
    function leaveToDashboard(s) {
        var before = releases
        mouseClick(named(s, "homeButton"))
        tryVerify(function() { return screenName() === "dashboardMain" }, 10000, "analysis screen not left")
        tryVerify(function() { return releases > before }, 10000, "no release on the dashboard")
    }

    function test_walk() {
        openProgram()
        win.width = 1366
        win.height = 768
        firstLogin("Mona", "Walk", "monawalk")
        login("monawalk")
        var patient = newPatient("Carlo", "Vasi", "M", new Date(1961, 4, 12))
        // The DICOM clip's own patient, so that the file matches the choice.
        var fmdPatient = newPatient("Flora", "Walker", "F", new Date(1970, 1, 3))
        var institute = newInstitute("Walk Vascular Lab")
        var clip = roadHelper.carotidClip("carotid.mp4", carotidSeconds)
        var dicom = roadHelper.brachialDicom("brachial.dcm", phases[0], phases[1], phases[2],
                                             "BR-2026", "Walker^Flora", "19700203", "F")
        verify(clip !== "" && dicom !== "", "clips not written")
        home()
        memoryProbe.sample("dashboard after login")

        // The study every round reviews.
        var stored = carotidRound(patient, institute, clip)
        var before = memoryProbe.sample("dashboard before the walk")

        var rounds = memoryProbe.rounds()
        // Growth is counted from round 10 on; a shorter walk counts it from round 1.
        var mark = rounds > 10 ? 10 : 1
        // Only the figures compared are kept: a script value kept each
        // round would keep its page of the script heap, and the walk would
        // measure its own growth.
        var atMark = null
        var last = null
        for (var round = 1; round <= rounds; ++round) {
            var started = elapsed()
            reviewRound(stored)
            carotidRound(patient, institute, clip)
            fmdRound(fmdPatient, institute, dicom)
            last = memoryProbe.sample("round " + round + " (" + ((elapsed() - started) / 1000).toFixed(1) + " s)")
            if (round === mark) {
                atMark = last
                memoryProbe.markClasses()
            }
        }
        if (rounds > mark) {
            memoryProbe.line("growth from round " + mark + " to " + rounds + ": "
                             + ((last.rssKb - atMark.rssKb) / 1024).toFixed(1) + " MB"
                             + (mark === 10 ? " (goal: at most 5)" : "") + " (anonymous "
                             + ((last.anonKb - atMark.anonKb) / 1024).toFixed(1) + " MB), "
                             + (last.objects - atMark.objects) + " QObjects")
            memoryProbe.printGrowth(300)
        }
        memoryProbe.line("player stalls after Start: " + stalls)
        memoryProbe.line("dashboard after the walk against before it: "
                         + ((last.rssKb - before.rssKb) / 1024).toFixed(1) + " MB (goal: at most 30; anonymous "
                         + ((last.anonKb - before.anonKb) / 1024).toFixed(1) + " MB), "
                         + (last.objects - before.objects) + " QObjects")
        memoryProbe.sampleWithoutCaches()
    }

    // A wait that, when it fails, also tells where the player stood.
    function until(condition, ms, what, player) {
        try {
            tryVerify(condition, ms, what)
        } catch (e) {
            memoryProbe.line(what + ": player " + player.playerState + ", " + player.mediaStatus + ", at "
                             + player.realPosition + " s of " + player.durationSeconds + " s, end " + player.endOfVideo)
            throw e
        }
    }

    function clipOpen(player) {
        tryVerify(function() { return player.mediaStatus.indexOf("Prepared") >= 0 }, 20000, "the clip is not open")
    }

    // On a loaded machine the player now and then stays paused at the first
    // frame after Start; a second press of its play goes on, and each such
    // stall is counted in the output.
    property int stalls: 0
    function keepPlaying(s) {
        var player = s.player
        var moving = function() { return !s.dataCollecting || player.realPosition > 0.5 }
        if (waitFor(moving, 15000))
            return
        stalls += 1
        memoryProbe.line("stall " + stalls + ": player " + player.playerState + ", " + player.mediaStatus + ", at "
                         + player.realPosition + " s")
        player.playWithRefreshPlayer()
    }
    function waitFor(condition, ms) {
        for (var waited = 0; waited < ms && !condition(); waited += 50)
            wait(50)
        return condition()
    }

    function home() {
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" }, 10000)
    }

    // The stored study in its popup, its document in the review, both closed.
    function reviewRound(studyId) {
        var opened = openStored(studyId)
        var r = openReview(opened.view, 0)
        compare(r.objectName, "carotidReview")
        mouseClick(r.closeButton)
        tryVerify(function() { return reviewOf(opened.view) === null }, 10000, "review popup not closed")
        opened.popup.close()
        tryVerify(function() { return !opened.popup || !opened.popup.visible }, 10000)
        mouseClick(object(opened.archive, "homeButton"))
        tryVerify(function() { return screenName() === "dashboardMain" }, 10000)
    }

    // The study opened by a double click on its row; the popup is the one
    // the studies table made for it (closed ones may still be around).
    function openStored(studyId) {
        var archive = openArchive()
        object(archive, "archiveTabs").currentIndex = 0
        var table = object(archive, "tableEntities_studies")
        tryVerify(function() { return studyRow(studyId) >= 0 }, 5000, "study " + studyId + " not listed")
        var row = studyRow(studyId)
        // The walk's studies push it down the list, out of sight; the view
        // lays the row out once it has moved there.
        var cell = null
        tryVerify(function() {
            table.table.positionViewAtRow(row, TableView.Contain)
            table.table.forceLayout()
            cell = table.table.itemAtCell(Qt.point(1, row))
            return cell !== null
        }, 10000, "row " + row + " not laid out")
        mouseDoubleClickSequence(cell)
        tryVerify(function() { return table.singleStudy && table.singleStudy.opened }, 10000)
        var popup = table.singleStudy
        var view = object(popup.contentItem, "viewEntity")
        tryVerify(function() { return view.study !== null && view.study.id === studyId }, 10000)
        return { archive: archive, popup: popup, view: view }
    }

    // A carotid study from the clip, acquired to its end and saved; the
    // study's id.
    function carotidRound(patient, institute, clip) {
        var popup = openCreation(CAR)
        chooseRecord(popup, "patientRow", "patientView", patient)
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        chooseSource(popup, clip)
        createStudy(popup, "carotidAnalysis")
        var studyId = CAR.currentStudy.id
        var s = screen()
        tryCompare(s.player, "videoResolution", Qt.size(640, 480), 20000)
        tryVerify(function() { return s.diameterRoi !== null && s.diameterCalibrationLine !== null }, 5000)
        carotidSetup(s)
        var start = named(s, "startButton")
        tryVerify(function() { return start.armed }, 5000, "Start not armed")
        clipOpen(s.player)
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        keepPlaying(s)
        until(function() { return !s.dataCollecting }, 90000, "the acquisition did not end", s.player)
        var save = named(s, "saveDocumentButton")
        verify(save.armed, "Save not armed after the acquisition")
        mouseClick(save)
        tryVerify(function() { return s.dataSaved }, 20000, "not saved: " + s.saveError)
        leaveToDashboard(s)
        return studyId
    }

    // An FMD study from the DICOM clip, its phases typed in, acquired and saved.
    function fmdRound(patient, institute, dicom) {
        var popup = openCreation(FMD)
        chooseRecord(popup, "patientRow", "patientView", patient)
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        chooseSource(popup, dicom)
        compare(popup.sourceType, "DICOM file")
        verify(!object(popup, "patientSelectionDialog").visible, "the file's patient differs from the chosen one")
        createStudy(popup, "fmdAnalysis")
        var s = screen()
        tryCompare(s, "currentAnalysisMode", s.fmdMode, 5000)
        tryCompare(s.player, "videoResolution", Qt.size(640, 480), 20000)
        tryVerify(function() { return s.diameterRoi !== null && s.diameterCalibrationLine !== null }, 5000)
        tryCompare(s.intervalHolder, "videoLength", phases[0] + phases[1] + phases[2], 20000)
        var timeline = named(s, "timelineBlock")
        mouseClick(named(s, "baselineValue"))
        var editor = timeline.editPopup
        tryVerify(function() { return editor.opened }, 3000)
        typeInto(named(editor.contentItem, "baselineEditField"), String(phases[0]))
        typeInto(named(editor.contentItem, "ischemiaEditField"), String(phases[1]))
        typeInto(named(editor.contentItem, "vasodilationEditField"), String(phases[2]))
        mouseClick(named(editor.contentItem, "saveEditingValue"))
        tryVerify(function() { return !editor.visible }, 3000)
        verify(s.timelineValid)
        var start = named(s, "startAnalysisButton")
        var roi = s.diameterRoi
        roi.setData(Qt.point(320, 240), Qt.point(240, 80), 0)
        roi.visible = true
        roi.testValidity()
        tryVerify(function() { return !start.disarmed }, 5000, "Start not armed after the ROI")
        clipOpen(s.player)
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        keepPlaying(s)
        until(function() { return !s.dataCollecting }, 90000, "the examination did not end", s.player)
        mouseClick(named(s, "saveDocumentButton"))
        tryVerify(function() { return s.dataSaved }, 20000, "not saved: " + s.saveError)
        leaveToDashboard(s)
    }
}
