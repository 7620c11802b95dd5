import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon
import Velan 1.0
import VendrixShell

// One stored study: patient, protocols, notes, media files, documents and
// history, with the study-level actions report, export and deletion. It is
// the content of the single-study popup, which it is handed: its list and
// row, the main window, and the archive's studies table, used only where
// the popup was opened from the archive.
Rectangle {
    id: view
    objectName: "studyView"
    anchors.fill: parent
    color: "green"

    // The single-study popup the view is shown in; untyped, as that type is
    // made of this one.
    required property var singleStudyPopup
    readonly property var studies_model: singleStudyPopup.studies_model
    readonly property int study_idx: singleStudyPopup.study_idx
    readonly property var currentStudy: singleStudyPopup.currentStudy
    readonly property var tableEntities_studies: singleStudyPopup.studiesTable
    readonly property var mainWindow: singleStudyPopup.mainWindow
    readonly property var docUtils: singleStudyPopup.docUtils
    // What the media player popup reads of the view.
    readonly property alias mediaLV: mediaArea.mediaLV
    readonly property alias documentsSection: documentsSection
    // The parent of the study objects the documents list makes.
    readonly property Item viewEntity: view
    property StudyEntity study: null
    property var currentPlugin
    property alias numChr: studyNotesPopup.numChr
    // The study's protocols as shown, entries {id, name}: read again for
    // every study and after every change in the protocols popup.
    property var studyProtocols: []
    property var focusGroups: header.focusGroups.concat([protocolsArea, notesArea, mediaArea.mediaLV],
                                                        documentsSection.focusGroups)
    // The documents table's own multi-selection mode: the archive's table
    // around the popup keeps its mode.
    property bool multiSelectionEnabled_documents: false

    readonly property bool mayWrite: AuthenticationManager.canWriteArchives()
    readonly property bool hasStudy: study !== null && study.id !== -1
    readonly property bool archiveTableDefined: typeof tableEntities_studies !== "undefined" && tableEntities_studies !== null
    readonly property bool singleSelection: !archiveTableDefined || tableEntities_studies.selectionCount === 1
    readonly property int rowCount: studies_model ? studies_model.count : 0

    readonly property string dateCreation: study ? study.creation_date.toLocaleString(Qt.locale(), Locale.ShortFormat) : ""
    readonly property string dateCreationOperator: study && study.creator
                                                   ? study.creator.first_name + " " + study.creator.last_name : ""
    readonly property string dateModified: study ? study.modification_date.toLocaleString(Qt.locale(), Locale.ShortFormat) : ""
    readonly property string dateModifiedOperator: study && study.lastModifier
                                                   ? study.lastModifier.first_name + " " + study.lastModifier.last_name : ""

    function refreshStudy() {
        currentPlugin = study ? PluginManager.getPlugin(study.plugin_uuid) : null
        if (archiveTableDefined && tableEntities_studies.selectionCount === 1 && study)
            tableEntities_studies.selectStudy(study.id)
    }

    function unload() {
        var doc = documentsSection.tableDocsSingleStudy.currentDocument
        if (doc)
            doc.unload()
    }

    function clearDocumentSelection() {
        documentsSection.tableDocsSingleStudy.selectionModel.clearSelection()
        documentsSection.tableDocsSingleStudy.selectionCount = 0
    }

    // The documents buttons delete and duplicate through study objects of
    // their own: the shown study is read again, so that its report, export
    // and document count follow what is stored.
    function followStoredDocuments() {
        if (hasStudy && typeof singleStudyPopup !== "undefined" && singleStudyPopup)
            singleStudyPopup.reloadStudy()
    }

    onStudyChanged: {
        if (!study)
            return
        clearDocumentSelection()
        ArchiveLists.documentSingleStudyFilter.conditions = [{ "data_type": "single_value", "comparison_type": "equal",
                                                  "table": "documents", "table_column": "study_id",
                                                  "value": study.id }]
        ArchiveLists.documentSingleStudyFilter.refresh()
        studyProtocols = ArchiveLists.protocolsFilter.getAssociatedProtocols(study.id)
    }

    Component.onCompleted: refreshStudy()

    // The icon of a media file's kind; the video player popup shows it too.
    function fileIcon(name) {
        return mediaArea.fileIcon(name)
    }

    function openMedia(index) {
        if (!study || index < 0 || index >= study.files.length)
            return
        videoPlayerPopup.targetIndex = index
        videoPlayerPopup.open()
    }

    function openNotes() {
        if (mayWrite)
            studyNotesPopup.open()
    }

    // ---- report, export and deletion ----------------------------------

    function reportCheck() {
        if (!study)
            return
        var birth = DateUtils.isValidDate(study.patient ? study.patient.birthdate : undefined)
        var docs = study.documents
        var numDoc = 0
        for (var i = 0; i < docs.length; ++i) {
            var tags = ArchiveLists.tagsFilter.getAssociatedTags(docs[i].id)
            for (var j = 0; j < tags.length; ++j) {
                if (tags[j].system) {
                    numDoc += 1
                    break
                }
            }
        }
        if (numDoc === 0) {
            errorExportReport0.open()
            return
        }
        if (numDoc === docs.length && birth) {
            saveReport()
            return
        }
        var text = ""
        if (numDoc < docs.length) {
            if (numDoc === 1)
                text = qsTr("The report will include only the document of the study that is associated with a system TAG")
            else
                text = qsTr("The report will include only the") + " " + numDoc + " "
                       + qsTr("documents of the study that are associated with a system TAG")
        }
        if (!birth) {
            if (text !== "")
                text += "\n\n"
            text += qsTr("The patient birth date is not present. Some data in the report will be missing.")
        }
        errorExportReport1.text = text
        errorExportReport1.open()
    }

    function saveReport() {
        pdfDialog.filename = "R" + study.getIdDate().substring(1)
        pdfDialog.nameFilters = ["(*.pdf)"]
        FileChoice.open(pdfDialog, fileExportCompleted, GlobalStyle.iconCritical)
    }

    // The PDF report of the shown study into `fileUrl` (".pdf" added when the
    // chosen name lacks it).
    function writeReport(fileUrl) {
        var plugin = currentPlugin
        if (!plugin || !study)
            return
        var url = FileChoice.withSuffix(fileUrl, "pdf")
        var handler = function(result) {
            plugin.exportStudyReportComplete.disconnect(handler)
            if (result) {
                if (SettingsManager.getConfigSettingValue("SUCCESSFUL_EXPORT_DIALOG") === true) {
                    fileExportCompleted.icon = GlobalStyle.iconInformation
                    fileExportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(url)
                    fileExportCompleted.open()
                }
            } else {
                fileExportCompleted.icon = GlobalStyle.iconCritical
                fileExportCompleted.text = qsTr("An error occurred during export!")
                fileExportCompleted.open()
            }
        }
        plugin.exportStudyReportComplete.connect(handler)
        plugin.exportStudyReport(study, url)
    }

    function askExport() {
        exportCurrentStudyDialog.nameFilters = ["(*." + currentPlugin.getPluginStudyExtension() + ")"]
        exportCurrentStudyDialog.filename = study.getIdDate()
        FileChoice.open(exportCurrentStudyDialog, fileExportCompleted, GlobalStyle.iconCritical)
    }

    // The shown study into the exchange folder `fileUrl`, with its line of the
    // studies log beside it once the export has succeeded. The folder's name
    // gets the plug-in's ending when it lacks it: the import finds it by that.
    function exportStudyTo(chosenUrl) {
        if (!currentPlugin || !study || exportCurrentStudyDialog.exportingPlugin)
            return
        var fileUrl = FileChoice.withSuffix(chosenUrl, currentPlugin.getPluginStudyExtension())
        studySavingDialog.open()
        var plugin = currentPlugin
        exportCurrentStudyDialog.exportingPlugin = plugin
        exportCurrentStudyDialog.exportUrl = fileUrl
        plugin.studyExportComplete.connect(exportCurrentStudyDialog.exportDone)
        exportCurrentStudyDialog.log_data = study.exportLogGetData()
        if (!plugin.exportStudy(fileUrl, study))
            exportCurrentStudyDialog.exportDone(false)
    }

    function deleteStudy() {
        if (!study)
            return
        var last = !(study_idx < rowCount - 1)
        if (!study.remove()) {
            // The study stays as stored: the lists show it still.
            errorDeletingStudy.open()
            if (archiveTableDefined)
                tableEntities_studies.model.refresh()
            studies_model.refresh()
            return
        }
        if (!last) {
            studies_model.refresh()
            singleStudyPopup.reloadStudy()
            ArchiveLists.documentSingleStudyFilter.refresh()
            if (archiveTableDefined) {
                tableEntities_studies.model.refresh()
                tableEntities_studies.selectionModel.clearSelection()
                if (study)
                    tableEntities_studies.selectStudy(study.id)
            }
        } else {
            if (archiveTableDefined) {
                tableEntities_studies.model.refresh()
                tableEntities_studies.selectionModel.clearSelection()
            }
            studies_model.refresh()
            singleStudyPopup.close()
        }
    }

    function addAnalysis() {
        var plugin = study ? PluginManager.getPlugin(study.plugin_uuid) : null
        if (!plugin || !mayWrite)
            return
        var component = Qt.createComponent("StudyCreationPopup.qml")
        if (component.status !== Component.Ready) {
            console.log("Add document window error")
            return
        }
        var popup = component.createObject(mainWindow, { "mainWindow": mainWindow, "newStudy": false, "study": study,
                                                          "plugin": plugin }) as StudyCreationPopup
        if (!popup) {
            console.log("Add document window error")
            return
        }
        popup.creationCompleted.connect(function() {
            documentsSection.tableDocsSingleStudy.destroy()
            documentsSection.documentsTableButtons.destroy()
            singleStudyPopup.close()
        })
        popup.open()
    }

    function keyboardMove(event, forward) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (forward)
            KeyboardNavigation.focusManager.focusNextGroup()
        else
            KeyboardNavigation.focusManager.focusPreviousGroup()
        KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    readonly property bool outlineOn: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive

    // ---- layout -------------------------------------------------------

    Rectangle {
        id: layer
        objectName: "studyLayer"
        anchors.fill: parent
        color: "black"
        visible: view.singleSelection && view.hasStudy

        Rectangle {
            id: sheet
            anchors.fill: parent
            color: GlobalStyle.windowColor

            StudyView_Header {
                id: header
                anchors.top: parent.top
                width: parent.width
                height: GlobalStyle.scTopHeight
                study: view.study
                currentPlugin: view.currentPlugin
                hasStudy: view.hasStudy
                mayWrite: view.mayWrite
                studyIndex: view.study_idx
                rowCount: view.rowCount
                onPreviousClicked: {
                    view.clearDocumentSelection()
                    view.singleStudyPopup.previousPressed()
                    view.refreshStudy()
                }
                onNextClicked: {
                    view.clearDocumentSelection()
                    view.singleStudyPopup.nextPressed()
                    view.refreshStudy()
                }
                onReportClicked: view.reportCheck()
                onExportClicked: view.askExport()
                onDeleteClicked: confirmStudyDeleteDialog.open()
                onCloseClicked: view.singleStudyPopup.close()
            }

            // First row: patient and protocols
            Row {
                id: firstRow
                anchors.top: header.bottom
                anchors.topMargin: 10
                x: 40
                width: parent.width - 80
                height: 65
                spacing: 10

                StudyView_PatientArea {
                    id: patientArea
                    width: (parent.width - 10) / 2
                    height: parent.height
                    study: view.study
                }

                StudyView_ProtocolsArea {
                    id: protocolsArea
                    objectName: "protocolsArea"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    protocols: view.studyProtocols
                    outlineOn: view.outlineOn
                    onOpenRequested: protocolPopup.open()
                    onFocusMoveRequested: (event, forward) => view.keyboardMove(event, forward)
                }
            }

            // Second row: notes and media files
            Row {
                id: secondRow
                anchors.top: firstRow.bottom
                anchors.topMargin: 10
                x: 40
                width: parent.width - 80
                height: 160
                spacing: 10

                StudyView_NotesArea {
                    id: notesArea
                    objectName: "notesArea"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    study: view.study
                    outlineOn: view.outlineOn
                    onOpenRequested: view.openNotes()
                    onFocusMoveRequested: (event, forward) => view.keyboardMove(event, forward)
                }

                StudyView_MediaArea {
                    id: mediaArea
                    objectName: "mediaArea"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    study: view.study
                    outlineOn: view.outlineOn
                    onMediaOpenRequested: (index) => view.openMedia(index)
                    onFocusMoveRequested: (event, forward) => view.keyboardMove(event, forward)
                }
            }

            StudyView_DocumentsPanel {
                id: documentsSection
                anchors.top: secondRow.bottom
                anchors.topMargin: 10
                anchors.bottom: footer.top
                x: 40
                width: parent.width - 80
                holder: view
                study: view.study
                mayWrite: view.mayWrite
                onDocumentsChanged: view.followStoredDocuments()
                onAddAnalysisClicked: view.addAnalysis()
            }

            StudyView_Footer {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                height: GlobalStyle.scBottomHeight
                dateCreation: view.dateCreation
                dateCreationOperator: view.dateCreationOperator
                dateModified: view.dateModified
                dateModifiedOperator: view.dateModifiedOperator
                currentStudy: view.currentStudy
            }
        }
    }

    // ---- popups -------------------------------------------------------

    VideoPlayerPopup {
        id: videoPlayerPopup
        studyView: view
        parent: sheet
    }

    StudyView_NotesPopup {
        id: studyNotesPopup
        objectName: "studyNotesPopup"
        parent: sheet
        study: view.study
        mayWrite: view.mayWrite
        outlineOn: view.outlineOn
        onSaveFailed: errorSavingNotes.open()
        onFocusMoveRequested: (event, forward) => view.keyboardMove(event, forward)
    }

    StudyView_ProtocolsPopup {
        id: protocolPopup
        objectName: "protocolPopup"
        parent: sheet
        study: view.study
        onProtocolChanged: view.studyProtocols = ArchiveLists.protocolsFilter.getAssociatedProtocols(view.study.id)
    }


    FileSaveDialog {
        id: pdfDialog
        objectName: "pdfDialog"
        title: qsTr("Export as PDF file")
        onAccepted: view.writeReport(fileUrl)
        onRejected: close()
    }

    FileSaveDialog {
        id: exportCurrentStudyDialog
        objectName: "exportCurrentStudyDialog"
        title: qsTr("Select Output")
        property var exportingPlugin: null
        property string log_data: ""
        property url exportUrl
        onAccepted: view.exportStudyTo(fileUrl)
        onRejected: close()

        function exportDone(result) {
            studySavingDialog.close()
            if (!exportingPlugin)
                return
            exportingPlugin.studyExportComplete.disconnect(exportDone)
            // Only an exported study goes into the studies log.
            var logged = result && exportingPlugin.exportStudiesLog(exportUrl, log_data, true)
            log_data = ""
            exportingPlugin = null
            if (!result)
                errorSavingStudy.open()
            else if (!logged)
                errorWritingLog.open()
            else {
                exportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(exportUrl)
                exportCompleted.open()
            }
        }
    }

    VDXDialogWithProgressBar {
        id: studySavingDialog
        objectName: "studySavingDialog"
        displayedText: qsTr("Saving study ...")
        indeterminateProgressBar: true
    }

    VDXDialog {
        id: fileExportCompleted
        objectName: "fileExportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
    }
    VDXDialog {
        id: errorExportReport0
        objectName: "errorExportReport0"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconInformation
        text: qsTr("None of the documents is associated with a system TAG. The study report includes only documents associated with a system TAG")
    }
    VDXDialog {
        id: errorExportReport1
        objectName: "errorExportReport1"
        parent: DialogLayer.overlay
        title: qsTr("Information")
        icon: GlobalStyle.iconQuestion
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: view.saveReport()
    }
    VDXDialog {
        id: errorSavingStudy
        objectName: "errorSavingStudy"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("An error occurred while saving the study!")
    }
    VDXDialog {
        id: errorWritingLog
        objectName: "errorWritingLog"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconWarning
        text: qsTr("The study was exported, but the studies log could not be written beside it.")
    }
    VDXDialog {
        id: exportCompleted
        objectName: "exportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
        icon: GlobalStyle.iconInformation
        text: qsTr("Export successfully completed!")
    }
    VDXDialog {
        id: confirmStudyDeleteDialog
        objectName: "confirmStudyDeleteDialog"
        parent: DialogLayer.overlay
        title: qsTr("Confirm study deletion")
        icon: GlobalStyle.iconQuestion
        text: qsTr("Are you sure to delete current study?")
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: view.deleteStudy()
    }
    VDXDialog {
        id: errorDeletingStudy
        objectName: "errorDeletingStudy"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("The study could not be deleted; it stays in the archive.")
    }
    VDXDialog {
        id: errorSavingNotes
        objectName: "errorSavingNotes"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        icon: GlobalStyle.iconCritical
        text: qsTr("The notes could not be saved; the study keeps its earlier notes.")
    }
}
