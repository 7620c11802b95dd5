import QtQuick
import QtTest
import VDX_Tamsel

// Run by the kill check as a child process, never on its own: on a copy of
// the data root road_kill_prepare.qml left (see KillCase.qml) the program
// goes on to a save, and a watcher armed just before it kills the process
// the moment the save is under way, at the point VDX_ROAD_KILL_AT names:
//   "journal", "document": the analysis' Save of a new document of the
//     stored carotid study, once the archive's write transaction has begun,
//     or once a file appears in the study's folder;
//   "review-journal", "review-ready": the review popup's Save of the study's
//     stored document with one cycle cut, once the archive's write
//     transaction has begun, or once the new content is written whole beside
//     the document;
//   "import-journal", "import-media", "import-document": the archive's import
//     of the carotid walk's exchange folder, once its first write transaction
//     has begun, once the study's media file is copied into the storage,
//     once a document's content is being written.
// A save that ends (stored or refused) without the kill is the failure.
RoadCase {
    name: "KillDuringSave"
    walk: "kill_" + roadHelper.env("VDX_ROAD_KILL_AT")

    readonly property string point: roadHelper.env("VDX_ROAD_KILL_AT")

    function savingDir() { return roadHelper.dataRoot() + "/storage/.saving" }

    function killAt(dir, suffix) {
        verify(roadHelper.killWhenAppears(dir, suffix))
    }

    function test_saveIsKilled() {
        var ended = null
        if (point.indexOf("import-") === 0)
            ended = importKilled()
        else if (point.indexOf("review-") === 0)
            ended = reviewSaveKilled()
        else
            ended = analysisSaveKilled()
        tryVerify(ended, 60000, "the save neither ended nor was killed")
        fail("the save ran to its end without the kill")
    }

    // The prepared archive's one study, after the login; it holds `documents`.
    function preparedStudy(documents) {
        openProgram()
        login("kiraroad")
        compare(count("SELECT COUNT(*) FROM studies"), 1, "the prepared archive's studies")
        var studyId = count("SELECT id FROM studies")
        compare(count("SELECT COUNT(*) FROM documents WHERE study_id = " + studyId), documents,
                "the prepared study's documents")
        return studyId
    }

    function analysisSaveKilled() {
        verify(point === "journal" || point === "document", "kill point " + point)
        var s = storedStudyAnalysed(preparedStudy(0))
        shot("before_save")
        if (point === "journal")
            killAt(roadHelper.dataRoot(), "-journal")
        else
            killAt(roadHelper.studyStorageDir(CAR.currentStudy.id), "")
        mouseClick(named(s, "saveDocumentButton"))
        return function() { return s.dataSaved || s.saveError !== "" }
    }

    function reviewSaveKilled() {
        verify(point === "review-journal" || point === "review-ready", "kill point " + point)
        var opened = openStoredStudy(preparedStudy(1))
        var r = openReview(opened.view, 0)
        var validBefore = cutFirstCycle(r)
        // What the restart must find: the cycles before the cut or after it.
        verify(roadHelper.writeText(roadHelper.workDir() + "/../review.json",
                                    JSON.stringify({ "before": validBefore, "after": validBefore - 1 })))
        shot("before_review_save")
        if (point === "review-journal")
            killAt(roadHelper.dataRoot(), "-journal")
        else
            verify(roadHelper.killWhenDocumentSealed())
        mouseClick(r.saveButton)
        return function() { return !r.modifiedDocument }
    }

    function importKilled() {
        verify(point === "import-journal" || point === "import-media" || point === "import-document",
               "kill point " + point)
        var exchange = roadHelper.exchangeDir()
        var expected = JSON.parse(roadHelper.readText(exchange + "/expected.json"))
        verify(expected.folder.length > 0, "no exchange folder from the carotid walk")
        openProgram()
        login("kiraroad")
        compare(count("SELECT COUNT(*) FROM studies"), 0, "the prepared archive's studies")
        var archive = openArchive()
        shot("before_import")
        if (point === "import-journal")
            killAt(roadHelper.dataRoot(), "-journal")
        else if (point === "import-media")
            killAt(roadHelper.dataRoot() + "/storage", ".mp4")
        else
            killAt(savingDir(), ".part")
        object(archive, "studyImport").acceptSingle("file://" + exchange + "/" + expected.folder)
        return function() { return object(archive, "singleImportCompleted").visible
                                   || object(archive, "errorImportingStudy").visible }
    }
}
