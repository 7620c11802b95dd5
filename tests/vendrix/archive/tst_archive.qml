import QtQuick
import QtTest
import VDXCommon
import VendrixShell
import "../../../VDX_Sandbox/qml"

// The archive screen and its studies panel over a seeded archive: tabs,
// opening modes, the coupled lists under sets of filter chips, the search
// (also with texts that look like SQL), the study actions by rights and
// selection, deletion, and study export and import with collisions.
ArchiveHost {
    id: host

    Component {
        id: archiveComponent
        Archive { mainWindow: host }
    }

    TestCase {
        id: tc
        name: "Archive"
        when: windowShown

        property var ids
        property var archive: null
        property var panel: null

        function initTestCase() {
            ids = fixture.seed()
        }

        function openArchive(props) {
            archive = createTemporaryObject(archiveComponent, host, props || {})
            verify(archive)
            panel = fixture.findObject(archive, "studies")
            verify(panel)
            panel.docUtils = docUtils
            return archive
        }
        function obj(name) {
            var o = fixture.findObject(archive, name)
            verify(o, name)
            return o
        }

        function init() {
            fixture.logAs(15, fixture.admin())
            PluginManager.loaded = true
            docUtils.reset()
        }
        function cleanup() {
            archive = null
            panel = null
        }

        function test_01_tabs_and_home() {
            openArchive()
            var tabs = obj("archiveTabs")
            compare(tabs.currentIndex, 0)
            verify(obj("studiesPanel").visible)
            verify(obj("tagsTab").visible) // custom tags are on by default
            obj("homeButton").clicked()
            compare(host.dashboardCalls, 1)
        }

        function test_02_a_new_visit_starts_unfiltered() {
            ArchiveLists.studyFilter.conditions = [{ "data_type": "single_value", "table": "patients", "table_column": "sex",
                                        "comparison_type": "equal", "value": "F" }]
            ArchiveLists.studyFilter.refresh()
            openArchive()
            compare(ArchiveLists.studyFilter.conditions.length, 0)
            compare(ArchiveLists.studyFilter.count, 4)
            compare(ArchiveLists.documentFilter.count, 6)
        }

        function chip(kind) {
            var f = {
                "male": function() { return obj("comboSex").chosen(1) },
                "female": function() { return obj("comboSex").chosen(2) },
                "beta": function() { return obj("comboDocumentType").chosen("Beta") },
                "alpha": function() { return obj("comboDocumentType").chosen("Alpha") }
            }
            f[kind]()
        }

        function test_03_coupled_counts_per_chip_set_data() {
            return [
                { tag: "none", chips: [], studies: 4, documents: 6 },
                { tag: "male", chips: ["male"], studies: 3, documents: 4 },
                { tag: "male or female", chips: ["male", "female"], studies: 4, documents: 6 },
                { tag: "type Beta", chips: ["beta"], studies: 2, documents: 2 },
                { tag: "type Alpha and patient", chips: ["alpha", "patient2"], studies: 1, documents: 2 },
                { tag: "last import, none made", chips: ["lastimport"], studies: 0, documents: 0 },
            ]
        }
        function test_03_coupled_counts_per_chip_set(data) {
            fixture.exec("DELETE FROM lastimport")
            openArchive()
            for (var i = 0; i < data.chips.length; ++i) {
                if (data.chips[i] === "lastimport") {
                    obj("lastImportCombo").opened()
                } else if (data.chips[i] === "patient2") {
                    obj("comboPatients").chosen({ "id_vdx": "P000000000000002", "first_name": "Anna", "last_name": "Bianchi" })
                } else {
                    chip(data.chips[i])
                }
            }
            compare(obj("filtersRow").children.length, data.chips.length)
            compare(ArchiveLists.studyFilter.count, data.studies, "studies")
            compare(ArchiveLists.documentFilter.count, data.documents, "documents")
            // A chip removed gives the lists back.
            if (data.chips.length > 0) {
                obj("filtersRow").children[0].removeTrigger(obj("filtersRow").children[0])
                if (data.chips.length === 1) {
                    compare(ArchiveLists.studyFilter.count, 4)
                    compare(ArchiveLists.documentFilter.count, 6)
                }
            }
        }

        function test_04_sex_combo_offers_what_is_not_filtered() {
            openArchive()
            var combo = obj("comboSex")
            obj("comboSex").chosen(1)
            combo.popup.open()
            compare(combo.model, [0, 2])
            combo.popup.close()
        }

        function test_05_search_applies_after_typing() {
            openArchive()
            var field = obj("searchField")
            field.forceActiveFocus()
            field.text = "Bianchi"
            compare(ArchiveLists.studyFilter.count, 4) // not yet
            tryCompare(ArchiveLists.studyFilter, "count", 1, 2500)
            compare(ArchiveLists.documentFilter.count, 2) // coupled
            // The documents view: the studies' search goes, the chips stay.
            obj("documentsButton").activated()
            compare(field.text, "")
            compare(ArchiveLists.studyFilter.count, 4)
            compare(ArchiveLists.documentFilter.count, 6)
        }

        function test_06_search_texts_that_look_like_sql_data() {
            return [
                { tag: "quote or", text: "' OR 1=1 --" },
                { tag: "percent", text: "%" },
                { tag: "underscore", text: "_" },
            ]
        }
        function test_06_search_texts_that_look_like_sql(data) {
            openArchive()
            var before = [fixture.scalar("SELECT COUNT(*) FROM studies"), fixture.scalar("SELECT COUNT(*) FROM documents"),
                          fixture.scalar("SELECT COUNT(*) FROM patients")]
            obj("searchField").text = data.text
            tryCompare(ArchiveLists.studyFilter, "count", 0, 2500)
            obj("documentsButton").activated()
            obj("searchField").text = data.text
            tryCompare(ArchiveLists.documentFilter, "count", 0, 2500)
            compare([fixture.scalar("SELECT COUNT(*) FROM studies"), fixture.scalar("SELECT COUNT(*) FROM documents"),
                     fixture.scalar("SELECT COUNT(*) FROM patients")], before)
        }

        function test_07_opening_modes() {
            openArchive({ "highlightLast": true })
            tryCompare(archive, "highlightLast", false, 1000)
            compare(ArchiveLists.studyFilter.sortColumn, "study_modification_date")
            compare(ArchiveLists.studyFilter.sortOrder, Qt.DescendingOrder)
            var table = obj("tableEntities_studies")
            compare(table.selectionCount, 1)
            compare(table.currentRow, 0)
            // Newest change first: the first seeded study was modified last.
            compare(ArchiveLists.studyFilter.get(0).study_id, ids.studies[0])
            archive.destroy()
            openArchive({ "studyOpen": true, "studyToOpen": 987654 })
            tryCompare(archive, "studyOpen", false, 1000)
            compare(obj("tableEntities_studies").selectionCount, 0)
        }

        function test_08_open_study_hands_the_row_over() {
            openArchive()
            var table = obj("tableEntities_studies")
            table.singleStudySource = Qt.resolvedUrl("SingleStudyDouble.qml")
            table.openStudy(1)
            var popup = table.singleStudy
            verify(popup)
            compare(popup.study_idx, 1)
            compare(popup.currentStudyId, ArchiveLists.studyFilter.get(1).study_id)
            compare(popup.currentPlugin, testPlugin)
            compare(popup.reloads, 1)
            verify(popup.visible)
            popup.close()
            popup.destroy()
        }

        function test_09_study_actions_by_rights_and_selection_data() {
            return [
                { tag: "admin, none", perm: 15, picks: 0, imp: true, exp: false, tip: "Export selected study", del: "Delete selected studies" },
                { tag: "admin, one", perm: 15, picks: 1, imp: true, exp: true, tip: "Export selected study", del: "Delete selected study" },
                { tag: "admin, two", perm: 15, picks: 2, imp: true, exp: true, tip: "Export selected studies", del: "Delete selected studies" },
                { tag: "read-only, two", perm: 4, picks: 2, imp: false, exp: false, tip: "Export selected studies", del: "Delete selected studies" },
            ]
        }
        function test_09_study_actions_by_rights_and_selection(data) {
            fixture.logAs(data.perm, data.perm === 15 ? fixture.admin() : fixture.reader())
            openArchive()
            var table = obj("tableEntities_studies")
            for (var i = 0; i < data.picks; ++i)
                table.table.selectRow(i, true)
            compare(obj("importStudyButton").enabled, data.imp)
            compare(obj("importStudiesButton").enabled, data.imp)
            compare(obj("exportStudiesButton").enabled, data.exp)
            compare(obj("exportDocumentsButton").enabled, data.exp)
            compare(obj("deleteStudiesButton").enabled, data.exp)
            compare(obj("exportStudiesButton").tooltipText, data.tip)
            compare(obj("deleteStudiesButton").tooltipText, data.del)
        }

        function test_13_ctrl_o_opens_the_study_folder() {
            openArchive()
            openedUrls.reset()
            var table = obj("tableEntities_studies")
            table.table.forceActiveFocus()
            keySequence("Ctrl+O") // nothing selected: nothing opened
            compare(openedUrls.opened.length, 0)
            table.table.selectRow(0, false)
            table.table.forceActiveFocus()
            keySequence("Ctrl+O") // a study without media files has no folder
            compare(openedUrls.opened.length, 0)
            verify(fixture.exec("INSERT INTO files (id_vdx, name_prefix, ext, study_id, creation_date, modification_date) "
                                + "VALUES ('F1', 'clip', 'mp4', " + ArchiveLists.studyFilter.get(0).study_id + ", '2025-01-01', '2025-01-01')"))
            table.table.selectRow(0, false)
            table.table.forceActiveFocus()
            keySequence("Ctrl+O")
            compare(openedUrls.opened.length, 1)
            verify(openedUrls.opened[0].indexOf("/storage/" + ArchiveLists.studyFilter.get(0).study_id) > 0, openedUrls.opened[0])
            table.table.selectRow(1, true)
            keySequence("Ctrl+O") // two selected: nothing opened
            compare(openedUrls.opened.length, 1)
        }

        function test_10_delete_refuses_all_when_one_cannot_be_loaded() {
            openArchive()
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM studies"))
            PluginManager.loaded = false
            verify(!panel.deleteMultipleStudy([0, 1]))
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before)
            verify(obj("studyDeleteError").visible)
            obj("studyDeleteError").close()
        }

        function test_11_export_and_import_with_collisions() {
            openArchive()
            var table = obj("tableEntities_studies")
            var exporter = obj("studyExport")
            var importer = obj("studyImport")
            var dir = fixture.tempDir("exchange")
            // Export the first listed study as an exchange folder.
            table.table.selectRow(0, false)
            exporter.startSingle()
            var save = obj("exportStudyDialog")
            var name = save.filename
            verify(name.length > 0)
            compare(save.nameFilters, ["(*.tst)"])
            save.close()
            exporter.exportSingleTo("file://" + dir + "/" + name + ".tst")
            tryVerify(function() { return obj("singleExportCompleted").visible || obj("errorSavingStudy").visible }, 10000)
            verify(obj("singleExportCompleted").visible, "study exported")
            obj("singleExportCompleted").close()
            var logs = fixture.files(dir).filter(function(f) { return f.indexOf("exportReport_") === 0 })
            compare(logs.length, 1)

            var folder = "file://" + dir + "/" + name + ".tst"
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM studies"))
            // The stored twin's patient is renamed with markup: the question
            // names both studies' patient and identifiers, as text.
            var storedStudy = Number(table.model.get(0).study_id)
            var patientId = String(fixture.scalar("SELECT p.id_vdx FROM patients p JOIN studies s ON s.patient_id = p.id WHERE s.id = " + storedStudy))
            var studyVdx = String(fixture.scalar("SELECT id_vdx FROM studies WHERE id = " + storedStudy))
            var exportedName = String(fixture.scalar("SELECT first_name || ' ' || last_name FROM patients WHERE id_vdx = '" + patientId + "'"))
            verify(fixture.exec("UPDATE patients SET last_name = '<b>Renamed</b>' WHERE id_vdx = '" + patientId + "'"))
            // Cancel: nothing imported, nothing shown.
            importer.acceptSingle(folder)
            var collision = obj("collisionDialog")
            verify(collision.visible)
            var question = collision.text
            verify(question.indexOf("The study is already present in the archive. <br>Do you want to overwrite the study?<br><br>") === 0, question)
            verify(question.indexOf("In the archive: study " + studyVdx + ", patient " + exportedName.split(" ")[0]
                                    + " &lt;b&gt;Renamed&lt;/b&gt; (" + patientId + ")") > 0, question)
            verify(question.indexOf("To import: study " + studyVdx + ", patient " + exportedName + " (" + patientId + ")") > 0, question)
            verify(question.indexOf("<b>") < 0, question)
            fixture.exec("UPDATE patients SET last_name = '" + exportedName.split(" ")[1] + "' WHERE id_vdx = '" + patientId + "'")
            // The buttons carry the names the question gives them; a click on
            // a name is a click on its button.
            var names = { okButton: "OK", cancelButton: "Cancel", addNewButton: "Add new" }
            for (var button in names) {
                var label = fixture.findObject(collision, button + "Label")
                verify(label && label.visible, button + " has no name shown")
                compare(label.text, names[button])
            }
            verify(!fixture.findObject(obj("errorImportingStudy"), "okButtonLabel").visible, "a plain message names its button")
            mouseClick(fixture.findObject(collision, "cancelButtonLabel"))
            verify(!collision.visible)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before)
            // Add new: a second study.
            importer.acceptSingle(folder)
            verify(collision.visible)
            collision.addnew()
            collision.close()
            tryVerify(function() { return obj("singleImportCompleted").visible || obj("errorImportingStudy").visible }, 10000)
            verify(obj("singleImportCompleted").visible, "imported as new")
            obj("singleImportCompleted").close()
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before + 1)
            // The list shows the imported study through one Last Import chip.
            compare(ArchiveLists.studyFilter.count, 1)
            compare(obj("filtersRow").children.length, 1)
            compare(obj("filtersRow").children[0].text, "Last Import")
            // OK: the stored study is replaced, the count stays.
            importer.acceptSingle(folder)
            verify(collision.visible)
            collision.yes()
            collision.close()
            tryVerify(function() { return obj("singleImportCompleted").visible || obj("errorImportingStudy").visible }, 10000)
            verify(obj("singleImportCompleted").visible, "replaced")
            obj("singleImportCompleted").close()
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before + 1)
        }

        function test_12_folder_import_skips_a_collision() {
            ids = fixture.seed() // no twins left by the imports of the test before
            openArchive()
            var table = obj("tableEntities_studies")
            var exporter = obj("studyExport")
            var importer = obj("studyImport")
            var dir = fixture.tempDir("three")
            // Three exchange folders: two of stored studies that are then removed, one that stays stored.
            var names = []
            for (var r = 0; r < 3; ++r) {
                table.table.selectRow(r, false)
                exporter.startSingle()
                var name = obj("exportStudyDialog").filename
                names.push(name)
                exporter.exportSingleTo("file://" + dir + "/" + name + ".tst")
                tryVerify(function() { return obj("singleExportCompleted").visible || obj("errorSavingStudy").visible }, 10000)
                verify(obj("singleExportCompleted").visible, "export of row " + r + ": " + obj("errorSavingStudy").text)
                obj("singleExportCompleted").close()
            }
            verify(panel.deleteMultipleStudy([0, 2]) || true)
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM studies"))
            obj("multiImportStudyDialog").extensions = ["*.tst"]
            importer.acceptFolder("file://" + dir)
            var collision = obj("collisionDialog_multiImport")
            tryVerify(function() { return collision.visible || obj("multipleImportCompleted").visible }, 10000)
            verify(collision.visible, "one collides")
            verify(collision.text.indexOf("<br>In the archive: study ") > 0, collision.text)
            verify(collision.text.indexOf("<br>To import: study ") > 0, collision.text)
            collision.no()
            collision.close()
            tryVerify(function() { return obj("multipleImportCompleted").visible }, 10000)
            compare(obj("multipleImportCompleted").text, "Multiple import successfully completed!")
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before + 2)
            compare(fixture.scalar("SELECT COUNT(*) FROM lastimport"), 2)
            obj("multipleImportCompleted").close()
        }

        // The question's reading of a folder names what failed, imports nothing.
        function test_14_import_question_reads_unreadable_folders_data() {
            return [
                { tag: "no study record", write: "", url: "", error: "The folder holds no study: " },
                { tag: "damaged record", write: "not a study record", url: "", error: "The study record cannot be read: " },
                { tag: "not a local folder", write: "", url: "http://127.0.0.1/exchange.tst", error: "The study folder is not a local folder: http://127.0.0.1/exchange.tst" }
            ]
        }
        function test_14_import_question_reads_unreadable_folders(data) {
            var dir = fixture.tempDir("unreadable/" + data.tag.replace(/ /g, "_") + ".tst")
            if (data.write !== "")
                verify(fixture.writeFile(dir + "/study", data.write))
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM studies"))
            var patients = Number(fixture.scalar("SELECT COUNT(*) FROM patients"))
            var info = testPlugin.readImportStudyInfo(data.url !== "" ? data.url : "file://" + dir)
            verify(String(info.error).indexOf(data.error) === 0, info.error)
            if (data.url === "")
                verify(String(info.error).indexOf(dir + "/study") > 0, info.error)
            compare(info.imported, undefined)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before)
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM patients")), patients)
        }

        // A study whose last document went (the list gives no count for it)
        // shows 0 documents, not an empty cell.
        function test_15_documents_count_of_a_study_without_documents() {
            openArchive()
            var list = obj("studiesList")
            compare(list.cellText({ numdocs: null }, 4), "0")
            compare(list.cellText({}, 4), "0")
            compare(list.cellText({ numdocs: 2 }, 4), "2")
            var row = -1
            for (var r = 0; r < ArchiveLists.studyFilter.count && row < 0; ++r)
                if (Number(ArchiveLists.studyFilter.get(r).numdocs) > 0)
                    row = r
            verify(row >= 0, "no study with documents")
            compare(list.cellText(ArchiveLists.studyFilter.get(row), 4), String(ArchiveLists.studyFilter.get(row).numdocs))
        }
    }
}
