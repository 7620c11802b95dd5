import QtQuick
import QtTest
import VDXCommon

// The exchange folder the carotid walk exported, imported into a second data
// root on another machine: its own first login, the archive's import, the
// study in the list under the Last Import chip with its patient, and its
// document opened in the review popup with the figures that were exported.
RoadCase {
    name: "ImportRoad"
    walk: "import"

    function test_importIntoSecondDataRoot() {
        var exchange = roadHelper.exchangeDir()
        var expected = JSON.parse(roadHelper.readText(exchange + "/expected.json"))
        verify(expected.folder.length > 0)
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM studies")), 0)

        openProgram()
        firstLogin("Ines", "Road", "inesroad")
        login("inesroad")
        var archive = openArchive()
        var importer = object(archive, "studyImport")
        // What the folder dialog hands over once the operator picked the folder.
        importer.acceptSingle("file://" + exchange + "/" + expected.folder)
        verify(!object(archive, "collisionDialog").visible, "a fresh archive asks about a collision")
        tryVerify(function() { return object(archive, "singleImportCompleted").visible
                                      || object(archive, "errorImportingStudy").visible }, 60000)
        verify(object(archive, "singleImportCompleted").visible, "not imported")
        shot("imported")
        object(archive, "singleImportCompleted").close()
        var loading = object(archive, "studyImportLoading")
        tryVerify(function() { return !loading.visible }, 5000, "the import's loading window stays open")

        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM studies")), 1)
        var studyId = Number(roadHelper.scalar("SELECT id FROM studies"))
        compare(roadHelper.scalar("SELECT p.last_name FROM patients p JOIN studies s ON s.patient_id = p.id"), expected.patient)
        compare(ArchiveLists.studyFilter.count, 1)
        compare(object(archive, "filtersRow").children[0].text, "Last Import")
        var docId = Number(roadHelper.scalar("SELECT id FROM documents WHERE study_id = " + studyId))
        verify(docId > 0, "no document imported")

        var opened = openStoredStudy(studyId)
        tryVerify(function() { return documentCount(opened.view) === 1 }, 5000, "documents listed: " + documentCount(opened.view))
        var r = openReview(opened.view, 0)
        compare(r.objectName, "carotidReview")
        var doc = r.currentDocument
        fuzzyCompare(doc.distension, expected.distension, 1e-12)
        fuzzyCompare(doc.meanDiameter, expected.meanDiameter, 1e-12)
        compare(doc.pulses.filter(function(c) { return c[3] }).length, expected.validCycles)
        compare(named(r, "distensionRow").value, expected.distension.toFixed(3))
        shot("imported_review")
        mouseClick(r.closeButton)
        tryVerify(function() { return reviewOf(opened.view) === null }, 10000)
        opened.popup.close()
    }
}
