import QtQuick
import QtQuick.Window
import QtTest
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Tamsel/qml/CAR_ReviewValues.js" as ReviewValues
import "reviewdocuments.js" as Docs

// The stiffness-and-IMT review over documents made with the real carotid
// document class and stored in a fresh archive: loading, formats and
// alerts, cutting and restoring cycles and IMT intervals, the blood
// pressures, saving (also refused), leaving, exports, re-analysis and the
// solver road with a scripted solver client.
ReviewHost {
    id: host

    readonly property string url: "qrc:/VDX_Tamsel/qml/CAR_Review_StiffnessAndIMT.qml"
    property var study: null
    property var studyFile: null

    SignalSpy { id: createdSpy; target: CAR; signalName: "studyCreateComplete" }

    // A stand-in of the solver's result popup: the inputs it was given and
    // how often it was opened.
    QtObject {
        id: resultPopupDouble
        property int sbp: 0
        property int dbp: 0
        property int map: 0
        property int age: 0
        property int sex: 0
        property int diameterHeight: 0
        property int diameterWidth: 0
        property var diameterWave: []
        property var tDiameterWave: []
        property int calibration: 0
        property int bpLocation: 0
        property int openCount: 0
        function open() { openCount += 1 }
    }
    QtObject {
        id: completionDouble
        property var birthdate
        property int newSbpValue: 0
        property int newDbpValue: 0
        property int newSexValue: 0
        property int newAgeValue: 0
        property int openCount: 0
        signal dataCompleted()
        function open() { openCount += 1 }
    }

    TestCase {
        name: "StiffnessReview"
        when: windowShown

        readonly property real fps: 50
        readonly property real nullValue: 3.4028234663852886e38

        function initTestCase() {
            const clip = fixture.clip("review.mp4", 110)
            verify(clip !== "", "clip not written")
            host.study = fixture.newStudy()
            verify(CAR.createStudy(host.study, [clip], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            host.studyFile = CAR.currentStudyFile
            verify(host.studyFile !== null)
            CAR.currentStudy = host.study
            verify(Halvex === host.halvex, "the screens read the scripted solver client")
        }

        function cleanup() {
            host.unload()
            fixture.logAs(15)
            host.halvex.state = 0
            host.halvex.stateOnStart = -1
        }

        // A stored document over a 2 s window (2.0 to 4.0 s at 50 fps):
        // three whole heart cycles of 0.5 s and the last, incomplete one,
        // each valid as `valid` says; IMT present over its first `imtSeconds`.
        function makeDocument(valid, imtSeconds, options) {
            const o = options || {}
            const doc = Docs.stiffness(CAR, fps, valid, imtSeconds, o)
            verify(doc !== null)
            if (o.unsaved)
                return doc
            host.study.addDocument(doc)
            doc.addFile(host.studyFile)
            verify(host.study.save())
            verify(doc.save(), "document not stored")
            return doc
        }

        function openScreen(doc, idx, total, fromArchive) {
            const screen = host.open(host.url, doc, host.study, idx, total, fromArchive)
            verify(screen !== null, "screen not loaded: " + host.loader.status)
            return screen
        }

        function named(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.data !== undefined ? item.data : (item.children !== undefined ? item.children : [])
            for (let i = 0; i < kids.length; ++i) {
                const hit = named(kids[i], name)
                if (hit)
                    return hit
            }
            // Popups keep their content outside the children list.
            if (item.contentItem && item.contentItem !== item) {
                const hit = named(item.contentItem, name)
                if (hit)
                    return hit
            }
            return null
        }

        function text(screen, name) {
            const item = named(screen, name)
            verify(item !== null, name + " not found")
            return item.value !== undefined ? item.value : item.text
        }

        function stored(doc) {
            const back = fixture.document("StiffnessAndIMT", doc.id)
            verify(back !== null, "document " + doc.id + " not read back")
            return back
        }

        function test_alerts_data() {
            return [
                { tag: "no valid cycle", valid: [false, false, false, false], imt: 2.0, noCycles: true, fewCycles: false },
                { tag: "two valid cycles", valid: [true, true, false, false], imt: 2.0, noCycles: false, fewCycles: true },
                { tag: "three valid cycles", valid: [true, true, true, false], imt: 2.0, noCycles: false, fewCycles: false },
            ]
        }
        function test_alerts(data) {
            const screen = openScreen(makeDocument(data.valid, data.imt))
            compare(screen.noValidHeartCycles, data.noCycles)
            compare(screen.fewValidHeartCycles, data.fewCycles)
            compare(named(screen, "noValidHeartCycles_warningIcon").visible, data.noCycles)
            compare(named(screen, "fewValidHeartCycles_warningIcon").visible, data.fewCycles)
            // A document just opened is not modified.
            verify(!screen.modifiedDocument)
            verify(!screen.saveButton.enabled)
        }

        // Seconds of valid IMT in a 4 s window.
        function test_imtSeconds_data() {
            return [
                { tag: "none", seconds: 0, no: true, few: false, mean: "-.---" },
                { tag: "2.9 s", seconds: 2.9, no: false, few: true },
                { tag: "3.0 s", seconds: 3.0, no: false, few: false },
            ]
        }
        function test_imtSeconds(data) {
            const screen = openScreen(makeDocument([true, true, true, true], data.seconds, { end: 6.0 }))
            compare(screen.noValidImtValues, data.no)
            compare(screen.fewValidImtValues, data.few)
            if (data.mean !== undefined)
                compare(text(screen, "meanImtText"), data.mean)
        }

        function test_alertLimits() {
            // 3.0 s of IMT is enough, 2.9 s is few; three valid cycles are enough.
            compare(ReviewValues.alerts(3, 3.0).fewValidImtValues, false)
            compare(ReviewValues.alerts(3, 2.9).fewValidImtValues, true)
            compare(ReviewValues.alerts(0, 0).noValidImtValues, true)
            compare(ReviewValues.alerts(2, 3).fewValidHeartCycles, true)
        }

        function test_formats() {
            compare(TextUtils.valueText(nullValue, 3, nullValue), "-.---")
            compare(TextUtils.valueText(nullValue, 2, nullValue), "-.--")
            compare(TextUtils.valueText(nullValue, 1, nullValue), "-.-")
            compare(TextUtils.valueText(0.6123, 3, nullValue), "0.612")
            compare(ReviewValues.fmtNonZero(0, 2, nullValue), "-.--")
            const screen = openScreen(makeDocument([true, true, true, true], 2.0, { calibration: nullValue }))
            verify(named(screen, "noValidCalibrationSet").visible)
            compare(text(screen, "calibrationRow"), "-.--")
            compare(text(screen, "meanImtText"), screen.currentDocument.meanImt.toFixed(3))
            // Doppler off: no Doppler rows, and a missing Doppler calibration raises nothing.
            verify(!named(screen, "dopplerSection").visible)
            verify(!named(screen, "calibrationDopplerXRow").visible)
        }

        function test_zeroCalibrationShowsDashesWithoutIcon() {
            const screen = openScreen(makeDocument([true, true, true, true], 2.0, { calibration: 0 }))
            compare(text(screen, "calibrationRow"), "-.--")
            verify(!named(screen, "noValidCalibrationSet").visible)
        }

        function test_cutAndRestoreCycle() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const before = [doc.meanDiameter, doc.distension, doc.compliance]
            const samplesBefore = screen.instantDiameterData.countValidData(2.0, 4.0)
            // A click in cut mode on the second cycle cuts it.
            mouseClick(named(screen, "editActionButton"))
            verify(screen.editAction)
            const area = named(screen, "pulsesArea")
            const graph = named(screen, "diameterGraph")
            let x = 0
            while (x < graph.width && graph.pxToTime(x) < 2.6)
                ++x
            mouseClick(area, x, area.height / 2)
            compare(screen.pulses[1][3], false)
            compare(screen.currentDocument.pulses[1][3], false)
            compare(screen.instantDiameterData.countValidData(2.0, 4.0), samplesBefore - 25)
            verify(screen.modifiedDocument)
            verify(screen.saveButton.enabled)
            verify(screen.visualizedIntervalsIndices.indexOf(1) < 0)
            // The same place again brings it back with its samples and results.
            mouseClick(area, x, area.height / 2)
            compare(screen.pulses[1][3], true)
            compare(screen.instantDiameterData.countValidData(2.0, 4.0), samplesBefore)
            fuzzyCompare(doc.meanDiameter, before[0], 1e-12)
            fuzzyCompare(doc.distension, before[1], 1e-12)
            fuzzyCompare(doc.compliance, before[2], 1e-12)
        }

        function test_lastCycleCutUpToEndTime() {
            const screen = openScreen(makeDocument([true, true, true, true], 2.0))
            const kept = screen.instantDiameterData.countValidData(2.0, 3.5, false)
            verify(screen.toggleCycleAt(3.8))
            // From 3.5 s up to, not including, 4.0 s.
            compare(screen.instantDiameterData.countValidData(3.5, 3.98), 0)
            compare(screen.instantDiameterData.countValidData(2.0, 3.5, false), kept)
            verify(screen.instantDiameterData.valueAt(4.0) !== nullValue)
        }

        function test_allCyclesCut() {
            const screen = openScreen(makeDocument([true, true, true, true], 2.0))
            for (const t of [2.1, 2.6, 3.1, 3.6])
                verify(screen.toggleCycleAt(t))
            verify(screen.noValidHeartCycles)
            verify(named(screen, "noValidHeartCycles_warningIcon").visible)
            compare(text(screen, "meanDiameterText"), "-.--")
            compare(text(screen, "distensionRow"), "-.---")
            compare(text(screen, "youngsModulusRow"), "-.-")
            verify(!screen.toggleCycleAt(1.0), "a click outside every cycle does nothing")
        }

        function test_imtHistory() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const g = named(screen, "imtGraph")
            g.deleteInterval([2.1, 2.3])
            g.deleteInterval([2.5, 2.7])
            g.undo()
            g.deleteInterval([3.0, 3.2])
            compare(g.getAppliedHistory(), [[2.1, 2.3], [3.0, 3.2]])
            verify(!g.canRedo)
            compare(doc.imtEditing, [[2.1, 2.3], [3.0, 3.2]])
            verify(screen.modified_imtGraph)
        }

        function test_storedCutsReplayedOnce() {
            const doc = makeDocument([true, false, true, true], 2.0, { imtEditing: [[2.1, 2.3], [3.0, 3.2]] })
            const screen = openScreen(doc)
            const g = named(screen, "imtGraph")
            compare(g.history.length, 2)
            compare(screen.imtData.countValidData(2.1, 2.3), 0)
            verify(!screen.modifiedDocument)
            // Undo removes the most recent stored cut first.
            g.undo()
            compare(g.getAppliedHistory(), [[2.1, 2.3]])
            verify(screen.imtData.countValidData(3.0, 3.2) > 0)
            // The stored cut cycle is drawn cut.
            compare(screen.instantDiameterData.countValidData(2.5, 2.98), 0)
            verify(screen.visualizedIntervalsIndices.indexOf(1) < 0)
        }

        function test_restoreWithNothingCut() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const mean = doc.meanDiameter
            mouseClick(named(screen, "restoreButton"))
            verify(screen.modified_meanDiameterGraph)
            fuzzyCompare(doc.meanDiameter, mean, 1e-12)
        }

        function test_restoreBringsBackStoredCuts() {
            const doc = makeDocument([true, false, true, true], 2.0, { imtEditing: [[2.1, 2.3]] })
            const screen = openScreen(doc)
            screen.restoreGraphs()
            compare(ReviewValues.countValidCycles(screen.pulses), 4)
            compare(doc.imtEditing, [])
            verify(screen.instantDiameterData.countValidData(2.5, 2.98) > 0)
        }

        function typeInto(field, value) {
            field.defaultFocusItem.text = value
            field.defaultFocusItem.textEdited()
        }

        function test_pressureLimits_data() {
            return [
                { tag: "70/50", sbp: "70", dbp: "50", sys: true, dia: true, valid: true },
                { tag: "69/50", sbp: "69", dbp: "50", sys: false, dia: true, valid: false },
                { tag: "201/50", sbp: "201", dbp: "50", sys: false, dia: true, valid: false },
                { tag: "120/49", sbp: "120", dbp: "49", sys: true, dia: false, valid: false },
                { tag: "120/121", sbp: "120", dbp: "121", sys: true, dia: false, valid: false },
                { tag: "120/120", sbp: "120", dbp: "120", sys: true, dia: true, valid: false, yellow: true },
            ]
        }
        function test_pressureLimits(data) {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const panel = screen.bloodPressureSettingsArea
            mouseClick(named(panel, "systolicFieldView"))
            verify(panel.inEditing)
            typeInto(named(panel, "sysP"), data.sbp)
            typeInto(named(panel, "diaP"), data.dbp)
            compare(doc.systolicPressure, Number(data.sbp))
            compare(doc.diastolicPressure, Number(data.dbp))
            compare(panel.sysValid, data.sys)
            compare(panel.diaValid, data.dia)
            compare(panel.bpValid, data.valid)
            compare(named(panel, "saveEditingButton").enabled, data.valid)
            compare(named(panel, "bpAlertButton").visible, !data.valid)
            if (data.yellow)
                compare(named(panel, "bpAlertButton").colorOn, Qt.color("yellow"))
        }

        function test_pressureRecomputesAndCancelRestores() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const panel = screen.bloodPressureSettingsArea
            const compliance = doc.compliance
            const shown = text(screen, "complianceRow")
            mouseClick(named(panel, "systolicFieldView"))
            typeInto(named(panel, "sysP"), "14")
            typeInto(named(panel, "sysP"), "140")
            verify(doc.compliance < compliance, "compliance follows the typing")
            // The alert shown for "14" moved the buttons; let the row settle.
            waitForRendering(screen)
            verify(text(screen, "complianceRow") !== shown)
            mouseClick(named(panel, "cancelEditingButton"))
            verify(!panel.inEditing)
            compare(doc.systolicPressure, 120)
            fuzzyCompare(doc.compliance, compliance, 1e-12)
            verify(!screen.modified_pressure)
        }

        function test_pressureSaveThenStore() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const panel = screen.bloodPressureSettingsArea
            mouseClick(named(panel, "diastolicFieldView"))
            typeInto(named(panel, "diaP"), "70")
            mouseClick(named(panel, "saveEditingButton"))
            verify(screen.modified_pressure)
            compare(stored(doc).diastolicPressure, 80, "not stored before the screen saves")
            mouseClick(screen.saveButton)
            verify(!screen.modifiedDocument)
            const back = stored(doc)
            compare(back.diastolicPressure, 70)
            fuzzyCompare(back.compliance, doc.compliance, 1e-12)
            verify(named(screen, "diameterFlash").opacity > 0, "SAVED shown")
        }

        function test_unconfirmedPressureNeverStored() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const panel = screen.bloodPressureSettingsArea
            verify(screen.toggleCycleAt(2.6))
            mouseClick(named(panel, "systolicFieldView"))
            typeInto(named(panel, "sysP"), "250")
            mouseClick(screen.saveButton)
            const back = stored(doc)
            compare(back.systolicPressure, 120)
            compare(back.pulses[1][3], false)
            verify(!panel.inEditing)
        }

        function test_saveCutStoresEdits() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            verify(screen.toggleCycleAt(2.1))
            named(screen, "imtGraph").deleteInterval([3.0, 3.4])
            mouseClick(screen.saveButton)
            const back = stored(doc)
            compare(back.pulses[0][3], false)
            compare(back.imtEditing, [[3.0, 3.4]])
            fuzzyCompare(back.meanImt, doc.meanImt, 1e-12)
            verify(!screen.modifiedDocument)
            verify(!screen.saveButton.viewBadge)
        }

        function test_failedSaveKeepsBadge() {
            const doc = makeDocument([true, true, true, true], 2.0)
            fixture.logAs(4) // may read, may not write
            const screen = openScreen(doc)
            verify(screen.toggleCycleAt(2.1))
            verify(screen.saveButton.viewBadge)
            verify(!screen.saveButton.enabled, "no save without the right to write")
            mouseClick(screen.closeButton)
            const dialog = named(screen, "unsavedChangesDialog")
            tryVerify(function() { return dialog.visible })
            dialog.save()
            const error = named(screen, "saveErrorDialog")
            tryVerify(function() { return error.visible })
            compare(screen.saveError, "You may not change archived documents")
            verify(screen.modifiedDocument)
            verify(screen.saveButton.viewBadge)
            compare(host.reviewPopup.closeCount, 0, "a failed save does not leave")
            fixture.logAs(15)
            compare(stored(doc).pulses[0][3], true)
        }

        function test_exportShownDisabledWithoutReadRight() {
            const doc = makeDocument([true, true, true, true], 2.0, { unsaved: true })
            fixture.logAs(0)
            const screen = openScreen(doc)
            verify(screen.exportButton.visible)
            verify(!screen.exportButton.enabled)
            verify(!screen.deleteButton.enabled)
        }

        function test_orphanNotSaved() {
            const doc = makeDocument([true, true, true, true], 2.0, { unsaved: true })
            const screen = openScreen(doc)
            verify(screen.toggleCycleAt(2.1))
            verify(!screen.saveAndFlash())
            verify(screen.modifiedDocument)
            compare(named(screen, "diameterFlash").opacity, 0)
        }

        function test_openCloseWithoutQuestion() {
            const screen = openScreen(makeDocument([true, true, true, true], 2.0))
            mouseClick(screen.closeButton)
            compare(host.reviewPopup.closeCount, 1)
            verify(!named(screen, "unsavedChangesDialog").visible)
        }

        function test_discardReloadsStored() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            verify(screen.toggleCycleAt(2.1))
            doc.systolicPressure = 150
            mouseClick(screen.closeButton)
            const dialog = named(screen, "unsavedChangesDialog")
            tryVerify(function() { return dialog.visible })
            dialog.discard()
            compare(host.reviewPopup.closeCount, 1)
            // The study's object holds what is stored again.
            compare(doc.pulses[0][3], true)
            compare(doc.systolicPressure, 120)
        }

        function test_exportAfterCut() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            const dir = fixture.mediaDir()
            const popup = named(screen, "exportDocPopup")
            popup._results = true; popup._data = false; popup._csv = true; popup._tsv = false; popup._pdf = false
            screen.makeExport_fromReviewDocument()
            compare(named(screen, "csvDialog").filename, doc.getIdDate() + "_results")
            named(screen, "csvDialog").close()
            verify(screen.exportToFile("file://" + dir + "/before.csv"))
            verify(screen.toggleCycleAt(2.1))
            verify(screen.exportToFile("file://" + dir + "/after.csv"))
            verify(fixture.readText(dir + "/before.csv") !== fixture.readText(dir + "/after.csv"),
                   "the export holds the recomputed results")
            compare(stored(doc).pulses[0][3], true, "the stored document is unchanged")
            verify(screen.saveButton.viewBadge)
            // Results and data propose "_data"; the report the bare identifier.
            popup._data = true; popup._results = false
            screen.makeExport_fromReviewDocument()
            compare(named(screen, "csvDialog").filename, doc.getIdDate() + "_data")
            named(screen, "csvDialog").close()
            popup._data = false; popup._results = true; popup._csv = false; popup._pdf = true
            screen.makeExport_fromReviewDocument()
            compare(named(screen, "pdfDialog").filename, doc.getIdDate())
            named(screen, "pdfDialog").close()
            compare(ReviewValues.exportName("../x/y", "_data"), "___x_y_data")
        }

        function test_reanalysisAndNavigation() {
            const doc = makeDocument([true, true, true, true], 2.0)
            let screen = openScreen(doc, 0, 3, false)
            verify(!screen.reAnalyzeButton.enabled)
            verify(!screen.previousButton.enabled)
            verify(screen.nextButton.enabled)
            screen = openScreen(doc, 2, 3, true)
            verify(screen.previousButton.enabled)
            verify(!screen.nextButton.enabled)
            verify(screen.reAnalyzeButton.enabled)
            mouseClick(screen.reAnalyzeButton)
            const c = host.confirmDocumentReAnalize
            compare(c.openCount, 1)
            compare(c.videoFile, true)
            compare(c.time, 4.0)
            verify(c.document === doc)
            mouseClick(screen.previousButton)
            compare(host.reviewPopup.previousCount, 1)
        }

        function test_diameterWave_data() {
            return [
                { tag: "full window", gap: undefined, count: 100, first: 2000, last: 3980 },
                { tag: "missing 2.5 s", gap: 2.5, count: 99, first: 2000, last: 3980, missing: 2500 },
            ]
        }
        function test_diameterWave(data) {
            const doc = makeDocument([true, true, true, true], 2.0, { unsaved: true, gapAt: data.gap })
            const w = ReviewValues.diameterWave(doc.instantDiameter, doc.startTime, doc.endTime)
            compare(w.wave.length, data.count)
            compare(w.times.length, data.count)
            compare(w.times[0], data.first)
            compare(w.times[w.times.length - 1], data.last)
            if (data.missing !== undefined)
                verify(w.times.indexOf(data.missing) < 0)
            else
                compare(w.times[25], 2500)
        }

        function test_age_data() {
            return [
                { tag: "day before", birth: new Date(1980, 5, 15), at: new Date(2020, 5, 14), age: 39 },
                { tag: "birthday", birth: new Date(1980, 5, 15), at: new Date(2020, 5, 15), age: 40 },
                { tag: "earlier month", birth: new Date(1980, 5, 15), at: new Date(2020, 4, 30), age: 39 },
                { tag: "invalid", birth: new Date(NaN), at: new Date(2020, 5, 15), age: -1 },
            ]
        }
        function test_age(data) {
            compare(ReviewValues.ageYears(data.birth, data.at), data.age)
        }

        function test_sexCodes() {
            compare(ReviewValues.sexCode("M"), 1)
            compare(ReviewValues.sexCode("F"), 2)
            compare(ReviewValues.sexCode(""), 0)
            compare(ReviewValues.sexCode("U"), 0)
        }

        function solverStudy(sex, birth) {
            const made = new Date(2020, 5, 15)
            return { "patient": { "sex": sex, "birthdate": birth, "creation_date": made },
                     // The age the study card shows, as the study entity gives it.
                     "patientAgeAtStudyTime": function() {
                         const before = made.getMonth() < birth.getMonth()
                                        || (made.getMonth() === birth.getMonth() && made.getDate() < birth.getDate())
                         return made.getFullYear() - birth.getFullYear() - (before ? 1 : 0)
                     } }
        }

        function openForSolver(sex, birth, sbp) {
            const doc = makeDocument([true, true, true, true], 2.0, { sbp: sbp })
            const screen = host.open(host.url, doc, solverStudy(sex, birth), 0, 1, false)
            verify(screen !== null)
            resultPopupDouble.openCount = 0
            completionDouble.openCount = 0
            screen.halvexPopup = resultPopupDouble
            screen.dataCompletePopup = completionDouble
            return screen
        }

        // What the screen does when its 300 ms timer fires, by solver state.
        function test_solverStateAtTimer_data() {
            return [
                { tag: "idle", state: 0, starting: false, result: 0, failed: false },
                { tag: "starting", state: 1, starting: true, result: 0, failed: false },
                { tag: "connecting", state: 2, starting: true, result: 0, failed: false },
                { tag: "running", state: 3, starting: false, result: 1, failed: false },
                { tag: "failed", state: 4, starting: false, result: 0, failed: true },
            ]
        }
        function test_solverStateAtTimer(data) {
            const screen = openForSolver("M", new Date(1980, 5, 15), 120)
            host.halvex.stateOnStart = data.state
            screen.runHalvex()
            compare(host.halvex.startCount > 0, true)
            compare(completionDouble.openCount, 0)
            compare(named(screen, "halvexTimer").interval, 300)
            tryVerify(function() { return !named(screen, "halvexTimer").running }, 2000)
            compare(named(screen, "halvexStartingDialog").visible, data.starting)
            compare(resultPopupDouble.openCount, data.result)
            compare(named(screen, "halvexFailedDialog").visible, data.failed)
            compare(resultPopupDouble.sbp, 120)
            compare(resultPopupDouble.dbp, 80)
            compare(resultPopupDouble.map, -1)
            compare(resultPopupDouble.age, 40)
            compare(resultPopupDouble.sex, 1)
            compare(resultPopupDouble.calibration, 2)
            compare(resultPopupDouble.bpLocation, 1)
            compare(resultPopupDouble.diameterWave.length, 100)
        }

        // A change of state while the starting dialog shows.
        function test_solverStateChange_data() {
            return [
                { tag: "to idle", state: 0, starting: false, result: 0, failed: false },
                { tag: "to connecting", state: 2, starting: true, result: 0, failed: false },
                { tag: "to running", state: 3, starting: false, result: 1, failed: false },
                { tag: "to failed", state: 4, starting: false, result: 0, failed: true },
            ]
        }
        function test_solverStateChange(data) {
            const screen = openForSolver("F", new Date(1970, 0, 1), 120)
            host.halvex.stateOnStart = 1
            screen.runHalvex()
            const starting = named(screen, "halvexStartingDialog")
            tryVerify(function() { return starting.visible }, 2000)
            host.halvex.state = data.state
            tryCompare(starting, "visible", data.starting)
            compare(resultPopupDouble.openCount, data.result)
            compare(named(screen, "halvexFailedDialog").visible, data.failed)
            if (starting.visible)
                starting.close()
        }

        function test_solverCompletion_data() {
            return [
                { tag: "sex unknown", sex: "", birth: new Date(1980, 5, 15), sbp: 120 },
                { tag: "no birth date", sex: "M", birth: new Date(NaN), sbp: 120 },
                { tag: "no systolic", sex: "M", birth: new Date(1980, 5, 15), sbp: 0 },
            ]
        }
        function test_solverCompletion(data) {
            const screen = openForSolver(data.sex, data.birth, data.sbp)
            host.halvex.stateOnStart = 3
            screen.runHalvex()
            compare(host.halvex.startCount > 0, true, "the solver starts first in any case")
            compare(completionDouble.openCount, 1)
            compare(completionDouble.newSbpValue, data.sbp)
            compare(resultPopupDouble.openCount, 0)
            // The operator completes the values: they serve this run only.
            completionDouble.newSbpValue = 130
            completionDouble.newDbpValue = 85
            completionDouble.newSexValue = 2
            completionDouble.newAgeValue = 50
            completionDouble.dataCompleted()
            tryCompare(resultPopupDouble, "openCount", 1)
            compare(resultPopupDouble.sbp, 130)
            compare(resultPopupDouble.sex, 2)
            compare(resultPopupDouble.age, 50)
            compare(screen.currentDocument.systolicPressure, data.sbp)
        }

        // The library's result popup, fed by the screen, sends the wave to the
        // (scripted) solver client when it opens.
        function test_solverThroughResultPopup() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = host.open(host.url, doc, solverStudy("F", new Date(1970, 0, 1)), 0, 1, false)
            host.halvex.stateOnStart = 3
            host.halvex.requestCount = 0
            const popup = named(screen, "halvexPopup")
            verify(popup !== null && screen.halvexPopup === popup)
            screen.runHalvex()
            tryVerify(function() { return popup.visible }, 3000)
            tryCompare(host.halvex, "requestCount", 1)
            const r = host.halvex.lastRequest
            compare(r.sbp, 120)
            compare(r.sex, 2)
            compare(r.age, 50)
            compare(r.diameterWave.length, 100)
            compare(r.tDiameterWave[0], 2000)
            compare(r.bpLocation, 1)
            compare(host.halvex.studyDocumentData, doc.getGeneralDocumentData())
            popup.close()
        }

        // Once against the real solver: a 30 s window of the solver tests'
        // own wave at 72 beats a minute,
        // started from the button's road, answered in the result popup.
        function test_realSolver() {
            const solver = fixture.realSolver()
            verify(solver !== null)
            const doc = CAR.createPluginStudyDocument("StiffnessAndIMT")
            doc.maxDuration = 30
            doc.endTime = 32
            doc.instantDiameter.fps = fps
            const wave = fixture.solverWave(72, 32, fps)
            for (let i = 0; i < wave.length; ++i)
                doc.instantDiameter.append(wave[i])
            doc.systolicPressure = 125
            doc.diastolicPressure = 78
            verify(solver === host.halvex && !solver.scripted)
            try {
                const screen = host.open(host.url, doc, solverStudy("F", new Date(1970, 0, 1)), 0, 1, false)
                const popup = named(screen, "halvexPopup")
                screen.runHalvex()
                tryVerify(function() { return popup.visible }, 30000, "result popup not shown, solver state " + solver.state)
                compare(solver.state, 3)
                tryVerify(function() { return popup.hasResult }, 60000, "no reply from the solver")
                verify(popup.result !== false, "the reply is a result object")
                compare(popup.errorCode, 0)
                verify(Math.abs(popup.result.hr - 72) < 3, "heart rate " + popup.result.hr)
                const dir = fixture.shotsDir()
                if (dir !== "") {
                    let done = false
                    // The popup lies in the window's overlay, outside the host.
                    host.Window.window.contentItem.grabToImage(function(r) { r.saveToFile(dir + "/review_stiffness_solver.png"); done = true })
                    tryVerify(function() { return done }, 5000)
                }
                popup.close()
            } finally {
                host.unload()
                solver.stop()
                solver.scripted = true
            }
        }

        function test_previewStoresPictureAlone() {
            const doc = makeDocument([true, true, true, true], 2.0)
            const screen = openScreen(doc)
            verify(screen.toggleCycleAt(2.1))
            verify(screen.setPreviewImage())
            compare(stored(doc).pulses[0][3], true, "the edit is not stored with the picture")
            verify(screen.modifiedDocument)
        }
    }
}
