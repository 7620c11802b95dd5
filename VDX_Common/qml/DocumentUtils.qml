import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// Document actions shared by the screens that list or review a study's
// documents. Each user declares its own instance. The deleting and
// duplicating functions answer whether they succeeded; on failure they have
// already told the operator through this object's own `errorGeneric` dialog,
// and the study still holds the document as stored.
Item {
    id: docUtils
    objectName: "documentUtils"
    width: 0
    height: 0
    visible: false

    // The text of the last failure, empty after a success.
    property string lastError: ""

    function fail(message) {
        lastError = message
        errorGeneric.text = message
        errorGeneric.open()
        return false
    }

    // Takes the document out of the study and stores the study, which deletes
    // the document's rows, tag links and stream file. A study that cannot be
    // stored gets the document back (its tag links untouched), so the list
    // shows what the archive really holds.
    function deleteDoc(study, docId) {
        lastError = ""
        if (!study)
            return fail(qsTr("The document cannot be deleted: no study is open."))
        var doc = study.getDocumentFromId(docId)
        if (!doc)
            return fail(qsTr("The document cannot be deleted: it is not part of the study."))
        if (!study.removeDocument(doc))
            return fail(qsTr("The document cannot be deleted."))
        if (!study.save()) {
            study.addDocument(doc)
            return fail(qsTr("The document could not be deleted: the study cannot be saved. The document is kept."))
        }
        return true
    }

    // A copy of the document, stored in the same study with its files and tags.
    function duplicateDoc(study, docId) {
        lastError = ""
        if (!study)
            return fail(qsTr("The document cannot be duplicated: no study is open."))
        var plugin = pluginManager.getPlugin(study.plugin_uuid)
        if (!plugin)
            return fail(qsTr("The document cannot be duplicated: its analysis module is not loaded."))
        if (!study.duplicateDoc(plugin, docId))
            return fail(qsTr("The document could not be duplicated."))
        return true
    }

    // After a duplication: the copy is the last row of the caller's documents
    // list (`last` true), or the newest row once the table is sorted by its
    // creation column, newest first (`last` false).
    function highlightDuplicated(table, last) {
        if (!table)
            return
        if (table.selectionModel)
            table.selectionModel.clearSelection()
        if (last) {
            if (typeof tableEntities_documents === "undefined" || !tableEntities_documents
                    || !tableEntities_documents.model)
                return
            var rows = tableEntities_documents.model.rowCount()
            if (rows <= 0)
                return
            selectTableRow(table, rows - 1)
            if (table.contentY !== undefined)
                table.contentY = (rows - 1) * GlobalStyle.table_RowHeight
            return
        }
        if (!table.header)
            return
        if (typeof table.header.setSorting === "function")
            table.header.setSorting(5, Qt.DescendingOrder)
        selectTableRow(table, 0)
        if (table.contentY !== undefined)
            table.contentY = 40
    }

    function selectTableRow(table, row) {
        if (typeof table.selectRow === "function") {
            table.selectRow(row)
            return
        }
        if (table.selectionModel && table.model && typeof table.model.index === "function") {
            var index = table.model.index(row, 0)
            table.selectionModel.select(index, 0x0002 | 0x0020) // Select | Rows
            table.selectionModel.setCurrentIndex(index, 0x0000)
        }
    }

    function highlightDuplicatedListView(view, last) {
        if (!view || view.count === undefined || view.count <= 0)
            return
        view.currentIndex = -1
        view.currentIndex = last ? view.count - 1 : 0
    }

    VDXDialog {
        id: errorGeneric
        objectName: "errorGeneric"
        parent: DialogLayer.overOr(docUtils)
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: ""
    }

    property alias errorDialog: errorGeneric
}
