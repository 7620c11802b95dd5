import QtQuick
import QtQuick.Layouts
import Velan
import VDXCommon

// The editor of one patient: identifier, names, sex, birth date, address
// and contacts. The identifier is required; a new patient gets one proposed.
RecordModule {
    id: module
    moduleName: qsTr("Patient")
    property Patient patient: Patient {}
    item: module.patient
    erasable: relatedStudies === 0
    focusGroups: Array.of(id_vdx, first_name, middle_name, last_name, sex).concat(birthdate.focusGroups)
                              .concat([street, nr, zip, city, region, country, telephone, email])
    readonly property var textFields: [[id_vdx, "id_vdx"], [first_name, "first_name"], [middle_name, "middle_name"],
        [last_name, "last_name"], [street, "address_street"], [nr, "address_number"], [zip, "address_zip"],
        [city, "address_city"], [region, "address_region"], [country, "address_country"],
        [telephone, "telephone_number"], [email, "email"]]

    Component { id: patientComponent; Patient {} }

    function load(targetID) {
        patient.load(targetID)
        relatedStudies = patient.countStudies()
        for (var i = 0; i < textFields.length; ++i)
            textFields[i][0].text = patient[textFields[i][1]] || ""
        sex.value = patient.sex
        sex.showValue()
        birthdate.dateVal = patient.birthdate
    }
    function newId() {
        id_vdx.text = SettingsManager.generateId_data(new Date(), "P")
    }
    function validate() {
        var errors = new Array()
        if (id_vdx.text === "") {
            var message = qsTr("Please enter the ID").toUpperCase()
            errors.push(message)
            id_vdx.error_text = message
            id_vdx.errorFlag = true
        }
        errorList = errors
        return errors.length === 0
    }
    function save() {
        var errors = []
        for (var i = 0; i < textFields.length; ++i)
            patient[textFields[i][1]] = textFields[i][0].text.trim()
        patient.sex = sex.getValue()
        patient.birthdate = birthdate.dateVal
        if (!patient.save()) {
            var message = moduleName + "module > ERROR while saving patient data"
            console.log(message)
            errors.push(message)
        }
        errorList = errors
        return errors.length === 0
    }
    function clear() {
        patient = patientComponent.createObject(module)
        relatedStudies = -1
        for (var i = 0; i < textFields.length; ++i)
            textFields[i][0].text = ""
        sex.value = "U"
        birthdate.dateVal = patient.getInvalidDate()
        errorList = []
        clearFlags()
    }
    function clearFlags() {
        id_vdx.errorFlag = false
    }
    function remove() {
        var done = patient.remove()
        if (!done)
            console.log(">>> ERROR removing record <<<")
        return done
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: GlobalStyle.scTopMargin
        anchors.bottomMargin: GlobalStyle.scBottomMargin
        anchors.leftMargin: GlobalStyle.scLeftMargin
        anchors.rightMargin: GlobalStyle.scRightMargin
        spacing: 50

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: 10
            RecordField { id: id_vdx; module: module; objectName: "id_vdx"; label: qsTr("ID"); star: !module.manager.isViewMode(); focus: true }
            RecordField { id: first_name; module: module; objectName: "first_name"; label: qsTr("FIRST NAME") }
            RecordField { id: middle_name; module: module; objectName: "middle_name"; label: qsTr("MIDDLE NAME") }
            RecordField { id: last_name; module: module; objectName: "last_name"; label: qsTr("LAST NAME") }
            Text { text: "SEX"; font.pixelSize: 10; color: "#555" }
            ComboBox1 {
                id: sex
                objectName: "sex"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                enabled: module.fieldEnabled
                model: [qsTr("-"), qsTr("M"), qsTr("F")]
                property string value: "NOT SET"
                readonly property var values: ["U", "M", "F"]
                function getValue() { return values[currentIndex >= 0 ? currentIndex : 0] }
                function showValue() { currentIndex = value === "M" ? 1 : (value === "F" ? 2 : 0) }
                onValueChanged: {
                    showValue()
                    var saveButton = module.manager.saveButtonS
                    if (saveButton && saveButton.visible)
                        saveButton.forceActiveFocus()
                }
                onActivated: module.modified = true
            }
            Text { text: "BIRTHDATE"; font.pixelSize: 10; color: "#555" }
            DateInputBlock {
                id: birthdate
                objectName: "birthdate"
                myHeight: 40
                pTitle: qsTr("ENTER PATIENT BIRTHDATE")
                centered: true
                enabled: module.fieldEnabled
                onSelectedDateChanged: module.modified = true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: 10
            RowLayout {
                spacing: 10
                RecordField { id: street; module: module; objectName: "street"; label: qsTr("STREET") }
                RecordField { id: nr; module: module; objectName: "nr"; label: qsTr("NR"); Layout.fillWidth: false; Layout.preferredWidth: 70 }
            }
            RowLayout {
                spacing: 10
                RecordField { id: zip; module: module; objectName: "zip"; label: qsTr("ZIP"); Layout.fillWidth: false; Layout.preferredWidth: 70 }
                RecordField { id: city; module: module; objectName: "city"; label: qsTr("CITY") }
            }
            RecordField { id: region; module: module; objectName: "region"; label: qsTr("REGION") }
            RecordField { id: country; module: module; objectName: "country"; label: qsTr("COUNTRY") }
            RecordField { id: telephone; module: module; objectName: "telephone"; label: qsTr("TEL") }
            RecordField { id: email; module: module; objectName: "email"; label: qsTr("EMAIL") }
        }
    }
    RecordErrors { errors: module.errorList }
}
