import QtQuick
import QtTest
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// Run by a kill check as a child process, never on its own: the program
// walks a fresh data root to the state its kill points start from and
// ends, so that the check copies that HOME whole for each point instead of
// walking there again. VDX_ROAD_PREPARE names the state:
//   "login": the first login of "kiraroad" and the login, nothing stored;
//   "study": then a patient, an institute and a carotid study of a 4 s
//     phantom clip, with no document;
//   "document": then that clip analysed and its document saved.
RoadCase {
    id: preparation
    name: "KillPreparation"
    walk: "kill_prepared_" + stage

    readonly property string stage: roadHelper.env("VDX_ROAD_PREPARE")

    function test_prepare() {
        verify(stage === "login" || stage === "study" || stage === "document", "preparation " + stage)
        kiraFirstLogin()
        if (stage !== "login") {
            var s = shortStudy()
            if (stage === "document") {
                analyseShort(s)
                mouseClick(named(s, "saveDocumentButton"))
                tryVerify(function() { return s.dataSaved }, 20000, "not saved: " + s.saveError)
            }
            homeFromAnalysis(s)
        }
        shot("prepared")
        compare(count("SELECT COUNT(*) FROM studies"), stage === "login" ? 0 : 1)
        compare(count("SELECT COUNT(*) FROM documents"), stage === "document" ? 1 : 0)
    }

    // The data root stays as the walk left it: its operator, its settings
    // and its last login are where every kill point's child goes on from.
    function cleanup() {
        if (win) {
            Settle.gone(preparation, win)
            win = null
        }
    }
}
