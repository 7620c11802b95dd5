import QtQuick
import QtTest
import VDXCommon
import Velan 1.0

// The review documents panel of an analysis screen over a stored study of
// the test plug-in: its rows and tag chips, opening with its marks, a failed
// read, stepping through the review popup, and deletion.
StudyHost {
    id: host

    property int studyId: -1
    property var docIds: []
    property int customTag: -1
    property var study: null

    // The analysis screen's player, as the panel reaches it.
    QtObject {
        id: player
        property bool isPlaying: false
        property int pauses: 0
        function pausePlayer() { pauses += 1; isPlaying = false }
    }

    ReviewDocumentsPanel { id: panel; player: player }

    TestCase {
        name: "ReviewDocumentsPanel"
        when: windowShown

        function initTestCase() {
            studyId = fixture.addStudy(fixture.addPatient("PP-1", "Pia", "Panel", ""), "")
            verify(fixture.addFile(studyId, "clip.mp4"))
            docIds = [fixture.addDocument(studyId, "Alpha"), fixture.addDocument(studyId, "Beta"),
                      fixture.addDocument(studyId, "Alpha")]
            customTag = fixture.addTag("my-tag")
            // A system tag (negative id, made with the archive) and an operator's tag.
            verify(fixture.tagDocument(docIds[0], -1))
            verify(fixture.tagDocument(docIds[0], customTag))
            verify(fixture.tagDocument(docIds[2], customTag))
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fixture.logAs(15)
            player.isPlaying = false
            player.pauses = 0
            study = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
            verify(study.loadWithFactory(testPlugin, studyId))
            testPlugin.currentStudy = study
            panel.plugin_ = testPlugin
            panel.listSavedDocuments()
            panel.open()
            tryCompare(panel, "opened", true)
        }

        function cleanup() {
            if (panel.reviewPopup)
                panel.reviewPopup.close()
            tryVerify(function() { return panel.reviewPopup === null })
            var failed = fixture.findObject(panel, "documentReadFailed")
            if (failed)
                failed.close()
            panel.close()
            tryCompare(panel, "visible", false)
        }

        function row(i) {
            var list = findChild(panel.contentItem, "documentsList")
            list.positionViewAtIndex(i, ListView.Contain)
            var r = null
            tryVerify(function() { r = findChild(list, "documentRow" + i); return r !== null }, 5000, "no row " + i)
            verify(r, "no row " + i)
            return r
        }

        function chips(r) {
            var strip = findChild(r, "tagStrip")
            var out = []
            for (var i = 0; i < strip.contentItem.children.length; ++i) {
                var c = strip.contentItem.children[i]
                if (c.objectName === "tagChip")
                    out.push(String(c.color))
            }
            return out.sort()
        }

        function test_rows() {
            var list = findChild(panel.contentItem, "documentsList")
            compare(list.count, 3)
            compare(findChild(row(0), "documentType").text, "Alpha")
            compare(findChild(row(1), "documentType").text, "Beta")
            compare(findChild(row(2), "documentIdentifier").text, study.documents[2].getIdDate())
            verify(findChild(row(0), "documentDate").text.indexOf(Qt.formatTime(study.documents[0].creation_date, "hh:mm:ss")) > 0)
            compare(chips(row(0)), ["#4682b4", "#808080"])
            compare(chips(row(1)), [])
            compare(chips(row(2)), ["#808080"])
            compare(panel.width, 440)
            compare(panel.height, host.height - 100)
        }

        function test_outsideIndexIgnored() {
            panel.closeAndReviewFunction2(-1)
            panel.closeAndReviewFunction2(3)
            compare(panel.openingDocumentIdx, -1)
            verify(!panel.delegatesDisabled)
            compare(panel.reviewPopup, null)
        }

        function test_openStepAndClose() {
            player.isPlaying = true
            // The row is fetched first: fetching it lets events run, which
            // could finish the background read before the busy row is seen.
            var second = row(1)
            panel.closeAndReviewFunction2(1)
            // While the read runs: the busy row, and no row takes a click or a key.
            compare(panel.openingDocumentIdx, 1)
            verify(panel.delegatesDisabled)
            compare(findChild(second, "openingIndicator").visible, true)
            panel.closeAndReviewFunction2(2)
            compare(panel.openingDocumentIdx, 1)
            tryVerify(function() { return panel.reviewPopup !== null })
            var popup = panel.reviewPopup
            tryCompare(popup, "opened", true)
            compare(panel.openingDocumentIdx, -1)
            verify(!panel.delegatesDisabled)
            compare(player.pauses, 1)
            compare(popup.currentDocument, study.documents[1])
            compare(popup.idx, 1)
            compare(popup.totalDocuments, 3)
            compare(testPlugin.currentReviewDocId, docIds[1])

            player.isPlaying = true
            popup.nextPressed()
            tryCompare(popup, "currentDocumentIdx", 2)
            compare(popup.currentDocument, study.documents[2])
            compare(testPlugin.currentReviewDocId, docIds[2])
            compare(player.pauses, 2)
            popup.previousPressed()
            popup.previousPressed()
            tryCompare(popup, "currentDocumentIdx", 0)
            compare(popup.currentDocument, study.documents[0])
            compare(popup.totalDocuments, 3)

            popup.close()
            tryVerify(function() { return panel.reviewPopup === null })
            verify(panel.opened)
            // A new opening makes a new popup at its row.
            panel.closeAndReviewFunction2(2)
            tryVerify(function() { return panel.reviewPopup !== null && panel.reviewPopup.opened })
            compare(panel.reviewPopup.idx, 2)
        }

        // Escape closes the panel, as a fresh opening and once a review it
        // opened has closed again.
        function test_escapeCloses_data() {
            return [ { tag: "opened", review: false }, { tag: "after a review", review: true } ]
        }
        function test_escapeCloses(data) {
            if (data.review) {
                panel.closeAndReviewFunction2(0)
                tryVerify(function() { return panel.reviewPopup !== null && panel.reviewPopup.opened })
                panel.reviewPopup.close()
                tryVerify(function() { return panel.reviewPopup === null })
                verify(panel.opened)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(panel, "visible", false)
        }

        function test_failedReadShowsMessage() {
            var bad = fixture.addDocument(studyId, "Beta")
            verify(fixture.corruptDocument(studyId, bad))
            study = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
            verify(study.loadWithFactory(testPlugin, studyId))
            testPlugin.currentStudy = study
            panel.listSavedDocuments()
            panel.closeAndReviewFunction2(3)
            var failed = fixture.findObject(panel, "documentReadFailed")
            tryCompare(failed, "opened", true)
            compare(panel.reviewPopup, null)
            compare(panel.openingDocumentIdx, -1)
            verify(!panel.delegatesDisabled)
            failed.close()
            // The panel is not locked: another row opens.
            panel.closeAndReviewFunction2(0)
            tryVerify(function() { return panel.reviewPopup !== null })
            panel.reviewPopup.close()
            tryVerify(function() { return panel.reviewPopup === null })
            // Leave the archive as the other cases expect it.
            var keep = Qt.createQmlObject("import QtQuick; import VDXCommon; DocumentUtils {}", host)
            verify(keep.deleteDoc(study, bad))
        }

        function test_deleteFromPanel_data() {
            return [ { tag: "no", yes: false }, { tag: "yes", yes: true } ]
        }
        function test_deleteFromPanel(data) {
            var victim = fixture.addDocument(studyId, "Alpha")
            study = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
            verify(study.loadWithFactory(testPlugin, studyId))
            testPlugin.currentStudy = study
            panel.listSavedDocuments()
            var list = findChild(panel.contentItem, "documentsList")
            compare(list.count, 4)
            mouseMove(row(3), 100, 20)
            var del = findChild(row(3), "deleteButton")
            tryCompare(del, "visible", true)
            mouseClick(del)
            var dialog = fixture.findObject(panel, "confirmDocumentDeletion")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, data.yes ? "okButton" : "cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(list.count, data.yes ? 3 : 4)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE id = " + victim)), data.yes ? 0 : 1)
            if (!data.yes) {
                var keep = Qt.createQmlObject("import QtQuick; import VDXCommon; DocumentUtils {}", host)
                verify(keep.deleteDoc(study, victim))
            }
        }

        function test_deleteFromReviewRelists() {
            var victim = fixture.addDocument(studyId, "Beta")
            study = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
            verify(study.loadWithFactory(testPlugin, studyId))
            testPlugin.currentStudy = study
            panel.listSavedDocuments()
            panel.closeAndReviewFunction2(3)
            tryVerify(function() { return panel.reviewPopup !== null && panel.reviewPopup.opened })
            panel.reviewPopup.screen.askDelete()
            var dialog = fixture.findObject(panel.reviewPopup, "confirmDocumentDeletionFromReview")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "okButton"))
            tryVerify(function() { return panel.reviewPopup === null })
            compare(findChild(panel.contentItem, "documentsList").count, 3)
            verify(panel.opened)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE id = " + victim)), 0)
        }
    }
}
