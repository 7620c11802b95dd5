import QtQuick
import QtQuick.Layouts
import Velan
import VDXCommon
import VendrixShell

// The action buttons beside a documents table: duplicate the current
// document, export the selected ones, delete the selected ones. It also runs
// the export jobs behind the export popup and opens the current document's
// review with previous and next over the table's rows. Every job goes one
// document at a time, each started when the previous one has reported back.
Rectangle {
    id: bar
    color: "transparent"
    implicitHeight: 50
    Layout.fillWidth: true

    // The screen that holds the list (the archive's studies panel or the
    // single-study view): its document utilities, its main window and, in the
    // single-study view, the popup; untyped, as they share no type.
    required property var holder
    readonly property var docUtils: holder.docUtils
    readonly property var mainWindow: holder.mainWindow
    readonly property Component reviewComponent: mainWindow.reviewComponent
    readonly property var singleStudyPopup: holder.singleStudyPopup === undefined ? null : holder.singleStudyPopup
    property var documentsTable
    property bool verticalLayout: false
    property bool documentsOnly: false
    property var reviewPopup: null
    property var focusGroups: [duplicateButtonTableViewRow, singleMultipleDocumentExport, deleteButtonTableViewRow]

    // The running job: what is exported, the documents still to go, and
    // what went wrong so far.
    property string exportType: ""
    property var jobDocuments: []
    property int jobIndex: 0
    property string errorList: ""
    property string mergedText: ""
    property var mergePlugin: null
    property string mergeType: ""
    property url jobTarget
    readonly property bool jobRunning: jobDocuments.length > 0

    signal currentDocumentReview(var doc)
    // Documents were deleted or a copy stored: a host that holds a study
    // object of its own reads it again.
    signal documentsChanged()
    // A document is being read for its review; a second opening waits.
    property bool reviewOpening: false

    readonly property int selected: documentsTable ? documentsTable.selectionCount : 0
    readonly property bool canWrite: { documentsTable; selected; return AuthenticationManager.canWriteArchives() }
    readonly property bool currentPluginLoaded: !!(documentsTable && documentsTable.currentStudy
                                                   && PluginManager.getPlugin(documentsTable.currentStudy.plugin_uuid))

    function hasSingleStudyPopup() {
        return typeof singleStudyPopup !== "undefined" && singleStudyPopup !== null
    }

    function selectCurrentDocument() {
        if (documentsTable)
            documentsTable.selectDocument(documentsTable.currentDocumentID)
    }

    function loadDocumentAsync(doc, callback) {
        var handler = function(loaded) {
            doc.documentLoaded.disconnect(handler)
            callback(doc)
        }
        doc.documentLoaded.connect(handler)
        doc.loadStudyDocumentAsync(doc.id)
    }

    function getSelectedDocumentsAndStudies() {
        var ids = documentsTable.getSelectedDocumentsAndStudiesIds()
        var studyIds = Object.keys(ids).map(function(k) { return Number(k) }).sort(function(a, b) { return a - b })
        var result = {}
        for (var i = 0; i < studyIds.length; ++i) {
            var pair = documentsTable.getStudyAndPlugin(studyIds[i])
            var docs = new Array()
            var list = ids[studyIds[i]]
            for (var j = 0; j < list.length; ++j)
                docs.push(pair ? pair[0].getDocumentFromId(list[j]) : null)
            result[studyIds[i]] = { study: pair ? pair[0] : null, plugin: pair ? pair[1] : null, docs: docs,
                                    ids: list }
        }
        return result
    }

    // The selected documents in export order: studies by id, documents in
    // the order they were picked. A document whose study could not be
    // loaded comes as a null entry with its id, so it is reported, not lost.
    function gatherDocuments() {
        var byStudy = getSelectedDocumentsAndStudies()
        var keys = Object.keys(byStudy).map(function(k) { return Number(k) }).sort(function(a, b) { return a - b })
        var out = new Array()
        for (var i = 0; i < keys.length; ++i) {
            var entry = byStudy[keys[i]]
            for (var j = 0; j < entry.docs.length; ++j)
                out.push({ doc: entry.docs[j], id: entry.ids[j], plugin: entry.plugin })
        }
        return out
    }

    // ---- review ----------------------------------------------------------

    function openCurrentDocumentReview() {
        if (!documentsTable || !documentsTable.currentPlugin || reviewOpening)
            return
        if (documentsTable.currentStudy && documentsTable.currentStudy.study_type === "Orlin")
            loadingPopup.open()
        if (!documentsTable.currentStudy || !documentsTable.currentStudy.getDocumentFromId(documentsTable.currentDocumentID)) {
            loadingPopup.close()
            return
        }
        reviewOpening = true
        documentsTable.documentLoaded.connect(bar.currentDocumentReview)
        documentsTable.loadCurrentDocument(true)
    }

    onCurrentDocumentReview: (doc) => {
        documentsTable.documentLoaded.disconnect(bar.currentDocumentReview)
        reviewOpening = false
        loadingPopup.close()
        if (!doc || !documentsTable.currentStudy || !documentsTable.currentPlugin)
            return
        if (!doc.hasValidData()) {
            documentsActionError.text = qsTr("The document cannot be read from the archive, so it cannot be reviewed.")
            documentsActionError.open()
            return
        }
        console.log("loading review of document: " + documentsTable.currentDocumentID)
        if (!reviewComponent || reviewComponent.status !== Component.Ready) {
            console.log(reviewComponent ? reviewComponent.errorString() : "no review component")
            return
        }
        var plugin = documentsTable.currentPlugin
        if (reviewPopup === null) {
            var popup = reviewComponent.createObject(mainWindow, {
                "mainWindow": mainWindow,
                "currentFile": plugin.getPluginReviewQMLFile(doc.getDocumentType()),
                "currentStudy": documentsTable.currentStudy,
                "currentPlugin": plugin,
                "currentDocument": doc,
                "bFromArchive": true,
                "singleStudy": hasSingleStudyPopup() ? singleStudyPopup : null,
                "idx": documentsTable.currentRow,
                "totalDocuments": documentsTable.model.count
            })
            if (!popup) {
                console.log("The review could not be created")
                return
            }
            documentsTable.holdStudies()
            popup.closed.connect(bar.reviewClosed)
            popup.previousPressed.connect(bar.reviewPrevious)
            popup.nextPressed.connect(bar.reviewNext)
            reviewPopup = popup
            popup.open()
        } else {
            reviewPopup.currentDocument = doc
            reviewPopup.currentFile = plugin.getPluginReviewQMLFile(doc.getDocumentType())
            reviewPopup.currentStudy = documentsTable.currentStudy
            reviewPopup.currentPlugin = plugin
            reviewPopup.update()
            documentsTable.table.selectRow(reviewPopup.idx, false)
            documentsTable.table.positionViewAtRow(reviewPopup.idx, TableView.Contain)
            documentsTable.table.forceLayout()
        }
    }

    // The review belongs to the main window and may outlive this bar (the
    // window closing with a review open takes the bar first): a bar that
    // goes takes its handlers with it, so the review's last close reads
    // nothing that is gone.
    function reviewClosed() {
        bar.reviewPopup = null
        documentsTable.releaseStudies()
        bar.selectCurrentDocument()
    }
    function reviewPrevious() { bar.navigateDocument(-1) }
    function reviewNext() { bar.navigateDocument(1) }
    Component.onDestruction: {
        if (!reviewPopup)
            return
        reviewPopup.closed.disconnect(bar.reviewClosed)
        reviewPopup.previousPressed.disconnect(bar.reviewPrevious)
        reviewPopup.nextPressed.disconnect(bar.reviewNext)
    }

    function navigateDocument(direction) {
        if (!reviewPopup || reviewOpening)
            return
        var next = reviewPopup.idx + direction
        if (next < 0 || next >= documentsTable.model.rowCount())
            return
        reviewPopup.idx = next
        var data = documentsTable.model.get(next)
        var pair = documentsTable.getStudyAndPlugin(data.sd_studyID)
        if (!pair)
            return
        documentsTable.currentDocumentID = data.document_id
        documentsTable.currentStudy = pair[0]
        documentsTable.currentPlugin = pair[1]
        openCurrentDocumentReview()
    }

    // ---- duplicate and delete ---------------------------------------------

    function duplicateCurrent() {
        if (!docUtils.duplicateDoc(documentsTable.currentStudy, documentsTable.currentDocumentID))
            return
        documentsTable.model.refresh()
        documentsChanged()
        docUtils.highlightDuplicated(documentsTable, documentsOnly)
    }

    // A study that cannot be loaded (its analysis module is missing) keeps
    // its documents, and the operator is told which ones stayed.
    function deleteSelected() {
        var ids = documentsTable.getSelectedDocumentsAndStudiesIds()
        var kept = []
        for (var sid in ids) {
            var pair = documentsTable.getStudyAndPlugin(Number(sid))
            for (var i = 0; i < ids[sid].length; ++i) {
                if (!pair)
                    kept.push(ids[sid][i])
                else
                    docUtils.deleteDoc(pair[0], ids[sid][i])
            }
        }
        documentsTable.selectionCount = 0
        documentsTable.model.refresh()
        documentsChanged()
        if (kept.length > 0) {
            documentsActionError.text = qsTr("These documents were not deleted: their study cannot be loaded "
                                             + "(its analysis module is missing).") + "\n" + kept.join(", ")
            documentsActionError.open()
        }
    }

    // ---- exports ----------------------------------------------------------

    function makeExport_fromDocuments() {
        if (exportDocPopup._pdf) {
            exportType = ""
            FileChoice.open(exportDocumentsPdfFileDialog, exportCompletedDialog, GlobalStyle.iconCritical)
            return
        }
        var tsv = exportDocPopup._tsv
        if (exportDocPopup._aggregated) {
            exportType = tsv ? "TSV" : "CSV"
            mergeDialog.filename = "AggregatedResults" + "_" + Qt.formatDateTime(new Date(), "yyyyMMddhhmmss")
            mergeDialog.nameFilters = [tsv ? "(*.tsv)" : "(*.csv)"]
            FileChoice.open(mergeDialog, exportCompletedDialog, GlobalStyle.iconCritical)
            return
        }
        if (exportDocPopup._data)
            exportType = tsv ? "TSVinstant" : "CSVinstant"
        else
            exportType = tsv ? "TSV" : "CSV"
        FileChoice.open(exportDocumentsFileDialog, exportCompletedDialog, GlobalStyle.iconCritical)
    }

    readonly property var exportKinds: ({
        "CSV": { fn: "exportResultsCsv", suffix: "_results", ext: ".csv" },
        "TSV": { fn: "exportResultsTsv", suffix: "_results", ext: ".tsv" },
        "CSVinstant": { fn: "exportDataCsv", suffix: "_data", ext: ".csv" },
        "TSVinstant": { fn: "exportDataTsv", suffix: "_data", ext: ".tsv" }
    })

    ExportNames { id: exportNames }

    function startJob(target) {
        jobTarget = target
        errorList = ""
        jobIndex = 0
        // Held from the first look-up on: the table lets go of study objects
        // beyond its last few picks, and this job needs all of its own.
        documentsTable.holdStudies()
        var docs = gatherDocuments()
        if (docs.length === 0) {
            documentsTable.releaseStudies()
            return false
        }
        jobDocuments = docs
        exportProgressDialog.setLabelText(qsTr("Exporting documents..."))
        exportProgressDialog.indeterminateProgressBar = false
        exportProgressDialog.setTo(docs.length)
        exportProgressDialog.setValue(0)
        exportProgressDialog.open()
        return true
    }

    function finishJob(singularOk, pluralOk, singularErr, pluralErr) {
        var multiple = jobDocuments.length > 1
        exportProgressDialog.close()
        if (errorList === "") {
            exportCompletedDialog.setIcon(GlobalStyle.iconInformation)
            exportCompletedDialog.setText((multiple ? pluralOk : singularOk) + "\n" + FileChoice.savedIn(jobTarget))
        } else {
            exportCompletedDialog.setIcon(GlobalStyle.iconCritical)
            exportCompletedDialog.setText((multiple ? pluralErr : singularErr) + "\n" + errorList)
        }
        exportCompletedDialog.open()
        errorList = ""
        exportType = ""
        jobDocuments = []
        documentsTable.releaseStudies()
    }

    function docLabel(entry) {
        return entry.doc ? entry.doc.getIdDate() : String(entry.id)
    }

    // Results or data files, one per document, named after the document.
    function exportDocumentsTo(folderUrl) {
        if (!startJob(folderUrl))
            return
        exportNextFile()
    }
    function exportNextFile() {
        if (jobIndex >= jobDocuments.length) {
            finishJob(qsTr("Document export successfully completed!"), qsTr("Multiple export successfully completed!"),
                      qsTr("Document export completed with error!\n\nError:"),
                      qsTr("Multiple export completed with error!\n\nErrors occurred when exporting the following documents:"))
            return
        }
        var entry = jobDocuments[jobIndex]
        var kind = exportKinds[exportType]
        if (!entry.doc || !kind) {
            fileDone(entry, false, "")
            return
        }
        loadDocumentAsync(entry.doc, function(doc) {
            // A document whose file could not be read is not exported: its
            // results would be the empty object's.
            if (!doc.hasValidData()) {
                fileDone(entry, false, "")
                return
            }
            var path = exportNames.inFolder(jobTarget, doc.getIdDate(), kind.suffix + kind.ext)
            var ok = doc[kind.fn](path)
            if (!ok)
                console.log("Error exporting to file:", path)
            fileDone(entry, ok, path)
        })
    }
    function fileDone(entry, ok, path) {
        if (!ok)
            errorList += "doc ID: " + docLabel(entry) + "\n"
        jobIndex += 1
        exportProgressDialog.setValue(jobIndex)
        Qt.callLater(exportNextFile)
    }

    // PDF reports, one per document.
    function exportPdfTo(folderUrl) {
        if (!startJob(folderUrl))
            return
        exportNextPdf()
    }
    function exportNextPdf() {
        if (jobIndex >= jobDocuments.length) {
            finishJob(qsTr("Document export successfully completed!"), qsTr("Multiple export successfully completed!"),
                      qsTr("Document export completed with error!\n\nError:"),
                      qsTr("Multiple export completed with error!\n\nErrors occurred when exporting the following documents:"))
            return
        }
        var entry = jobDocuments[jobIndex]
        if (!entry.doc) {
            pdfDone(entry, false)
            return
        }
        loadDocumentAsync(entry.doc, function(doc) {
            if (!doc.hasValidData()) {
                pdfDone(entry, false)
                return
            }
            var handler = function(result) {
                doc.exportReportComplete.disconnect(handler)
                pdfDone(entry, result)
            }
            doc.exportReportComplete.connect(handler)
            doc.exportReport(exportNames.inFolder(jobTarget, doc.getIdDate(), ".pdf"))
        })
    }
    function pdfDone(entry, ok) {
        if (!ok)
            errorList += "doc ID: " + (entry.doc ? entry.doc.id : entry.id) + "\n"
        jobIndex += 1
        exportProgressDialog.setValue(jobIndex)
        Qt.callLater(exportNextPdf)
    }

    // Aggregated results: one file with the merged results of documents of one
    // type (".csv" or ".tsv" added when the chosen name lacks it).
    function exportAggregatedTo(chosenUrl) {
        var fileUrl = FileChoice.withSuffix(chosenUrl, exportType === "TSV" ? "tsv" : "csv")
        documentsTable.holdStudies()
        var docs = gatherDocuments()
        if (docs.length === 0) {
            documentsTable.releaseStudies()
            return
        }
        var first = docs[0]
        var type = first.doc ? first.doc.getDocumentType() : ""
        for (var i = 1; i < docs.length; ++i) {
            if (!docs[i].doc || docs[i].doc.getDocumentType() !== type) {
                documentsTable.releaseStudies()
                differentTypesSelected.open()
                return
            }
        }
        if (!first.plugin || !first.doc) {
            documentsTable.releaseStudies()
            showMergeOutcome(false, qsTr("The analysis module of the selected documents is not loaded."))
            return
        }
        jobTarget = fileUrl
        mergePlugin = first.plugin
        mergeType = type
        mergedText = ""
        jobIndex = 0
        jobDocuments = docs
        mergingIndeterminateLoadingDialog.open()
        mergeNext()
    }
    function mergeNext() {
        if (jobIndex >= jobDocuments.length) {
            writeMerged()
            return
        }
        var entry = jobDocuments[jobIndex]
        loadDocumentAsync(entry.doc, function(doc) {
            if (!doc.hasValidData()) {
                mergeDone("")
                return
            }
            var handler = function(text) {
                mergePlugin.documentMergeComplete.disconnect(handler)
                mergeDone(text)
            }
            mergePlugin.documentMergeComplete.connect(handler)
            if (!mergePlugin.mergeDocumentResults(doc, exportType)) {
                mergePlugin.documentMergeComplete.disconnect(handler)
                mergeDone("")
            }
        })
    }
    function mergeDone(text) {
        if (text && text.length > 0)
            mergedText += text
        jobIndex += 1
        Qt.callLater(mergeNext)
    }
    function writeMerged() {
        var writer = mergePlugin.createPluginStudyDocument(mergeType)
        var ok = false
        if (writer && mergedText.length > 0)
            ok = exportType === "TSV" ? writer.exportMergeResultsTsv(jobTarget, mergedText)
                                      : writer.exportMergeResultsCsv(jobTarget, mergedText)
        if (writer)
            writer.destroy()
        mergingIndeterminateLoadingDialog.close()
        showMergeOutcome(ok, "")
        mergedText = ""
        jobIndex = 0
        exportType = ""
        jobDocuments = []
        documentsTable.releaseStudies()
    }
    function showMergeOutcome(ok, reason) {
        exportCompletedDialog.setIcon(ok ? GlobalStyle.iconInformation : GlobalStyle.iconCritical)
        exportCompletedDialog.setText(ok ? qsTr("Export of aggregated results successfully completed!") + "\n"
                                           + FileChoice.savedAs(jobTarget)
                                         : qsTr("Error occurred during export of aggregated results!")
                                           + (reason !== "" ? "\n\n" + reason : ""))
        exportCompletedDialog.open()
    }

    GridLayout {
        anchors.fill: parent
        columns: bar.verticalLayout ? 1 : 3
        rows: bar.verticalLayout ? 3 : 1
        rowSpacing: 6
        columnSpacing: 6

        ButtonSet02_archive {
            id: duplicateButtonTableViewRow
            objectName: "duplicateButtonTableViewRow"
            imageSource: "qrc:/VDX_Common/images/duplicate.png"
            tooltipText: qsTr("Duplicate document")
            enabled: bar.canWrite && bar.currentPluginLoaded && bar.selected === 1
            onClicked: bar.duplicateCurrent()
        }
        ButtonSet02_archive {
            id: singleMultipleDocumentExport
            objectName: "singleMultipleDocumentExport"
            imageSource: "qrc:/VDX_Common/images/export-document.png"
            tooltipText: bar.selected > 1 ? qsTr("Export Documents") : qsTr("Export Document")
            enabled: bar.selected >= 1
            onClicked: {
                exportDocPopup.nDocuments = bar.selected
                exportDocPopup.nStudies = 0
                exportDocPopup.open()
            }
        }
        ButtonSet02_archive {
            id: deleteButtonTableViewRow
            objectName: "deleteButtonTableViewRow"
            imageSource: "qrc:/VDX_Common/images/trash.png"
            tooltipText: bar.selected > 1 ? qsTr("Delete selected documents") : qsTr("Delete selected document")
            enabled: bar.canWrite && bar.selected >= 1
            onClicked: confirmDocumentDeleteIconView.open()
        }
    }

    ExportDocumentsPopup {
        id: exportDocPopup
        objectName: "exportDocPopup"
        parent: DialogLayer.overlay
        showAggregatedOption: bar.selected > 1
        onMakeExport: bar.makeExport_fromDocuments()
    }
    FolderSelectDialog {
        id: exportDocumentsFileDialog
        objectName: "exportDocumentsFileDialog"
        title: qsTr("Select folder where you want to export selected documents")
        selectFolder: true
        onAccepted: bar.exportDocumentsTo(fileUrl)
    }
    FolderSelectDialog {
        id: exportDocumentsPdfFileDialog
        objectName: "exportDocumentsPdfFileDialog"
        title: qsTr("Select folder where you want to export selected documents")
        selectFolder: true
        onAccepted: bar.exportPdfTo(fileUrl)
    }
    FileSaveDialog {
        id: mergeDialog
        objectName: "mergeDialog"
        title: qsTr("Export aggregated results as CSV file")
        onAccepted: bar.exportAggregatedTo(fileUrl)
    }
    VDXDialog {
        id: differentTypesSelected
        objectName: "differentTypesSelected"
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconCritical
        title: qsTr("Error")
        text: qsTr("It is not possible to export aggregated results of different document types!")
    }
    VDXDialog {
        id: confirmDocumentDeleteIconView
        objectName: "confirmDocumentDeleteIconView"
        parent: bar
        icon: GlobalStyle.iconQuestion
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        title: qsTr("Confirm document(s) deletion")
        text: qsTr("Are you sure to delete selected document(s)?")
        onYes: bar.deleteSelected()
    }
    VDXDialogWithProgressBar {
        id: mergingIndeterminateLoadingDialog
        objectName: "mergingIndeterminateLoadingDialog"
        parent: DialogLayer.overlay
        indeterminateProgressBar: true
        displayedText: qsTr("Merging results for aggregated export...")
    }
    VDXDialogWithProgressBar {
        id: exportProgressDialog
        objectName: "exportProgressDialog"
        parent: DialogLayer.overlay
        displayedText: qsTr("Exporting documents...")
    }
    VDXDialogWithProgressBar {
        id: loadingPopup
        objectName: "loadingPopup"
        parent: DialogLayer.overlay
        indeterminateProgressBar: true
        displayedText: qsTr("Loading document...")
    }
    VDXDialog {
        id: documentsActionError
        objectName: "documentsActionError"
        parent: DialogLayer.overlay
        icon: GlobalStyle.iconCritical
        title: qsTr("Error")
    }
    VDXDialog {
        id: exportCompletedDialog
        objectName: "exportCompletedDialog"
        parent: DialogLayer.overlay
        title: qsTr("Done")
    }
}
