import QtQuick
import QtQuick.Controls.Basic
import VendrixShell
import "../../VDX_Common/qml"

// The test host with what a documents table and its action bar read from the
// screen that holds them: the multi-selection flag, the parent of study
// objects, the document utilities and the main window's review component.
// The utilities and the review popup are doubles that record what they were
// asked and do the archive part for real.
TestHost {
    id: host
    width: 1600
    height: 900

    property bool multiSelectionEnabled_documents: false
    property Item viewEntity: viewEntityItem
    property var docUtils: utilsDouble
    // The host is also the main window the action bar opens the review over.
    readonly property var mainWindow: host
    property Component reviewComponent: reviewDouble
    property var lastReview: null

    Item { id: viewEntityItem }

    QtObject {
        id: utilsDouble
        property var duplicated: []
        property var deleted: []
        property var highlighted: []
        function deleteDoc(study, docId) {
            var doc = study.getDocumentFromId(docId)
            if (!doc || !study.removeDocument(doc))
                return false
            deleted.push(docId)
            return study.save()
        }
        function duplicateDoc(study, docId) {
            duplicated.push(docId)
            return study.duplicateDoc(PluginManager.getPlugin(study.plugin_uuid), docId)
        }
        function highlightDuplicated(table, last) {
            highlighted.push(last)
        }
        function reset() {
            duplicated = []
            deleted = []
            highlighted = []
        }
    }

    Component {
        id: reviewDouble
        Popup {
            id: review
            property var mainWindow: null
            property string currentFile: ""
            property var currentStudy: null
            property var currentPlugin: null
            property var currentDocument: null
            property bool bFromArchive: false
            property var singleStudy: null
            property int idx: -1
            property int totalDocuments: 0
            property int updates: 0
            signal previousPressed()
            signal nextPressed()
            function update() { updates += 1 }
            Component.onCompleted: host.lastReview = review
            onClosed: destroy()
        }
    }
}
