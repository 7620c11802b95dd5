import QtQuick
import VDXCommon

// Who created and last changed a stored analysis document, and when.
InfoCard {
    id: container

    property var document
    property var plugin
    property var study
    property string pluginName: ""
    property string appName: ""
    property color accentColor: "white"

    readonly property bool hasCreation: !!document && document.creation_date !== undefined
                                        && document.creation_date !== null

    cardTitle: qsTr("Document")

    Row {
        objectName: "row_doc"
        spacing: 5
        InfoCard.Label { text: qsTr("Document ID:") }
        TextEditCopy {
            objectName: "documentId"
            color: container.infoTextColor
            text: container.hasCreation ? container.document.getIdDate() : "---"
        }
    }
    Row {
        objectName: "row_doc2"
        spacing: 5
        InfoCard.Label { text: qsTr("Created on:") }
        InfoCard.Value {
            objectName: "createdOn"
            text: container.dateTimeText(container.document ? container.document.creation_date : undefined)
        }
        InfoCard.Label { text: qsTr(" by:") }
        InfoCard.Name {
            objectName: "creatorName"
            text: container.fullName(container.document ? container.document.creator : null)
        }
    }
    Row {
        objectName: "row_doc3"
        spacing: 5
        InfoCard.Label { text: qsTr("Last modified on :") }
        InfoCard.Value {
            objectName: "modifiedOn"
            text: container.dateTimeText(container.document ? container.document.modification_date : undefined)
        }
        InfoCard.Label { text: qsTr(" by:") }
        InfoCard.Name {
            objectName: "modifierName"
            text: container.fullName(container.document ? container.document.lastModifier : null)
        }
    }
}
