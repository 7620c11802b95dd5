import QtQuick
import VDXCommon
import VDX_Tamsel
import "../../../VDX_Sandbox/qml"

// What a carotid review screen reads from the popup that hosts it and from
// the main window, as doubles that count what the screen asks for: the
// review popup with its position, navigation, deletion notice and closing,
// its two confirmations, and a scripted solver client under the name
// `halvex`. `open()` loads a review screen as the popup does.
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

    // The solver client as the screens see it: a state the test sets, and
    // the calls counted.
    property QtObject halvex: QtObject {
        property int state: 0
        property int startCount: 0
        property var stateOnStart: -1
        property string studyDocumentData: ""
        property string dateOfManufacture: ""
        property string manufacturer: ""
        property string notes: ""
        property string revision: ""
        property string serialNumber: ""
        property string useByDate: ""
        property string eIFU: ""
        property int requestCount: 0
        property var lastRequest: null
        function calculateDiameterResults(request) { requestCount += 1; lastRequest = request; return false }
        function calculateAndSaveDiameterResults(request, folder) { return calculateDiameterResults(request) }
        function exportResults(url) { return false }
        function getCurrentTimestamp() { return "000000000000000" }
        function start() {
            startCount += 1
            if (stateOnStart >= 0)
                state = stateOnStart
        }
    }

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
        loader.setSource(url, { "currentDocument": doc, "currentStudy": study })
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
        // The dialogs lie in it, as in the main window's.
        Component.onCompleted: DialogLayer.overlay = overlay
    }
}
