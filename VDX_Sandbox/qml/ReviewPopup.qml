import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The modal host of a plug-in's review screen for one saved document.
//
// How a review screen uses it:
//   Given to the screen as initial properties: `currentDocument` (the loaded
//   StudyDocument), `currentStudy` (its StudyEntity), `hostPopup` (this
//   popup, called `reviewPopup` below), `deletionConfirmation` and
//   `reanalysisConfirmation` (the two confirmations below); a screen declares
//   each one it reads. The screen may offer `focusGroups`; they are pushed
//   while the popup is shown.
//   reviewPopup.close()               leave the review (back, close, home)
//   reviewPopup.currentDocumentIdx    the shown position in the creator's list
//   reviewPopup.totalDocuments        the length of that list
//   reviewPopup.previousPressed()     ask for the previous document: offer it
//   reviewPopup.nextPressed()         only while currentDocumentIdx > 0, resp.
//                                     < totalDocuments - 1; the creator loads
//                                     the document and a new screen replaces
//                                     this one
//   reviewPopup.bFromArchive          offer re-analysis only when true
//   reviewPopup.docDeleted            a screen may connect its own signal to it
//   reviewPopup.exitType              0: close the review; 1: also close the
//                                     single-study popup and show the dashboard
//                                     (the screen sets it before asking about
//                                     unsaved changes and reads it after)
//   reviewPopup.singleStudy           the single-study popup or null; close it
//                                     on the exit to the dashboard
//   deletionConfirmation              set `document` and `study`, then open():
//                                     Yes deletes the document from the study
//                                     and closes the review; a deletion the
//                                     archive refuses shows its error and keeps
//                                     the document and the review open
//   reanalysisConfirmation            set `plugin`, `document`, `study`,
//                                     `time` (-1 for none) and `videoFile`
//                                     (true: made from a video), then open():
//                                     Yes loads the plug-in's analysis screen
//                                     for the document and closes the review
//                                     and the single-study popup
//   reviewPopup.mainWindow            the main window: its size, its quit
//                                     guard and its screen loader
//
// How a creator uses it: createObject(mainItem, { mainWindow, currentPlugin,
// currentDocument, currentFile (the plug-in's review screen URL for the
// document's type), currentStudy, idx, totalDocuments [, bFromArchive,
// singleStudy] }), connect the signals, open(). To step, set
// currentDocument, currentFile, currentStudy and idx, then emit update().
// The popup destroys itself once closed.
Popup {
    id: reviewPopup
    objectName: "reviewPopup"

    // Untyped, as the main window is no type of its own.
    required property var mainWindow
    property var currentDocument
    property var currentStudy
    property var currentPlugin
    property var currentFile
    property int idx: 0
    property int currentDocumentIdx: 0
    property int totalDocuments: 0
    property bool bFromArchive: false
    property var singleStudy
    property int exitType: 0

    signal docDeleted(var docId)
    signal previousPressed()
    signal nextPressed()
    signal update()

    // The hosted screen, null while none is loaded.
    readonly property var screen: reviewLoader.item
    property bool holdsGroups: false
    property bool closing: false

    width: mainWindow.width - 240
    height: mainWindow.height - 60
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    enter: null
    exit: null

    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    background: Rectangle {
        color: "black"
        radius: GlobalStyle.popupRadius
        border.color: GlobalStyle.colorOn
    }

    function showDocument(updating) {
        if (currentPlugin) {
            currentPlugin.currentReviewDocId = currentDocument ? currentDocument.id : -1
            currentPlugin.currentStudy = currentStudy
        }
        reviewLoader.setSource(currentFile ? currentFile : "",
                               { "currentDocument": currentDocument, "currentStudy": currentStudy,
                                 "hostPopup": reviewPopup, "deletionConfirmation": confirmDocumentDeletionFromReview,
                                 "reanalysisConfirmation": confirmDocumentReAnalize })
        currentDocumentIdx = idx
        if (updating && holdsGroups && screen && screen.focusGroups !== undefined) {
            KeyboardNavigation.focusManager.updateCurrentGroups(screen.focusGroups)
            // A screen may offer more groups once its document is up; the
            // first one is followed by pushGroups, each later one from here.
            var shown = screen
            if (shown.focusGroupsChanged)
                shown.focusGroupsChanged.connect(function() { KeyboardNavigation.focusManager.handleFocusGroupsChanged(shown) })
        }
    }

    Component.onCompleted: showDocument(false)
    onUpdate: showDocument(true)

    onVisibleChanged: {
        if (visible) {
            if (screen && screen.focusGroups !== undefined) {
                KeyboardNavigation.focusManager.pushGroups(screen.focusGroups, screen)
                holdsGroups = true
            }
        } else if (holdsGroups) {
            holdsGroups = false
            KeyboardNavigation.focusManager.popGroups()
        }
    }

    onClosed: {
        if (closing)
            return
        closing = true
        reviewLoader.source = ""
        ArchiveLists.documentFilter.refresh()
        if (singleStudy)
            singleStudy.reloadStudy()
        // A message dialog of the screen just destroyed cannot give the
        // window its quit question back.
        mainWindow.enableClose = true
        if (currentPlugin)
            currentPlugin.currentReviewDocId = -1
        reviewPopup.destroy()
    }

    Loader {
        id: reviewLoader
        objectName: "reviewLoader"
        anchors.fill: parent
        anchors.margins: GlobalStyle.popupRadius
        focus: true
        onStatusChanged: {
            if (status === Loader.Error)
                console.warn("Review screen", source, "could not be loaded")
        }
    }

    DocumentUtils {
        id: docUtils2
    }

    VDXDialog {
        id: confirmDocumentDeletionFromReview
        objectName: "confirmDocumentDeletionFromReview"
        property var document
        property var study
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconQuestion
        title: qsTr("Document deletion confirmation")
        text: qsTr("Are you sure you want to delete the document?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: {
            if (!document)
                return
            var docId = document.id
            // A refused deletion keeps the document, and the review shows it
            // still; the utilities have told the operator why.
            if (!docUtils2.deleteDoc(study, docId))
                return
            reviewPopup.docDeleted(docId)
            reviewPopup.close()
        }
    }

    VDXDialog {
        id: confirmDocumentReAnalize
        objectName: "confirmDocumentReAnalize"
        property var plugin
        property var document
        property var study
        property var time: -1
        property bool videoFile: false
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconQuestion
        title: qsTr("Re-analize confirmation")
        text: qsTr("Are you sure you want to re-analyze the document? Current results will be overwritten.")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: {
            if (!plugin || !document) {
                reAnalysisError.open()
                return
            }
            var file = document.getFile()
            if (!file) {
                reAnalysisError.open()
                return
            }
            plugin.currentStudy = study
            plugin.currentStudyFile = file
            var single = reviewPopup.singleStudy
            reviewPopup.mainWindow.mainLoader.setSource(plugin.getPluginAnalysisQMLFile(), {
                "reAnalizeMode": true,
                "docToReAnalize": reviewPopup.currentDocument,
                "docToReAnalizeID": document.id,
                "reAnalizeTime": time,
                "sourceOrigin": videoFile ? "VIDEOFILE" : "IMAGEFILE",
                "processingMode": "ANALYSIS_MODE"
            })
            reviewPopup.close()
            if (single)
                single.close()
        }
    }

    VDXDialog {
        id: reAnalysisError
        objectName: "reAnalysisError"
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconCritical
        title: qsTr("Error")
        text: qsTr("The document cannot be analysed again: its media file is not in the study.")
    }
}
