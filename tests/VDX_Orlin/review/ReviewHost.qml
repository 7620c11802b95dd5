import QtQuick
import VDX_Orlin
import "../../VDX_Common/qml"

// Stands in for the main window and the host's review popup around one
// review screen: the popup's counters, signals and close, the two
// confirmations it owns, and the loading of the plug-in's review file for a
// document with its study.
TestHost {
    id: host
    width: 1600
    height: 1000

    property QtObject reviewPopup: QtObject {
        property int currentDocumentIdx: 0
        property int totalDocuments: 1
        property bool bFromArchive: true
        property int closed: 0
        property int previous: 0
        property int next: 0
        signal previousPressed()
        signal nextPressed()
        signal docDeleted(var docId)
        onPreviousPressed: previous++
        onNextPressed: next++
        function close() { closed++ }
    }
    property QtObject confirmDocumentDeletionFromReview: QtObject {
        property var document: null
        property var study: null
        property int opened: 0
        signal docDeleted(var docId)
        function open() { opened++ }
    }
    property QtObject confirmDocumentReAnalize: QtObject {
        property var plugin: null
        property var document: null
        property var study: null
        property real time: -1
        property bool videoFile: false
        property int opened: 0
        function open() { opened++ }
    }

    property var screen: null

    // The review screen of `doc`, as the popup loads it.
    function openReview(doc) {
        closeReview()
        var url = FMD.getPluginReviewQMLFile(doc.getDocumentType())
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        screen = component.createObject(host, { currentDocument: doc, currentStudy: fixture.studyOf(doc),
                                                hostPopup: reviewPopup,
                                                deletionConfirmation: confirmDocumentDeletionFromReview,
                                                reanalysisConfirmation: confirmDocumentReAnalize })
        return screen
    }
    function closeReview() {
        if (screen)
            screen.destroy()
        screen = null
        reviewPopup.closed = 0
        reviewPopup.currentDocumentIdx = 0
        reviewPopup.totalDocuments = 1
        reviewPopup.bFromArchive = true
        confirmDocumentDeletionFromReview.opened = 0
        confirmDocumentReAnalize.opened = 0
        resetHost()
    }
}
