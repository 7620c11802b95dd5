import QtQuick
import Velan 1.0
import VDXCommon
import "FMD_ReviewValues.js" as Values

// The review's exports: the options popup, the file dialogs, the progress
// and the completion message. The screen's state goes into the document
// object first, so an export shows what is on screen without storing it.
Item {
    id: exporter
    objectName: "reviewExport"
    // The review screen that holds this part; untyped, as that type is
    // made of this one.
    required property var fmdReview
    // The popups below are placed in this item: it covers the review, so
    // that they stand over it and not at the window's corner.
    anchors.fill: parent

    property alias popup: exportDocPopup
    property alias csvDialog: csvDialog
    property alias tsvDialog: tsvDialog
    property alias pdfDialog: pdfDialog
    property alias progress: exportProgressDialog
    property alias completed: fileExportCompleted
    property url pdfFile: ""

    function stem() { return Values.exportStem(exporter.fmdReview.currentDocument.getIdDate()) }

    function makeExport_fromReviewDocument() {
        var doc = exporter.fmdReview.currentDocument
        if (exportDocPopup._pdf) {
            pdfDialog.filename = stem()
            pdfDialog.nameFilters = ["(*.pdf)"]
            FileChoice.open(pdfDialog, fileExportCompleted, GlobalStyle.iconCritical)
            return
        }
        var data = exportDocPopup._data
        var dialog = exportDocPopup._tsv ? tsvDialog : csvDialog
        if (exportDocPopup._tsv)
            exporter.fmdReview.exportFunction = data ? doc.exportDataTsv : doc.exportResultsTsv
        else
            exporter.fmdReview.exportFunction = data ? doc.exportDataCsv : doc.exportResultsCsv
        dialog.filename = stem() + (data ? "_data" : "_results")
        dialog.nameFilters = [exportDocPopup._tsv ? "(*.tsv)" : "(*.csv)"]
        FileChoice.open(dialog, fileExportCompleted, GlobalStyle.iconCritical)
    }

    // Writes the chosen table (`suffix` added when the chosen name lacks it).
    function exportToFile(fileUrl, suffix) {
        var url = FileChoice.withSuffix(fileUrl, suffix)
        if (url === "" || !exporter.fmdReview.exportFunction) {
            exportProgressDialog.close()
            console.debug("No file selected or no export function defined")
            fileExportCompleted.icon = GlobalStyle.iconCritical
            fileExportCompleted.text = qsTr("An error occurred during export!")
            fileExportCompleted.open()
            return false
        }
        exporter.fmdReview.saveToDocument(exporter.fmdReview.currentDocument)
        var ok = exporter.fmdReview.exportFunction(url)
        exportProgressDialog.close()
        if (ok) {
            fileExportCompleted.icon = GlobalStyle.iconInformation
            fileExportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(url)
        } else {
            console.debug("Error exporting to file:", fileUrl)
            fileExportCompleted.icon = GlobalStyle.iconCritical
            fileExportCompleted.text = qsTr("An error occurred during export!")
        }
        fileExportCompleted.open()
        return ok
    }

    function exportPdf(fileUrl) {
        pdfFile = FileChoice.withSuffix(fileUrl, "pdf")
        var doc = exporter.fmdReview.currentDocument
        exporter.fmdReview.saveToDocument(doc)
        doc.exportReportComplete.connect(exportComplete)
        var launched = doc.exportReport(pdfFile)
        console.debug("Export launched", launched)
        return launched
    }

    function exportComplete(result) {
        exporter.fmdReview.currentDocument.exportReportComplete.disconnect(exportComplete)
        console.debug("Export result", result)
        exportProgressDialog.close()
        if (result) {
            console.debug("Document exported to PDF:", pdfFile)
            fileExportCompleted.icon = GlobalStyle.iconInformation
            fileExportCompleted.text = qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(pdfFile)
        } else {
            console.debug("Error exporting to PDF:", pdfFile)
            fileExportCompleted.icon = GlobalStyle.iconCritical
            fileExportCompleted.text = qsTr("An error occurred during export!")
        }
        fileExportCompleted.open()
    }

    ExportDocumentsPopup {
        id: exportDocPopup
        objectName: "exportDocPopup"
        showAggregatedOption: false
        nDocuments: 1
        onMakeExport: exporter.makeExport_fromReviewDocument()
    }

    FileSaveDialog {
        id: csvDialog
        objectName: "csvDialog"
        title: qsTr("Select CSV file")
        onAccepted: { exportProgressDialog.open(); exporter.exportToFile(fileUrl, "csv") }
        onRejected: close()
    }
    FileSaveDialog {
        id: tsvDialog
        objectName: "tsvDialog"
        title: qsTr("Select TSV file")
        onAccepted: { exportProgressDialog.open(); exporter.exportToFile(fileUrl, "tsv") }
        onRejected: close()
    }
    FileSaveDialog {
        id: pdfDialog
        objectName: "pdfDialog"
        title: qsTr("Select PDF file")
        onAccepted: { exportProgressDialog.open(); exporter.exportPdf(fileUrl) }
        onRejected: close()
    }

    ExportProgressDialog { id: exportProgressDialog }

    VDXDialog {
        id: fileExportCompleted
        objectName: "fileExportCompleted"
        title: qsTr("Done")
        standardButtons: 0
    }
}
