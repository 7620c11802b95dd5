import QtQuick
import "../../../tests/vendrix/archive"
import "../../../VDX_Sandbox/qml"

// The archive in the benchmark's window, with the steps the benchmark times.
ArchiveHost {
    id: host
    width: 1600
    height: 900

    property var archive: archiveItem
    Archive { id: archiveItem; mainWindow: host }

    function find(name) { return fixture.findObject(archiveItem, name) }
    function chipMale() { find("comboSex").chosen(1) }
    function clearChips() {
        var row = find("filtersRow")
        var chips = []
        for (var c = 0; c < row.children.length; ++c)
            chips.push(row.children[c])
        for (var i = 0; i < chips.length; ++i)
            chips[i].removeTrigger(chips[i])
    }
    function sortByPatient(ascending) {
        find("tableEntities_studies").header.setSorting(1, ascending ? Qt.AscendingOrder : Qt.DescendingOrder)
    }
    function search(text) {
        var field = find("searchField")
        field.text = text
        field.changed()
    }
    function scrollStudies(step) {
        var view = find("tableEntities_studies").table
        view.contentY = Math.min(view.contentHeight - view.height, view.contentY + step)
        view.forceLayout()
    }
    function firstRowsReady() {
        var s = find("tableEntities_studies").table
        var d = find("tableEntities_documents").table
        s.forceLayout()
        d.forceLayout()
        return s.itemAtCell(Qt.point(1, 0)) !== null
    }
    function showDocuments() { find("documentsButton").activated() }
    function selectDocument(row) {
        var docs = find("tableEntities_documents")
        docs.table.selectRow(row, false)
    }
}
