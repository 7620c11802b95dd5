import QtQuick
import QtTest

// The program killed in the middle of the analysis' Save and started again:
// once while the archive's write transaction runs, once while the
// document's file is being written. Each time the archive stays sound and
// the study is as it was before the save or after it.
KillCase {
    name: "KillCheck"
    preparation: "study"

    function test_killDuringSave_data() {
        return [ { tag: "during the archive transaction", point: "journal" },
                 { tag: "while the document file is written", point: "document" } ]
    }

    function test_killDuringSave(data) { killAndRestart(data.point) }
}
