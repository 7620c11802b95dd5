import QtQuick
import QtTest
import VDXCommon
import Velan 1.0
import "../studyview"

// The main window with the program's review popup, opened as the study view
// opens it: the document of a row of the study is read in the background,
// then shown in its plug-in's review screen, in a new popup or, on a step,
// in the open one. `single` stands in for the single-study popup around it.
StudyHost {
    id: host
    width: 1920
    height: 1080

    property var popup: null
    property var study: null
    property var plugin: null
    property bool fromArchive: true
    property int openingRow: -1
    property var openingDoc: null
    property int readFailures: 0

    QtObject {
        id: singleDouble
        property int reloads: 0
        property int closes: 0
        function reloadStudy() { reloads += 1 }
        function close() { closes += 1 }
    }
    property alias single: singleDouble

    // The study as the study view holds it: read with the plug-in's factory.
    function loadStudy(plugin_, studyId) {
        var s = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", host)
        if (!s.loadWithFactory(plugin_, studyId))
            return null
        plugin = plugin_
        study = s
        plugin_.currentStudy = s
        return s
    }

    function openRow(row) {
        if (openingRow !== -1 || !study || row < 0 || row >= study.documents.length)
            return false
        openingRow = row
        openingDoc = study.documents[row]
        openingDoc.loadStudyDocumentAsync(openingDoc.id)
        return true
    }

    function documentRead(doc) {
        var row = openingRow
        openingRow = -1
        openingDoc = null
        if (!doc || !doc.hasValidData()) {
            readFailures += 1
            return
        }
        var file = plugin.getPluginReviewQMLFile(doc.getDocumentType())
        if (popup) {
            popup.idx = row
            popup.currentDocument = doc
            popup.currentFile = file
            popup.currentStudy = study
            popup.update()
            return
        }
        popup = reviewComponent.createObject(mainItem, {
            "mainWindow": mainItem,
            "currentFile": file,
            "currentStudy": study,
            "currentPlugin": plugin,
            "currentDocument": doc,
            "bFromArchive": fromArchive,
            "singleStudy": singleDouble,
            "idx": row,
            "totalDocuments": study.documents.length
        })
        popup.previousPressed.connect(function() { host.openRow(popup.idx - 1) })
        popup.nextPressed.connect(function() { host.openRow(popup.idx + 1) })
        popup.open()
    }

    Connections {
        target: host.openingDoc
        ignoreUnknownSignals: true
        function onDocumentLoaded(doc) { host.documentRead(doc) }
    }

    // The whole window as the operator sees it, the popup included, under
    // the walk folder.
    function shot(name) {
        var dir = popupTools.shotsDir()
        return dir === "" || popupTools.grabWindow(host, dir + "/" + name + ".png")
    }
}
