import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// Stands in for a plug-in's review screen: it shows the document it was
// given and drives the review popup only through the names a real review
// screen reaches by scope.
Rectangle {
    id: review
    objectName: "standInReview"
    color: "#102030"

    property var currentDocument
    property var currentStudy
    property string title: "Test - Review"
    property var focusGroups: [previousButton, nextButton, deleteButton]

    function askDelete() {
        confirmDocumentDeletionFromReview.document = currentDocument
        confirmDocumentDeletionFromReview.study = currentStudy
        confirmDocumentDeletionFromReview.open()
    }
    function askReanalyze(time, video) {
        confirmDocumentReAnalize.plugin = reviewPopup.currentPlugin
        confirmDocumentReAnalize.document = currentDocument
        confirmDocumentReAnalize.study = currentStudy
        confirmDocumentReAnalize.time = time
        confirmDocumentReAnalize.videoFile = video
        confirmDocumentReAnalize.open()
    }
    function exitHome() {
        exitType = 1
        if (singleStudy)
            singleStudy.close()
        reviewPopup.close()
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
                  + "\n" + (reviewPopup.currentDocumentIdx + 1) + " / " + reviewPopup.totalDocuments
        }
        Row {
            spacing: 8
            ButtonSet02_archive {
                id: previousButton
                objectName: "reviewPrevious"
                imageSource: "qrc:/VDX_Common/images/previous.png"
                enabled: reviewPopup.currentDocumentIdx > 0
                onClicked: reviewPopup.previousPressed()
            }
            ButtonSet02_archive {
                id: nextButton
                objectName: "reviewNext"
                imageSource: "qrc:/VDX_Common/images/next.png"
                enabled: reviewPopup.currentDocumentIdx < reviewPopup.totalDocuments - 1
                onClicked: reviewPopup.nextPressed()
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
