import QtQuick
import QtQuick.Layouts
import Velan
import VDXCommon

// The editor of one institute: name, picture, contacts and address. The
// name is required; the picture is stored with the record once it exists.
RecordModule {
    id: module
    moduleName: qsTr("Institute")
    property Institute institute: Institute {}
    item: module.institute
    erasable: relatedStudies === 0
    property int vSpacing: 12
    focusGroups: [name, instituteImage, telephone, fax, email, street, nr, zip, city, region, country]
    readonly property var textFields: [[name, "name"], [telephone, "telephone_number"], [fax, "fax_number"],
        [email, "email"], [street, "address_street"], [nr, "address_number"], [zip, "address_zip"],
        [city, "address_city"], [region, "address_region"], [country, "address_country"]]

    Component { id: instituteComponent; Institute {} }

    function load(targetID) {
        institute.load(targetID)
        relatedStudies = institute.countStudies()
        for (var i = 0; i < textFields.length; ++i)
            textFields[i][0].text = institute[textFields[i][1]] || ""
        instituteImage.reset()
    }
    function newId() {}
    function validate() {
        var errors = new Array()
        if (name.text === "") {
            var message = qsTr("Please enter institute name").toUpperCase()
            errors.push(message)
            name.error_text = message
            name.errorFlag = true
        }
        errorList = errors
        return errors.length === 0
    }
    function save() {
        var errors = []
        for (var i = 0; i < textFields.length; ++i)
            institute[textFields[i][1]] = textFields[i][0].text
        if (!instituteImage.storeFor(institute))
            errors.push(moduleName + "Unable to change institute image")
        if (institute.save()) {
            console.log("institute data saved")
        } else {
            var message = moduleName + "ERROR while savind institute data"
            console.log(message)
            errors.push(message)
        }
        errorList = errors
        return errors.length === 0
    }
    function clear() {
        institute = instituteComponent.createObject(module)
        relatedStudies = -1
        for (var i = 0; i < textFields.length; ++i)
            textFields[i][0].text = ""
        instituteImage.reset()
        errorList = []
        clearFlags()
    }
    function clearFlags() { name.errorFlag = false }
    function remove() {
        var done = institute.remove()
        if (!done)
            console.log(moduleName + "ERROR while removing institute")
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
            spacing: module.vSpacing
            RecordField { id: name; module: module; objectName: "name"; label: qsTr("NAME"); star: !module.manager.isViewMode(); focus: true }
            Text { text: "IMAGE"; font.pixelSize: 10; color: "#555" }
            Item {
                Layout.preferredHeight: 64 + 64 + module.vSpacing - 40
                Layout.fillWidth: true
                PictureBox {
                    id: instituteImage
                    module: module
                    objectName: "instituteImage"
                    imageProviderUrl: "image://provider/institutes/"
                    imageId: module.id
                }
            }
            RecordField { id: telephone; module: module; objectName: "telephone"; label: qsTr("TELEPHONE") }
            RecordField { id: fax; module: module; objectName: "fax"; label: qsTr("FAX") }
            RecordField { id: email; module: module; objectName: "email"; label: qsTr("EMAIL") }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: module.vSpacing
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
        }
    }
    RecordErrors { errors: module.errorList }
}
