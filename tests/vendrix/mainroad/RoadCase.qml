import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import VendrixShell
import "../screens"

// The steps every main-road walk shares, over the program's real window on
// a data root that never held an archive: the first login creates the
// administrator, the login opens the dashboard, the archive's patient editor
// stores a patient, a plug-in's tile opens the study creation. Each step is
// checked as the operator sees it and leaves a picture "<walk>_NN_<step>".
ShellCase {
    id: road

    property string walk: "road"
    property int step: 0
    readonly property string password: "Road#2026a"
    // The window's size; the program's own default and minimum is 1366 x 768.
    property int windowWidth: 1600
    property int windowHeight: 900
    // With the checks on, every step's picture is also looked at as an
    // operator would: nothing drawn outside the window or outside its popup,
    // and no QML warning or error logged since the step before.
    property bool fitChecks: false
    property var misfits: []
    // Pictures that pan and zoom inside their clipped frames.
    property var viewports: ["videoContainer"]

    // The window as the program shows it at start. Without `config` no
    // configuration file is written, as on a machine that never ran the
    // suite; with it, the installation's "config.json" holds it.
    function openProgram(config) {
        if (config !== undefined)
            shellTest.setConfig(config)
        hideOwnView()
        var component = Qt.createComponent(screensDir + "main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        win.width = windowWidth
        win.height = windowHeight
        tryVerify(function() { return screenName() === "loginScreen" }, 10000)
        // Keys go to the window that has the focus, as they would on a desktop.
        win.requestActivate()
        tryVerify(function() { return win.active }, 5000, "the window did not get the focus")
        waitForRendering(win.contentItem)
        roadHelper.timing(walk + " start to login window", roadHelper.elapsedMs())
    }
    function elapsed() { return Number(roadHelper.elapsedMs()) }

    // One picture per step, popups included.
    function shot(name) {
        roadHelper.settle(win) // the fades of screens and popups
        step += 1
        var stem = walk + "_" + (step < 10 ? "0" : "") + step + "_" + name
        var outside = fitChecks ? settledFit() : []
        verify(roadHelper.shot(win, stem), "no picture " + stem)
        if (fitChecks)
            lookAt(stem, outside)
    }

    // What lies outside the window or its popup, and the tooltips that
    // another popup covers, once the screen has come to rest: pages that
    // slide in and panels that grow pass through the window's edges on their
    // way, so the check waits, up to a few seconds on a loaded machine, for a
    // picture that fits.
    function settledFit() {
        var found = misfitsNow()
        var until = elapsed() + 3000
        while (found.length > 0 && elapsed() < until) {
            wait(50)
            found = misfitsNow()
        }
        return found
    }
    function misfitsNow() {
        return screenFit.outside(win, viewports).concat(screenFit.coveredTips(win))
    }

    // What the operator would see go wrong at this step, kept for the
    // verdict at the walk's end so that one run tells every misfit.
    function lookAt(stem, outside) {
        var found = (outside !== undefined ? outside : settledFit()).concat(screenFit.qmlMessages())
        screenFit.clearQmlMessages()
        if (found.length > 0) {
            var told = stem + ":\n  " + found.join("\n  ")
            console.log("misfit at " + told)
            misfits = misfits.concat([told])
        }
    }

    // At the walk's end: every step fitted, and nothing was logged since.
    function fitVerdict() {
        if (!fitChecks)
            return
        lookAt(walk + "_end")
        verify(misfits.length === 0, "what an operator would see go wrong:\n" + misfits.join("\n"))
    }

    // A number the archive answers.
    function count(sql) { return Number(roadHelper.scalar(sql)) }

    // By name among the visual children, or among the QObject children
    // (popups made by createObject(item) are only the latter).
    function object(root, name) {
        var o = findChild(root, name) || roadHelper.findObject(root, name)
        verify(o !== null, "no object named " + name)
        return o
    }

    // Keys into a text field, as typed into the program's window: the
    // field takes the focus by a click.
    function typeInto(field, text) {
        var input = field.defaultFocusItem || findChild(field, "input") || field
        mouseClick(input)
        input.forceActiveFocus()
        if (input.selectAll)
            input.selectAll()
        shellTest.key(win, Qt.Key_Delete)
        shellTest.type(win, text)
        compare(input.text, text)
    }

    function firstLogin(first, last, username) {
        var popup = named(screen(), "firstlogin")
        tryVerify(function() { return popup.opened }, 5000, "no first-login popup on a fresh data root")
        verify(!AuthenticationManager.isUserAccountPresent())
        shot("first_login")
        typeInto(inPopup(popup, "o_first_name"), first)
        typeInto(inPopup(popup, "o_last_name"), last)
        typeInto(inPopup(popup, "o_username"), username)
        typeInto(inPopup(popup, "o_password"), password)
        typeInto(inPopup(popup, "o_password2"), password)
        shot("first_login_filled")
        mouseClick(inPopup(popup, "saveButton"))
        tryVerify(function() { return !popup.visible }, 5000, "first login refused: " + popup.errorList)
        compare(shellTest.operatorPermissions(username), 15)
        compare(shellTest.operatorField(username, "first_name"), first)
    }

    function login(username) {
        var s = screen()
        compare(named(s, "edit_username").editText, username)
        typeInto(named(s, "passwordInput"), password)
        shot("login")
        mouseClick(named(s, "loginButton"))
        tryVerify(function() { return screenName() === "dashboardMain" }, 10000, named(s, "errorText").text)
        var dash = screen()
        tryVerify(function() { return named(named(dash, "tile0"), "icon").status === Image.Ready }, 10000)
        tryVerify(function() { return named(named(dash, "tile1"), "icon").status === Image.Ready }, 10000)
        compare(AuthenticationManager.username(), username)
        shot("dashboard")
        return dash
    }

    function openArchive() {
        if (screenName() !== "dashboardMain")
            win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        mouseClick(named(screen(), "archiveButton"))
        tryVerify(function() { return screen() && roadHelper.findObject(screen(), "archiveTabs") !== null }, 10000, "archive not shown: " + screenName())
        return screen()
    }

    // A new patient through the archive's patient editor; its row id.
    function newPatient(first, last, sex, birth) {
        var archive = openArchive()
        object(archive, "archiveTabs").currentIndex = 1
        var panel = object(archive, "patients")
        mouseClick(object(panel, "addButton"))
        var mm = panel.mm
        tryVerify(function() { return mm.opened }, 5000)
        compare(mm.mode, mm.addMode)
        var module = mm.module
        var id = object(module, "id_vdx").text
        verify(/^P[0-9]{15}$/.test(id), "patient id " + id)
        typeInto(object(module, "first_name"), first)
        typeInto(object(module, "last_name"), last)
        object(module, "sex").currentIndex = sex === "M" ? 1 : 2
        object(module, "sex").activated(sex === "M" ? 1 : 2)
        object(module, "birthdate").dateVal = birth
        shot("patient_editor")
        mouseClick(object(mm, "saveButtonS"))
        tryCompare(mm, "mode", mm.viewMode, 5000)
        var rowId = Number(roadHelper.scalar("SELECT id FROM patients WHERE id_vdx = '" + id + "'"))
        verify(rowId > 0, "patient not stored")
        compare(roadHelper.scalar("SELECT last_name FROM patients WHERE id = " + rowId), last)
        compare(roadHelper.scalar("SELECT sex FROM patients WHERE id = " + rowId), sex)
        mm.close()
        tryVerify(function() { return !mm.visible })
        return rowId
    }

    // A new institute through the archive's institute editor; its row id.
    function newInstitute(name) {
        var archive = openArchive()
        object(archive, "archiveTabs").currentIndex = 3
        var panel = object(archive, "institutes")
        mouseClick(object(panel, "addButton"))
        var mm = panel.mm
        tryVerify(function() { return mm.opened }, 5000)
        typeInto(object(mm.module, "name"), name)
        shot("institute_editor")
        mouseClick(object(mm, "saveButtonS"))
        tryCompare(mm, "mode", mm.viewMode, 5000)
        var rowId = Number(roadHelper.scalar("SELECT id FROM institutes WHERE name = '" + name + "'"))
        verify(rowId > 0, "institute not stored")
        mm.close()
        tryVerify(function() { return !mm.visible })
        return rowId
    }

    function tileOf(dash, plugin) {
        for (var i = 0; i < PluginManager.plugins.length; ++i) {
            var tile = named(dash, "tile" + i)
            if (tile.plugin === plugin)
                return tile
        }
        fail("no tile for " + plugin.getPluginName())
    }

    function creationPage(popup, name) {
        var stack = named(popup.contentItem, "stack")
        tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === name && !stack.busy }, 5000)
        return stack.currentItem
    }

    function backToSummary(popup) {
        tryCompare(popup, "isSummaryCurrentComp", true, 5000)
        tryCompare(named(popup.contentItem, "stack"), "busy", false, 5000)
    }

    // From the dashboard's tile of `plugin` to the study creation popup.
    function openCreation(plugin) {
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        var dash = screen()
        var tile = tileOf(dash, plugin)
        tryVerify(function() { return named(tile, "icon").status === Image.Ready })
        mouseClick(tile)
        var popup = null
        tryVerify(function() { popup = roadHelper.findObject(dash, "studyCreationPopup"); return popup !== null && popup.opened }, 5000)
        compare(popup.plugin, tile.plugin)
        compare(popup.readyToGo, false)
        return popup
    }

    // A record of the summary's `rowName` chosen in its page's table by a
    // double click.
    function chooseRecord(popup, rowName, pageName, recordId) {
        mouseClick(named(popup.contentItem, rowName))
        var page = creationPage(popup, pageName)
        var records = page.recordTable
        verify(records, "no records table on " + pageName)
        var model = records.model
        tryVerify(function() { return model.rowCount() > 0 })
        var row = 0
        while (row < model.rowCount() && Number(model.get(row).id) !== recordId)
            ++row
        verify(row < model.rowCount(), "record " + recordId + " not listed on " + pageName)
        records.table.positionViewAtRow(row, TableView.Contain)
        records.table.forceLayout()
        shot("creation_" + pageName)
        var cell = records.table.itemAtCell(Qt.point(0, row))
        verify(cell !== null, "row " + row + " not laid out on " + pageName)
        mouseDoubleClickSequence(cell)
        backToSummary(popup)
    }

    // What the file dialog hands over once the operator picked the file.
    function chooseSource(popup, url) {
        mouseClick(named(popup.contentItem, "sourceRow"))
        var source = creationPage(popup, "sourceSelector")
        shot("creation_source")
        source.genericFileDialog.file = url
        source.genericFileDialog.accepted()
        backToSummary(popup)
        compare(named(popup.contentItem, "sourceSingle").text, roadHelper.localPath(url))
    }

    // Go: the plug-in creates the study under its progress dialog, and the
    // analysis screen `screenObject` takes over. The creation time, ms.
    function createStudy(popup, screenObject) {
        tryCompare(popup, "readyToGo", true, 5000)
        shot("creation_summary")
        var before = Number(roadHelper.scalar("SELECT COUNT(*) FROM studies"))
        var started = elapsed()
        mouseClick(named(popup.contentItem, "goButton"))
        // The clip is transcoded first, at the pace the machine allows: on two
        // busy cores a 12 s clip takes well over a minute. CTest's timeout
        // guards a creation that never ends.
        tryVerify(function() { return screenName() === screenObject }, 280000, "analysis screen not shown: " + screenName())
        var took = elapsed() - started
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM studies")), before + 1)
        return took
    }

    // The carotid analysis screen `s` set up over the phantom: 20 mm over a
    // 200 px line (10 px/mm, the phantom's own scale), the B-mode ROI over the
    // vessel, the blood pressures.
    function carotidSetup(s) {
        verify(s.studioSetupPanel.setCalibrationLength(20))
        s.diameterCalibrationLine.setFromPoints(Qt.point(600, 140), Qt.point(600, 340))
        fuzzyCompare(s.diameterCalibrationLine.value, 10, 0.001)
        var roi = s.diameterRoi
        roi.setData(Qt.point(320.3, 240.6), Qt.point(200, 100), 0)
        roi.visible = true
        roi.enabled = true
        roi.testValidity()
        verify(roi.valid)
        s.systolicPressure = 125
        s.diastolicPressure = 80
    }

    // The kill checks' operator: the first login of "kiraroad" on a fresh
    // data root, then the login; the dashboard.
    function kiraFirstLogin() {
        openProgram()
        firstLogin("Kira", "Road", "kiraroad")
        return login("kiraroad")
    }

    // After kiraFirstLogin(): a patient, an institute and a carotid study from
    // a 4 s phantom clip, its analysis screen shown with the clip loaded.
    function shortStudy() {
        var patient = newPatient("Karl", "Kill", "M", new Date(1958, 2, 3))
        var institute = newInstitute("Road Vascular Lab")
        var popup = openCreation(CAR)
        chooseRecord(popup, "patientRow", "patientView", patient)
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        chooseSource(popup, roadHelper.carotidClip("short.mp4", 4))
        createStudy(popup, "carotidAnalysis")
        return loadedCarotidAnalysis()
    }

    // The carotid analysis screen once its 640 x 480 clip is loaded.
    function loadedCarotidAnalysis() {
        var s = screen()
        tryCompare(s.player, "videoResolution", Qt.size(640, 480), 20000)
        tryVerify(function() { return s.diameterRoi !== null && s.diameterCalibrationLine !== null }, 5000)
        return s
    }

    // The carotid analysis screen `s` set up and its clip analysed to its
    // end; Save is armed. The screen.
    function analyseShort(s) {
        carotidSetup(s)
        var start = named(s, "startButton")
        tryVerify(function() { return start.armed }, 5000)
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        tryVerify(function() { return !s.dataCollecting }, 60000)
        verify(named(s, "saveDocumentButton").armed)
        return s
    }

    // A stored carotid study's media file analysed again, as the operator
    // asks for it from the study view's player: the analysis screen of a
    // new document, analysed to its end, Save armed.
    function storedStudyAnalysed(studyId) {
        var opened = openStoredStudy(studyId)
        mouseClick(object(opened.view, "mediaRow0"))
        var player = object(opened.view, "videoPlayerPopup")
        tryVerify(function() { return player.opened }, 10000, "the study's media file not shown")
        shot("stored_media")
        mouseClick(named(player.contentItem, "addAnalysisButton"))
        var popup = null
        tryVerify(function() { popup = roadHelper.findObject(win, "studyCreationPopup"); return popup !== null && popup.opened },
                  10000, "no analysis asked for")
        compare(popup.newStudy, false)
        compare(popup.sourceType, "Stored video file")
        tryCompare(popup, "readyToGo", true, 5000)
        shot("creation_summary")
        mouseClick(named(popup.contentItem, "goButton"))
        tryVerify(function() { return screenName() === "carotidAnalysis" }, 60000, "analysis screen not shown: " + screenName())
        compare(CAR.currentStudy.id, studyId)
        return analyseShort(loadedCarotidAnalysis())
    }

    // Home from an analysis screen whose work is saved: the dashboard loads.
    // Should it not, the failure says what held the screen (data it takes
    // for unsaved, a question asked, a popup the click fell on) and the
    // picture shows it.
    function homeFromAnalysis(s) {
        mouseClick(named(s, "homeButton"))
        var left = function() { return screenName() === "dashboardMain" }
        var until = elapsed() + 10000
        while (!left() && elapsed() < until)
            wait(50)
        if (left())
            return
        shot("home_not_reached")
        var popups = []
        var overlay = win.overlay
        for (var i = 0; overlay && i < overlay.children.length; ++i) {
            var c = overlay.children[i]
            if (c.visible)
                popups.push(String(c) + (c.objectName ? " " + c.objectName : ""))
        }
        fail("analysis screen not left: " + screenName() + "; saved " + s.dataSaved + ", unsaved data "
             + (s.hasUnsavedData ? s.hasUnsavedData() : "?") + ", shown over it: [" + popups.join(", ") + "]")
    }

    // A click on the disarmed `button` does nothing the operator could see:
    // no message opens over the screen to take the next click.
    function quietWhenDisarmed(button) {
        verify(!button.armed, button.objectName + " is armed")
        var before = screenFit.shownPopups(win)
        mouseClick(button)
        compare(screenFit.shownPopups(win), before, "a click on the disarmed " + button.objectName + " opened a popup")
    }

    // The value labels of `graph` read over whatever lies under them now,
    // each at 4.5:1 at least against its background, as the window shows it.
    function labelsReadable(graph, what) {
        roadHelper.settle(win)
        // A label takes a new colour with the graph's next paint.
        var labels = []
        tryVerify(function() {
            labels = screenFit.valueLabelContrasts(graph)
            return labels.length === 2 && labels[0].contrast > 0 && labels[1].contrast > 0
        }, 5000, what + ": no value label drawn")
        for (var i = 0; i < labels.length; ++i) {
            console.log(what + ": value label " + labels[i].text + " at " + labels[i].contrast.toFixed(2) + ":1")
            verify(labels[i].contrast >= 4.5, what + ": the value label " + labels[i].text + " reads at "
                   + labels[i].contrast.toFixed(2) + ":1 against its background")
        }
    }

    // The value labels of a carotid acquisition's graph panel read at rest
    // and with the pointer over the panel, which brightens them; a picture
    // of the hovered graphs as `stem`.
    function graphLabelsReadable(s, panel, what, stem) {
        var away = named(s, "modeSelectorCenter")
        mouseMove(away, away.width / 2, away.height / 2)
        tryVerify(function() { return !panel.hovered }, 5000, what + " stays hovered")
        labelsReadable(panel.graph, what + " at rest")
        var hover = named(panel, "hoverArea")
        mouseMove(hover, hover.width / 2, hover.height - 5)
        tryVerify(function() { return panel.hovered }, 5000, what + " not hovered")
        tryCompare(panel.graph, "valueLabelsColor", s.carGS.graphLabelsColorOn, 5000)
        labelsReadable(panel.graph, what + " hovered")
        if (stem)
            shot(stem)
        mouseMove(away, away.width / 2, away.height / 2)
        tryVerify(function() { return !panel.hovered }, 5000, what + " stays hovered")
    }

    // The file or folder dialog the program shows, answered with `path`
    // once it is there.
    function answerFileDialog(path) {
        var answered = false
        tryVerify(function() {
            answered = answered || roadHelper.answerFileDialog(path)
            return answered
        }, 5000, "no file dialog")
    }

    // The completion message of an export, over the export choice `choice`
    // that stays open behind it, answered by its button: the choice has the
    // keys again, and Escape closes it as on its first opening.
    function escapeAfterCompletion(choice, completed) {
        verify(choice.visible, "the export choice closed behind the completion message")
        mouseClick(named(completed.contentItem, "okButton"))
        tryVerify(function() { return !completed.visible }, 5000, "the completion message stays")
        tryVerify(function() { return choice.opened }, 5000, "the export choice closed with the message")
        shellTest.key(win, Qt.Key_Escape)
        tryVerify(function() { return !choice.visible }, 5000, "Escape does not close the export choice after the completion message")
    }

    // The player's position never runs past the length it shows.
    function positionWithinTotal(player) {
        var seconds = function(text) {
            var parts = String(text).split(":")
            return Number(parts[0]) * 60 + Number(parts[1])
        }
        var position = seconds(named(player, "positionText").text)
        var total = seconds(named(player, "totalTimeText").text)
        verify(position <= total + 1e-9, "position " + named(player, "positionText").text + " past the total "
               + named(player, "totalTimeText").text)
    }

    function validCycles(doc) { return doc.pulses.filter(function(c) { return c[3] }).length }

    // In the carotid review `r`, the first whole valid cycle inside the
    // document's window cut by a click of the edit tool on the cycles' strip.
    // The valid cycles before the cut.
    function cutFirstCycle(r) {
        var doc = r.currentDocument
        var validBefore = validCycles(doc)
        mouseClick(named(r, "editActionButton"))
        var graph = named(r, "diameterGraph")
        var first = r.pulses.filter(function(c) { return c[3] && c[0] >= doc.startTime && c[2] <= doc.endTime
                                                  && c[2] > c[0] })[0]
        verify(first !== undefined, "no whole valid cycle in the window")
        var mid = (first[0] + first[2]) / 2
        var x = 0
        while (x < graph.width && graph.pxToTime(x) < mid)
            ++x
        mouseClick(named(r, "pulsesArea"), x, graph.height / 2)
        compare(r.pulses.filter(function(c) { return c[3] }).length, validBefore - 1)
        verify(r.modifiedDocument)
        return validBefore
    }

    // The archive's row of a study in the studies list, or -1.
    function studyRow(studyId) {
        for (var i = 0; i < ArchiveLists.studyFilter.count; ++i)
            if (Number(ArchiveLists.studyFilter.get(i).study_id) === studyId)
                return i
        return -1
    }

    // The archive with the study open in its single-study popup.
    function openStoredStudy(studyId) {
        var archive = openArchive()
        object(archive, "archiveTabs").currentIndex = 0
        var table = object(archive, "tableEntities_studies")
        tryVerify(function() { return studyRow(studyId) >= 0 }, 5000, "study " + studyId + " not listed")
        var row = studyRow(studyId)
        table.table.forceLayout()
        var cell = table.table.itemAtCell(Qt.point(1, row))
        verify(cell !== null, "row " + row + " not laid out")
        shot("archive_studies")
        // A double click on the row, as the operator opens a study.
        mouseDoubleClickSequence(cell)
        var popup = null
        tryVerify(function() { popup = roadHelper.findObject(win, "singleStudyPopup"); return popup && popup.opened }, 10000)
        var view = object(popup.contentItem, "viewEntity")
        tryVerify(function() { return view.study !== null && view.study.id === studyId }, 10000)
        return { archive: archive, popup: popup, view: view }
    }

    // How many documents the study view's table lists.
    function documentCount(view) {
        return object(view, "tableDocsSingleStudy").model.count
    }

    // The review popup opened from the study view, or null.
    function reviewOf(view) {
        return object(view, "documentsTableButtons").reviewPopup
    }

    // The study view's document `row` in the real review popup.
    function openReview(view, row) {
        var documents = object(view, "tableDocsSingleStudy")
        tryVerify(function() { return documents.model.count > row }, 5000)
        documents.table.positionViewAtRow(row, TableView.Contain)
        documents.table.forceLayout()
        // The document type's cell: the first column is the row's check box,
        // and the patient's columns are hidden in a single study.
        var cell = documents.table.itemAtCell(Qt.point(3, row))
        verify(cell !== null, "document row " + row + " not laid out")
        // A double click on the document's row, as the operator opens it.
        mouseDoubleClickSequence(cell)
        tryVerify(function() { return reviewOf(view) !== null && reviewOf(view).opened }, 20000, "review not opened")
        var screen = reviewOf(view).screen
        tryVerify(function() { return screen && screen.bLoadedDocument }, 20000)
        return screen
    }

    // The wheel turned over the clip of `player`, in a popup opened over the
    // study view, zooms it about the pointer: two notches in, 0.15 each (the
    // picture `stem`); two out, back to the whole frame.
    function wheelZoomsClip(player, what, stem) {
        var area = object(player, "videoPlayerMouseArea")
        var zoom = player.mediaPanel.areaZoom
        compare(zoom.xScale, 1, what + " starts zoomed")
        mouseWheel(area, area.width / 2, area.height / 2, 0, 240)
        fuzzyCompare(zoom.xScale, 1.3, 1e-9, "the wheel does not zoom " + what)
        shot(stem)
        mouseWheel(area, area.width / 2, area.height / 2, 0, -240)
        compare(zoom.xScale, 1, "the wheel does not zoom " + what + " back out")
    }

    // The study's PDF report, asked for by the study view's button; its path.
    function report(view, name) {
        var started = elapsed()
        mouseClick(object(view, "reportButton"))
        var dialog = object(view, "pdfDialog")
        var question = object(view, "errorExportReport1")
        tryVerify(function() { return dialog.visible || question.visible || object(view, "errorExportReport0").visible }, 5000)
        verify(!object(view, "errorExportReport0").visible, "no document with a system tag")
        if (question.visible)
            fail("report question: " + question.text)
        var path = roadHelper.workDir() + "/" + name + ".pdf"
        dialog.close()
        var done = Qt.createQmlObject("import QtTest; SignalSpy { signalName: 'exportStudyReportComplete' }", road)
        done.target = view.currentPlugin
        view.writeReport("file://" + path)
        done.wait(120000)
        compare(done.signalArguments[0][0], true, "the report failed")
        verify(roadHelper.fileExists(path), "no report at " + path)
        done.destroy()
        roadHelper.timing(walk + " report generation", elapsed() - started)
        return path
    }
}
