import QtQuick
import QtTest

// One kill check: road_kill_save.qml goes on from a prepared data root in a
// child process of this runner on a HOME of its own and is killed at `point`
// while saving; road_kill_check.qml then starts the program again on that
// data root and checks the archive and the study (each a child process).
// The walk up to the part under test (the first login's key derivation, the
// study's transcoding, the first save) is done once for all the points, by
// road_kill_prepare.qml up to `preparation`, and each point starts from a
// whole copy of that HOME, taken once the program has ended.
TestCase {
    property string preparation: ""
    property string preparedHome: ""

    function localPath(name) { return String(Qt.resolvedUrl(name)).replace(/^file:\/\//, "") }

    function initTestCase() {
        verify(preparation !== "", "no preparation named")
        var home = roadHelper.freshDir("../kill-prepared-" + preparation)
        var prepared = roadHelper.runChild(localPath("road_kill_prepare.qml"), home, { "VDX_ROAD_PREPARE": preparation })
        if (prepared.exitCode !== 0 || prepared.killed)
            console.log(prepared.output)
        verify(!prepared.killed, "the preparation's child ended by signal " + prepared.signal)
        compare(prepared.exitCode, 0, "the preparation " + preparation + " failed")
        preparedHome = home
    }

    function killAndRestart(point) {
        verify(preparedHome !== "", "no prepared data root")
        var home = roadHelper.freshDir("../kill-" + point)
        verify(roadHelper.copyDir(preparedHome, home), "the prepared HOME not copied to " + home)
        // The child goes on from the copied data root instead of emptying it.
        var env = { "VDX_ROAD_KILL_AT": point, "VDX_ROAD_RESTART": "1" }
        var save = roadHelper.runChild(localPath("road_kill_save.qml"), home, env)
        if (!save.killed || save.signal !== 9)
            console.log(save.output)
        verify(save.killed, "the save was not killed")
        // Only the watcher's SIGKILL is the kill under test: a child that
        // crashed on its own has left its data root at some other point.
        compare(save.signal, 9, "the save's child ended by signal " + save.signal + ", not by the watcher's kill")
        var check = roadHelper.runChild(localPath("road_kill_check.qml"), home, env)
        if (check.exitCode !== 0)
            console.log(check.output)
        compare(check.exitCode, 0, "the restart after the kill failed its checks")
        var lines = check.output.split("\n").filter(function(l) { return l.indexOf("after the kill at") >= 0 })
        console.log(lines.join(" | "))
    }
}
