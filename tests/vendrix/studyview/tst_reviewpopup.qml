import QtQuick
import QtTest
import VDXCommon
import Velan 1.0

// The review popup hosting the stand-in review screen: showing, stepping,
// closing, deletion (also refused by the archive) and re-analysis.
StudyHost {
    id: host

    property var popup: null
    property var study: null
    property int studyId: -1
    property var docIds: []
    property int tagId: -1

    // The single-study popup as the review popup uses it.
    QtObject {
        id: singleDouble
        property int reloads: 0
        property int closes: 0
        function reloadStudy() { reloads += 1 }
        function close() { closes += 1 }
    }

    SignalSpy { id: deletedSpy; signalName: "docDeleted" }
    SignalSpy { id: documentsRefreshed; target: ArchiveLists.documentFilter; signalName: "modelReset" }

    TestCase {
        name: "ReviewPopup"
        when: windowShown

        function initTestCase() {
            var patient = fixture.addPatient("PR-1", "Rita", "Review", "1970-01-02")
            studyId = fixture.addStudy(patient, "")
            verify(studyId > 0)
            verify(fixture.addFile(studyId, "clip.mp4"))
            docIds = [fixture.addDocument(studyId, "Alpha"), fixture.addDocument(studyId, "Beta"),
                      fixture.addDocument(studyId, "Alpha")]
            tagId = fixture.addTag("review-tag")
            verify(docIds[2] > 0 && tagId > 0)
            for (var i = 0; i < docIds.length; ++i)
                verify(fixture.tagDocument(docIds[i], tagId))
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fixture.logAs(15)
            mainLoader.source = ""
            singleDouble.reloads = 0
            singleDouble.closes = 0
            study = loadStudy(studyId)
        }

        function loadStudy(id) {
            var s = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
            verify(s.loadWithFactory(testPlugin, id))
            return s
        }

        function cleanup() {
            if (popup)
                popup.close()
            tryVerify(function() { return popup === null })
            fixture.exec("DROP TRIGGER IF EXISTS keep_docs")
        }

        function openReview(index, extra) {
            var props = { "mainWindow": host, "currentPlugin": testPlugin, "currentDocument": study.documents[index],
                          "currentFile": testPlugin.getPluginReviewQMLFile(study.documents[index].getDocumentType()),
                          "currentStudy": study, "idx": index, "totalDocuments": study.documents.length }
            for (var key in extra)
                props[key] = extra[key]
            popup = reviewComponent.createObject(host, props)
            verify(popup)
            deletedSpy.target = popup
            deletedSpy.clear()
            popup.open()
            tryCompare(popup, "opened", true)
            return popup
        }

        function screen() {
            var s = popup.screen
            verify(s, "no review screen")
            return s
        }

        function test_openStepAndClose() {
            openReview(0, {})
            compare(screen().currentDocument, study.documents[0])
            compare(screen().currentStudy, study)
            compare(testPlugin.currentReviewDocId, docIds[0])
            compare(testPlugin.currentStudy, study)
            compare(popup.currentDocumentIdx, 0)
            compare(popup.width, host.width - 240)
            compare(popup.height, host.height - 60)
            var first = screen()

            // The creator steps: a new screen for the new document.
            popup.currentDocument = study.documents[2]
            popup.idx = 2
            popup.update()
            verify(screen() !== first)
            compare(screen().currentDocument, study.documents[2])
            compare(popup.currentDocumentIdx, 2)
            compare(testPlugin.currentReviewDocId, docIds[2])

            // A message dialog of the screen held the quit guard when the review closed.
            host.enableClose = false
            documentsRefreshed.clear()
            popup.close()
            tryVerify(function() { return popup === null })
            compare(testPlugin.currentReviewDocId, -1)
            verify(host.enableClose)
            verify(documentsRefreshed.count > 0)
            compare(singleDouble.reloads, 0)
        }

        function test_previousAndNextReachTheCreator() {
            openReview(1, {})
            var previous = findChild(screen(), "reviewPrevious")
            var next = findChild(screen(), "reviewNext")
            verify(previous.enabled && next.enabled)
            var asked = []
            popup.previousPressed.connect(function() { asked.push("previous") })
            popup.nextPressed.connect(function() { asked.push("next") })
            mouseClick(previous)
            mouseClick(next)
            compare(asked, ["previous", "next"])
            // At the ends the screen offers no further step.
            popup.idx = 0
            popup.update()
            verify(!findChild(screen(), "reviewPrevious").enabled)
            popup.idx = 2
            popup.update()
            verify(!findChild(screen(), "reviewNext").enabled)
        }

        function test_closingReloadsTheSingleStudy() {
            openReview(0, { "singleStudy": singleDouble, "bFromArchive": true })
            verify(popup.bFromArchive)
            popup.close()
            tryVerify(function() { return popup === null })
            compare(singleDouble.reloads, 1)
        }

        function test_deletion_data() {
            return [
                { tag: "stored", refuse: false },
                { tag: "refused by the archive", refuse: true },
            ]
        }
        function test_deletion(data) {
            var victim = fixture.addDocument(studyId, "Beta")
            verify(fixture.tagDocument(victim, tagId))
            study = loadStudy(studyId)
            var index = study.documents.length - 1
            compare(study.documents[index].id, victim)
            openReview(index, { "singleStudy": singleDouble })
            if (data.refuse)
                verify(fixture.exec("CREATE TRIGGER keep_docs BEFORE DELETE ON documents BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            var before = study.documents.length
            screen().askDelete()
            var dialog = fixture.findObject(popup, "confirmDocumentDeletionFromReview")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "okButton"))
            if (data.refuse) {
                var error = fixture.findObject(popup, "errorGeneric")
                tryCompare(error, "opened", true)
                compare(deletedSpy.count, 0)
                verify(popup.opened)
                compare(study.documents.length, before)
                verify(study.getDocumentFromId(victim) !== null)
                compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE id = " + victim)), 1)
                compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + victim)), 1)
                error.close()
                // The archive takes it later: the kept document goes for good.
                fixture.exec("DROP TRIGGER keep_docs")
                screen().askDelete()
                tryCompare(dialog, "opened", true)
                mouseClick(findChild(dialog.contentItem, "okButton"))
            }
            tryCompare(deletedSpy, "count", 1)
            compare(deletedSpy.signalArguments[0][0], victim)
            tryVerify(function() { return popup === null })
            compare(testPlugin.currentReviewDocId, -1)
            compare(study.documents.length, before - 1)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE id = " + victim)), 0)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + victim)), 0)
            compare(singleDouble.reloads, 1)
        }

        function test_deletionNoKeepsAll() {
            openReview(0, {})
            screen().askDelete()
            var dialog = fixture.findObject(popup, "confirmDocumentDeletionFromReview")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "cancelButton"))
            tryCompare(dialog, "visible", false)
            verify(popup.opened)
            compare(deletedSpy.count, 0)
            compare(study.documents.length, 3)
        }

        function test_reAnalysis_data() {
            return [
                { tag: "video", video: true, time: 4.5, origin: "VIDEOFILE" },
                { tag: "image", video: false, time: -1, origin: "IMAGEFILE" },
            ]
        }
        function test_reAnalysis(data) {
            openReview(1, { "singleStudy": singleDouble, "bFromArchive": true })
            var doc = study.documents[1]
            screen().askReanalyze(data.time, data.video)
            var dialog = fixture.findObject(popup, "confirmDocumentReAnalize")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "okButton"))
            tryVerify(function() { return popup === null })
            var analysis = mainLoader.item
            verify(analysis)
            compare(analysis.objectName, "standInAnalysis")
            verify(analysis.reAnalizeMode)
            compare(analysis.docToReAnalize, doc)
            compare(analysis.docToReAnalizeID, doc.id)
            compare(analysis.reAnalizeTime, data.time)
            compare(analysis.sourceOrigin, data.origin)
            compare(analysis.processingMode, "ANALYSIS_MODE")
            compare(testPlugin.currentStudy, study)
            compare(testPlugin.currentStudyFile, doc.getFile())
            compare(singleDouble.reloads, 1)
            compare(singleDouble.closes, 1)
        }

        function test_reAnalysisWithoutMediaIsRefused() {
            var bare = fixture.addStudy(fixture.addPatient("PR-2", "No", "Media", ""), "")
            fixture.addDocument(bare, "Alpha")
            study = loadStudy(bare)
            openReview(0, { "bFromArchive": true })
            screen().askReanalyze(-1, false)
            var dialog = fixture.findObject(popup, "confirmDocumentReAnalize")
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "okButton"))
            tryCompare(fixture.findObject(popup, "reAnalysisError"), "opened", true)
            verify(popup.opened)
            compare(mainLoader.item, null)
            fixture.findObject(popup, "reAnalysisError").close()
        }
    }
}
