import QtQuick
import QtTest

// Export from the review: the offered names, CSV and TSV against golden
// files, the PDF report through the report generator, and the failures.
ReviewHost {
    id: host

    ReviewCase {
        name: "ReviewExport"

        // Dates, times and identifiers change from run to run.
        function normalised(text) {
            return text.replace(/\r\n/g, "\n")
                       .replace(/\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2})?(\.\d+)?Z?/g, "<datetime>")
                       .replace(/\d{4}-\d{2}-\d{2}/g, "<date>")
                       .replace(/\d{1,2}\/\d{1,2}\/\d{4}/g, "<date>")
                       .replace(/\d{1,2}:\d{2}:\d{2}( [AP]M)?/g, "<time>")
                       .replace(/\b[DS]\d{15}\b/g, "<id>")
                       .replace(/\bP-\d+\b/g, "<patient>")
                       .replace(/^Vendrix .*$/m, "<version>")
                       .replace(/^Exported on .*$/m, "Exported on <date>")
        }
        function golden(name) {
            return fixture.readText(Qt.resolvedUrl("golden/" + name).toString().replace("file://", ""))
        }

        function test_offeredNames_data() {
            return [
                { tag: "CSV results", data: false, tsv: false, pdf: false, dialog: "csvDialog", suffix: "_results", filter: "(*.csv)" },
                { tag: "CSV data", data: true, tsv: false, pdf: false, dialog: "csvDialog", suffix: "_data", filter: "(*.csv)" },
                { tag: "TSV results", data: false, tsv: true, pdf: false, dialog: "tsvDialog", suffix: "_results", filter: "(*.tsv)" },
                { tag: "PDF", data: true, tsv: false, pdf: true, dialog: "pdfDialog", suffix: "", filter: "(*.pdf)" }
            ]
        }
        function test_offeredNames(data) {
            var s = open({})
            var popup = s.exportDocPopup
            popup._results = !data.data; popup._data = data.data
            popup._csv = !data.tsv && !data.pdf; popup._tsv = data.tsv; popup._pdf = data.pdf
            var exporter = item("reviewExport")
            exporter.makeExport_fromReviewDocument()
            var dialog = item(data.dialog)
            dialog.close()
            compare(dialog.filename, s.currentDocument.getIdDate() + data.suffix)
            compare(dialog.nameFilters, [data.filter])
            if (!data.pdf)
                verify(s.exportFunction)
        }

        function test_tables_data() {
            return [
                { tag: "CSV", fn: "exportResultsCsv", file: "results.csv", golden: "fmd_results.csv" },
                { tag: "TSV", fn: "exportResultsTsv", file: "results.tsv", golden: "fmd_results.tsv" },
                { tag: "GTN CSV", type: "Vasodilation", fn: "exportResultsCsv", file: "gtn.csv", golden: "gtn_results.csv" }
            ]
        }
        function test_tables(data) {
            var s = open({ type: data.type || "FMD", b: 60, i: 300, v: 240, doppler: true })
            // A moved phase end is exported as on screen.
            s.intervalHolder.updateValueFromGuide(0, 70)
            s.setDocumentTimes()
            s.recomputeValues()
            var exporter = item("reviewExport")
            s.exportFunction = s.currentDocument[data.fn]
            verify(exporter.exportToFile(fixture.url(data.file)))
            var dialog = item("fileExportCompleted")
            tryVerify(function () { return dialog.visible })
            compare(dialog.text, "Export successfully completed!\nSaved as: " + fixture.path(data.file))
            verify(!item("exportProgressDialog").visible)
            var text = normalised(fixture.readText(fixture.path(data.file)))
            var expected = golden(data.golden)
            if (expected === "")
                console.warn("golden " + data.golden + ":\n" + text + "<end>")
            compare(text, expected)
            verify(s.modifiedDocument, "an export neither stores nor clears the flags")
            compare(fixture.storedDocument(s.currentDocument.getDocumentType(), s.currentDocument.id).baselineDuration, 60)
        }

        function test_dataTable() {
            var s = open({ b: 20, i: 10, v: 30 })
            s.exportFunction = s.currentDocument.exportDataCsv
            verify(item("reviewExport").exportToFile(fixture.url("data.csv")))
            var lines = fixture.readText(fixture.path("data.csv")).split("\n")
            // One line per second and per frame of the 60 s examination at least.
            verify(lines.length > 60 * 25, lines.length)
        }

        function test_failedTable() {
            var s = open({})
            s.exportFunction = s.currentDocument.exportResultsCsv
            item("exportProgressDialog").open()
            verify(!item("reviewExport").exportToFile(fixture.url("no/such/folder/results.csv")))
            tryVerify(function () { return !item("exportProgressDialog").visible })
            var dialog = item("fileExportCompleted")
            tryVerify(function () { return dialog.visible })
            compare(dialog.text, "An error occurred during export!")
        }

        function test_pdfNotLocal() {
            var s = open({})
            var progress = item("exportProgressDialog")
            progress.open()
            verify(!item("reviewExport").exportPdf("http://example.invalid/report.pdf"))
            tryVerify(function () { return !progress.visible })
            var dialog = item("fileExportCompleted")
            tryVerify(function () { return dialog.visible })
            compare(dialog.text, "An error occurred during export!")
        }

        function test_pdfReport() {
            var s = open({ b: 60, i: 300, v: 240 })
            s.editAction = true
            s.meanDiameterGraph.deleteInterval([419.9, 420.1])
            s.editAction = false
            var progress = item("exportProgressDialog")
            progress.open()
            var pdf = fixture.path("review.pdf")
            verify(item("reviewExport").exportPdf(fixture.url("review.pdf")))
            var dialog = item("fileExportCompleted")
            tryVerify(function () { return dialog.visible }, 90000)
            compare(dialog.text, "Export successfully completed!\nSaved as: " + pdf)
            tryVerify(function () { return !progress.visible })
            var text = fixture.run("pdftotext", [pdf, "-"])
            // The cut peak is gone from the report: FMD 2.50 %, maximum 4.100 mm.
            verify(text.indexOf("2.50 %") >= 0, text)
            verify(text.indexOf("4.100") >= 0, text)
            // The first page as a picture, beside the walk's screenshots when there is a folder for them.
            var png = (fixture.shotsDir() !== "" ? fixture.shotsDir() : fixture.path("")) + "/review_report"
            fixture.run("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", pdf, png])
            verify(fixture.exists(png + "-1.png"))
        }
    }
}
