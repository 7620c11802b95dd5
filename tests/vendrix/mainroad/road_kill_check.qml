import QtQuick
import QtTest

// Run by the kill check as a child process on the data root of a process
// killed during a save (see road_kill_save.qml): the program starts again,
// the archive is sound, no row points at a study that is not there, and each
// study is whole, as it was before the save or after it:
//   analysis save: the study with its media file and no document, or with
//     one document that opens in its review with its figures;
//   review save: the document opens whole, with the cycles of before the cut
//     or after it;
//   import: no study (and the import done again stores it whole), or the
//     study with its media file on disk and its document, which opens
//     whole with the exported figures.
RoadCase {
    name: "AfterKill"
    walk: "after_kill_" + roadHelper.env("VDX_ROAD_KILL_AT")

    readonly property string point: roadHelper.env("VDX_ROAD_KILL_AT")

    function test_archiveSoundAfterKill() {
        openProgram()
        login("kiraroad")
        compare(roadHelper.integrityCheck(), "ok")
        compare(count("SELECT COUNT(*) FROM documents WHERE study_id NOT IN (SELECT id FROM studies)"), 0)
        compare(count("SELECT COUNT(*) FROM files WHERE study_id NOT IN (SELECT id FROM studies)"), 0)
        compare(count("SELECT COUNT(*) FROM documents_files WHERE document_id NOT IN (SELECT id FROM documents)"), 0)
        var importing = point.indexOf("import-") === 0
        var studies = count("SELECT COUNT(*) FROM studies")
        if (importing && studies === 0) {
            console.log("after the kill at " + point + ": no study; storage: "
                        + roadHelper.files(roadHelper.dataRoot() + "/storage").join(", "))
            // The import done again stores the study whole, whatever the
            // killed one left in the storage.
            var archive = openArchive()
            object(archive, "studyImport").acceptSingle("file://" + roadHelper.exchangeDir() + "/"
                                                        + JSON.parse(roadHelper.readText(roadHelper.exchangeDir() + "/expected.json")).folder)
            tryVerify(function() { return object(archive, "singleImportCompleted").visible
                                          || object(archive, "errorImportingStudy").visible }, 60000)
            verify(object(archive, "singleImportCompleted").visible, "not imported again")
            object(archive, "singleImportCompleted").close()
            var loading = object(archive, "studyImportLoading")
            tryVerify(function() { return !loading.visible }, 5000, "the import's loading window stays open")
            shot("imported_again")
            studies = count("SELECT COUNT(*) FROM studies")
        }
        compare(studies, 1)
        var studyId = count("SELECT id FROM studies")
        compare(count("SELECT COUNT(*) FROM files WHERE study_id = " + studyId), 1)
        var media = roadHelper.scalar("SELECT name_prefix || '_' || id_vdx || '.' || ext FROM files WHERE study_id = " + studyId)
        verify(roadHelper.fileExists(roadHelper.studyStorageDir(studyId) + "/" + media), "the study's media file " + media + " is missing")
        var docs = count("SELECT COUNT(*) FROM documents WHERE study_id = " + studyId)
        if (point === "journal" || point === "document")
            verify(docs === 0 || docs === 1, "documents " + docs)
        else
            compare(docs, 1, "the study lost its document or holds it half")
        var opened = openStoredStudy(studyId)
        tryVerify(function() { return documentCount(opened.view) === docs }, 5000, "documents listed: " + documentCount(opened.view))
        shot("study_view")
        console.log("after the kill at " + point + ": " + docs + " document(s); study folder: "
                    + roadHelper.files(roadHelper.studyStorageDir(studyId)).join(", "))
        if (docs === 1) {
            var r = openReview(opened.view, 0)
            var doc = r.currentDocument
            verify(doc.hasValidData(), "the stored document is not whole")
            verify(doc.meanDiameter > 5.8 && doc.meanDiameter < 6.7, "mean diameter " + doc.meanDiameter)
            if (point.indexOf("review-") === 0) {
                var cycles = JSON.parse(roadHelper.readText(roadHelper.workDir() + "/../review.json"))
                var valid = validCycles(doc)
                verify(valid === cycles.before || valid === cycles.after,
                       "valid cycles " + valid + ", before the save " + cycles.before + ", after it " + cycles.after)
                console.log("after the kill at " + point + ": the review's save " + (valid === cycles.after ? "kept" : "undone"))
            } else if (importing) {
                var expected = JSON.parse(roadHelper.readText(roadHelper.exchangeDir() + "/expected.json"))
                fuzzyCompare(doc.distension, expected.distension, 1e-12)
                compare(validCycles(doc), expected.validCycles)
            }
            shot("review")
            mouseClick(r.closeButton)
            tryVerify(function() { return reviewOf(opened.view) === null }, 10000)
        }
        opened.popup.close()
    }
}
