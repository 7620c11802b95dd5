import QtQuick
import VDXCommon

// The tags list: name and description, sorted by id until a title is clicked.
RecordTable {
    model: ArchiveLists.tagsFilter
    columnRoles: ["name", "description", "id"]
    columnTitles: [qsTr("Name:"), qsTr("Description:")]
    defaultSortColumn: 2
    accessibleTableName: qsTr("TAGS TABLE")
    plainAlternation: false
    cellText: function(rowData, column) { return textOf(rowData[columnRoles[column]]) }
}
