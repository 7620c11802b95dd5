import QtQuick

// The Protocols tab: the protocols, a search over them, and their editor.
RecordPanel {
    tableComponent: Component { ProtocolsTable {} }
    moduleFile: "ProtocolModule.qml"
    addTooltip: qsTr("Add New Protocol")
    sortRoleIndex: 2
    function filterStudies(item) {
        studiesTab.protocolSelected = item
        studiesTab.protocolIdFilter = item.id
        studiesTab.tableFilter = "studies"
        archiveTabs.setCurrentIndex(0)
    }
}
