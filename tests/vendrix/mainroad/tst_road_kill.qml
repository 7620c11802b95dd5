import QtQuick
import QtTest

// The program killed in the middle of a save and started again: once while
// the archive's write transaction runs, once while the document's file is
// being written. Each time the archive stays sound and the study is as it
// was before the save or after it (road_kill_save.qml, road_kill_check.qml,
// each a child process of this runner on a HOME of its own).
TestCase {
    name: "KillCheck"

    function localPath(name) { return String(Qt.resolvedUrl(name)).replace(/^file:\/\//, "") }

    function test_killDuringSave_data() {
        return [ { tag: "during the archive transaction", point: "journal" },
                 { tag: "while the document file is written", point: "document" } ]
    }

    function test_killDuringSave(data) {
        var home = roadHelper.freshDir("../kill-" + data.point)
        var env = { "VDX_ROAD_KILL_AT": data.point }
        var save = roadHelper.runChild(localPath("road_kill_save.qml"), home, env)
        if (!save.killed)
            console.log(save.output)
        verify(save.killed, "the save was not killed")
        env["VDX_ROAD_RESTART"] = "1"
        var check = roadHelper.runChild(localPath("road_kill_check.qml"), home, env)
        if (check.exitCode !== 0)
            console.log(check.output)
        compare(check.exitCode, 0, "the restart after the kill failed its checks")
        var line = check.output.split("\n").filter(function(l) { return l.indexOf("after the kill at") >= 0 })
        console.log(line.join(" "))
    }
}
