import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// Which patient a new study from a DICOM file belongs to: the patient of the
// file beside the archive's patient with the same identifier (DB mode) or the
// patient already selected (selected mode). A DICOM patient the archive does
// not know is taken without asking. The outcome is `study.patient_id`, or a
// patient made from the file that waits in `pendingPatient` until the host
// stores it with the study: a file the study creation refuses leaves no
// patient in the archive.
Popup {
    id: popup

    // The study being made, which takes the chosen patient.
    required property var study

    property var newPatientData: null
    property bool dicomPatient_DB: false
    property var patientID_DB: -1
    property var patientNames: ["", ""]
    property var patientBirthDate: ["", ""]
    property var patientSex: ["", ""]
    property string description: qsTr("Patient Selection")
    property string text: description
    property int icon: 0
    property var iconPath: ["qrc:/VDX_Common/images/settings-64.png", "qrc:/VDX_Common/images/info.png",
                            "qrc:/VDX_Common/images/warning.png", "qrc:/VDX_Common/images/cancel.png",
                            "qrc:/VDX_Common/images/question.png"]
    property string iconSource: iconPath[icon] !== undefined ? iconPath[icon] : ""
    property color bgColor: Qt.rgba(0.92, 0.92, 0.92, 1)
    property color borderColor: Qt.rgba(0.56, 0.56, 0.56, 1)
    property var focusGroups: [firstButton, secondButton, cancelButton]

    readonly property string detailedText: dicomPatient_DB
        ? qsTr("Patient ID already exists in DB, please choose if you want to use the patient stored in DB or use the one retrieved from the DICOM file.")
        : qsTr("Patient was already selected, please choose if you want to use the previously selected patient or use the one retrieved from the DICOM file.")
    readonly property var patientTitle: dicomPatient_DB ? [qsTr("From DB"), qsTr("From DICOM file")]
                                                        : [qsTr("Selected patient"), qsTr("From DICOM file")]
    // The patient last made from the DICOM data, not stored yet, or null.
    property var pendingPatient: null

    // The host calls this before opening; every text follows its property.
    function refresh() {}

    function field(key) {
        var v = newPatientData ? newPatientData[key] : undefined
        return v === undefined || v === null ? "" : String(v)
    }
    function fullName(first, middle, last) { return TextUtils.fullName(first, middle, last) }
    // "yyyy-MM-dd" split in three with a real year, else nothing.
    function dicomDateParts() {
        var parts = field("PatientBirthDate").split("-")
        return parts.length === 3 && parts[0] !== "0000" ? parts : null
    }

    function isDicomPatientPresentInDatabase() {
        var found = Object(ArchiveLists.patientFilter.getSinglePatient(field("PatientID")))
        if (found.id === -1) {
            dicomPatient_DB = false
            createPatientFromDicomInfo()
            return
        }
        console.log("patient id already in DB!", found.id)
        dicomPatient_DB = true
        open()
        var dicomDate = dicomDateParts()
        patientNames = [fullName(found.first_name, found.middle_name, found.last_name),
                        fullName(field("PatientFirstName"), field("PatientMiddleName"), field("PatientLastName"))]
        patientBirthDate = [found.birthdate, dicomDate ? field("PatientBirthDate") : ""]
        patientSex = [found.sex, field("PatientSex")]
        patientID_DB = found.id
    }

    function createPatientFromDicomInfo() {
        var patient = Qt.createQmlObject("import Velan 1.0; Patient {}", keeper, "PatientSelection")
        patient.id = -1
        patient.id_vdx = dicomPatient_DB ? "" : field("PatientID")
        patient.first_name = field("PatientFirstName")
        patient.middle_name = field("PatientMiddleName")
        patient.last_name = field("PatientLastName")
        var parts = dicomDateParts()
        if (parts)
            patient.birthdate = new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]))
        patient.sex = field("PatientSex")
        var previous = pendingPatient
        pendingPatient = patient
        if (previous)
            previous.destroy()
        close()
        return true
    }

    // Stores the waiting patient; false, with the reason shown, when the
    // archive refuses it.
    function storePendingPatient() {
        var patient = pendingPatient
        if (!patient || patient.id > 0)
            return true
        if (!patient.save()) {
            saveError.text = qsTr("The patient %1 could not be stored in the archive.")
                             .arg("<b>" + TextUtils.escapeHtml(fullName(patient.first_name, patient.middle_name,
                                                                        patient.last_name).trim()) + "</b>")
            saveError.open()
            return false
        }
        console.log("new patient id = ", patient.id)
        return true
    }

    // The waiting patient is no longer wanted (another patient or file was
    // chosen).
    function dropPendingPatient() {
        var patient = pendingPatient
        pendingPatient = null
        if (patient && patient.id <= 0)
            patient.destroy()
    }

    width: 420
    height: content.implicitHeight + 30
    topPadding: 15
    bottomPadding: 15
    leftPadding: 30
    rightPadding: 30
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: 0
    modal: true
    closePolicy: Popup.NoAutoClose

    onAboutToShow: { modal = true; enabled = true }
    onAboutToHide: { modal = false; enabled = false }

    property bool holdsGroups: false
    onVisibleChanged: {
        if (visible && (KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
            holdsGroups = true
        } else if (!visible && holdsGroups) {
            KeyboardNavigation.focusManager.popGroups()
            holdsGroups = false
        }
    }

    enter: Transition {
        SequentialAnimation {
            NumberAnimation { target: backgroundRect; property: "opacity"; from: 0; to: 1; duration: 200 }
            NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 200 }
        }
    }
    exit: Transition {
        SequentialAnimation {
            NumberAnimation { target: content; property: "opacity"; from: 1; to: 0; duration: 200 }
            NumberAnimation { target: backgroundRect; property: "opacity"; from: 1; to: 0; duration: 200 }
        }
    }

    background: Rectangle {
        id: backgroundRect
        radius: 4
        color: popup.bgColor
        border.color: popup.borderColor
    }

    Item { id: keeper; visible: false }

    VDXDialog {
        id: saveError
        objectName: "saveError"
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        parent: popup.parent
    }

    component Card: Rectangle {
        id: card
        property string heading
        property string name
        property string birth
        property string sex
        color: "#AAA"
        border.width: 1
        border.color: "#888"
        height: 150
        Rectangle {
            width: parent.width
            height: 50
            color: "#555"
            Text {
                objectName: "cardHeading"
                anchors.centerIn: parent
                text: card.heading
                color: "white"
            }
        }
        Grid {
            x: 5
            y: 55
            width: parent.width - 10
            columns: 2
            columnSpacing: 5
            rowSpacing: 5
            Text { text: qsTr("Name:"); font.pixelSize: 12; color: "black" }
            Text { objectName: "cardName"; text: card.name; font.pixelSize: 12; color: "white"; width: card.width - 80; elide: Text.ElideRight }
            Text { text: qsTr("Birth date:"); font.pixelSize: 12; color: "black" }
            Text { objectName: "cardBirth"; text: card.birth; font.pixelSize: 12; color: "white" }
            Text { text: qsTr("Sex:"); font.pixelSize: 12; color: "black" }
            Text { objectName: "cardSex"; text: card.sex; font.pixelSize: 12; color: "white" }
        }
    }

    contentItem: Column {
        id: content
        opacity: 0
        spacing: 10

        Row {
            width: parent.width
            spacing: 20
            ButtonSet02 {
                width: 50
                height: 50
                imageSource: popup.iconSource
                borderOn: false
                margin: 0
                colorOn: "#888"
                colorNormal: "#888"
                colorHovered: "#888"
                tooltipEnabled: false
                enabledMA: false
                Component.onCompleted: margin = 0
            }
            Text {
                id: heading
                objectName: "heading"
                width: Math.max(0, (parent.width - 50 - 25 - 3 * parent.spacing) / 2)
                text: popup.text
                font.family: "Arial"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "black"
                wrapMode: Text.Wrap
            }
            Rectangle { width: heading.width; height: 25; color: "white" }
            ButtonSet02 {
                id: cancelButton
                objectName: "cancelButton"
                width: 25
                height: 25
                imageSource: "qrc:/VDX_Common/images/cancel.png"
                colorOn: "#888"
                colorNormal: "#888"
                colorHovered: "#444"
                darkBackground: false
                tooltipText: qsTr("Cancel")
                onClicked: popup.close()
            }
        }
        Rectangle { width: parent.width; height: 1; color: popup.borderColor }
        Rectangle {
            width: parent.width
            height: explanation.implicitHeight + 20
            radius: 4
            color: "white"
            Text {
                id: explanation
                objectName: "explanation"
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                text: popup.detailedText
                font.family: "Arial"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "black"
                wrapMode: Text.Wrap
            }
        }
        Rectangle { width: parent.width; height: 1; color: popup.borderColor }
        Row {
            width: parent.width
            spacing: 5
            Card {
                objectName: "leftCard"
                width: (parent.width - 5) / 2
                heading: popup.patientTitle[0]
                name: popup.patientNames[0]
                birth: popup.patientBirthDate[0]
                sex: popup.patientSex[0]
            }
            Card {
                objectName: "rightCard"
                width: (parent.width - 5) / 2
                heading: popup.patientTitle[1]
                name: popup.patientNames[1]
                birth: popup.patientBirthDate[1]
                sex: popup.patientSex[1]
            }
        }
        Row {
            spacing: 5
            KeyboardButton {
                id: firstButton
                objectName: "firstButton"
                width: (content.width - 5) / 2
                text: popup.dicomPatient_DB ? qsTr("Use existing from DB") : qsTr("Use selected patient")
                onClicked: {
                    popup.dropPendingPatient()
                    popup.study.patient_id = popup.patientID_DB
                    popup.close()
                }
            }
            KeyboardButton {
                id: secondButton
                objectName: "secondButton"
                width: (content.width - 5) / 2
                text: qsTr("Create new from DICOM")
                onClicked: {
                    if (popup.dicomPatient_DB)
                        popup.createPatientFromDicomInfo()
                    else
                        popup.isDicomPatientPresentInDatabase()
                }
            }
        }
    }
}
