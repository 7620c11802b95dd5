import QtQuick
import QtTest
import VDXCommon
import Velan 1.0
import VendrixShell
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The single-study popup and its study view over a fixture archive of three
// studies of the test plug-in: stepping, the areas, notes, protocols, media
// icons, the report check and a real report, export, deletion, the documents
// table with its buttons and review, and a read-only operator.
StudyHost {
    id: host

    property var popup: null
    property var view: null
    property var ids: []
    property var docs: []
    property int customTag: -1

    // The archive's studies table as the view uses it.
    QtObject {
        id: tableDouble
        property int selectionCount: 1
        property var selected: []
        property QtObject model: QtObject { function refresh() {} }
        property QtObject selectionModel: QtObject { function clearSelection() {} }
        function selectStudy(id) { selected.push(id) }
    }
    property var tableEntities_studies: tableDouble
    // The studies panel around a studies table: the window, the document
    // utilities, the parent of study objects and the archive's opening modes.
    QtObject {
        id: panelDouble
        readonly property var mainWindow: host
        readonly property var docUtils: host.docUtils
        readonly property Item viewEntity: host
        property bool multiSelectionEnabled_studies: false
        readonly property QtObject archive: QtObject {
            property bool highlightLast: false
            property bool studyOpen: false
            property int studyToOpen: -1
        }
    }

    Component {
        id: singleComponent
        SingleStudy {}
    }
    Component {
        id: studiesTableComponent
        StudiesTable { width: 800; height: 300; model: ArchiveLists.studyFilter }
    }
    // Typed object properties read null once their object is gone.
    QtObject {
        id: gone
        property QtObject popup
        property QtObject view
        property QtObject study
    }

    TestCase {
        name: "StudyView"
        when: windowShown

        function initTestCase() {
            var withBirth = fixture.addPatient("PS-1", "Sara", "First", "1955-06-01")
            var noName = fixture.addPatient("PS-2", "", "Second", "")
            ids = [fixture.addStudy(withBirth, "First notes"), fixture.addStudy(noName, ""),
                   fixture.addStudy(withBirth, "")]
            verify(ids[2] > 0)
            verify(fixture.addFile(ids[0], "clip.mp4"))
            verify(fixture.addFile(ids[0], "scan.tiff"))
            customTag = fixture.addTag("custom")
            // Study 1: three documents, two with a system tag. Study 2: two,
            // one tagged. Study 3: none.
            docs = [fixture.addDocument(ids[0], "Alpha"), fixture.addDocument(ids[0], "Beta"),
                    fixture.addDocument(ids[0], "Alpha"), fixture.addDocument(ids[1], "Alpha"),
                    fixture.addDocument(ids[1], "Beta")]
            verify(fixture.tagDocument(docs[0], -1))
            verify(fixture.tagDocument(docs[1], -2))
            verify(fixture.tagDocument(docs[2], customTag))
            verify(fixture.tagDocument(docs[3], -3))
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fixture.logAs(15)
            fixture.setConfig({})
            tableDouble.selectionCount = 1
            tableDouble.selected = []
        }

        function cleanup() {
            fixture.exec("DROP TRIGGER IF EXISTS keep_notes")
            fixture.exec("DROP TRIGGER IF EXISTS keep_studies")
            if (popup) {
                popup.close()
                tryCompare(popup, "visible", false)
                Settle.gone(this, popup)
                popup = null
            }
        }

        function rowOf(studyId) {
            ArchiveLists.studyFilter.refresh()
            for (var i = 0; i < ArchiveLists.studyFilter.count; ++i)
                if (Number(ArchiveLists.studyFilter.get(i).study_id) === studyId)
                    return i
            return -1
        }

        function openAt(row) {
            ArchiveLists.studyFilter.refresh()
            var entry = ArchiveLists.studyFilter.get(row)
            popup = singleComponent.createObject(host, {
                "mainWindow": host, "studiesTable": host.tableEntities_studies, "docUtils": host.docUtils,
                "studies_model": ArchiveLists.studyFilter, "study_idx": row,
                "currentPlugin": PluginManager.getPlugin(entry.plugin_uuid),
                "currentStudyId": entry.study_id, "currentStudy": entry })
            verify(popup)
            popup.open()
            popup.reloadStudy()
            tryCompare(popup, "opened", true)
            view = findChild(popup.contentItem, "viewEntity")
            verify(view)
            tryVerify(function() { return view.study !== null })
            return popup
        }

        function openStudy(studyId) { return openAt(rowOf(studyId)) }

        function item(name) {
            var found = findChild(view, name)
            verify(found, "no item " + name)
            return found
        }
        function dialog(name) {
            var found = fixture.findObject(view, name)
            verify(found, "no dialog " + name)
            return found
        }

        function test_stepping() {
            openAt(0)
            var total = ArchiveLists.studyFilter.count
            verify(total >= 3)
            compare(popup.width, host.width - 120)
            compare(popup.height, host.height - 30)
            compare(item("studyCounter").text, "1 / " + total)
            verify(!item("previousStudyButton").enabled)
            verify(item("nextStudyButton").enabled)
            var first = view.study.id
            // Left on the first row loads the same study again.
            var before = view.study
            keyClick(Qt.Key_Left)
            compare(view.study.id, first)
            verify(view.study !== before)
            compare(popup.study_idx, 0)
            mouseClick(item("nextStudyButton"))
            compare(item("studyCounter").text, "2 / " + total)
            verify(view.study.id !== first)
            for (var i = 2; i < total; ++i)
                keyClick(Qt.Key_Right)
            compare(item("studyCounter").text, total + " / " + total)
            verify(!item("nextStudyButton").enabled)
            verify(item("previousStudyButton").enabled)
            var last = view.study.id
            keyClick(Qt.Key_Right)
            compare(view.study.id, last)
            compare(popup.study_idx, total - 1)
            compare(view.currentPlugin, testPlugin)
            // The archive's selection follows the shown study.
            compare(tableDouble.selected[tableDouble.selected.length - 1], last)
            mouseClick(item("previousStudyButton"))
            compare(item("studyCounter").text, (total - 1) + " / " + total)
            popup.close()
            tryCompare(popup, "visible", false)
            compare(tableDouble.selected[tableDouble.selected.length - 1], view.study.id)
        }

        function test_patientAndMedia() {
            openStudy(ids[1])
            compare(item("patientName").text, "PS-2 Second")
            compare(item("patientBirth").text, "--.--.--")
            verify(item("noNotesIcon").visible)
            verify(item("noProtocolIcon").visible)
            popup.close()
            tryCompare(popup, "visible", false)
            popup.destroy()

            openStudy(ids[0])
            verify(item("patientName").text.indexOf("Sara") === 0)
            verify(item("patientBirth").text !== "--.--.--")
            compare(item("notesText").text, "First notes")
            var media = item("mediaLV")
            compare(media.count, 2)
            compare(findChild(item("mediaRow0"), "mediaIcon").imageSource, "qrc:/VDX_Common/images/sourceVideo.png")
            verify(!findChild(item("mediaRow1"), "mediaIcon").visible)
            verify(item("creationText").text.indexOf(" by Tess Ter") > 0)
            compare(findChild(view, "studyIdText").text, view.study.id_vdx)
            // A click on a row opens the player at that file.
            mouseClick(item("mediaRow0"))
            var player = fixture.findObject(view, "videoPlayerPopup")
            tryCompare(player, "opened", true)
            compare(player.targetIndex, 0)
            compare(media.currentIndex, 0)
            player.close()
            tryCompare(player, "visible", false)
            compare(player.targetIndex, -1)
        }

        function test_layerNeedsOneSelectedStudy() {
            openAt(0)
            verify(item("studyLayer").visible)
            tableDouble.selectionCount = 2
            verify(!item("studyLayer").visible)
        }

        function test_notes() {
            openStudy(ids[2])
            mouseClick(item("notesArea"))
            var notes = dialog("studyNotesPopup")
            tryCompare(notes, "opened", true)
            var area = findChild(notes.contentItem, "notesEdit")
            area.text = "x".repeat(2100)
            compare(area.text.length, 2000)
            compare(findChild(notes.contentItem, "notesCounter").text, "0")
            // Escape closes and stores.
            keyClick(Qt.Key_Escape)
            tryCompare(notes, "visible", false)
            compare(view.study.notes.length, 2000)
            compare(String(fixture.scalar("SELECT length(notes) FROM studies WHERE id = " + ids[2])), "2000")
            // Clear empties at once; closing stores the empty notes.
            mouseClick(item("notesArea"))
            tryCompare(notes, "opened", true)
            mouseClick(findChild(notes.contentItem, "notesClearButton"))
            compare(area.text, "")
            mouseClick(findChild(notes.contentItem, "notesCloseButton"))
            tryCompare(notes, "visible", false)
            compare(String(fixture.scalar("SELECT ifnull(notes, '') FROM studies WHERE id = " + ids[2])), "")
            verify(item("noNotesIcon").visible)
        }

        function test_notesSaveRefused() {
            openStudy(ids[2])
            verify(fixture.exec("CREATE TRIGGER keep_notes BEFORE UPDATE ON studies BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            mouseClick(item("notesArea"))
            var notes = dialog("studyNotesPopup")
            tryCompare(notes, "opened", true)
            findChild(notes.contentItem, "notesEdit").text = "will not stay"
            notes.close()
            tryCompare(dialog("errorSavingNotes"), "opened", true)
            compare(view.study.notes, "")
            dialog("errorSavingNotes").close()
        }

        function test_newProtocolShowsAtOnce() {
            openStudy(fixture.addStudy(fixture.addPatient("PS-6", "Pro", "Tocol", ""), ""))
            mouseClick(item("protocolsArea"))
            var protocols = dialog("protocolPopup")
            tryCompare(protocols, "opened", true)
            var pm = findChild(protocols.contentItem, "protocolManager")
            findChild(pm, "nameField").text = "Follow-up 1"
            verify(pm.addNewRrotocol())
            var flags = []
            tryVerify(function() {
                flags = []
                var area = item("protocolsArea")
                var all = findChildrenNamed(area, "protocolFlag")
                return all.length === 1 && all[0].text === "Follow-up 1"
            })
            verify(!item("noProtocolIcon").visible)
            protocols.close()
        }

        function findChildrenNamed(root, name) {
            var out = []
            var stack = [root]
            while (stack.length) {
                var it = stack.pop()
                if (it.objectName === name)
                    out.push(it)
                for (var i = 0; i < it.children.length; ++i)
                    stack.push(it.children[i])
            }
            return out
        }

        function test_reportCheck_data() {
            return [
                { tag: "all tagged and a birth date", setup: "all", dialog: "", save: true },
                { tag: "two of three tagged", setup: "first", dialog: "errorExportReport1", save: false,
                  text: "The report will include only the 2 documents of the study that are associated with a system TAG" },
                { tag: "one of two, no birth date", setup: "second", dialog: "errorExportReport1", save: false,
                  text: "The report will include only the document of the study that is associated with a system TAG\n\nThe patient birth date is not present. Some data in the report will be missing." },
                { tag: "none tagged", setup: "none", dialog: "errorExportReport0", save: false },
            ]
        }
        function test_reportCheck(data) {
            var studyId = ids[0]
            if (data.setup === "all") {
                studyId = fixture.addStudy(fixture.addPatient("PS-4", "Al", "Tagged", "1960-01-01"), "")
                verify(fixture.tagDocument(fixture.addDocument(studyId, "Alpha"), -4))
            } else if (data.setup === "second") {
                studyId = ids[1]
            } else if (data.setup === "none") {
                studyId = fixture.addStudy(fixture.addPatient("PS-5", "No", "Tags", "1960-01-01"), "")
                fixture.addDocument(studyId, "Alpha")
            }
            openStudy(studyId)
            var pdf = fixture.findObject(view, "pdfDialog")
            pdf.filename = ""
            verify(item("reportButton").enabled)
            mouseClick(item("reportButton"))
            if (data.dialog !== "") {
                var d = dialog(data.dialog)
                tryCompare(d, "opened", true)
                if (data.text)
                    compare(d.text, data.text)
                if (data.dialog === "errorExportReport0") {
                    compare(d.title, "Error")
                    compare(d.icon, GlobalStyle.iconInformation)
                    d.close()
                } else {
                    mouseClick(findChild(d.contentItem, "okButton"))
                    tryCompare(d, "visible", false)
                    data.save = true
                }
            }
            if (data.save) {
                compare(pdf.filename, "R" + view.study.id_vdx.substring(1))
                compare(pdf.nameFilters, ["(*.pdf)"])
            } else {
                compare(pdf.filename, "")
            }
        }

        function test_realReport() {
            openStudy(ids[0])
            var out = fixture.freshDir("report") + "/R" + view.study.id_vdx.substring(1) + ".pdf"
            fixture.setConfig({ "SUCCESSFUL_EXPORT_DIALOG": true })
            view.writeReport("file://" + out)
            var done = dialog("fileExportCompleted")
            tryCompare(done, "opened", true, 60000)
            compare(done.icon, GlobalStyle.iconInformation)
            verify(fixture.fileExists(out))
            var text = fixture.pdfText(out)
            verify(text.indexOf("Study report") >= 0, text)
            verify(text.indexOf(view.study.id_vdx) >= 0, text)
            verify(text.indexOf("First") >= 0, text)
            fixture.keepShot(out)
            done.close()
            // A failing plug-in is always told.
            fixture.setConfig({})
            testPlugin.failReport = true
            view.writeReport("file://" + out + ".2")
            tryCompare(done, "opened", true)
            compare(done.icon, GlobalStyle.iconCritical)
            testPlugin.failReport = false
            done.close()
        }

        function test_export_data() {
            return [ { tag: "exported", fail: false }, { tag: "failed", fail: true } ]
        }
        function test_export(data) {
            openStudy(ids[1])
            var dir = fixture.freshDir("export-" + data.tag)
            testPlugin.failExport = data.fail
            view.exportStudyTo("file://" + dir + "/" + view.study.id_vdx + ".tst")
            var shown = dialog(data.fail ? "errorSavingStudy" : "exportCompleted")
            tryCompare(shown, "opened", true, 30000)
            testPlugin.failExport = false
            var entries = fixture.entries(dir)
            var logs = entries.filter(function(e) { return /^exportReport_\d{15}\.csv$/.test(e) })
            compare(logs.length, data.fail ? 0 : 1)
            if (!data.fail) {
                verify(entries.indexOf(view.study.id_vdx + ".tst") >= 0, entries)
                var log = fixture.readFile(dir + "/" + logs[0])
                verify(log.indexOf(view.study.id_vdx) >= 0, log)
            }
            tryCompare(dialog("studySavingDialog"), "visible", false)
            shown.close()
        }

        function test_deletion() {
            var a = fixture.addStudy(fixture.addPatient("PD-1", "Del", "One", ""), "")
            var b = fixture.addStudy(fixture.addPatient("PD-2", "Del", "Two", ""), "")
            fixture.addDocument(a, "Alpha")
            var rowA = rowOf(a)
            var total = ArchiveLists.studyFilter.count
            openAt(rowA)
            var removing = view.study.id
            compare(removing, a)
            // Refused by the archive: the study stays, shown and listed.
            verify(fixture.exec("CREATE TRIGGER keep_studies BEFORE DELETE ON studies BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            mouseClick(item("deleteButton"))
            var confirm = dialog("confirmStudyDeleteDialog")
            tryCompare(confirm, "opened", true)
            mouseClick(findChild(confirm.contentItem, "okButton"))
            tryCompare(dialog("errorDeletingStudy"), "opened", true)
            dialog("errorDeletingStudy").close()
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies WHERE id = " + a)), 1)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + a)), 1)
            compare(ArchiveLists.studyFilter.count, total)
            fixture.exec("DROP TRIGGER keep_studies")
            var expectedNext = rowA < total - 1 ? Number(ArchiveLists.studyFilter.get(rowA + 1).study_id) : -1
            mouseClick(item("deleteButton"))
            tryCompare(confirm, "opened", true)
            mouseClick(findChild(confirm.contentItem, "okButton"))
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies WHERE id = " + a)), 0)
            if (expectedNext !== -1) {
                // The following study moves into the shown row.
                tryCompare(popup, "study_idx", rowA)
                compare(view.study.id, expectedNext)
                compare(item("studyCounter").text, (rowA + 1) + " / " + (total - 1))
            }
            // The last row: deleting it closes the popup.
            popup.close()
            tryCompare(popup, "visible", false)
            popup.destroy()
            openAt(ArchiveLists.studyFilter.count - 1)
            var lastId = view.study.id
            mouseClick(item("deleteButton"))
            tryCompare(confirm = dialog("confirmStudyDeleteDialog"), "opened", true)
            mouseClick(findChild(confirm.contentItem, "okButton"))
            tryCompare(popup, "visible", false)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies WHERE id = " + lastId)), 0)
            ids = ids.filter(function(i) { return i !== lastId })
        }

        function test_readOnlyOperator() {
            fixture.logAs(4)
            openStudy(ids[0])
            verify(item("reportButton").enabled)
            verify(!item("exportButton").enabled)
            verify(!item("deleteButton").enabled)
            verify(!item("addAnalysisButton").visible)
            item("tableDocsSingleStudy").selectRow(0)
            verify(!docButton("duplicateButtonTableViewRow").enabled)
            verify(!docButton("deleteButtonTableViewRow").enabled)
            verify(docButton("singleMultipleDocumentExport").enabled)
            mouseClick(item("notesArea"))
            Settle.picture(this, host) // nothing more comes of it
            verify(!dialog("studyNotesPopup").visible)
            mouseClick(item("mediaRow0"))
            var player = fixture.findObject(view, "videoPlayerPopup")
            tryCompare(player, "opened", true)
            verify(!findChild(player.contentItem, "saveFileButton").enabled)
            verify(!findChild(player.contentItem, "addAnalysisButton").enabled)
            player.close()
        }

        function docCell(row, column) {
            var table = item("tableDocsSingleStudy")
            table.table.forceLayout()
            var c = table.table.itemAtCell(Qt.point(column, row))
            verify(c, "no cell " + row + "," + column)
            return c
        }
        function docButton(name) {
            return findChild(item("documentsTableButtons"), name)
        }

        function test_documentReview() {
            openStudy(ids[0])
            var table = item("tableDocsSingleStudy")
            verify(table.singleStudyView)
            compare(table.model, ArchiveLists.documentSingleStudyFilter)
            compare(ArchiveLists.documentSingleStudyFilter.count, 3)
            compare(table.table.columnWidthProvider(1), 0)
            compare(table.table.columnWidthProvider(11), 0)
            verify(item("documentsTableButtons").verticalLayout)
            // A double click on a row opens that document's review.
            mouseDoubleClickSequence(docCell(1, 3), 10, 10)
            var buttons = item("documentsTableButtons")
            tryVerify(function() { return buttons.reviewPopup !== null && buttons.reviewPopup.opened })
            var review = buttons.reviewPopup
            verify(review.bFromArchive)
            compare(review.singleStudy, popup)
            compare(review.totalDocuments, 3)
            compare(review.idx, 1)
            compare(review.currentDocument.id, ArchiveLists.documentSingleStudyFilter.get(1).document_id)
            var shownId = review.currentDocument.id
            review.nextPressed()
            tryCompare(review, "currentDocumentIdx", 2)
            verify(review.currentDocument.id !== shownId)
            var before = view.study
            review.close()
            tryVerify(function() { return buttons.reviewPopup === null })
            // Closing reloads the single study and picks the reviewed row again.
            tryVerify(function() { return view.study !== before })
            compare(table.selectionCount, 1)
            compare(table.currentRow, 2)
        }

        // Copies and deletions go through the table's own study objects; the
        // shown study follows what is stored, so its report and export do too.
        function test_documentButtonsKeepShownStudyStored() {
            var s = fixture.addStudy(fixture.addPatient("PB-1", "Bu", "Ttons", ""), "")
            fixture.addDocument(s, "Alpha")
            fixture.addDocument(s, "Beta")
            openStudy(s)
            var table = item("tableDocsSingleStudy")
            compare(view.study.documents.length, 2)
            verify(!docButton("deleteButtonTableViewRow").enabled)
            table.selectRow(0)
            verify(docButton("duplicateButtonTableViewRow").enabled)
            mouseClick(docButton("duplicateButtonTableViewRow"))
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + s)), 3)
            compare(ArchiveLists.documentSingleStudyFilter.count, 3)
            compare(view.study.documents.length, 3)
            compare(view.study.id, s)
            table.selectRow(1)
            table.table.selectRow(2, true)
            compare(table.selectionCount, 2)
            mouseClick(docButton("deleteButtonTableViewRow"))
            var confirm = fixture.findObject(item("documentsTableButtons"), "confirmDocumentDeleteIconView")
            tryCompare(confirm, "opened", true)
            mouseClick(findChild(confirm.contentItem, "okButton"))
            tryCompare(confirm, "visible", false)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents WHERE study_id = " + s)), 1)
            compare(ArchiveLists.documentSingleStudyFilter.count, 1)
            compare(view.study.documents.length, 1)
            compare(table.selectionCount, 0)
        }

        function test_unreadableDocumentIsNotReviewed() {
            var s = fixture.addStudy(fixture.addPatient("PB-2", "Bad", "Read", ""), "")
            var bad = fixture.addDocument(s, "Alpha")
            verify(fixture.corruptDocument(s, bad))
            openStudy(s)
            mouseDoubleClickSequence(docCell(0, 3), 10, 10)
            var buttons = item("documentsTableButtons")
            var error = fixture.findObject(buttons, "documentsActionError")
            tryCompare(error, "opened", true)
            compare(error.text, "The document cannot be read from the archive, so it cannot be reviewed.")
            compare(buttons.reviewPopup, null)
            verify(!buttons.reviewOpening)
            error.close()
            tryCompare(error, "visible", false)
        }

        // The studies table makes a popup per opening; a closed one goes, its
        // study view and the study objects it loaded with it, and so does
        // one still open when the table itself goes.
        function test_studiesTablePopupGoes_data() {
            return [{ tag: "closed", closeIt: true }, { tag: "its table goes", closeIt: false }]
        }
        function test_studiesTablePopupGoes(data) {
            failOnWarning(/StudiesTable\.qml.*Error/)
            var studies = createTemporaryObject(studiesTableComponent, host, { "studiesPanel": panelDouble })
            verify(studies)
            var row = rowOf(ids[0])
            studies.openStudy(row)
            var made = studies.singleStudy
            verify(made)
            tryCompare(made, "opened", true)
            var shownView = findChild(made.contentItem, "viewEntity")
            tryVerify(function() { return shownView.study !== null && shownView.study.id === ids[0] })
            gone.popup = made
            gone.view = shownView
            gone.study = shownView.study
            if (data.closeIt) {
                studies.header.currentRow = -1
                made.close()
                tryVerify(function() { return gone.popup === null }, 5000, "the closed popup is still there")
                // Its closing steps ran before it went: the table that opened
                // it shows the study's row again.
                compare(studies.header.currentRow, row)
                compare(studies.singleStudy, null)
            } else {
                studies.destroy()
                tryVerify(function() { return gone.popup === null }, 5000, "the popup outlived its table")
            }
            compare(gone.view, null)
            compare(gone.study, null)
        }

        function test_failedLoadKeepsShownStudy() {
            // A study of a plug-in that is not loaded cannot be loaded.
            fixture.exec("INSERT INTO plugins (uuid, name, version) VALUES ('{00000000-0000-4000-8000-0000000000ff}', 'Gone', '1')")
            var gone = fixture.addStudy(fixture.addPatient("PG-1", "Gone", "Plugin", ""), "")
            fixture.exec("UPDATE studies SET plugin_uuid = '{00000000-0000-4000-8000-0000000000ff}' WHERE id = " + gone)
            var row = rowOf(gone)
            verify(row > 0)
            openAt(row - 1)
            var shown = view.study
            keyClick(Qt.Key_Right)
            var failed = fixture.findObject(popup, "studyLoadFailed")
            tryCompare(failed, "opened", true)
            failed.close()
            compare(view.study, shown)
            compare(popup.study_idx, row - 1)
            compare(item("studyCounter").text, row + " / " + ArchiveLists.studyFilter.count)
            fixture.exec("DELETE FROM studies WHERE id = " + gone)
        }
    }
}
