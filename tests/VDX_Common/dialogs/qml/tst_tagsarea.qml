import QtQuick
import QtTest
import VDXCommon
import "../../qml"
import "../../qmlsupport/settle.js" as Settle

// The tags popup over a temporary archive: loading, the system tag in front,
// lower-cased new tags that are never stored twice, the widths, saving the
// difference, custom tags switched off, refused stores and a read-only operator.
TestHost {
    id: host

    property int nTagSaved: 0

    Component { id: popupComponent; TagsArea {} }
    Rectangle { id: after; objectName: "after"; y: 900; width: 10; height: 10 }

    TestCase {
        name: "TagsArea"
        when: windowShown

        property int documentId: -1
        property int studyId: -1
        property int op: -1

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            verify(testArchive.setConfig({ "USE_CUSTOM_TAGS": true }))
            host.nTagSaved = 0
            testArchive.clear()
            testArchive.logReadWrite()
            op = testArchive.addOperator("op" + Math.random(), "Ada", "Lovelace")
            var patient = testArchive.addPatient("PT" + Math.random(), "Ann", "B")
            studyId = testArchive.addStudy("ST" + Math.random(), patient, op)
            documentId = testArchive.addDocument("DT" + Math.random(), studyId, op, "IMT")
            for (var name of ["bilateral", "follow-up"])
                testArchive.addTag(name)
        }

        function make(props) {
            var p = createTemporaryObject(popupComponent, host, props)
            verify(p)
            return p
        }
        function openPopup(p) {
            p.open()
            tryCompare(p, "opened", true)
        }
        function items(p, name) {
            var list = findChild(p.contentItem, name)
            list.forceLayout()
            var out = []
            for (var i = 0; i < list.count; ++i)
                out.push(list.itemAtIndex(i))
            return out
        }
        function row(p, list, text) {
            var found = items(p, list).find(r => r.text === text)
            verify(found, text)
            return found
        }
        function linked(doc) {
            return testArchive.column("SELECT tag_id FROM documents_tags WHERE document_id = " + doc + " ORDER BY tag_id")
        }
        function tagId(name) { return testArchive.scalar("SELECT id FROM tags WHERE name = '" + name + "'") }

        function test_noDocument() {
            var updates = 0
            var p = createTemporaryQmlObject("import VDXCommon; TagsArea { documentType: 'IMT' }", host)
            p.modelUpdated.connect(() => updates++)
            compare(p.selectedTags.length, 0)
            compare(host.nTagSaved, 0)
            compare(updates, 0)
        }

        function test_imtDocumentWithoutLinks() {
            var p = make({ documentType: "IMT", docId: documentId })
            openPopup(p)
            compare(items(p, "chosenList").length, 0)
            compare(items(p, "systemList").map(r => r.text).sort(),
                    ["Anterior Left", "Anterior Right", "Posterior Left", "Posterior Right", "Lateral Left", "Lateral Right"]
                    .map(n => "~" + n).sort())
            compare(items(p, "customList").map(r => r.text), ["bilateral", "follow-up"])
            verify(findChild(p.contentItem, "newSection").visible)
            compare(p.width, 780)
            p.close()
            var q = make({ documentType: "FMD" })
            openPopup(q)
            verify(!findChild(q.contentItem, "systemSection").visible)
            compare(q.width, 440)
            q.close()
        }

        function test_systemTagInFront() {
            var p = make({ documentType: "IMT", docId: documentId })
            openPopup(p)
            mouseClick(items(p, "customList")[0])              // bilateral
            mouseClick(row(p, "systemList", "~Anterior Left"))
            compare(p.selectedTags.map(t => t.name), ["Anterior Left", "bilateral"])
            mouseClick(row(p, "systemList", "~Lateral Right"))
            compare(p.selectedTags.map(t => t.name), ["Lateral Right", "bilateral"])
            verify(items(p, "systemList").some(r => r.text === "~Anterior Left"))
            compare(items(p, "chosenList").map(f => f.style), [2, 3])
            compare(host.nTagSaved, 2)
            compare(p.modified_tags, true)
            // A flag click removes the tag; it is offered again.
            mouseClick(items(p, "chosenList")[1])
            compare(p.selectedTags.map(t => t.name), ["Lateral Right"])
            verify(items(p, "customList").some(r => r.text === "bilateral"))
            compare(linked(documentId).length, 0)             // nothing written before the save
            verify(p.saveAssociation(documentId))
            compare(linked(documentId), [-6])
            p.close()
        }

        function test_submit_data() {
            return [
                { tag: "existing custom in capitals", typed: "  BiLateral ", chosen: ["bilateral"], stored: 0 },
                { tag: "new name lower-cased", typed: "  New Plaque  ", chosen: ["new plaque"], stored: 1 },
                { tag: "system tag of id -1", typed: "Anterior left", chosen: ["Anterior Left"], stored: 0 },
                { tag: "system tag by stored name", typed: "posterior LEFT", chosen: ["Posterior Left", "bilateral"],
                  stored: 0, before: "bilateral" },
                { tag: "blanks only", typed: "   ", chosen: [], stored: 0 },
                { tag: "already chosen", typed: "BILATERAL", chosen: ["bilateral"], stored: 0, before: "bilateral" },
                { tag: "markup stays text", typed: "<b>X</b>", chosen: ["<b>x</b>"], stored: 1 }
            ]
        }

        function test_submit(data) {
            var p = make({ documentType: "FMD", docId: documentId })
            openPopup(p)
            if (data.before)
                mouseClick(items(p, "customList").find(r => r.text === data.before))
            var count = testArchive.scalar("SELECT COUNT(*) FROM tags")
            var field = findChild(p.contentItem, "nameField")
            field.text = data.typed
            compare(findChild(p.contentItem, "addButton").visible, data.typed.trim() !== "")
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(field.text, "")
            compare(p.selectedTags.map(t => t.name), data.chosen)
            compare(testArchive.scalar("SELECT COUNT(*) FROM tags"), count + data.stored)
            if (data.stored)
                verify(p.selectedTags[0].id > 0)
            p.close()
        }

        function test_manyTagsFoundByQuery() {
            // More tags than the list loads: a typed name is still found, never stored twice.
            for (var i = 0; i < 600; ++i)
                testArchive.addTag("tag " + (1000 + i))
            var p = make({ documentType: "FMD", docId: documentId })
            openPopup(p)
            var field = findChild(p.contentItem, "nameField")
            field.text = "TAG 1599"
            p.submitTag()
            compare(p.selectedTags.map(t => t.name), ["tag 1599"])
            compare(testArchive.scalar("SELECT COUNT(*) FROM tags WHERE name = 'tag 1599'"), 1)
            p.close()
        }

        function test_loadAndSave() {
            var bilateral = tagId("bilateral"), follow = tagId("follow-up")
            ArchiveLists.tagsFilter.associateTagToDocument(-3, documentId)
            ArchiveLists.tagsFilter.associateTagToDocument(bilateral, documentId)
            var p = make({ documentType: "IMT", docId: documentId })
            compare(p.selectedTags.map(t => t.id).sort(), [-3, bilateral].sort())
            compare(host.nTagSaved, 2)
            openPopup(p)
            mouseClick(items(p, "customList").find(r => r.text === "follow-up"))
            verify(p.saveAssociation(documentId))
            compare(linked(documentId), [-3, bilateral, follow].sort((a, b) => a - b))
            p.selectedTags = []
            verify(p.saveAssociation(documentId))
            compare(linked(documentId).length, 0)
            p.close()
        }

        function test_failedSaveKeepsLinks() {
            var bilateral = tagId("bilateral")
            ArchiveLists.tagsFilter.associateTagToDocument(bilateral, documentId)
            var p = make({ documentType: "IMT", docId: documentId })
            openPopup(p)
            mouseClick(row(p, "systemList", "~Anterior Right"))
            verify(testArchive.exec("CREATE TEMP TRIGGER refuse_link BEFORE INSERT ON documents_tags "
                                    + "WHEN NEW.tag_id = -2 BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            verify(!p.saveAssociation(documentId))
            verify(testArchive.exec("DROP TRIGGER refuse_link"))
            compare(linked(documentId), [bilateral])
            var error = findChild(p, "errorDialog")
            tryCompare(error, "visible", true)
            error.close()
            p.close()
        }

        function test_failedNewTag() {
            var p = make({ documentType: "FMD", docId: documentId })
            openPopup(p)
            verify(testArchive.exec("CREATE TEMP TRIGGER refuse_tag BEFORE INSERT ON tags "
                                    + "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            findChild(p.contentItem, "nameField").text = "<i>fresh</i>"
            p.submitTag()
            verify(testArchive.exec("DROP TRIGGER refuse_tag"))
            compare(p.selectedTags.length, 0)                     // nothing chosen, no id -1 entry
            compare(p.modified_tags, false)
            var error = findChild(p, "errorDialog")
            tryCompare(error, "visible", true)
            verify(error.text.indexOf("&lt;i&gt;fresh&lt;/i&gt;") >= 0, error.text)
            error.close()
            p.close()
        }

        function test_customTagsOff() {
            var bilateral = tagId("bilateral")
            ArchiveLists.tagsFilter.associateTagToDocument(-1, documentId)
            ArchiveLists.tagsFilter.associateTagToDocument(bilateral, documentId)
            verify(testArchive.setConfig({ "USE_CUSTOM_TAGS": false }))
            var p = make({ documentType: "IMT", docId: documentId })
            compare(p.selectedTags.map(t => t.id), [-1])
            openPopup(p)
            verify(!findChild(p.contentItem, "customSection").visible)
            verify(!findChild(p.contentItem, "newSection").visible)
            mouseClick(row(p, "systemList", "~Anterior Right"))   // replaces Anterior Left
            verify(p.saveAssociation(documentId))
            compare(linked(documentId), [-2, bilateral].sort((a, b) => a - b))   // the custom link survives
            p.close()
        }

        function test_readOnly() {
            ArchiveLists.tagsFilter.associateTagToDocument(-4, documentId)
            testArchive.logReadOnly()
            var p = make({ documentType: "IMT", docId: documentId })
            openPopup(p)
            verify(!findChild(p.contentItem, "newSection").visible)
            mouseClick(items(p, "systemList")[0])
            mouseClick(items(p, "chosenList")[0])
            compare(p.selectedTags.map(t => t.id), [-4])
            compare(p.modified_tags, false)
            verify(!p.saveAssociation(documentId))
            compare(linked(documentId), [-4])
            findChild(p, "errorDialog").close()
            p.close()
        }

        function test_keyboardLastSystemRow() {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            var p = make({ documentType: "IMT", docId: documentId })
            openPopup(p)
            Settle.picture(this, p.contentItem)
            var system = findChild(p.contentItem, "systemList")
            focusManager.focusGroupItem(system)
            verify(system.activeFocus)
            keyClick(Qt.Key_Return)                               // the current row is chosen
            compare(p.selectedTags.length, 1)
            verify(p.selectedTags[0].id < 0)
            verify(system.activeFocus)
            var flagsList = findChild(p.contentItem, "chosenList")
            focusManager.focusGroupItem(flagsList)
            keyClick(Qt.Key_Space)                                // removed: the list is empty
            compare(p.selectedTags.length, 0)
            verify(!flagsList.activeFocus)
            p.close()
        }
    }
}
