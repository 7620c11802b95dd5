import QtQuick
import QtQuick.Controls.Basic
import Velan 1.0
import VDXCommon
import VDX_Tamsel
import "CAR_ReviewValues.js" as ReviewValues

// The frame of the still-image carotid reviews (IMT and plaque): top bar,
// the stored image in the library player with the screen's overlays in an
// inline work area, a results strip, and the notes, tags, information,
// export, deletion, re-analysis and leaving that both share. Only notes and
// tags can change here; leaving without saving reads the stored document
// back, so the study's object keeps what is stored.
Item {
    id: frame

    property var currentDocument: null
    property var currentStudy: null
    // The review popup that hosts the screen, with its confirmations of a
    // deletion and of a new analysis, given by the popup with the document;
    // the screen's parts are given them from here.
    property var hostPopup: null
    property var deletionConfirmation: null
    property var reanalysisConfirmation: null
    property string title: ""
    property bool hasValidData: currentDocument ? currentDocument.hasValidData() : false
    property alias modified_notes: notesEditor.modified_notes
    property alias modified_tags: tagsEditor.modified_tags
    readonly property bool modifiedDocument: modified_notes || modified_tags
    property alias player: playerMDK
    property alias mediaPanel: mediaPanelItem
    property bool bLoadedDocument: false
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property int nTagSaved: 0
    property int bottomGraphsHeight: 100
    property alias exportFunction: exportFlow.exportFunction
    property string saveError: ""
    // The document in memory holds notes not stored yet.
    property bool touched: false

    // Set by the screen: its overlays, its results, its info texts, whether
    // the player passes frames to the plug-in, and what loading does.
    property Component overlay: null
    default property alias results: resultsRow.data
    property var infoModel: []
    property var playerPlugin: null
    property bool readyOnPosition: true
    property var loadDocument: null
    property var extraFocusGroups: []

    property alias previousButton: topBar.previousButton
    property alias nextButton: topBar.nextButton
    property alias tagButton: topBar.tagButton
    property alias notesButton: topBar.notesButton
    property alias appIcon: topBar.appIcon
    property alias infoButton: topBar.infoButton
    property alias exportButton: topBar.exportButton
    property alias deleteButton: topBar.deleteButton
    property alias saveButton: topBar.saveButton
    property alias reAnalyzeButton: topBar.reAnalyzeButton
    property alias closeButton: topBar.closeButton
    property alias tagsOSD: tagsStrip
    property alias tagsManager: tagsEditor

    property var focusGroups: [previousButton, nextButton, tagButton, notesButton, appIcon, infoButton,
                               exportButton, deleteButton, saveButton, reAnalyzeButton, closeButton, ...extraFocusGroups]

    signal docDeleted(var docId)

    CAR_GlobalStyle { id: frameStyle }
    property alias carGS: frameStyle

    function pageReady() {
        if (bLoadedDocument)
            return
        bLoadedDocument = true
        if (loadDocument)
            loadDocument(currentDocument)
    }

    function resetModifications() {
        notesEditor.modified_notes = false
        tagsEditor.modified_tags = false
    }

    function showSaveError(text) {
        saveError = text
        saveErrorDialog.setText(text)
        saveErrorDialog.open()
    }

    // Stores the document with its notes and, when they changed, its tag
    // links; false, with the reason shown, when nothing could be stored.
    function saveDocument(doc) {
        if (!(doc.id > 0)) {
            console.log("orphan documents cannot be saved")
            showSaveError(qsTr("The document is not in the archive and cannot be saved"))
            return false
        }
        if (!doc.save()) {
            showSaveError(AuthenticationManager.canWriteArchives()
                          ? qsTr("The document cannot be saved") : qsTr("You may not change archived documents"))
            return false
        }
        if (modified_tags)
            tagsEditor.saveAssociation(doc.id)
        touched = false
        return true
    }

    function save() {
        if (!saveDocument(currentDocument))
            return false
        resetModifications()
        return true
    }

    function reloadStored() {
        if (!touched || !currentDocument || !(currentDocument.id > 0))
            return
        currentDocument.load(currentDocument.id)
        touched = false
    }

    function leaveReview() {
        resetModifications()
        reloadStored()
        frame.hostPopup.close()
    }

    function closeRequested() {
        if (modifiedDocument)
            unsavedChangesDialog.open()
        else
            leaveReview()
    }

    function makeExport_fromReviewDocument() { exportFlow.makeExport_fromReviewDocument() }
    function exportToFile(fileUrl) { return exportFlow.exportToFile(fileUrl) }

    function deleteDocument() {
        frame.deletionConfirmation.document = currentDocument
        frame.deletionConfirmation.study = currentStudy
        frame.deletionConfirmation.open()
    }

    function reAnalyze() {
        reloadStored()
        resetModifications()
        frame.reanalysisConfirmation.plugin = CAR
        frame.reanalysisConfirmation.document = currentDocument
        frame.reanalysisConfirmation.study = currentStudy
        frame.reanalysisConfirmation.videoFile = false
        frame.reanalysisConfirmation.time = -1
        frame.reanalysisConfirmation.open()
    }

    function goPrevious() { resetModifications(); reloadStored(); frame.hostPopup.previousPressed() }
    function goNext() { resetModifications(); reloadStored(); frame.hostPopup.nextPressed() }

    Component.onCompleted: if (!hasValidData) invalidDataDialog.open()
    Component.onDestruction: reloadStored()

    // The host's notice of a deletion is the screen's own, once per deletion
    // however often the operator asked.
    Connections {
        target: frame.hostPopup
        ignoreUnknownSignals: true
        function onDocDeleted(docId) { frame.docDeleted(docId) }
    }

    Rectangle { anchors.fill: parent; color: "#0d0d0d" }

    Item {
        anchors { fill: parent; margins: 30; topMargin: 20 }

        CAR_ReviewTopBar {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            reviewPopup: frame.hostPopup
            title: frame.title
            nTagSaved: frame.nTagSaved
            modifiedDocument: frame.modifiedDocument
            lineColor: frame.colorOff
            exportHiddenWithoutRead: true
            onPreviousRequested: frame.goPrevious()
            onNextRequested: frame.goNext()
            onTagsRequested: tagsEditor.open()
            onNotesRequested: notesEditor.open()
            onAppInfoRequested: appInfo.open()
            onInfoRequested: setupPanelInfo_0.open()
            onExportRequested: exportFlow.open()
            onDeleteRequested: frame.deleteDocument()
            onSaveRequested: frame.save()
            onReAnalyzeRequested: frame.reAnalyze()
            onCloseRequested: frame.closeRequested()
        }

        MediaPanel {
            id: mediaPanelItem
            objectName: "mediaPanel"
            clip: true
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: resultsStrip.top; topMargin: 10; bottomMargin: 10 }

            PlayerMdk {
                id: playerMDK
                objectName: "playerMDK"
                mediaPanel: mediaPanelItem
                anchors.fill: parent
                zoomable: true
                plugin: frame.playerPlugin
                source: frame.currentDocument && frame.currentDocument.files.length > 0
                        ? frame.currentDocument.files[0].fileUrl() : ""
                videoAreaLoader.sourceComponent: frame.overlay
                // A frame shown before the picture's size is known would put
                // the stored lines into an empty work area: loading waits for it.
                onPositionChanged: function(t) {
                    if (frame.readyOnPosition && realPosition >= 0 && videoResolution.width > 0)
                        frame.pageReady()
                }
                Component.onCompleted: restartPlayer()
            }

            TagsOSD {
                id: tagsStrip
                objectName: "tagsOSD"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                verticalMode: false
                height: 50
                z: 5
            }
        }

        Item {
            id: resultsStrip
            objectName: "resultsStrip"
            clip: true
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: frame.bottomGraphsHeight
            Row {
                id: resultsRow
                anchors { fill: parent }
                spacing: GlobalStyle.r_sectionSpacing
            }
        }
    }

    VDXDialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        title: qsTr("Attention")
        icon: GlobalStyle.iconWarning
        text: qsTr("Do you want to save the changes made to the document?")
        standardButtons: GlobalStyle.buttonDiscard | GlobalStyle.buttonNo | GlobalStyle.buttonSave
        onDiscard: frame.leaveReview()
        onSave: if (frame.save()) frame.leaveReview()
    }

    VDXDialog {
        id: invalidDataDialog
        objectName: "invalidDataDialog"
        title: "Invalid Data"
        icon: GlobalStyle.iconCritical
        text: qsTr("This document does not contain valid data. It may be corrupted or it may be created with a more recent version of the software")
        onOk: frame.hostPopup.close()
    }

    VDXDialog {
        id: saveErrorDialog
        objectName: "saveErrorDialog"
        title: qsTr("Saving failed")
        icon: GlobalStyle.iconCritical
    }

    NotesEditor {
        id: notesEditor
        objectName: "notesEditor"
        document: frame.currentDocument
        onClosed: frame.touched = true
    }

    TagsArea {
        id: tagsEditor
        objectName: "tagsManager"
        docId: frame.currentDocument ? frame.currentDocument.id : -1
        documentType: frame.currentDocument ? frame.currentDocument.getDocumentType() : ""
        onModelUpdated: tagsStrip.model = selectedTags
    }

    InfoMessage {
        id: setupPanelInfo_0
        objectName: "setupPanelInfo_0"
        title: frame.title
        infoModel: frame.infoModel
    }

    InfoGlobal {
        id: appInfo
        objectName: "appInfo"
        plugin: CAR
        screenTitle: frame.title
        study: frame.currentStudy
        document: frame.currentDocument
    }

    CAR_ReviewExport {
        id: exportFlow
        document: frame.currentDocument
    }
}
