import QtQuick
import QtTest

// Run by the kill check as a child process, never on its own: a carotid
// study is created and analysed, then Save is pressed with a watcher armed
// that kills the process the moment the save is under way, at the point
// VDX_ROAD_KILL_AT names: "journal" (the archive's write transaction has
// begun) or "document" (a file of the document appears in the study's
// folder). Reaching the end of the wait is the failure.
RoadCase {
    name: "KillDuringSave"
    walk: "kill_" + roadHelper.env("VDX_ROAD_KILL_AT")

    function test_saveIsKilled() {
        var point = roadHelper.env("VDX_ROAD_KILL_AT")
        verify(point === "journal" || point === "document", "kill point " + point)
        openProgram()
        firstLogin("Kira", "Road", "kiraroad")
        login("kiraroad")
        var patient = newPatient("Karl", "Kill", "M", new Date(1958, 2, 3))
        var institute = newInstitute("Road Vascular Lab")
        var popup = openCreation(CAR)
        chooseRecord(popup, "patientRow", "patientView", patient)
        chooseRecord(popup, "instituteRow", "instituteView", institute)
        chooseSource(popup, roadHelper.carotidClip("short.mp4", 4))
        createStudy(popup, "carotidAnalysis")
        var s = screen()
        tryCompare(s.player, "videoResolution", Qt.size(640, 480), 20000)
        tryVerify(function() { return s.diameterRoi !== null && s.diameterCalibrationLine !== null }, 5000)
        carotidSetup(s)
        var start = named(s, "startButton")
        tryVerify(function() { return start.armed }, 5000)
        mouseClick(start)
        tryVerify(function() { return s.dataCollecting }, 5000)
        tryVerify(function() { return !s.dataCollecting }, 60000)
        var save = named(s, "saveDocumentButton")
        verify(save.armed)
        shot("before_save")
        if (point === "journal")
            roadHelper.killWhenAppears(roadHelper.dataRoot(), "-journal")
        else
            roadHelper.killWhenAppears(roadHelper.studyStorageDir(CAR.currentStudy.id), "")
        mouseClick(save)
        wait(20000)
        fail("the save ran to its end without the kill: " + s.dataSaved)
    }
}
