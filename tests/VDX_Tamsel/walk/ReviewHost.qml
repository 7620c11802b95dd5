import QtQuick
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"

// What a carotid review screen reads from the popup that hosts it and from
// the main window, as doubles that count what the screen asks for: the
// review popup with its position, navigation, deletion notice and closing,
// its two confirmations, and a scripted solver client, `halvex`, which the
// screens read as Halvex. `open()` loads a review screen as the popup does.
Item {
    id: host
    width: 1600
    height: 1000

    readonly property FocusManager focusManager: KeyboardNavigation.focusManager
    // The main window's quit guard, held back while a dialog shows.
    readonly property Item mainItem: host
    property bool enableClose: true
    property alias screen: loader.item
    property alias loader: loader

    property QtObject reviewPopup: QtObject {
        property int currentDocumentIdx: 0
        property int totalDocuments: 1
        property bool bFromArchive: false
        property int closeCount: 0
        property int previousCount: 0
        property int nextCount: 0
        signal docDeleted(var docId)
        signal previousPressed()
        signal nextPressed()
        onPreviousPressed: previousCount += 1
        onNextPressed: nextCount += 1
        function close() { closeCount += 1 }
    }

    property QtObject confirmDocumentDeletionFromReview: QtObject {
        property var document: null
        property var study: null
        property int openCount: 0
        function open() { openCount += 1 }
    }

    property QtObject confirmDocumentReAnalize: QtObject {
        property var plugin: null
        property var document: null
        property var study: null
        property bool videoFile: false
        property real time: -2
        property int openCount: 0
        function open() { openCount += 1 }
    }

    // The solver client the screens read as Halvex: scripted, a state the
    // test sets and the calls counted (walkfixture.h).
    readonly property QtObject halvex: fixture.scriptedSolver()

    function open(url, doc, study, idx, total, fromArchive) {
        reviewPopup.currentDocumentIdx = idx === undefined ? 0 : idx
        reviewPopup.totalDocuments = total === undefined ? 1 : total
        reviewPopup.bFromArchive = fromArchive === true
        reviewPopup.closeCount = 0
        // As the popup does: the plug-in draws the stored overlays and
        // analyses nothing while a document is under review.
        if (study && study.documents !== undefined)
            CAR.currentStudy = study
        CAR.currentReviewDocId = doc && doc.id > 0 ? doc.id : -1
        loader.setSource(url, { "currentDocument": doc, "currentStudy": study, "hostPopup": reviewPopup,
                                "deletionConfirmation": confirmDocumentDeletionFromReview,
                                "reanalysisConfirmation": confirmDocumentReAnalize })
        return loader.item
    }

    function unload() {
        loader.source = ""
        CAR.currentReviewDocId = -1
    }

    Loader { id: loader; anchors.fill: parent }
    Item {
        id: overlay
        anchors.fill: parent
        z: 100
        // The dialogs lie in it, as in the main window's; the host stands
        // in for the window.
        Component.onCompleted: {
            DialogLayer.overlay = overlay
            DialogLayer.window = host
        }
    }
}
