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
        InfoCardLabel { text: qsTr("Document ID:") }
        TextEditCopy {
            objectName: "documentId"
            color: container.infoTextColor
            text: container.hasCreation ? container.document.getIdDate() : "---"
        }
    }
    Row {
        objectName: "row_doc2"
        spacing: 5
        InfoCardLabel { text: qsTr("Created on:") }
        InfoCardValue {
            objectName: "createdOn"
            text: container.dateTimeText(container.document ? container.document.creation_date : undefined)
        }
        InfoCardLabel { text: qsTr(" by:") }
        InfoCardName {
            objectName: "creatorName"
            text: container.fullName(container.document ? container.document.creator : null)
        }
    }
    Row {
        objectName: "row_doc3"
        spacing: 5
        InfoCardLabel { text: qsTr("Last modified on :") }
        InfoCardValue {
            objectName: "modifiedOn"
            text: container.dateTimeText(container.document ? container.document.modification_date : undefined)
        }
        InfoCardLabel { text: qsTr(" by:") }
        InfoCardName {
            objectName: "modifierName"
            text: container.fullName(container.document ? container.document.lastModifier : null)
        }
    }
}
