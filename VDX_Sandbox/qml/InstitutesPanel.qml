import QtQuick

// The Institutes tab: the institutes and their editor; the list has no search.
RecordPanel {
    tableComponent: Component { InstitutesTable {} }
    moduleFile: "InstituteModule.qml"
    addTooltip: qsTr("Add New Institute")
    searchEnabled: false
    sortRoleIndex: 4
    onBecameVisible: {
        tableEntities.selectionCount = 0
        tableEntities.currentRow = -1
    }
    function filterStudies(item) {
        archive.studiesTab.instituteSelected = item
        archive.studiesTab.instituteIdFilter = item.id
        archive.studiesTab.tableFilter = "studies"
        archive.archiveTabs.setCurrentIndex(0)
    }
}
