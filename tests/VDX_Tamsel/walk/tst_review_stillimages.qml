import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import "reviewdocuments.js" as Docs

// The IMT and plaque reviews over documents made with the real carotid
// document classes in a fresh archive: formats before and after loading,
// the Doppler section, navigation ends, rights, saving of notes and tags
// (also refused), leaving, the export names and the plaques' figures.
ReviewHost {
    id: host

    property var study: null
    property var studyFile: null
    readonly property real nullValue: 3.4028234663852886e38

    SignalSpy { id: createdSpy; target: CAR; signalName: "studyCreateComplete" }

    TestCase {
        name: "StillImageReviews"
        when: windowShown

        function initTestCase() {
            const clip = fixture.clip("still.mp4", 10)
            verify(clip !== "")
            host.study = fixture.newStudy()
            verify(CAR.createStudy(host.study, [clip], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            host.studyFile = CAR.currentStudyFile
            CAR.currentStudy = host.study
        }

        function cleanup() {
            host.unload()
            fixture.logAs(15)
        }

        function store(doc) {
            host.study.addDocument(doc)
            doc.addFile(host.studyFile)
            verify(host.study.save())
            verify(doc.save(), "document not stored")
            return doc
        }

        function imtDocument(o) {
            const doc = Docs.imt(CAR, o)
            return o.unsaved ? doc : store(doc)
        }

        function named(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.data !== undefined ? item.data : (item.children !== undefined ? item.children : [])
            for (let i = 0; i < kids.length; ++i) {
                const hit = named(kids[i], name)
                if (hit)
                    return hit
            }
            if (item.contentItem && item.contentItem !== item)
                return named(item.contentItem, name)
            return null
        }

        function loaded(screen) {
            tryVerify(function() { return screen.bLoadedDocument }, 20000, "document not put on screen")
        }

        function test_imtFormats_data() {
            return [
                { tag: "values", diameter: 6.234, imt: 0.6789, d: "6.23", i: "0.679" },
                { tag: "missing", diameter: nullValue, imt: nullValue, d: "-.--", i: "-.---" },
            ]
        }
        function test_imtFormats(data) {
            const doc = imtDocument({ diameter: data.diameter, imt: data.imt })
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", doc, host.study)
            verify(screen)
            loaded(screen)
            compare(screen.diameterDisplay, data.d)
            compare(screen.imtDisplay, data.i)
            compare(screen.imtMaxDisplay, "0.800")
            verify(!named(screen, "dopplerSection").visible)
            compare(screen.velocityPosDisplay, "-.--")
            fuzzyCompare(screen.guiDiameterCalibrationLine.value, 10, 1e-9)
            const l = screen.guiDiameterCalibrationLine
            // Shown though not editable, inside a work area of the picture's size.
            verify(l.visible)
            compare(l.container.width, 640)
            compare(Qt.point(l.x1, l.y1), Qt.point(600, 100))
        }

        function test_imtBeforeLoadingAndDoppler() {
            const doc = imtDocument({ doppler: true })
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", doc, host.study)
            if (!screen.bLoadedDocument)
                compare(screen.imtDisplay, "---")
            loaded(screen)
            verify(named(screen, "dopplerSection").visible)
            compare(screen.velocityPosDisplay, "55.56")
        }

        function test_navigationEnds_data() {
            return [
                { tag: "first of 3", idx: 0, total: 3, prev: false, next: true },
                { tag: "last of 3", idx: 2, total: 3, prev: true, next: false },
                { tag: "single", idx: 0, total: 1, prev: false, next: false },
            ]
        }
        function test_navigationEnds(data) {
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", imtDocument({}), host.study, data.idx, data.total)
            compare(screen.previousButton.enabled, data.prev)
            compare(screen.nextButton.enabled, data.next)
            verify(!screen.reAnalyzeButton.enabled, "re-analysis only from the archive")
        }

        function test_notesOnlySaveStoresNoTagLinks() {
            const doc = imtDocument({})
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", doc, host.study)
            loaded(screen)
            doc.notes = "carotid left"
            screen.modified_notes = true
            screen.touched = true
            verify(screen.saveButton.enabled)
            verify(screen.save())
            verify(!screen.modifiedDocument)
            compare(fixture.document("IMT", doc.id).notes, "carotid left")
            compare(Number(fixture.scalar("SELECT COUNT(*) FROM documents_tags WHERE document_id = " + doc.id)), 0)
        }

        function test_readOnlyOperator() {
            const doc = imtDocument({})
            fixture.logAs(4)
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", doc, host.study, 0, 1, true)
            loaded(screen)
            doc.notes = "not stored"
            screen.modified_notes = true
            screen.touched = true
            verify(screen.saveButton.viewBadge)
            verify(!screen.saveButton.enabled)
            verify(!screen.deleteButton.enabled)
            verify(!screen.reAnalyzeButton.enabled)
            verify(screen.exportButton.visible, "reading is allowed")
            verify(!screen.save())
            tryVerify(function() { return named(screen, "saveErrorDialog").visible })
            verify(screen.modifiedDocument, "a refused save keeps the flags")
            fixture.logAs(0)
            const hidden = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", imtDocument({ unsaved: true }), host.study)
            verify(!hidden.exportButton.visible, "no export without the right to read")
        }

        function test_discardReloadsNotes() {
            const doc = imtDocument({})
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", doc, host.study)
            loaded(screen)
            doc.notes = "typed, then discarded"
            screen.modified_notes = true
            screen.touched = true
            mouseClick(screen.closeButton)
            const dialog = named(screen, "unsavedChangesDialog")
            tryVerify(function() { return dialog.visible })
            dialog.discard()
            compare(host.reviewPopup.closeCount, 1)
            compare(doc.notes, "")
        }

        function test_exportNamesAndReanalysis() {
            const doc = imtDocument({})
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_IMT.qml", doc, host.study, 0, 1, true)
            loaded(screen)
            mouseClick(screen.reAnalyzeButton)
            compare(host.confirmDocumentReAnalize.openCount, 1)
            compare(host.confirmDocumentReAnalize.videoFile, false)
            compare(host.confirmDocumentReAnalize.time, -1)
            const popup = named(screen, "exportDocPopup")
            popup._results = false; popup._data = true; popup._csv = true; popup._tsv = false; popup._pdf = false
            screen.makeExport_fromReviewDocument()
            compare(named(screen, "csvDialog").filename, doc.getIdDate() + "_data")
            named(screen, "csvDialog").close()
            verify(screen.exportToFile("file://" + fixture.mediaDir() + "/imt_data.csv"))
            verify(fixture.readText(fixture.mediaDir() + "/imt_data.csv").length > 0)
            popup._data = false; popup._results = true; popup._csv = false; popup._pdf = true
            screen.makeExport_fromReviewDocument()
            compare(named(screen, "pdfDialog").filename, doc.getIdDate())
            named(screen, "pdfDialog").close()
        }

        function plaqueDocument(stenosi, black) {
            const doc = Docs.plaque(CAR, fixture, stenosi, black)
            return store(doc)
        }

        function test_plaqueValues_data() {
            return [
                { tag: "stenosis", stenosi: 33.33, black: 12, linear: "33.3", area: "44.4", blackShown: "12" },
                { tag: "no stenosis", stenosi: -1, black: -1, linear: "-.-", area: "-.-", blackShown: "---" },
            ]
        }
        function test_plaqueValues(data) {
            const doc = plaqueDocument(data.stenosi, data.black)
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_Plaque.qml", doc, host.study)
            loaded(screen)
            compare(screen.plaqueMinDiameter, "5.50")
            compare(screen.plaqueLinearStenosis, data.linear)
            compare(screen.plaqueAreaStenosis, data.area)
            compare(screen.plaqueBlackValue, data.blackShown)
            compare(screen.plaqueWhiteValue, "230")
            verify(!screen.canvas.editable)
        }

        function test_plaqueSelection() {
            const screen = host.open("qrc:/VDX_Tamsel/qml/CAR_Review_Plaque.qml", plaqueDocument(20, 10), host.study)
            loaded(screen)
            compare(screen.canvas.numPlacche, 2)
            tryVerify(function() { return screen.plaqueItems.length === 2 }, 5000, "items: " + screen.plaqueItems.map(function(x) { return x ? x.objectName : "null" }).join(",") + " count " + screen.canvas.numPlacche)
            compare(screen.focusGroups.length, 13, "one focus item per plaque after the buttons")
            compare(screen.plaqueNumber, "")
            screen.canvas.selectPlaqueByIndex(0)
            compare(screen.plaqueNumber, "0")
            compare(screen.plaqueArea, "10.0")
            compare(screen.plaqueSkewness, "0.25")
            screen.canvas.selectPlaqueByIndex(1)
            compare(screen.plaqueNumber, "1")
            compare(screen.plaqueKurtosis, "2.50")
            screen.canvas.selectPlaqueByIndex(-1)
            compare(screen.plaqueNumber, "")
            compare(screen.plaqueArea, "-.-")
            compare(screen.plaqueSkewness, "-.--")
            // The keyboard walks the plaques through their focus items.
            screen.plaqueItems[1].forceActiveFocus()
            compare(screen.plaqueNumber, "1")
            screen.closeButton.forceActiveFocus()
            compare(screen.plaqueNumber, "")
        }
    }
}
