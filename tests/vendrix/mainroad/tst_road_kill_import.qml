import QtQuick
import QtTest

// The program killed in the middle of the archive's import of the carotid
// walk's exchange folder, and started again: during the import's first
// write transaction, once the study's media file is in the storage, while a
// document's content is written. Each time the archive stays sound and holds
// the study whole (media file and document) or not at all.
KillCase {
    name: "KillImport"
    preparation: "login"

    function test_killDuringImport_data() {
        return [ { tag: "during the first archive transaction", point: "import-journal" },
                 { tag: "once the media file is copied", point: "import-media" },
                 { tag: "while a document is written", point: "import-document" } ]
    }

    function test_killDuringImport(data) { killAndRestart(data.point) }
}
