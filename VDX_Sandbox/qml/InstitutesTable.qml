import QtQuick
import VDXCommon

// The institutes list: name, city, telephone and street.
RecordTable {
    model: ArchiveLists.instituteModel
    sortPrefix: "institutes."
    columnRoles: ["name", "address_city", "telephone_number", "address_street", "id"]
    columnTitles: [qsTr("Name:"), qsTr("City:"), qsTr("Telephone:"), qsTr("Street:")]
    accessibleTableName: qsTr("INSTITUTES TABLE")
    plainAlternation: false
    cellText: function(rowData, column) { return textOf(rowData[columnRoles[column]]) }
}
