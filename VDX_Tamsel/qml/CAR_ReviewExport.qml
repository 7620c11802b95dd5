import QtQuick
import Velan 1.0
import VDXCommon
import "CAR_ReviewValues.js" as ReviewValues

// The export flow of the carotid review screens: the choice of content and
// format, one save dialog with the proposed file name, the table export run
// at once or the PDF report awaited, and the outcome. `beforeExport` (when
// set) runs just before the document writes anything, so a screen can hand
// its unsaved edits to the export without saving them.
Item {
    id: flow
    anchors.fill: parent

    property var document: null
    property var beforeExport: null
    property var exportFunction: undefined
    property color colorOn: GlobalStyle.menuItemColorOn

    property alias exportDocPopup: exportDocPopup
    property alias csvDialog: csvDialog
    property alias tsvDialog: tsvDialog
    property alias pdfDialog: pdfDialog
    property alias exportProgressDialog: exportProgressDialog
    property alias fileExportCompleted: fileExportCompleted

    function open() { exportDocPopup.open() }

    // Prepares the save dialog of the chosen content and format and opens it.
    function makeExport_fromReviewDocument() {
        const doc = flow.document
        if (!doc)
            return
        const id = doc.getIdDate()
        if (exportDocPopup._pdf) {
            exportFunction = undefined
            pdfDialog.filename = ReviewValues.exportName(id, "")
            pdfDialog.nameFilters = ["(*.pdf)"]
            FileChoice.open(pdfDialog, fileExportCompleted, GlobalStyle.iconCritical)
            return
        }
        const data = exportDocPopup._data
        const suffix = data ? "_data" : "_results"
        if (exportDocPopup._tsv) {
            exportFunction = data ? doc.exportDataTsv : doc.exportResultsTsv
            tsvDialog.filename = ReviewValues.exportName(id, suffix)
            tsvDialog.nameFilters = ["(*.tsv)"]
            FileChoice.open(tsvDialog, fileExportCompleted, GlobalStyle.iconCritical)
        } else {
            exportFunction = data ? doc.exportDataCsv : doc.exportResultsCsv
            csvDialog.filename = ReviewValues.exportName(id, suffix)
            csvDialog.nameFilters = ["(*.csv)"]
            FileChoice.open(csvDialog, fileExportCompleted, GlobalStyle.iconCritical)
        }
    }

    // The outcome; a written file is named with where it went.
    function finished(ok, fileUrl) {
        exportProgressDialog.close()
        fileExportCompleted.setIcon(ok ? GlobalStyle.iconInformation : GlobalStyle.iconCritical)
        fileExportCompleted.setText(ok ? qsTr("Export successfully completed!") + "\n" + FileChoice.savedAs(fileUrl)
                                       : qsTr("An error occurred during export!"))
        fileExportCompleted.open()
    }

    // Runs the chosen table export into the file (`suffix` added when the
    // chosen name lacks it); true when it was written.
    function exportToFile(fileUrl, suffix) {
        exportProgressDialog.open()
        const url = FileChoice.withSuffix(fileUrl, suffix)
        if (url === "" || !exportFunction || !flow.document) {
            console.log("carotid review: nothing to export (no file or no export chosen)")
            finished(false)
            return false
        }
        if (beforeExport)
            beforeExport()
        const ok = exportFunction.call(flow.document, url) === true
        finished(ok, url)
        return ok
    }

    // Starts the report; the outcome follows with the document's completion.
    function exportReport(fileUrl) {
        const doc = flow.document
        const url = FileChoice.withSuffix(fileUrl, "pdf")
        if (!doc || url === "") {
            finished(false)
            return
        }
        exportProgressDialog.open()
        if (beforeExport)
            beforeExport()
        const handler = function(result) {
            doc.exportReportComplete.disconnect(handler)
            flow.finished(result === true, url)
        }
        doc.exportReportComplete.connect(handler)
        doc.exportReport(url)
    }

    ExportDocumentsPopup {
        id: exportDocPopup
        objectName: "exportDocPopup"
        parent: flow
        onMakeExport: flow.makeExport_fromReviewDocument()
    }

    FileSaveDialog {
        id: csvDialog
        objectName: "csvDialog"
        title: qsTr("Export as CSV file")
        onAccepted: flow.exportToFile(fileUrl, "csv")
        onRejected: close()
    }
    FileSaveDialog {
        id: tsvDialog
        objectName: "tsvDialog"
        title: qsTr("Export as TSV file")
        onAccepted: flow.exportToFile(fileUrl, "tsv")
        onRejected: close()
    }
    FileSaveDialog {
        id: pdfDialog
        objectName: "pdfDialog"
        title: qsTr("Export as PDF file")
        onAccepted: flow.exportReport(fileUrl)
        onRejected: close()
    }

    ExportProgressDialog { id: exportProgressDialog }

    VDXDialog {
        id: fileExportCompleted
        objectName: "fileExportCompleted"
        parent: flow
        title: qsTr("Done")
    }
}
