import QtQuick

// The Protocols tab: the protocols, a search over them, and their editor.
RecordPanel {
    tableComponent: Component { ProtocolsTable {} }
    moduleFile: "ProtocolModule.qml"
    addTooltip: qsTr("Add New Protocol")
    sortRoleIndex: 2
    function filterStudies(item) {
        archive.studiesTab.protocolSelected = item
        archive.studiesTab.protocolIdFilter = item.id
        archive.studiesTab.tableFilter = "studies"
        archive.archiveTabs.setCurrentIndex(0)
    }
}
