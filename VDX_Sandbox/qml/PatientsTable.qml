import QtQuick
import Velan
import VDXCommon

// The patients list: identifier, names, sex and birth date.
RecordTable {
    model: ArchiveLists.patientFilter
    sortPrefix: "patients."
    columnRoles: ["id_vdx", "first_name", "last_name", "sex", "birthdate", "id"]
    columnTitles: [qsTr("ID:"), qsTr("First Name:"), qsTr("Last Name:"), qsTr("Sex:"), qsTr("Birth Date:")]
    accessibleTableName: qsTr("PATIENTS TABLE")
    strictKeyGate: true
    cellText: function(rowData, column) {
        switch (column) {
        case 0: return textOf(rowData.id_vdx)
        case 1: return textOf(rowData.first_name)
        case 2: return textOf(rowData.last_name)
        case 3: return rowData.sex === "M" ? qsTr("M") : (rowData.sex === "F" ? qsTr("F") : "-")
        case 4: {
            var text = textOf(rowData.birthdate)
            if (text === "")
                return ""
            // The stored day, read as local midnight of that day.
            var parts = text.substring(0, 10).split("-")
            var day = new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]))
            return isNaN(day.getTime()) ? "" : DateUtils.toShortDate(day)
        }
        }
        return ""
    }
}
