import QtQuick
import QtQuick.Layouts
import Velan
import VDXCommon

// The editor of a record with a name and a description (protocols, tags):
// the name is required; both are stored as typed.
RecordModule {
    id: module
    property string missingNameText: ""
    property string saveErrorText: ""
    property Component entityComponent: null
    property var entity: null
    item: module.entity
    property bool countsDocuments: false
    erasable: countsDocuments ? relatedDocuments === 0 : relatedStudies === 0
    property int vSpacing: 12
    focusGroups: [name, description]

    Component.onCompleted: entity = entityComponent.createObject(module)

    function load(targetID) {
        entity.load(targetID)
        if (countsDocuments)
            relatedDocuments = entity.countDocuments()
        else
            relatedStudies = entity.countStudies()
        name.text = entity.name || ""
        description.text = entity.description || ""
    }
    function newId() {}
    function validate() {
        var errors = new Array()
        if (name.text === "") {
            var message = missingNameText.toUpperCase()
            errors.push(message)
            name.error_text = message
            name.errorFlag = true
        }
        errorList = errors
        return errors.length === 0
    }
    function save() {
        var errors = []
        entity.name = name.text
        entity.description = description.text
        if (!entity.save()) {
            var message = moduleName + "module > " + saveErrorText
            console.log(message)
            errors.push(message)
        }
        errorList = errors
        return errors.length === 0
    }
    function clear() {
        entity = entityComponent.createObject(module)
        relatedStudies = -1
        relatedDocuments = -1
        name.text = ""
        description.text = ""
        errorList = []
        clearFlags()
    }
    function clearFlags() { name.errorFlag = false }
    function remove() { return entity.remove() }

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
            RecordField { id: description; module: module; objectName: "description"; label: qsTr("DESCRIPTION") }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: "transparent"
            border.color: "#eee"
        }
    }
    RecordErrors { errors: module.errorList }
}
