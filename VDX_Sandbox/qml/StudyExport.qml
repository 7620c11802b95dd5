import QtQuick
import Velan
import VDXCommon
import VendrixShell

// Export of the selected studies of the studies panel: as exchange folders
// with a studies log, or their documents as CSV/TSV tables or PDF reports.
// Each run goes one study (or document) at a time; a study that cannot be
// loaded is listed among the errors and the run goes on.
Item {
    id: exporter
    visible: false

    // The studies panel whose selection is exported; untyped, as that type is
    // made of this one.
    required property var studiesPanel
    readonly property var table: studiesPanel.tableEntities_studies

    function selectedRows() {
        return table.selectionModel.selectedRows(0).map(function(index) { return index.row })
    }
    ExportNames { id: exportNames }
    // The run's outcome; a run without errors says which folder it wrote into.
    function summary(errors, kind, folderUrl) {
        if (errors === "") {
            multipleExportCompleted.setIcon(GlobalStyle.iconInformation)
            multipleExportCompleted.setText(qsTr("Multiple export successfully completed!") + "\n"
                                            + FileChoice.savedIn(folderUrl))
        } else {
            multipleExportCompleted.setIcon(GlobalStyle.iconCritical)
            multipleExportCompleted.setText((kind === "studies"
                    ? qsTr("Multiple export completed with error!\n\nErrors occurred when exporting following studies:")
                    : qsTr("Multiple export completed with error!\n\nErrors occurred when exporting following documents:"))
                    + "\n" + errors)
        }
        multipleExportCompleted.open()
    }
    // A label for a study that could not be loaded: its identifier from the list.
    function rowLabel(row) {
        var data = Object(ArchiveLists.studyFilter.get(row))
        return data.study_id_vdx ? String(data.study_id_vdx) : String(data.study_id)
    }

    // ---- exchange folders ---------------------------------------------------

    function exportSelected() {
        if (table.selectionCount === 1)
            startSingle()
        else if (table.selectionCount > 1)
            FileChoice.open(multipleExportFileDialog, multipleExportCompleted, GlobalStyle.iconCritical)
    }

    function startSingle() {
        var rows = selectedRows()
        if (rows.length !== 1)
            return
        var study = exporter.studiesPanel.viewEntity.fillEntity(ArchiveLists.studyFilter.get(rows[0]))
        if (!study)
            return
        var plugin = PluginManager.getPlugin(study.plugin_uuid)
        exportStudyDialog.nameFilters = ["(*." + plugin.getPluginStudyExtension() + ")"]
        exportStudyDialog.filename = exportNames.clean(study.getIdDate())
        FileChoice.open(exportStudyDialog, errorSavingStudy, GlobalStyle.iconCritical)
    }

    // The folder's name gets the plug-in's ending when it lacks it: another
    // installation's import finds the folder by that ending.
    function exportSingleTo(chosenUrl) {
        var study = exporter.studiesPanel.viewEntity.study
        if (!study)
            return
        var plugin = PluginManager.getPlugin(study.plugin_uuid)
        if (!plugin)
            return
        var fileUrl = FileChoice.withSuffix(chosenUrl, plugin.getPluginStudyExtension())
        exportStudyDialog.target = fileUrl
        exportStudyDialog.exportingPlugin = plugin
        studySavingDialog.open()
        plugin.studyExportComplete.connect(exportComplete)
        exportStudyDialog.log_data = study.exportLogGetData()
        plugin.exportStudy(fileUrl, study)
    }

    function exportComplete(ok) {
        studySavingDialog.close()
        var plugin = exportStudyDialog.exportingPlugin
        if (!plugin)
            return
        plugin.studyExportComplete.disconnect(exportComplete)
        // Only a study that was written goes into the log.
        var logged = !ok || plugin.exportStudiesLog(exportStudyDialog.target, exportStudyDialog.log_data, true)
        exportStudyDialog.log_data = ""
        exportStudyDialog.exportingPlugin = undefined
        if (!ok) {
            errorSavingStudy.open()
        } else if (!logged) {
            errorSavingStudy.text = qsTr("The study was exported, but its entry in the studies log could not be written.")
            errorSavingStudy.open()
        } else {
            singleExportCompleted.text = qsTr("Export successfully completed!") + "\n"
                                         + FileChoice.savedAs(exportStudyDialog.target)
            singleExportCompleted.open()
        }
    }

    function exportManyTo(folderUrl) {
        var d = multipleExportFileDialog
        d.folder = folderUrl
        d.indexString = selectedRows()
        d.currentExportingIndex = 0
        d.errors = ""
        d.log_data = ""
        multipleStudiesExportDialog.indeterminateProgressBar = false
        multipleStudiesExportDialog.setTo(d.indexString.length)
        multipleStudiesExportDialog.open()
        exportNextStudy()
    }

    function exportNextStudy() {
        var d = multipleExportFileDialog
        if (d.currentExportingIndex >= d.indexString.length) {
            finishStudies()
            return
        }
        var i = d.currentExportingIndex
        multipleStudiesExportDialog.setLabelText(qsTr("Saving study") + " " + (i + 1) + "/" + d.indexString.length)
        var row = d.indexString[i]
        var study = exporter.studiesPanel.loadStudyOfRow(row)
        d.currentExportingIndex += 1
        multipleStudiesExportDialog.setValue(d.currentExportingIndex)
        if (!study) {
            d.errors += "study ID: " + rowLabel(row) + "\n"
            Qt.callLater(exportNextStudy)
            return
        }
        var plugin = PluginManager.getPlugin(study.plugin_uuid)
        d.currentExportingStudy = study.getIdDate()
        d.exportingPlugin = plugin
        d.pendingLog = study.exportLogGetData()
        plugin.studyExportComplete.connect(exportManyComplete)
        plugin.exportStudy(exportNames.inFolder(d.folder, study.getIdDate(), "." + plugin.getPluginStudyExtension()), study)
    }

    function exportManyComplete(ok) {
        var d = multipleExportFileDialog
        var plugin = d.exportingPlugin
        if (!plugin)
            return
        plugin.studyExportComplete.disconnect(exportManyComplete)
        d.exportingPlugin = undefined
        if (ok)
            d.log_data += d.pendingLog
        else
            d.errors += "study ID: " + d.currentExportingStudy + "\n"
        d.pendingLog = ""
        d.lastPlugin = plugin
        Qt.callLater(exportNextStudy)
    }

    function finishStudies() {
        var d = multipleExportFileDialog
        if (d.log_data !== "" && d.lastPlugin && !d.lastPlugin.exportStudiesLog(d.folder, d.log_data, false))
            d.errors += qsTr("The studies log could not be written.") + "\n"
        multipleStudiesExportDialog.close()
        summary(d.errors, "studies", d.folder)
        console.log("Multiple Study Export COMPLETED")
        d.indexString = []
        d.currentExportingStudy = ""
        d.errors = ""
        d.log_data = ""
        d.currentExportingIndex = 0
        d.lastPlugin = null
    }

    // ---- documents of the selected studies ------------------------------------

    function openDocumentsExport() {
        exportDocPopup.nDocuments = 0
        exportDocPopup.nStudies = table.selectionCount
        exportDocPopup.open()
    }

    function makeExport_fromStudies() {
        if (exportDocPopup._pdf) {
            console.log("PDF export ")
            FileChoice.open(multipleDocsExportFileDialog_PDF, multipleExportCompleted, GlobalStyle.iconCritical)
            return
        }
        var tsv = exportDocPopup._tsv
        multipleDocsExportFileDialog.exportType = (tsv ? "TSV" : "CSV") + (exportDocPopup._data ? "instant" : "")
        FileChoice.open(multipleDocsExportFileDialog, multipleExportCompleted, GlobalStyle.iconCritical)
    }

    function exportDocumentsTo(folderUrl) {
        var d = multipleDocsExportFileDialog
        d.folder = folderUrl
        d.indexString = selectedRows()
        d.currentExportingIndex = 0
        d.errors = ""
        multipleDocsExportIndeterminateLoadingDialog.open()
        exportNextDocs()
    }

    function exportNextDocs() {
        var d = multipleDocsExportFileDialog
        if (d.currentExportingIndex >= d.indexString.length) {
            multipleDocsExportIndeterminateLoadingDialog.close()
            summary(d.errors, "documents", d.folder)
            d.indexString = []
            d.currentExportingStudy = ""
            d.errors = ""
            d.exportType = ""
            d.currentExportingIndex = 0
            return
        }
        var row = d.indexString[d.currentExportingIndex]
        d.currentExportingIndex += 1
        var study = exporter.studiesPanel.loadStudyOfRow(row)
        if (!study) {
            d.errors += "study ID: " + rowLabel(row) + "\n"
            Qt.callLater(exportNextDocs)
            return
        }
        var plugin = PluginManager.getPlugin(study.plugin_uuid)
        d.currentExportingStudy = study.getIdDate()
        d.exportingPlugin = plugin
        plugin.studyDocsExportComplete.connect(exportStudyDocsComplete)
        plugin.exportDocsStudy(exportNames.inFolder(d.folder, study.getIdDate(), ""), study, d.exportType)
    }

    function exportStudyDocsComplete(result) {
        var d = multipleDocsExportFileDialog
        var plugin = d.exportingPlugin
        if (!plugin)
            return
        plugin.studyDocsExportComplete.disconnect(exportStudyDocsComplete)
        d.exportingPlugin = undefined
        if (result !== "") {
            console.log("errors during export docs study: " + result)
            d.errors += result
        }
        Qt.callLater(exportNextDocs)
    }

    function exportPdfTo(folderUrl) {
        var d = multipleDocsExportFileDialog_PDF
        d.folder = folderUrl
        d.indexString_studies = selectedRows()
        d.allDocs = []
        d.allStudies = []
        d.errors = ""
        var docs = []
        var labels = []
        for (var i = 0; i < d.indexString_studies.length; ++i) {
            var row = d.indexString_studies[i]
            var study = exporter.studiesPanel.loadStudyOfRow(row)
            if (!study) {
                d.errors += "study ID: " + rowLabel(row) + "\n"
                continue
            }
            d.currentStudy = study
            var list = study.documents
            for (var j = 0; j < list.length; ++j) {
                docs.push(list[j])
                labels.push(study.getIdDate())
            }
        }
        d.allDocs = docs
        d.allStudies = labels
        d.currentExportingIndex = 0
        if (docs.length === 0) {
            summary(d.errors, "documents", d.folder)
            resetPdf()
            return
        }
        multipleDocsExportDialog.indeterminateProgressBar = false
        multipleDocsExportDialog.setTo(docs.length)
        multipleDocsExportDialog.open()
        exportNextPdf()
    }

    function exportNextPdf() {
        var d = multipleDocsExportFileDialog_PDF
        if (d.currentExportingIndex >= d.allDocs.length) {
            multipleDocsExportDialog.close()
            summary(d.errors, "documents", d.folder)
            resetPdf()
            return
        }
        var i = d.currentExportingIndex
        multipleDocsExportDialog.setLabelText(qsTr("Saving document ") + (i + 1) + "/" + d.allDocs.length)
        var doc = d.allDocs[i]
        d.exportingDoc = doc
        d.currentExportingStudy = d.allStudies[i]
        d.currentExportingDoc = doc.getIdDate()
        d.currentExportingIndex += 1
        multipleDocsExportDialog.setValue(d.currentExportingIndex)
        var file = exportNames.inFolder(d.folder, d.currentExportingStudy + "_" + d.currentExportingDoc, ".pdf")
        // The report needs the document's own data, read first.
        var loaded = function(which) {
            doc.documentLoaded.disconnect(loaded)
            if (!doc.hasValidData()) {
                pdfComplete(false)
                return
            }
            doc.exportReportComplete.connect(pdfComplete)
            doc.exportReport(file)
        }
        doc.documentLoaded.connect(loaded)
        doc.loadStudyDocumentAsync(doc.id)
    }

    function pdfComplete(ok) {
        var d = multipleDocsExportFileDialog_PDF
        var doc = d.exportingDoc
        if (!doc)
            return
        doc.exportReportComplete.disconnect(pdfComplete)
        d.exportingDoc = null
        console.log("PDF export of document", d.currentExportingDoc, ok ? "done" : "failed")
        if (!ok)
            d.errors += "doc ID: " + d.currentExportingDoc + "\n"
        Qt.callLater(exportNextPdf)
    }

    function resetPdf() {
        var d = multipleDocsExportFileDialog_PDF
        d.indexString_studies = []
        d.allDocs = []
        d.allStudies = []
        d.currentExportingDoc = ""
        d.errors = ""
        d.currentExportingIndex = 0
    }

    FileSaveDialog {
        id: exportStudyDialog
        objectName: "exportStudyDialog"
        title: qsTr("Select Output")
        property var exportingPlugin
        property string log_data: ""
        property url target
        onAccepted: exporter.exportSingleTo(fileUrl)
        onRejected: console.log("study export canceled")
    }
    VDXDialogWithProgressBar {
        id: studySavingDialog
        objectName: "studySavingDialog"
        parent: DialogLayer.overlay
        indeterminateProgressBar: true
        displayedText: qsTr("Saving study ...")
    }
    VDXDialog {
        id: errorSavingStudy
        objectName: "errorSavingStudy"
        parent: DialogLayer.overlay
        title: qsTr("Error")
        text: qsTr("An error occurred while saving the study!")
        icon: GlobalStyle.iconCritical
        onClosed: text = qsTr("An error occurred while saving the study!")
    }
    VDXDialog {
        id: singleExportCompleted
        objectName: "singleExportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
        text: qsTr("Export successfully completed!")
        icon: GlobalStyle.iconInformation
    }
    FolderSelectDialog {
        id: multipleExportFileDialog
        objectName: "multipleExportFileDialog"
        title: qsTr("Please select folder where you want to export selected studies")
        selectFolder: true
        property url folder
        property var indexString: []
        property int currentExportingIndex: 0
        property string currentExportingStudy: ""
        property string errors: ""
        property string log_data: ""
        property string pendingLog: ""
        property var exportingPlugin
        property var lastPlugin: null
        onAccepted: exporter.exportManyTo(fileUrl)
    }
    VDXDialogWithProgressBar {
        id: multipleStudiesExportDialog
        objectName: "multipleStudiesExportDialog"
        parent: DialogLayer.overlay
        indeterminateProgressBar: false
    }
    FolderSelectDialog {
        id: multipleDocsExportFileDialog
        objectName: "multipleDocsExportFileDialog"
        title: qsTr("Please select the folder where you want to export documents of selected studies")
        selectFolder: true
        property url folder
        property var indexString: []
        property int currentExportingIndex: 0
        property string currentExportingStudy: ""
        property string errors: ""
        property string exportType: ""
        property var exportingPlugin
        onAccepted: exporter.exportDocumentsTo(fileUrl)
    }
    VDXDialogWithProgressBar {
        id: multipleDocsExportIndeterminateLoadingDialog
        objectName: "multipleDocsExportIndeterminateLoadingDialog"
        parent: DialogLayer.overlay
        indeterminateProgressBar: true
        displayedText: qsTr("Exporting documents ...")
    }
    FolderSelectDialog {
        id: multipleDocsExportFileDialog_PDF
        objectName: "multipleDocsExportFileDialog_PDF"
        title: qsTr("Select folder where you want to export selected documents")
        selectFolder: true
        property url folder
        property var indexString_studies: []
        property var allDocs: []
        property var allStudies: []
        property int currentExportingIndex: 0
        property var currentStudy: null
        property var exportingDoc: null
        property string currentExportingDoc: ""
        property string currentExportingStudy: ""
        property string errors: ""
        onAccepted: exporter.exportPdfTo(fileUrl)
    }
    VDXDialogWithProgressBar {
        id: multipleDocsExportDialog
        objectName: "multipleDocsExportDialog"
        parent: DialogLayer.overlay
        indeterminateProgressBar: false
    }
    VDXDialog {
        id: multipleExportCompleted
        objectName: "multipleExportCompleted"
        parent: DialogLayer.overlay
        title: qsTr("Done")
    }
    ExportDocumentsPopup {
        id: exportDocPopup
        objectName: "studiesExportDocPopup"
        parent: DialogLayer.overlay
        showAggregatedOption: false
        onMakeExport: exporter.studiesPanel.makeExport_fromStudies()
    }
}
