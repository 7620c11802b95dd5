import QtQuick
import QtTest

// One kill check: road_kill_save.qml walks to a save in a child process of
// this runner on a HOME of its own and is killed at `point` while saving;
// road_kill_check.qml then starts the program again on that data root and
// checks the archive and the study (each a child process).
TestCase {
    function localPath(name) { return String(Qt.resolvedUrl(name)).replace(/^file:\/\//, "") }

    function killAndRestart(point) {
        var home = roadHelper.freshDir("../kill-" + point)
        var env = { "VDX_ROAD_KILL_AT": point }
        var save = roadHelper.runChild(localPath("road_kill_save.qml"), home, env)
        if (!save.killed || save.signal !== 9)
            console.log(save.output)
        verify(save.killed, "the save was not killed")
        // Only the watcher's SIGKILL is the kill under test: a child that
        // crashed on its own has left its data root at some other point.
        compare(save.signal, 9, "the save's child ended by signal " + save.signal + ", not by the watcher's kill")
        env["VDX_ROAD_RESTART"] = "1"
        var check = roadHelper.runChild(localPath("road_kill_check.qml"), home, env)
        if (check.exitCode !== 0)
            console.log(check.output)
        compare(check.exitCode, 0, "the restart after the kill failed its checks")
        var lines = check.output.split("\n").filter(function(l) { return l.indexOf("after the kill at") >= 0 })
        console.log(lines.join(" | "))
    }
}
