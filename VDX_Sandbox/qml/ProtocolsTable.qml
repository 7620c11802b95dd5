import QtQuick
import VDXCommon

// The protocols list: name and description, sorted by id until a title is clicked.
RecordTable {
    model: ArchiveLists.protocolsFilter
    columnRoles: ["name", "description", "id"]
    columnTitles: [qsTr("Name:"), qsTr("Description:")]
    defaultSortColumn: 2
    accessibleTableName: qsTr("PROTOCOLS TABLE")
    accessibleCells: false
    plainAlternation: false
    cellText: function(rowData, column) { return textOf(rowData[columnRoles[column]]) }
}
