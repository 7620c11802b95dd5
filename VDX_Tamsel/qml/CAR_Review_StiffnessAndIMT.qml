import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon
import VDX_Tamsel

// The review of a stored stiffness-and-IMT document: its diameter and IMT
// curves beside the recorded clip with the analysis' regions and calibration
// lines, its results with quality alerts, tags and notes. The operator cuts
// heart cycles and IMT intervals (undo, redo, restore), edits the blood
// pressures, and every edit recomputes the document's results at once; only
// Save stores them. Leaving without saving reloads the document, so the
// study's object keeps what is stored. From here the document is exported
// with its edited results, deleted, re-analysed, and its diameter wave is
// handed to the waveform solver.
CAR_Review_StiffnessAndIMTEdits {
    id: carotidReview
    objectName: "carotidReview"

    property var currentStudy: null
    // The review popup that hosts the screen, with its confirmations of a
    // deletion and of a new analysis, given by the popup with the document;
    // the screen's parts are given them from here.
    property var hostPopup: null
    property var deletionConfirmation: null
    property var reanalysisConfirmation: null
    property string title: qsTr("Stiffness and IMT - Review")
    property bool hasValidData: currentDocument ? currentDocument.hasValidData() : false

    property alias modified_notes: notesEditor.modified_notes
    property alias modified_tags: tagsManager.modified_tags
    property alias bloodPressureSettingsArea: dataPanel.bloodPressureSettingsArea
    readonly property bool modified_pressure: bloodPressureSettingsArea.modified_pressure
    property bool modified_meanDiameterGraph: false
    property bool modified_imtGraph: false
    readonly property bool modifiedDocument: modified_notes || modified_tags || modified_pressure
                                             || modified_meanDiameterGraph || modified_imtGraph

    property bool editAction: false
    property bool eyeAction: false
    property int nTagSaved: 0
    property alias player: videoSection.player
    property color colorOn: GlobalStyle.menuItemColorOn
    property color colorOff: GlobalStyle.menuItemColorOff
    property alias exportFunction: exportFlow.exportFunction
    property string saveError: ""

    // Read by the blood pressure panel and the data panel.
    property color lineColor: "#666666"
    property color dataLabelColor: "#AAA"
    property int infoPointWidth: 18

    readonly property bool halvexAvailable: SettingsManager.getConfigSettingValue("ENABLE_HALVEX") === true
    readonly property bool showDopplerInstant: SettingsManager.getConfigSettingValue("SHOW_DOPPLER_INST_RESULTS") === true
    // The solver's popups (a test may put stand-ins in their place).
    property var halvexPopup: halvexResultPopup
    property var dataCompletePopup: halvexCompletionPopup

    property alias previousButton: topBar.previousButton
    property alias nextButton: topBar.nextButton
    property alias tagButton: topBar.tagButton
    property alias notesButton: topBar.notesButton
    property alias appIcon: topBar.appIcon
    property alias infoButton: topBar.infoButton
    property alias halvexButton: topBar.halvexButton
    property alias exportButton: topBar.exportButton
    property alias deleteButton: topBar.deleteButton
    property alias saveButton: topBar.saveButton
    property alias reAnalyzeButton: topBar.reAnalyzeButton
    property alias closeButton: topBar.closeButton

    property var focusGroups: [previousButton, nextButton, tagButton, notesButton, appIcon, infoButton,
                               halvexButton, exportButton, deleteButton, saveButton, reAnalyzeButton, closeButton,
                               commandBar.editActionButton, commandBar.undoButton, commandBar.redoButton,
                               commandBar.restoreButton, commandBar.eyeActionButton,
                               videoSection, dataPanel.noValidIMT_warningIcon, dataPanel.fewValidIMT_warningIcon,
                               bloodPressureSettingsArea, dataPanel.noValidHeartCycles_warningIcon,
                               dataPanel.fewValidHeartCycles_warningIcon, dataPanel.noValidCalibrationSet]

    signal docDeleted(var docId)

    readonly property CAR_GlobalStyle carGS: CAR_GlobalStyle {}
    diameterGraph: diameterPanel.graph
    imtGraph: imtPanel.graph

    function pageReady() {
        if (bLoadedDocument)
            return
        bLoadedDocument = true
        resetModifications()
        // A paused clip reports no position until it moves: the first
        // frame gets its regions and lines now.
        if (player.realPosition >= 0)
            drawOverlay(player.realPosition - player.startAt)
    }

    function resetModifications() {
        notesEditor.modified_notes = false
        tagsManager.modified_tags = false
        bloodPressureSettingsArea.modified_pressure = false
        modified_meanDiameterGraph = false
        modified_imtGraph = false
    }

    // ---- saving and leaving --------------------------------------------

    function showSaveError(text) {
        saveError = text
        saveErrorDialog.setText(text)
        saveErrorDialog.open()
    }

    // Stores the document (and, when they changed, its tag links); false,
    // with the reason shown, when nothing could be stored.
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
            tagsManager.saveAssociation(doc.id)
        touched = false
        return true
    }

    function flashGraphs() {
        imtPanel.graph.flash()
        diameterPanel.flash()
    }

    // Pressures still being typed are not confirmed: they are dropped before
    // anything is stored.
    function saveAndFlash() {
        bloodPressureSettingsArea.cancelEditing()
        updateValues()
        if (!saveDocument(currentDocument))
            return false
        flashGraphs()
        resetModifications()
        return true
    }

    // Reads the stored document back into the host's object when the screen
    // changed it in memory.
    function reloadStored() {
        if (!touched || !(currentDocument.id > 0))
            return
        reloading = true
        currentDocument.load(currentDocument.id)
        reloading = false
        touched = false
    }

    function leaveReview() {
        resetModifications()
        reloadStored()
        carotidReview.hostPopup.close()
    }

    function closeRequested() {
        if (modifiedDocument)
            unsavedChangesDialog.open()
        else
            leaveReview()
    }

    function setPreviewImage() {
        const image = player.getImagePreview()
        if (!(currentDocument.id > 0)) {
            showSaveError(qsTr("The document is not in the archive and cannot be saved"))
            return false
        }
        // The picture alone is stored: the stored document takes it, not the
        // edits on screen.
        const stored = CAR.createPluginStudyDocument(currentDocument.getDocumentType())
        let ok = stored !== null && stored.load(currentDocument.id)
        if (ok) {
            stored.picture = image
            ok = stored.save()
        }
        if (stored)
            stored.destroy()
        if (!ok) {
            showSaveError(qsTr("The preview image cannot be saved"))
            return false
        }
        currentDocument.picture = image
        return true
    }

    // ---- export, navigation, deletion, re-analysis ---------------------

    function makeExport_fromReviewDocument() { exportFlow.makeExport_fromReviewDocument() }
    function exportToFile(fileUrl) { return exportFlow.exportToFile(fileUrl) }

    function deleteDocument() {
        carotidReview.deletionConfirmation.document = currentDocument
        carotidReview.deletionConfirmation.study = currentStudy
        carotidReview.deletionConfirmation.open()
    }

    function reAnalyze() {
        // The analysis screen starts from the stored document.
        if (touched) {
            reloadStored()
            imtPanel.graph.restore()
            loadFromDocument(currentDocument)
            resetModifications()
        }
        carotidReview.reanalysisConfirmation.plugin = CAR
        carotidReview.reanalysisConfirmation.document = currentDocument
        carotidReview.reanalysisConfirmation.study = currentStudy
        carotidReview.reanalysisConfirmation.videoFile = true
        carotidReview.reanalysisConfirmation.time = currentDocument.endTime
        carotidReview.reanalysisConfirmation.open()
    }

    function goPrevious() { resetModifications(); reloadStored(); carotidReview.hostPopup.previousPressed() }
    function goNext() { resetModifications(); reloadStored(); carotidReview.hostPopup.nextPressed() }

    // ---- edit modes ----------------------------------------------------

    readonly property bool keyboardMode: KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility

    function toggleEditAction() {
        const wasEye = eyeAction
        eyeAction = false
        editAction = !editAction
        if (!keyboardMode)
            return
        if (editAction) {
            if (!wasEye) {} // the cursor groups, if any, are replaced below
            KeyboardNavigation.focusManager.pushGroups([diameterPanel.cutArea, imtPanel.graph, commandBar.editActionButton], carotidReview)
        } else {
            KeyboardNavigation.focusManager.popGroups()
        }
    }

    function toggleEyeAction() {
        editAction = false
        eyeAction = !eyeAction
        if (!keyboardMode)
            return
        if (eyeAction)
            KeyboardNavigation.focusManager.pushGroups([diameterPanel.tooltip, imtPanel.tooltip, commandBar.eyeActionButton], carotidReview)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    // ---- solver --------------------------------------------------------

    function runHalvex() { halvexRun.run() }

    Connections {
        target: carotidReview.currentDocument
        function onSystolicPressureChanged() { carotidReview.updateValues() }
        function onDiastolicPressureChanged() { carotidReview.updateValues() }
    }
    Connections {
        target: carotidReview.instantDiameterData
        function onUpdated() { carotidReview.modified_meanDiameterGraph = true }
    }
    Connections {
        target: carotidReview.imtData
        function onUpdated() { carotidReview.modified_imtGraph = true }
    }

    Component.onCompleted: {
        loadFromDocument(currentDocument)
        resetModifications()
        if (!hasValidData)
            invalidDataDialog.open()
    }
    Component.onDestruction: reloadStored()

    // The host's notice of a deletion is the screen's own, once per deletion
    // however often the operator asked.
    Connections {
        target: carotidReview.hostPopup
        ignoreUnknownSignals: true
        function onDocDeleted(docId) { carotidReview.docDeleted(docId) }
    }

    // ---- layout --------------------------------------------------------

    Rectangle { anchors.fill: parent; color: "#0d0d0d" }

    Item {
        id: content
        anchors { fill: parent; margins: 30; topMargin: 20 }

        CAR_ReviewTopBar {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            reviewPopup: carotidReview.hostPopup
            title: carotidReview.title
            nTagSaved: carotidReview.nTagSaved
            modifiedDocument: carotidReview.modifiedDocument
            halvexAvailable: carotidReview.halvexAvailable
            exportHiddenWithoutRead: false
            onPreviousRequested: carotidReview.goPrevious()
            onNextRequested: carotidReview.goNext()
            onTagsRequested: tagsManager.open()
            onNotesRequested: notesEditor.open()
            onAppInfoRequested: appInfo.open()
            onInfoRequested: setupPanelInfo_0.open()
            onHalvexRequested: carotidReview.runHalvex()
            onExportRequested: exportFlow.open()
            onDeleteRequested: carotidReview.deleteDocument()
            onSaveRequested: { topBar.saveButton.forceActiveFocus(); carotidReview.saveAndFlash() }
            onReAnalyzeRequested: carotidReview.reAnalyze()
            onCloseRequested: carotidReview.closeRequested()
        }

        RowLayout {
            id: columns
            objectName: "columns"
            anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom; topMargin: 10 }
            spacing: 10
            state: "default"
            states: [
                State { name: "default" },
                State { name: "enlarged" }
            ]

            ColumnLayout {
                id: leftColumn
                objectName: "leftColumn"
                Layout.preferredWidth: 350
                Layout.fillWidth: columns.state === "default"
                Layout.fillHeight: true
                spacing: 0

                CAR_Review_StiffnessAndIMT_DiameterPanel {
                    id: diameterPanel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    cutMode: carotidReview.editAction
                    values: carotidReview.instantDiameterData
                    pulses: carotidReview.pulses
                    cycleBands: carotidReview.visualizedPulseIntervals
                    cycleBandIndices: carotidReview.visualizedIntervalsIndices
                    cyclePoints: carotidReview.visualizedMinMax
                    interval: carotidReview.currentDocument.maxDuration
                    endTime: carotidReview.currentDocument.endTime
                    labelsColor: carotidReview.carGS.graphLabelsColor
                    cursorMode: carotidReview.eyeAction
                    keyboardMode: carotidReview.keyboardMode
                    player: carotidReview.player
                    onCycleClicked: function(time) { carotidReview.toggleCycleAt(time) }
                    onValidCycleChosen: function(ordinal) { carotidReview.cutValidCycle(ordinal) }
                }

                CAR_Review_StiffnessAndIMT_CommandBar {
                    id: commandBar
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    cutMode: carotidReview.editAction
                    cursorMode: carotidReview.eyeAction
                    canUndo: imtPanel.graph.canUndo
                    canRedo: imtPanel.graph.canRedo
                    lineColor: carotidReview.lineColor
                    onCutToggled: carotidReview.toggleEditAction()
                    onUndoClicked: imtPanel.graph.undo()
                    onRedoClicked: imtPanel.graph.redo()
                    onRestoreClicked: carotidReview.restoreGraphs()
                    onCursorToggled: carotidReview.toggleEyeAction()
                }

                CAR_Review_StiffnessAndIMT_ImtPanel {
                    id: imtPanel
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    cutMode: carotidReview.editAction
                    values: carotidReview.imtData
                    interval: carotidReview.currentDocument.maxDuration
                    labelsColor: carotidReview.carGS.graphLabelsColor
                    cursorMode: carotidReview.eyeAction
                    player: carotidReview.player
                    onEdited: { carotidReview.updateValues(); carotidReview.updateError() }

                    CAR_Review_StiffnessAndIMT_InstantDoppler {
                        visible: carotidReview.showDopplerInstant
                        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
                        at: carotidReview.player.realPosition - carotidReview.player.startAt
                        meanPositive: carotidReview.velocityPosData
                        meanNegative: carotidReview.velocityNegData
                        maximum: carotidReview.velocityMaxData
                        minimum: carotidReview.velocityMinData
                        minimumPositive: carotidReview.velocityEdData
                    }
                }
            }

            ColumnLayout {
                id: rightColumn
                objectName: "rightColumn"
                Layout.preferredWidth: 450
                Layout.fillWidth: columns.state === "enlarged"
                Layout.fillHeight: true
                spacing: 0

                CAR_Review_StiffnessAndIMT_VideoSection {
                    id: videoSection
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    document: carotidReview.currentDocument
                    overlay: overlayComponent
                    enlarged: columns.state === "enlarged"
                    keyboardMode: carotidReview.keyboardMode
                    onFrameShown: function(time) { carotidReview.drawOverlay(time) }
                    onRightClicked: previewMenu.popup()
                    onEnlargeClicked: columns.state = columns.state === "enlarged" ? "default" : "enlarged"
                }

                TagsOSD {
                    id: tagsOSD
                    objectName: "tagsOSD"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    tagLimit: true
                    tagMaxWidth: 100
                    verticalMode: false
                    height: 40
                }

                // The data take the height they need and the clip the rest of
                // the column, so that the clip stays big enough to check the
                // ROI and the wall tracking in a window of the default size.
                CAR_Review_StiffnessAndIMT_DataPanel {
                    id: dataPanel
                    carotidReview: carotidReview
                    objectName: "dataPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: visible
                    Layout.preferredHeight: visible ? implicitHeight : 0
                    Layout.minimumHeight: visible ? implicitHeight : 0
                    Layout.maximumHeight: visible ? implicitHeight : 0
                    visible: columns.state !== "enlarged"
                }
            }
        }
    }

    Component {
        id: overlayComponent
        CAR_Review_StiffnessAndIMT_PictureLayer {
            id: pictureLayer
            readonly property CAR_Review_StiffnessAndIMT review: carotidReview // qmllint disable unqualified
            player: pictureLayer.review.player
            carGS: pictureLayer.review.carGS
            onLaidOut: pictureLayer.review.pageReady()
            onDiameterRoiMade: function(roi) { pictureLayer.review.guiDiameterRoi = roi }
            onDopplerRoiMade: function(roi) { pictureLayer.review.guiDopplerRoi = roi }
            onDiameterLineMade: function(line) { pictureLayer.review.guiDiameterCalibrationLine = line }
            onDopplerXLineMade: function(line) { pictureLayer.review.guiDopplerXCalibrationLine = line }
            onDopplerYLineMade: function(line) { pictureLayer.review.guiDopplerYCalibrationLine = line }
        }
    }

    // ---- popups --------------------------------------------------------

    AutoSizingMenu {
        id: previewMenu
        objectName: "previewMenu"
        MenuItem {
            text: qsTr("Set this image as preview")
            onTriggered: carotidReview.setPreviewImage()
        }
    }

    VDXDialog {
        id: unsavedChangesDialog
        objectName: "unsavedChangesDialog"
        title: qsTr("Attention")
        icon: GlobalStyle.iconWarning
        text: qsTr("Do you want to save the changes made to the document?")
        standardButtons: GlobalStyle.buttonDiscard | GlobalStyle.buttonNo | GlobalStyle.buttonSave
        onDiscard: carotidReview.leaveReview()
        onSave: if (carotidReview.saveAndFlash()) carotidReview.leaveReview()
    }

    VDXDialog {
        id: invalidDataDialog
        objectName: "invalidDataDialog"
        title: "Invalid Data"
        icon: GlobalStyle.iconCritical
        text: qsTr("This document does not contain valid data. It may be corrupted or it may be created with a more recent version of the software")
        onOk: carotidReview.hostPopup.close()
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
        document: carotidReview.currentDocument
        onClosed: carotidReview.touched = true
    }

    TagsArea {
        id: tagsManager
        objectName: "tagsManager"
        docId: carotidReview.currentDocument.id
        documentType: carotidReview.currentDocument.getDocumentType()
        onModelUpdated: tagsOSD.model = selectedTags
    }

    CAR_Review_StiffnessAndIMT_InfoMessage {
        id: setupPanelInfo_0
        objectName: "setupPanelInfo_0"
        title: carotidReview.title
    }

    InfoGlobal {
        id: appInfo
        objectName: "appInfo"
        plugin: CAR
        screenTitle: carotidReview.title
        study: carotidReview.currentStudy
        document: carotidReview.currentDocument
    }

    CAR_ReviewExport {
        id: exportFlow
        document: carotidReview.currentDocument
        beforeExport: function() { carotidReview.saveToDocument(carotidReview.currentDocument) }
    }

    CAR_Review_StiffnessAndIMT_Halvex {
        id: halvexRun
        document: carotidReview.currentDocument
        study: carotidReview.currentStudy
        resultPopup: carotidReview.halvexPopup
        completionPopup: carotidReview.dataCompletePopup
        startingDialog: halvexStartingDialog
        failedDialog: halvexFailedDialog
    }

    HalvexPopup { id: halvexResultPopup; objectName: "halvexPopup"; currentDocument: carotidReview.currentDocument }
    HalvexDataCompletePopup {
        id: halvexCompletionPopup
        objectName: "dataCompletePopup"
        currentDocument: carotidReview.currentDocument
        currentStudy: carotidReview.currentStudy
    }

    VDXDialogWithProgressBar {
        id: halvexStartingDialog
        objectName: "halvexStartingDialog"
        displayedText: qsTr("Halvex is starting, please wait…")
        indeterminateProgressBar: true
    }
    VDXDialog {
        id: halvexFailedDialog
        objectName: "halvexFailedDialog"
        title: qsTr("Halvex failed")
        icon: GlobalStyle.iconWarning
        text: qsTr("Failed to start Halvex. Please try again.")
    }
}
