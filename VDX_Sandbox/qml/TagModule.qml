import QtQuick
import Velan

// The editor of one document tag; it counts the documents that carry it.
NamedRecordModule {
    moduleName: qsTr("Tag")
    missingNameText: qsTr("Please enter the Tag name")
    saveErrorText: "ERROR while saving tag data"
    countsDocuments: true
    entityComponent: Component { Tag {} }
}
