import QtQuick
import QtQuick.Layouts
import VDXCommon
import VDX_Orlin

// The review's top bar: stepping between the popup's documents, tags and
// notes, the cards, and the document actions (export, delete, save,
// re-analysis, close). The screen opens its own editors and cards when the
// bar asks for them.
Rectangle {
    id: bar
    objectName: "topBar"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    color: "black"

    readonly property var focusItems: [previousButton, nextButton, tagButton, notesButton, appIcon, infoButton,
                                       exportButton, deleteButton, saveButton, reAnalyzeButton, closeButton]
    readonly property int buttonDim: GlobalStyle.topBarButtonDim
    // The host popup's two confirmations, given by the screen.
    property var hostDeletion: null
    property var hostReAnalysis: null

    signal tagsRequested()
    signal notesRequested()
    signal appInfoRequested()
    signal infoRequested()

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: bar.fmdReview.lineColor
    }

    Row {
        anchors { left: parent.left; top: parent.top; topMargin: GlobalStyle.topBarButtonTopMargin }
        spacing: GlobalStyle.topBarSpacing

        ButtonSet02 {
            id: previousButton
            objectName: "previousButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/previous.png"
            enabled: bar.fmdReview.hostPopup.currentDocumentIdx > 0
            tooltipText: qsTr("Previous document")
            onClicked: {
                bar.fmdReview.giveBackStoredDocument()
                bar.fmdReview.hostPopup.previousPressed()
            }
        }
        ButtonSet02 {
            id: nextButton
            objectName: "nextButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/next.png"
            enabled: bar.fmdReview.hostPopup.currentDocumentIdx < bar.fmdReview.hostPopup.totalDocuments - 1
            tooltipText: qsTr("Next document")
            onClicked: {
                bar.fmdReview.giveBackStoredDocument()
                bar.fmdReview.hostPopup.nextPressed()
            }
        }
        Text {
            objectName: "documentCounter"
            height: bar.buttonDim
            verticalAlignment: Text.AlignBottom
            font.pixelSize: 13
            color: "#2fa0f7"
            text: (bar.fmdReview.hostPopup.currentDocumentIdx + 1) + " / " + bar.fmdReview.hostPopup.totalDocuments
        }
        Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
        ButtonSet02 {
            id: tagButton
            objectName: "tagButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/tag.png"
            tooltipText: qsTr("Tags management")
            onClicked: bar.tagsRequested()
        }
        ButtonSet02 {
            id: notesButton
            objectName: "notesButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/note.png"
            tooltipText: qsTr("Notes")
            onClicked: bar.notesRequested()
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: GlobalStyle.topBarSpacing

        AppIcon {
            id: appIcon
            objectName: "appIcon"
            width: GlobalStyle.appIconSize; height: GlobalStyle.appIconSize
            anchors.verticalCenter: parent.verticalCenter
            plugin: FMD
            onClicked: bar.appInfoRequested()
        }
        Text {
            objectName: "reviewTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.fmdReview.title
            font.pixelSize: GlobalStyle.textTitle1Size
            font.bold: GlobalStyle.textTitle1Bold
            color: GlobalStyle.textTitle1Color
        }
        Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
        ButtonSet02 {
            id: infoButton
            objectName: "infoButton"
            width: bar.buttonDim; height: bar.buttonDim
            anchors.verticalCenter: parent.verticalCenter
            imageSource: "qrc:/VDX_Common/images/info.png"
            tooltipEnabled: false
            onClicked: bar.infoRequested()
        }
    }

    Row {
        anchors { right: parent.right; top: parent.top; topMargin: GlobalStyle.topBarButtonTopMargin }
        spacing: GlobalStyle.topBarSpacing

        ButtonSet02 {
            id: exportButton
            objectName: "exportButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/export-document.png"
            tooltipText: qsTr("Export ..")
            onClicked: bar.fmdReview.exportDocPopup.open()
        }
        Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
        ButtonSet02 {
            id: deleteButton
            objectName: "deleteButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/trash.png"
            enabled: bar.fmdReview.mayWrite
            tooltipText: qsTr("Delete the document")
            onClicked: {
                bar.hostDeletion.document = bar.fmdReview.currentDocument
                bar.hostDeletion.study = bar.fmdReview.currentStudy
                bar.hostDeletion.open()
            }
        }
        ButtonSet02 {
            id: saveButton
            objectName: "saveButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/save.png"
            enabled: bar.fmdReview.modifiedDocument && bar.fmdReview.mayWrite
            viewBadge: bar.fmdReview.modifiedDocument
            badgeValue: "*"
            badgeColor: "red"
            badgeTextSize: 16
            tooltipText: qsTr("Save the document")
            onClicked: bar.fmdReview.storeDocument()
        }
        ButtonSet02 {
            id: reAnalyzeButton
            objectName: "reAnalyzeButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/reanalysis.png"
            enabled: bar.fmdReview.hostPopup.bFromArchive && bar.fmdReview.mayWrite
            tooltipText: qsTr("Re-analyze the document")
            onClicked: {
                bar.hostReAnalysis.plugin = FMD
                bar.hostReAnalysis.document = bar.fmdReview.currentDocument
                bar.hostReAnalysis.study = bar.fmdReview.currentStudy
                bar.hostReAnalysis.videoFile = true
                bar.hostReAnalysis.time = bar.fmdReview.player.realPosition
                bar.hostReAnalysis.open()
            }
        }
        Item { width: GlobalStyle.topBarGroupSpacing; height: 1 }
        ButtonSet02 {
            id: closeButton
            objectName: "closeButton"
            width: bar.buttonDim; height: bar.buttonDim
            imageSource: "qrc:/VDX_Common/images/close.png"
            tooltipText: qsTr("Close")
            onClicked: bar.fmdReview.closeRequested()
        }
    }
}
