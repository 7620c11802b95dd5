import QtQuick
import QtTest

// Run by the kill check as a child process on the data root of a process
// killed during a save: the program starts again, the archive is sound, and
// the study is as it was before the save (no document) or after it (one
// document that opens in its review with its figures).
RoadCase {
    name: "AfterKill"
    walk: "after_kill_" + roadHelper.env("VDX_ROAD_KILL_AT")

    function test_archiveSoundAfterKill() {
        openProgram()
        login("kiraroad")
        compare(roadHelper.integrityCheck(), "ok")
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM studies")), 1)
        var studyId = Number(roadHelper.scalar("SELECT id FROM studies"))
        compare(Number(roadHelper.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + studyId)), 1)
        var docs = Number(roadHelper.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + studyId))
        verify(docs === 0 || docs === 1, "documents " + docs)
        var opened = openStoredStudy(studyId)
        tryVerify(function() { return documentCount(opened.view) === docs }, 5000, "documents listed: " + documentCount(opened.view))
        shot("study_view")
        console.log("after the kill at " + roadHelper.env("VDX_ROAD_KILL_AT") + ": " + docs + " document(s); study folder: "
                    + roadHelper.files(roadHelper.studyStorageDir(studyId)).join(", "))
        if (docs === 1) {
            var r = openReview(opened.view, 0)
            verify(r.currentDocument.hasValidData(), "the stored document is not whole")
            verify(r.currentDocument.meanDiameter > 5.8 && r.currentDocument.meanDiameter < 6.7,
                   "mean diameter " + r.currentDocument.meanDiameter)
            shot("review")
            mouseClick(r.closeButton)
            tryVerify(function() { return reviewOf(opened.view) === null }, 10000)
        }
        opened.popup.close()
    }
}
