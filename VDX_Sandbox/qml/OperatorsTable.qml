import QtQuick
import Velan
import VDXCommon

// The operators list: user name, names, class (from the rights), status and identifier.
RecordTable {
    model: ArchiveLists.userModel
    sortPrefix: "operators."
    columnRoles: ["username", "first_name", "last_name", "permissions", "active", "id_vdx", "modification_date"]
    columnTitles: [qsTr("username:"), qsTr("First Name:"), qsTr("Last Name:"), qsTr("Class:"), qsTr("Status:"), qsTr("id_vdx:")]
    accessibleTableName: qsTr("OPERATORS TABLE")
    cellText: function(rowData, column) {
        switch (column) {
        case 3: {
            var p = Number(rowData.permissions)
            if (!p)
                return ""
            if (p & User.IS_ADMIN)
                return qsTr("ADMIN")
            return (p & User.CAN_WRITE_ARCHIVES) ? qsTr("USER") : qsTr("READ-ONLY USER")
        }
        case 4: return rowData.active === true || Number(rowData.active) === 1 ? qsTr("ACTIVE") : qsTr("DISABLED")
        default: return textOf(rowData[columnRoles[column]])
        }
    }
}
