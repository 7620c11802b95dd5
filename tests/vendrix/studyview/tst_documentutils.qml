import QtQuick
import QtTest
import VDXCommon
import Velan 1.0

// The document utilities over a stored study of the test plug-in: deletion
// and duplication with their outcomes and the error dialog, and the
// highlighting of a duplicate in a list view.
StudyHost {
    id: host

    property int studyId: -1
    property int tagId: -1

    DocumentUtils { id: utils }

    ListView {
        id: list
        width: 200
        height: 200
        model: 4
        delegate: Rectangle { width: 200; height: 20 }
    }

    TestCase {
        name: "DocumentUtils"
        when: windowShown

        function initTestCase() {
            studyId = fixture.addStudy(fixture.addPatient("PU-1", "Una", "Utils", ""), "")
            verify(studyId > 0)
            tagId = fixture.addTag("utils-tag")
        }

        function init() {
            fixture.logAs(15)
        }

        function cleanup() {
            fixture.exec("DROP TRIGGER IF EXISTS keep_docs")
            utils.errorDialog.close()
        }

        function loadStudy() {
            var s = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
            verify(s.loadWithFactory(testPlugin, studyId))
            return s
        }

        function count(sql) { return Number(fixture.scalar(sql)) }

        function test_deleteDoc_data() {
            return [
                { tag: "stored", refuse: "", ok: true },
                { tag: "refused by the archive", refuse: "trigger", ok: false },
                { tag: "operator may not write", refuse: "rights", ok: false },
            ]
        }
        function test_deleteDoc(data) {
            var docId = fixture.addDocument(studyId, "Alpha")
            verify(fixture.tagDocument(docId, tagId))
            var study = loadStudy()
            var before = study.documents.length
            if (data.refuse === "trigger")
                verify(fixture.exec("CREATE TRIGGER keep_docs BEFORE DELETE ON documents BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            if (data.refuse === "rights")
                fixture.logAs(1)
            compare(utils.deleteDoc(study, docId), data.ok)
            var stays = data.ok ? 0 : 1
            compare(study.documents.length, before - 1 + stays)
            compare(study.getDocumentFromId(docId) !== null, !data.ok)
            compare(count("SELECT COUNT(*) FROM documents WHERE id = " + docId), stays)
            compare(count("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + docId), stays)
            compare(utils.errorDialog.opened || utils.errorDialog.visible, !data.ok)
            compare(utils.lastError === "", data.ok)
            if (!data.ok) {
                // Nothing of the kept document goes with a later save.
                fixture.exec("DROP TRIGGER IF EXISTS keep_docs")
                fixture.logAs(15)
                verify(study.save())
                compare(count("SELECT COUNT(*) FROM documents WHERE id = " + docId), 1)
                compare(count("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + docId), 1)
            }
        }

        function test_deleteDocBadInput() {
            var study = loadStudy()
            verify(!utils.deleteDoc(null, 1))
            verify(utils.errorDialog.visible)
            utils.errorDialog.close()
            verify(!utils.deleteDoc(study, 987654))
            verify(utils.lastError.length > 0)
        }

        function test_duplicateDoc() {
            var docId = fixture.addDocument(studyId, "Beta")
            verify(fixture.tagDocument(docId, tagId))
            var study = loadStudy()
            var before = study.documents.length
            verify(utils.duplicateDoc(study, docId))
            compare(study.documents.length, before + 1)
            var copy = study.documents[before]
            verify(copy.id > 0 && copy.id !== docId)
            compare(copy.getDocumentType(), "Beta")
            compare(count("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + copy.id), 1)
            verify(!utils.duplicateDoc(study, 987654))
            verify(utils.errorDialog.visible)
        }

        function test_highlightListView() {
            utils.highlightDuplicatedListView(list, true)
            compare(list.currentIndex, 3)
            utils.highlightDuplicatedListView(list, false)
            compare(list.currentIndex, 0)
            utils.highlightDuplicatedListView(null, true)
        }
    }
}
