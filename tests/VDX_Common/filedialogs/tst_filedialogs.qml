import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs as QuickDialogs
import QtTest
import Qt.labs.platform 1.1 as Platform
import Velan 1.0
import VDXCommon
import "../qml"
import "../../../VDX_Tamsel/qml" as Tamsel

// Every kind of file and folder dialog the screens use, on a desktop that
// offers none of its own: the library's save and folder dialogs (reports,
// CSV/TSV/PDF exports, study export and import, the solver's files), the
// labs dialog of the source page and Qt Quick's of the picture fields; and
// the carotid review's export through them, as the operator does it.
TestHost {
    id: host
    width: 1366
    height: 768

    Component {
        id: saveComponent
        FileSaveDialog {
            property int acceptedCount: 0
            property int rejectedCount: 0
            onAccepted: ++acceptedCount
            onRejected: ++rejectedCount
        }
    }
    Component {
        id: folderComponent
        FolderSelectDialog {
            selectFolder: true
            property int acceptedCount: 0
            property int rejectedCount: 0
            onAccepted: ++acceptedCount
            onRejected: ++rejectedCount
        }
    }
    Component {
        id: sourceComponent
        Platform.FileDialog {
            fileMode: Platform.FileDialog.OpenFile
            property int acceptedCount: 0
            onAccepted: ++acceptedCount
        }
    }
    Component {
        id: pictureComponent
        QuickDialogs.FileDialog {
            fileMode: QuickDialogs.FileDialog.OpenFile
            property int acceptedCount: 0
            onAccepted: ++acceptedCount
        }
    }

    // The carotid review's document as far as its export reaches.
    Component {
        id: documentComponent
        QtObject {
            signal exportReportComplete(bool result)
            property string written: ""
            function getIdDate() { return "D20260105093000" }
            function write(url) { written = String(url); return toolkit.writeFile(url, "x") }
            function exportResultsCsv(url) { return write(url) }
            function exportResultsTsv(url) { return write(url) }
            function exportReport(url) { exportReportComplete(write(url)); return true }
        }
    }
    Component {
        id: reviewExportComponent
        Tamsel.CAR_ReviewExport {}
    }

    TestCase {
        name: "FileDialogs"
        when: windowShown

        function initTestCase() {
            verify(!toolkit.platformDialog(), "this desktop offers its own file dialog: the test needs one without")
        }

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var kids = item.children
            for (var i = 0; i < kids.length; ++i) {
                var found = find(kids[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_libraryDialogs_data() {
            return [
                { tag: "save", component: saveComponent, title: "Export as CSV file", proposal: "S1_results",
                  filters: ["(*.csv)"], typed: "chosen.csv", forFolders: false },
                { tag: "save without ending", component: saveComponent, title: "Export as PDF file",
                  proposal: "R20260105", filters: ["(*.pdf)"], typed: "report", forFolders: false },
                { tag: "folder", component: folderComponent, title: "Select folder", proposal: "",
                  filters: ["(*.tst)"], typed: "", forFolders: true }
            ]
        }
        // Opens over the window with the proposal, and hands back exactly
        // the path typed; a second choice of the same path is still accepted.
        function test_libraryDialogs(data) {
            var dir = toolkit.freshDir("library-" + data.tag.replace(/ /g, "-"))
            var dialog = createTemporaryObject(data.component, host)
            verify(dialog.valid, "no dialog can be shown")
            dialog.title = data.title
            dialog.filename = data.proposal
            dialog.nameFilters = data.filters
            dialog.open()
            tryVerify(function() { return toolkit.shown() }, 5000, "no dialog opened")
            compare(toolkit.shownTitle(), data.title)
            compare(toolkit.shownForSaving(), !data.forFolders)
            compare(toolkit.shownForFolders(), data.forFolders)
            if (!data.forFolders)
                compare(toolkit.shownName(), data.proposal)
            // Over the program's window, inside the screen.
            var centre = toolkit.shownCentre()
            verify(centre.x > 300 && centre.x < 1066 && centre.y > 200 && centre.y < 568, centre.x + "," + centre.y)
            toolkit.shot("library_" + data.tag.replace(/ /g, "_"))
            var path = data.forFolders ? dir : dir + "/" + data.typed
            verify(toolkit.choose(path))
            tryCompare(dialog, "acceptedCount", 1, 5000)
            verify(!toolkit.shown(), "the dialog stays open")
            compare(String(dialog.fileUrl), "file://" + path)
            if (data.forFolders)
                compare(dialog.fileUrls.map(String), ["file://" + path])
            compare(dialog.filename, data.proposal)
            dialog.open()
            tryVerify(function() { return toolkit.shown() }, 5000)
            verify(toolkit.choose(path))
            tryCompare(dialog, "acceptedCount", 2, 5000)
            compare(dialog.rejectedCount, 0)
        }

        function test_typedFolder_data() {
            return [ { tag: "typed", deleteFirst: false }, { tag: "typed, Delete, Return", deleteFirst: true } ]
        }
        // A folder path typed key by key: the folder is chosen, and the
        // name field's completion list goes with the dialog, also once the
        // listing it waited for comes after the dialog has gone.
        function test_typedFolder(data) {
            var parent = toolkit.freshDir("typed-" + data.deleteFirst)
            var path = toolkit.freshDir("typed-" + data.deleteFirst + "/Export folder")
            var dialog = createTemporaryObject(folderComponent, host)
            dialog.title = "Select folder"
            dialog.open()
            tryVerify(function() { return toolkit.shown() }, 5000, "no dialog opened")
            verify(toolkit.watchListings())
            verify(toolkit.type(path, data.deleteFirst))
            tryCompare(dialog, "acceptedCount", 1, 5000)
            compare(String(dialog.fileUrl), "file://" + path)
            verify(!toolkit.shown(), "the dialog stays open")
            tryVerify(function() { return toolkit.listed(parent) }, 10000, "the folder was never listed")
            verify(!toolkit.completionShown(), "the completion list stays on the screen")
            // Opened again, the field completes as before.
            dialog.open()
            tryVerify(function() { return toolkit.shown() }, 5000)
            verify(toolkit.choose(path))
            tryCompare(dialog, "acceptedCount", 2, 5000)
            verify(!toolkit.completionShown(), "the completion list stays on the screen")
        }

        function test_cancelled_data() {
            return [ { tag: "save", component: saveComponent }, { tag: "folder", component: folderComponent } ]
        }
        function test_cancelled(data) {
            var dialog = createTemporaryObject(data.component, host)
            dialog.title = "Cancelled"
            dialog.open()
            tryVerify(function() { return toolkit.shown() }, 5000)
            verify(toolkit.cancel())
            tryCompare(dialog, "rejectedCount", 1, 5000)
            compare(dialog.acceptedCount, 0)
            compare(String(dialog.fileUrl), "")
            verify(!toolkit.shown())
        }

        // The source page's dialog: an existing clip, typed.
        function test_sourceFile() {
            var dir = toolkit.freshDir("source")
            verify(toolkit.writeFile("file://" + dir + "/clip.mp4", "clip"))
            var dialog = createTemporaryObject(sourceComponent, host, { title: "Open a source" })
            dialog.folder = "file://" + dir
            dialog.open()
            tryVerify(function() { return toolkit.shown() }, 5000, "the source dialog did not open")
            toolkit.shot("source_file")
            verify(toolkit.choose(dir + "/clip.mp4"))
            tryCompare(dialog, "acceptedCount", 1, 5000)
            compare(String(dialog.file), "file://" + dir + "/clip.mp4")
        }

        // The picture fields' dialog, drawn in the window: the file picked
        // from the folder's list with a double click.
        function test_pictureFile() {
            var dir = toolkit.freshDir("picture")
            verify(toolkit.writeFile("file://" + dir + "/logo.png", "png"))
            var dialog = createTemporaryObject(pictureComponent, host, { title: "Please choose a file" })
            dialog.currentFolder = "file://" + dir
            dialog.open()
            // The list may first show the folder it had before the one asked
            // for (on a busy machine, long enough to be clicked).
            var row = null
            var wanted = "file://" + dir + "/logo.png"
            tryVerify(function() {
                row = find(Overlay.overlay, "fileDialogDelegate0")
                return row !== null && row.visible && String(row.fileUrl) === wanted
            }, 10000, "the picture dialog does not show the folder's file")
            if (toolkit.shotsDir() !== "")
                grabImage(host).save(toolkit.shotsDir() + "/picture_file.png")
            mouseDoubleClickSequence(row)
            tryCompare(dialog, "acceptedCount", 1, 5000)
            compare(String(dialog.selectedFile), wanted)
        }

        function test_reviewExport_data() {
            return [
                { tag: "CSV", csv: true, tsv: false, pdf: false, dialog: "csvDialog", typed: "typed", file: "typed.csv" },
                { tag: "TSV", csv: false, tsv: true, pdf: false, dialog: "tsvDialog", typed: "typed.TSV", file: "typed.TSV" },
                { tag: "PDF", csv: false, tsv: false, pdf: true, dialog: "pdfDialog", typed: "typed", file: "typed.pdf" }
            ]
        }
        // The whole export as the operator does it: the format chosen, the
        // proposed name offered, a name typed; the file gets its type's
        // ending and the message says where it went. The choice stays open
        // behind the message: once it is answered, the choice has the keys
        // again and Escape closes it, as on its first opening.
        function test_reviewExport(data) {
            var dir = toolkit.freshDir("review-" + data.tag)
            var doc = createTemporaryObject(documentComponent, host)
            var flow = createTemporaryObject(reviewExportComponent, host, { document: doc })
            var popup = flow.exportDocPopup
            flow.open()
            tryCompare(popup, "opened", true)
            popup._results = true
            popup._data = false
            popup._csv = data.csv
            popup._tsv = data.tsv
            popup._pdf = data.pdf
            flow.makeExport_fromReviewDocument()
            tryVerify(function() { return toolkit.shown() }, 5000, "no dialog for the " + data.tag + " export")
            compare(toolkit.shownName(), data.pdf ? "D20260105093000" : "D20260105093000_results")
            toolkit.shot("review_" + data.tag)
            verify(toolkit.choose(dir + "/" + data.typed))
            var done = flow.fileExportCompleted
            tryVerify(function() { return done.visible }, 5000, "no completion message")
            compare(doc.written, "file://" + dir + "/" + data.file)
            verify(toolkit.exists(dir + "/" + data.file))
            compare(done.text, "Export successfully completed!\nSaved as: " + dir + "/" + data.file)
            // The window itself (the screen keeps the closed dialog until
            // redrawn), once the message has faded in.
            tryVerify(function() { return done.opacity === 1 && !flow.exportProgressDialog.visible }, 5000)
            if (toolkit.shotsDir() !== "")
                grabImage(host).save(toolkit.shotsDir() + "/review_" + data.tag + "_done.png")
            tryVerify(function() { return host.Window.window.active }, 5000,
                      "the program's window does not get the keys back from the dialog")
            mouseClick(find(done.contentItem, "okButton"))
            tryVerify(function() { return !done.visible }, 5000)
            verify(popup.visible, "the export choice closed with the message")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !popup.visible }, 5000, "Escape does not close the export choice")
        }
    }
}
