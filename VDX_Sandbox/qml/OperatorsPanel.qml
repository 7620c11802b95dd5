import QtQuick
import VDXCommon

// The Operators tab: the accounts, and the account editor. Only an
// administrator adds accounts; the list has no search.
RecordPanel {
    tableComponent: Component { OperatorsTable {} }
    moduleFile: "OperatorModule.qml"
    addVisible: AuthenticationManager.isAdmin()
    addTooltip: qsTr("Add New Operator")
    searchEnabled: false
    sortRoleIndex: 6
    function filterStudies(item) { handOver(item, "studies") }
    function filterDocuments(item) { handOver(item, "documents") }
    function handOver(item, list) {
        archive.studiesTab.operatorSelected = item
        archive.studiesTab.operatorIdFilter = item.id
        archive.studiesTab.tableFilter = list
        archive.archiveTabs.setCurrentIndex(0)
    }
}
