import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// Stands in for a plug-in's review screen: it shows the document it was
// given and drives the review popup only through what the popup gives a real
// review screen.
Rectangle {
    id: review
    objectName: "standInReview"
    color: "#102030"

    property var currentDocument
    property var currentStudy
    property var hostPopup
    property var deletionConfirmation
    property var reanalysisConfirmation
    property string title: "Test - Review"
    property var focusGroups: [previousButton, nextButton, deleteButton]

    function askDelete() {
        review.deletionConfirmation.document = currentDocument
        review.deletionConfirmation.study = currentStudy
        review.deletionConfirmation.open()
    }
    function askReanalyze(time, video) {
        review.reanalysisConfirmation.plugin = review.hostPopup.currentPlugin
        review.reanalysisConfirmation.document = currentDocument
        review.reanalysisConfirmation.study = currentStudy
        review.reanalysisConfirmation.time = time
        review.reanalysisConfirmation.videoFile = video
        review.reanalysisConfirmation.open()
    }
    function exitHome() {
        review.hostPopup.exitType = 1
        if (review.hostPopup.singleStudy)
            review.hostPopup.singleStudy.close()
        review.hostPopup.close()
        showDashboardScreen()
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: "reviewCaption"
            color: "white"
            font.pixelSize: 24
            text: review.title + "\n" + (currentDocument ? currentDocument.getDocumentType() + "  " + currentDocument.getIdDate() : "-")
                  + "\n" + (review.hostPopup.currentDocumentIdx + 1) + " / " + review.hostPopup.totalDocuments
        }
        Row {
            spacing: 8
            ButtonSet02_archive {
                id: previousButton
                objectName: "reviewPrevious"
                imageSource: "qrc:/VDX_Common/images/previous.png"
                enabled: review.hostPopup.currentDocumentIdx > 0
                onClicked: review.hostPopup.previousPressed()
            }
            ButtonSet02_archive {
                id: nextButton
                objectName: "reviewNext"
                imageSource: "qrc:/VDX_Common/images/next.png"
                enabled: review.hostPopup.currentDocumentIdx < review.hostPopup.totalDocuments - 1
                onClicked: review.hostPopup.nextPressed()
            }
            ButtonSet02_archive {
                id: deleteButton
                objectName: "reviewDelete"
                imageSource: "qrc:/VDX_Common/images/trash.png"
                onClicked: review.askDelete()
            }
        }
    }
}
