import QtQuick
import QtTest
import VDXCommon
import VendrixShell
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The documents table and its action bar over the shared documents list of
// a seeded archive: cells, sorting, clicks, check boxes, the expanded
// preview, the current document, rights, exports, deletion, duplication and
// the review with its navigation.
DocumentsHost {
    id: host

    DocumentsTable {
        id: docs
        holder: host
        x: 0
        y: 0
        width: 1500
        height: 500
        model: ArchiveLists.documentFilter
    }
    DocumentsTableButtons {
        id: bar
        holder: host
        x: 1520
        y: 0
        width: 50
        height: 160
        verticalLayout: true
        documentsTable: docs
    }

    SignalSpy { id: doubleSpy; target: docs; signalName: "doubleClicked" }
    SignalSpy { id: rowSpy; target: docs; signalName: "selectedRowChanged" }

    TestCase {
        id: tc
        name: "DocumentsTable"
        when: windowShown

        property var ids

        function initTestCase() {
            ids = fixture.seed()
        }

        function init() {
            fixture.logAs(15, fixture.admin())
            PluginManager.loaded = true
            ArchiveLists.documentFilter.conditions = []
            ArchiveLists.documentFilter.innerClause = ""
            docs.header.setSorting(6, Qt.DescendingOrder)
            ArchiveLists.documentFilter.refresh()
            multiSelectionEnabled_documents = false
            docs.selectionCount = 0
            docUtils.reset()
            doubleSpy.clear()
            rowSpy.clear()
            KeyboardNavigation.keyboardActive = false
            Settle.picture(tc, host)
        }

        function cleanup() {
            var popups = ["confirmDocumentDeleteIconView", "exportCompletedDialog", "differentTypesSelected",
                          "documentsActionError", "exportDocPopup"]
            for (var i = 0; i < popups.length; ++i) {
                var p = fixture.findObject(bar, popups[i])
                if (p && p.visible)
                    p.close()
            }
            if (bar.reviewPopup)
                bar.reviewPopup.close()
        }

        function cell(row, column) {
            docs.table.forceLayout()
            return docs.table.itemAtCell(Qt.point(column, row))
        }
        function rowOf(docId) {
            for (var r = 0; r < ArchiveLists.documentFilter.rowCount(); ++r)
                if (ArchiveLists.documentFilter.get(r).document_id === docId)
                    return r
            return -1
        }
        // Lets a click of an earlier test go by, so that no two clicks pair into a double click.
        function settle() {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        }
        function clickRow(row, column) {
            var c = cell(row, column === undefined ? 3 : column)
            verify(c, "cell of row " + row)
            mouseClick(c, 10, 10)
            tryCompare(docs, "currentRow", row, 1000)
        }

        function test_01_rows_and_cells() {
            compare(ArchiveLists.documentFilter.count, 6)
            // Newest first: the last seeded document leads.
            compare(ArchiveLists.documentFilter.get(0).document_id, ids.documents[5])
            var c = cell(0, 1)
            compare(c.shownText, "Verdi, Luca")
            compare(cell(0, 3).shownText, StringsManager.getFriendlyName("Beta"))
            compare(cell(0, 0).shownText, "")
            verify(cell(0, 6).shownText.length > 0, "creation date shown")
            compare(docs.table.columnWidthProvider(1), 160)
            compare(docs.table.columnWidthProvider(0), 100)
            compare(docs.table.columnWidthProvider(14), 0)
        }

        function test_02_single_study_view_hides_patient_and_study_columns() {
            docs.singleStudyView = true
            compare(docs.table.columnWidthProvider(1), 0)
            compare(docs.table.columnWidthProvider(2), 0)
            compare(docs.table.columnWidthProvider(11), 0)
            compare(docs.table.columnWidthProvider(3), 130)
            docs.singleStudyView = false
            compare(docs.table.columnWidthProvider(11), 160)
        }

        function test_03_header_sorts_through_the_model_data() {
            return [
                { tag: "other column keeps the order", clicks: [3], column: "document_type", order: Qt.DescendingOrder },
                { tag: "same column flips the order", clicks: [6], column: "doc_creation_date", order: Qt.AscendingOrder },
                { tag: "flip twice", clicks: [6, 6], column: "doc_creation_date", order: Qt.DescendingOrder },
                { tag: "check-box column never sorts", clicks: [0], column: "doc_creation_date", order: Qt.DescendingOrder },
            ]
        }
        function test_03_header_sorts_through_the_model(data) {
            var header = fixture.findObject(docs, "tableHeader")
            for (var i = 0; i < data.clicks.length; ++i) {
                var h = header.itemAtCell(Qt.point(data.clicks[i], 0))
                verify(h)
                mouseClick(h, h.width / 2, h.height / 2)
            }
            compare(ArchiveLists.documentFilter.sortColumn, data.column)
            compare(ArchiveLists.documentFilter.sortOrder, data.order)
        }

        function test_04_click_selects_after_the_double_click_wait() {
            settle()
            var c = cell(2, 3)
            mouseClick(c, 10, 10)
            compare(docs.selectionCount, 0) // not yet: a double click may follow
            tryCompare(docs, "selectionCount", 1, 1000)
            compare(docs.currentDocumentID, ArchiveLists.documentFilter.get(2).document_id)
            verify(docs.currentStudy !== null && docs.currentStudy !== undefined)
            compare(docs.currentPlugin, testPlugin)
            verify(rowSpy.count >= 1)
            compare(doubleSpy.count, 0)
        }

        function test_05_double_click_picks_the_row_alone_and_opens() {
            settle()
            pick([ArchiveLists.documentFilter.get(0).document_id, ArchiveLists.documentFilter.get(1).document_id])
            verify(multiSelectionEnabled_documents)
            var c = cell(3, 3)
            mouseDoubleClickSequence(c, 10, 10)
            tryCompare(doubleSpy, "count", 1, 1000)
            compare(docs.selectionCount, 1)
            compare(docs.currentRow, 3)
            verify(!multiSelectionEnabled_documents)
            wait(150) // the single click of the double click never acts
            compare(docs.selectionCount, 1)
        }

        function test_06_double_click_on_the_check_box_does_nothing() {
            settle()
            mouseDoubleClickSequence(cell(2, 0), 10, 10)
            wait(250)
            compare(docs.selectionCount, 0)
            compare(doubleSpy.count, 0)
        }

        function test_07_check_boxes_and_header_check() {
            settle()
            clickRow(0, 0)
            compare(docs.selectionCount, 1)
            verify(!multiSelectionEnabled_documents)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            clickRow(2, 0)
            compare(docs.selectionCount, 2)
            verify(multiSelectionEnabled_documents)
            // A plain click in multi mode on a picked row drops it; one left ends the mode.
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(cell(2, 3), 10, 10)
            tryCompare(docs, "selectionCount", 1, 1000)
            verify(!multiSelectionEnabled_documents)
            var header = fixture.findObject(docs, "tableHeader")
            var check = fixture.findObject(header.itemAtCell(Qt.point(0, 0)), "headerCheckBox")
            check.clicked()
            compare(docs.selectionCount, 0)
            check.clicked()
            compare(docs.selectionCount, 6)
            compare(check.label, "6/6")
            check.clicked()
            compare(docs.selectionCount, 0)
            compare(check.label, "0/6")
        }

        function test_08_expanded_row_shows_the_preview_once_stored() {
            settle()
            var docId = ids.documents[2] // Alpha, value 3
            var r = rowOf(docId)
            fixture.exec("DELETE FROM documents_previews WHERE document_id = " + docId)
            clickRow(r)
            tryCompare(cell(r, 4), "height", 120, 1000)
            var text = fixture.findObject(cell(r, 4), "previewText")
            verify(text)
            tryCompare(text, "text", "alpha 3", 1000)
            compare(fixture.scalar("SELECT preview FROM documents_previews WHERE document_id = " + docId), "alpha 3")
            compare(docs.currentDocumentDateID, ArchiveLists.documentFilter.get(r).document_id_vdx)
            // A second row picked: nothing expanded.
            docs.table.selectRow(r === 0 ? 1 : 0, true)
            docs.table.forceLayout()
            tryCompare(cell(r, 4), "height", docs.table.rowHeightProvider(-1), 1000)
            tryVerify(function() { return fixture.findObject(cell(r, 4), "previewText") === null }, 1000)
        }

        function test_09_select_document_and_unknown_ids() {
            docs.selectDocument(ids.documents[1])
            compare(docs.selectionCount, 1)
            compare(docs.currentRow, rowOf(ids.documents[1]))
            docs.selectDocument(987654)
            compare(docs.selectionCount, 0)
            docs.selectDocument(String(ids.documents[1])) // strict: a text is no id
            compare(docs.selectionCount, 0)
        }

        function test_10_tags_as_flags() {
            var custom = fixture.addTag("Follow-up")
            verify(custom > 0)
            verify(fixture.tagDocument(-1, ids.documents[0]))
            verify(fixture.tagDocument(custom, ids.documents[0]))
            ArchiveLists.documentFilter.refresh()
            var list = fixture.findObject(docs, "documentsList")
            var flags = list.cellFlags(ArchiveLists.documentFilter.get(rowOf(ids.documents[0])), 5)
            compare(flags.length, 2)
            var styles = {}
            for (var i = 0; i < flags.length; ++i)
                styles[flags[i].text] = flags[i].style
            compare(styles["Follow-up"], GlobalStyle.tagCustomFlagStyle)
            compare(styles["Anterior Left"], GlobalStyle.tagSystemFlagStyle)
            compare(list.cellFlags(ArchiveLists.documentFilter.get(rowOf(ids.documents[1])), 5).length, 0)
        }

        function test_11_selected_ids_by_study_in_pick_order() {
            pick([ids.documents[4], ids.documents[3], ids.documents[0]])
            var map = docs.getSelectedDocumentsAndStudiesIds()
            compare(map[ids.studies[2]], [ids.documents[4], ids.documents[3]])
            compare(map[ids.studies[0]], [ids.documents[0]])
        }

        function test_12_buttons_follow_rights_and_selection_data() {
            return [
                { tag: "admin, one", perm: 15, picks: 1, dup: true, exp: true, del: true },
                { tag: "admin, two", perm: 15, picks: 2, dup: false, exp: true, del: true },
                { tag: "admin, none", perm: 15, picks: 0, dup: false, exp: false, del: false },
                { tag: "read-only, one", perm: 4, picks: 1, dup: false, exp: true, del: false },
                { tag: "plug-in missing", perm: 15, picks: 1, dup: false, exp: true, del: true, noPlugin: true },
            ]
        }
        function test_12_buttons_follow_rights_and_selection(data) {
            fixture.logAs(data.perm, data.perm === 15 ? fixture.admin() : fixture.reader())
            if (data.noPlugin)
                PluginManager.loaded = false
            var picked = []
            for (var i = 0; i < data.picks; ++i)
                picked.push(ArchiveLists.documentFilter.get(i).document_id)
            pick(picked)
            compare(fixture.findObject(bar, "duplicateButtonTableViewRow").enabled, data.dup)
            compare(fixture.findObject(bar, "singleMultipleDocumentExport").enabled, data.exp)
            compare(fixture.findObject(bar, "deleteButtonTableViewRow").enabled, data.del)
        }

        // Picks rows as the check boxes do, without clicks that could pair into a double click.
        function pick(docIds) {
            for (var i = 0; i < docIds.length; ++i)
                docs.table.selectRow(rowOf(docIds[i]), true)
            multiSelectionEnabled_documents = docIds.length > 1
        }
        function waitDone() {
            var done = fixture.findObject(bar, "exportCompletedDialog")
            tryVerify(function() { return done.visible }, 5000)
            return done
        }

        function test_13_exports_one_file_per_document_data() {
            return [
                { tag: "CSV results", data: false, tsv: false, suffix: "_results.csv" },
                { tag: "TSV results", data: false, tsv: true, suffix: "_results.tsv" },
                { tag: "CSV data", data: true, tsv: false, suffix: "_data.csv" },
            ]
        }
        function test_13_exports_one_file_per_document(data) {
            pick([ids.documents[0], ids.documents[2]])
            var popup = fixture.findObject(bar, "exportDocPopup")
            popup._results = !data.data
            popup._data = data.data
            popup._aggregated = false
            popup._csv = !data.tsv
            popup._tsv = data.tsv
            popup._pdf = false
            bar.makeExport_fromDocuments()
            compare(bar.exportType, (data.tsv ? "TSV" : "CSV") + (data.data ? "instant" : ""))
            var dir = fixture.tempDir("export" + data.suffix)
            bar.exportDocumentsTo("file://" + dir)
            var done = waitDone()
            compare(done.text, "Multiple export successfully completed!\nSaved in: " + dir)
            var files = fixture.files(dir)
            compare(files.length, 2)
            for (var i = 0; i < files.length; ++i)
                verify(files[i].endsWith(data.suffix), files[i])
            compare(bar.exportType, "")
        }

        function test_14_single_export_text_and_failure_listing() {
            pick([ids.documents[1]])
            bar.exportType = "CSV"
            bar.exportDocumentsTo("file:///nonexistent-folder/for/export")
            var done = waitDone()
            verify(done.text.indexOf("Document export completed with error!") === 0, done.text)
            verify(done.text.indexOf("doc ID: ") > 0, done.text)
            compare(done.icon, GlobalStyle.iconCritical)
        }

        function test_15_aggregated_export() {
            pick([ids.documents[2], ids.documents[3]]) // two Alpha documents
            var popup = fixture.findObject(bar, "exportDocPopup")
            verify(popup.showAggregatedOption)
            popup._results = false
            popup._aggregated = true
            popup._csv = true
            popup._tsv = false
            bar.makeExport_fromDocuments()
            var merge = fixture.findObject(bar, "mergeDialog")
            verify(merge.filename.indexOf("AggregatedResults_") === 0, merge.filename)
            compare(merge.nameFilters, ["(*.csv)"])
            var dir = fixture.tempDir("aggregated")
            bar.exportAggregatedTo("file://" + dir + "/merged.csv")
            var done = waitDone()
            compare(done.text, "Export of aggregated results successfully completed!\nSaved as: " + dir + "/merged.csv")
            compare(fixture.files(dir), ["merged.csv"])
        }

        function test_16_aggregated_export_refuses_two_types() {
            pick([ids.documents[0], ids.documents[1]]) // Alpha and Beta
            var dir = fixture.tempDir("mixed")
            bar.exportType = "CSV"
            bar.exportAggregatedTo("file://" + dir + "/merged.csv")
            var refusal = fixture.findObject(bar, "differentTypesSelected")
            verify(refusal.visible)
            compare(refusal.title, "Error")
            compare(fixture.files(dir).length, 0)
        }

        function test_17_pdf_reports_list_what_failed() {
            pick([ids.documents[0], ids.documents[2]])
            var popup = fixture.findObject(bar, "exportDocPopup")
            popup._results = true
            popup._pdf = true
            popup._csv = false
            bar.makeExport_fromDocuments()
            var dir = fixture.tempDir("pdf")
            bar.exportPdfTo("file://" + dir)
            var done = waitDone()
            // The test plug-in's documents have no report: each is named by its id.
            verify(done.text.indexOf("Multiple export completed with error!") === 0, done.text)
            verify(done.text.indexOf("doc ID: " + ids.documents[0]) > 0, done.text)
            verify(done.text.indexOf("doc ID: " + ids.documents[2]) > 0, done.text)
        }

        function test_18_delete_after_confirmation() {
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM documents"))
            var victim = ids.documents[5]
            pick([victim])
            fixture.findObject(bar, "deleteButtonTableViewRow").clicked()
            var confirm = fixture.findObject(bar, "confirmDocumentDeleteIconView")
            verify(confirm.visible)
            confirm.yes()
            compare(docUtils.deleted, [victim])
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents")), before - 1)
            compare(docs.selectionCount, 0)
            compare(ArchiveLists.documentFilter.count, before - 1)
        }

        function test_19_delete_with_missing_plugin_keeps_and_tells() {
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM documents"))
            PluginManager.loaded = false
            pick([ArchiveLists.documentFilter.get(0).document_id])
            bar.deleteSelected()
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents")), before)
            verify(fixture.findObject(bar, "documentsActionError").visible)
        }

        function test_20_duplicate_adds_a_copy_and_marks_it() {
            var before = Number(fixture.scalar("SELECT COUNT(*) FROM documents"))
            var source = ids.documents[2]
            pick([source])
            fixture.findObject(bar, "duplicateButtonTableViewRow").clicked()
            compare(docUtils.duplicated, [source])
            compare(docUtils.highlighted, [false])
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents")), before + 1)
            compare(ArchiveLists.documentFilter.count, before + 1)
        }

        function test_21_review_opens_navigates_and_reselects() {
            settle()
            var r = 1
            var expected = ArchiveLists.documentFilter.get(r).document_id
            mouseDoubleClickSequence(cell(r, 3), 10, 10)
            tryCompare(doubleSpy, "count", 1, 1000)
            bar.openCurrentDocumentReview()
            tryVerify(function() { return bar.reviewPopup !== null }, 5000)
            var review = bar.reviewPopup
            verify(review.bFromArchive)
            compare(review.idx, r)
            compare(review.totalDocuments, ArchiveLists.documentFilter.count)
            compare(review.currentDocument.id, expected)
            compare(review.currentPlugin, testPlugin)
            review.nextPressed()
            tryCompare(review, "updates", 1, 5000)
            compare(review.idx, r + 1)
            compare(docs.currentRow, r + 1)
            compare(review.currentDocument.id, ArchiveLists.documentFilter.get(r + 1).document_id)
            review.close()
            tryVerify(function() { return bar.reviewPopup === null }, 1000)
            compare(docs.selectionCount, 1)
            compare(docs.currentRow, r + 1)
        }

        function test_23_export_names_stay_in_the_folder() {
            var victim = ids.documents[3]
            fixture.exec("UPDATE documents SET id_vdx = '../../up/evil' WHERE id = " + victim)
            ArchiveLists.documentFilter.refresh()
            pick([victim])
            bar.exportType = "CSV"
            var dir = fixture.tempDir("names/inner")
            bar.exportDocumentsTo("file://" + dir)
            var done = waitDone()
            compare(done.icon, GlobalStyle.iconInformation)
            compare(fixture.files(dir), ["______up_evil_results.csv"])
            compare(fixture.files(dir + "/../..").length, 0)
            fixture.exec("UPDATE documents SET id_vdx = 'D0004' WHERE id = " + victim)
        }

        function test_22_model_requery_clears_the_pick() {
            pick([ArchiveLists.documentFilter.get(0).document_id, ArchiveLists.documentFilter.get(1).document_id])
            compare(docs.selectionCount, 2)
            ArchiveLists.documentFilter.refresh()
            compare(docs.selectionCount, 0)
            compare(docs.selectionModel.hasSelection, false)
        }
    }
}
