import QtQuick
import QtTest
import VDX_Orlin

// The top bar: counters, Close with its three answers, Save and a failed
// save, preview, deletion and re-analysis, and the notes.
ReviewHost {
    id: host

    ReviewCase {
        name: "ReviewExit"

        function test_counters_data() {
            return [
                { tag: "first of three", idx: 0, total: 3, text: "1 / 3", prev: false, next: true },
                { tag: "last of three", idx: 2, total: 3, text: "3 / 3", prev: true, next: false }
            ]
        }
        function test_counters(data) {
            var s = open({})
            host.reviewPopup.currentDocumentIdx = data.idx
            host.reviewPopup.totalDocuments = data.total
            compare(item("documentCounter").text, data.text)
            compare(item("previousButton").enabled, data.prev)
            compare(item("nextButton").enabled, data.next)
        }

        function test_steppingGivesTheStoredDocumentBack() {
            var s = open({ b: 60, i: 300, v: 240 })
            var doc = s.currentDocument
            host.reviewPopup.totalDocuments = 2
            s.intervalHolder.updateValueFromGuide(0, 100)
            s.setDocumentTimes()
            compare(doc.baselineDuration, 100)
            mouseClick(item("nextButton"))
            compare(host.reviewPopup.next, 1)
            compare(doc.baselineDuration, 60)
            verify(doc.fileUrl().toString() !== "", "the file link stays")
        }

        function test_closeUnmodifiedClosesAtOnce() {
            var s = open({})
            verify(!item("saveButton").enabled)
            mouseClick(item("closeButton"))
            compare(host.reviewPopup.closed, 1)
        }

        function test_closeAnswers_data() {
            return [
                { tag: "No", answer: "no", closed: 0, stored: 60, modified: true },
                { tag: "Discard", answer: "discard", closed: 1, stored: 60, modified: false },
                { tag: "Save", answer: "save", closed: 1, stored: 100, modified: false }
            ]
        }
        function test_closeAnswers(data) {
            var s = open({ b: 60, i: 300, v: 240 })
            var doc = s.currentDocument
            s.intervalHolder.updateValueFromGuide(0, 100)
            s.setDocumentTimes()
            s.recomputeValues()
            verify(item("saveButton").enabled)
            verify(item("saveButton").viewBadge)
            mouseClick(item("closeButton"))
            var dialog = item("unsavedChangesDialog")
            tryVerify(function () { return dialog.visible })
            dialog[data.answer]()
            compare(host.reviewPopup.closed, data.closed)
            compare(s.modifiedDocument, data.modified)
            compare(fixture.storedDocument("FMD", doc.id).baselineDuration, data.stored)
            if (data.answer === "discard")
                compare(doc.baselineDuration, 60, "the study's object is given back as stored")
        }

        function test_saveStoresAndKeepsTheScreen() {
            var s = open({ b: 60, i: 300, v: 240 })
            s.editAction = true
            s.meanDiameterGraph.deleteInterval([419.9, 420.1])
            s.editAction = false
            mouseClick(item("saveButton"))
            verify(!s.modifiedDocument)
            compare(host.reviewPopup.closed, 0)
            tryVerify(function () { return findChild(s.meanDiameterGraph, "flashOverlay").opacity > 0 })
            var stored = fixture.storedDocument("FMD", s.currentDocument.id)
            compare(stored.meanDiameterEditing, [[419.9, 420.1]])
            fuzzyCompare(stored.maximumDiameter, 4.1, 1e-9)
            fuzzyCompare(stored.fmd, 0.025, 1e-9)
        }

        function test_failedSaveKeepsEverything() {
            var s = openAs({}, 4) // may read, may not write
            s.modified_meanDiameterGraph = true
            verify(!item("saveButton").enabled)
            mouseClick(item("closeButton"))
            var dialog = item("unsavedChangesDialog")
            tryVerify(function () { return dialog.visible })
            dialog.save()
            var failed = item("saveFailedMessage")
            tryVerify(function () { return failed.visible })
            compare(failed.text, "You are not allowed to save documents.")
            verify(s.modifiedDocument)
            verify(item("saveButton").viewBadge)
            compare(host.reviewPopup.closed, 0)
            compare(findChild(s.meanDiameterGraph, "flashOverlay").opacity, 0)
        }

        function test_orphanIsNotSaved() {
            var s = open({ orphan: true })
            s.modified_meanDiameterGraph = true
            verify(!s.storeDocument())
            verify(s.modifiedDocument)
        }

        function test_invalidPressureEditBlocksSave() {
            fixture.setSwitches({ "ORLIN_PRESSURE_IN_FMD": true })
            var s = open({ systolic: 120, diastolic: 80 })
            var panel = item("bloodPressureSettingsArea")
            panel.goEditing()
            panel.editSystolic = 60
            s.modified_meanDiameterGraph = true
            verify(!s.storeDocument())
            compare(fixture.storedDocument("FMD", s.currentDocument.id).systolicPressure, 120)
            fixture.setSwitches({})
        }

        function test_previewStoresThePictureAlone() {
            var s = open({ b: 60, i: 300, v: 240 })
            var id = s.currentDocument.id
            s.intervalHolder.updateValueFromGuide(0, 100)
            s.setDocumentTimes()
            s.currentDocument.notes = "unsaved note"
            verify(s.storePreview(s.player.getImagePreview()))
            var stored = fixture.storedDocument("FMD", id)
            compare(stored.baselineDuration, 60)
            compare(stored.notes, "")
            verify(s.modifiedDocument, "the flags stay as they were")
        }

        function test_reAnalysisOnlyFromTheArchive_data() {
            return [ { tag: "archive", fromArchive: true, permissions: 15, enabled: true },
                     { tag: "study", fromArchive: false, permissions: 15, enabled: false },
                     { tag: "read-only operator", fromArchive: true, permissions: 4, enabled: false } ]
        }
        function test_reAnalysisOnlyFromTheArchive(data) {
            var s = openAs({}, data.permissions)
            host.reviewPopup.bFromArchive = data.fromArchive
            var button = item("reAnalyzeButton")
            compare(button.enabled, data.enabled)
            compare(item("deleteButton").enabled, data.permissions === 15)
            if (!data.enabled)
                return
            mouseClick(button)
            var confirm = host.confirmDocumentReAnalize
            compare(confirm.opened, 1)
            compare(confirm.document, s.currentDocument)
            compare(confirm.plugin, FMD)
            verify(confirm.videoFile)
        }

        function test_deletionNotice() {
            var s = open({})
            var deleted = []
            s.docDeleted.connect(function (id) { deleted.push(id) })
            mouseClick(item("deleteButton"))
            var confirm = host.confirmDocumentDeletionFromReview
            compare(confirm.opened, 1)
            compare(confirm.document, s.currentDocument)
            host.reviewPopup.docDeleted(s.currentDocument.id)
            compare(deleted, [s.currentDocument.id])
        }

        function test_notesMarkTheDocument() {
            var s = open({})
            var notes = item("notesEditor")
            notes.open()
            tryVerify(function () { return notes.opened })
            notes.close()
            tryVerify(function () { return !notes.visible })
            verify(s.modifiedDocument)
            mouseClick(item("saveButton"))
            verify(!s.modifiedDocument)
        }

        function test_helpCard_data() {
            return [ { tag: "FMD", type: "FMD", fmdr: true }, { tag: "GTN", type: "Vasodilation", fmdr: false } ]
        }
        function test_helpCard(data) {
            var s = open({ type: data.type })
            var content = item("infoPanelReview").infoModel[1].content
            compare(content.indexOf("FMDr [%]") >= 0, data.fmdr)
            compare(content.indexOf("Recovery Diameter") >= 0, data.fmdr)
            compare(content.indexOf("Vasodilation [%]") >= 0, !data.fmdr)
        }
    }
}
