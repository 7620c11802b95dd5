import QtQuick
import VDXCommon

// The study card: identifier, creation and creator, the patient with birth
// date and age at the study, and the institute.
InfoCard {
    id: card

    property var study

    readonly property var patient: study ? study.patient : null
    readonly property bool hasCreation: !!study && DateUtils.isValidDate(study.creation_date)
    readonly property bool birthValid: !!patient && DateUtils.isValidDate(patient.birthdate)

    function patientName() {
        if (!patient)
            return "---"
        var last = patient.last_name ? patient.last_name : "---"
        return TextUtils.fullName(patient.first_name, patient.middle_name, last)
    }

    cardTitle: qsTr("Study")

    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Study ID:") }
        TextEditCopy {
            objectName: "studyId"
            color: card.infoTextColor
            text: card.hasCreation ? card.study.getIdDate() : "---"
        }
    }
    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Created on:") }
        InfoCardValue {
            objectName: "createdOn"
            text: card.dateTimeText(card.study ? card.study.creation_date : undefined)
        }
        InfoCardLabel { text: qsTr(" by:") }
        InfoCardName {
            objectName: "creatorName"
            text: card.fullName(card.study ? card.study.creator : null)
        }
    }
    InfoCardSeparator {}
    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Patient ID:") }
        TextEditCopy {
            objectName: "patientId"
            color: card.infoTextColor
            text: card.patient && card.patient.id_vdx ? card.patient.id_vdx : "---"
        }
    }
    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Patient name:") }
        InfoCardName { objectName: "patientName"; text: card.patientName() }
    }
    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Patient birthdate:") }
        InfoCardValue {
            objectName: "birthDate"
            text: card.birthValid ? DateUtils.toShortDate(card.patient.birthdate) : "---"
        }
    }
    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Patient age at study time:") }
        InfoCardValue {
            objectName: "age"
            text: card.birthValid ? card.study.patientAgeAtStudyTime() + " " + qsTr("years") : "---"
        }
    }
    InfoCardSeparator {}
    Row {
        spacing: 5
        InfoCardLabel { text: qsTr("Institute: ") }
        InfoCardValue {
            objectName: "institute"
            text: card.study && card.study.institute ? card.study.institute.name : "---"
        }
    }
}
