import QtQuick
import VDXCommon
import Velan 1.0

// The patient of the shown study: the name (the identifier where the first
// name is missing), the birth date and the identifier.
Item {
    id: area

    required property StudyEntity study

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4
        Text {
            objectName: "patientName"
            width: parent.width
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 16
            color: "#222"
            text: {
                var p = area.study ? area.study.patient : null
                if (!p)
                    return ""
                return TextUtils.fullName(p.first_name !== "" ? p.first_name : p.id_vdx, p.middle_name,
                                          p.last_name)
            }
        }
        Item {
            width: parent.width
            height: birthText.implicitHeight
            Text {
                id: birthText
                objectName: "patientBirth"
                font.pixelSize: 13
                color: "#222"
                text: {
                    var p = area.study ? area.study.patient : null
                    return p && DateUtils.isValidDate(p.birthdate) ? DateUtils.toShortDate(p.birthdate) : "--.--.--"
                }
            }
            Text {
                anchors.right: parent.right
                font.pixelSize: 13
                color: "#222"
                text: area.study && area.study.patient ? area.study.patient.id_vdx : ""
            }
        }
    }
}
