import QtQuick
import QtTest

// The program killed in the middle of the review popup's Save of a carotid
// document with one cycle cut, and started again: once while the archive's
// write transaction runs, once when the new content lies written whole
// beside the document. Each time the archive stays sound and the document
// opens whole, as it was before the save or after it.
KillCase {
    name: "KillReviewSave"
    preparation: "document"

    function test_killDuringReviewSave_data() {
        return [ { tag: "during the archive transaction", point: "review-journal" },
                 { tag: "once the new content is written", point: "review-ready" } ]
    }

    function test_killDuringReviewSave(data) { killAndRestart(data.point) }
}
