import QtQuick
import QtTest
import VDXCommon
import VDX_Orlin
import ".."
import "../../../VDX_Common/qmlsupport/settle.js" as Settle

// The FMD and vasodilation review screens inside the program's review popup
// over a study of the real plug-in with recorded clips: opening, stepping,
// saving, leaving with and without a question, deletion and the re-analysis
// hand-over, each through the popup's own confirmations.
PopupHost {
    id: host

    property var ids: []
    readonly property var types: ["FMD", "Vasodilation"]

    SignalSpy { id: popupDeleted; signalName: "docDeleted" }
    SignalSpy { id: screenDeleted; signalName: "docDeleted" }

    PopupCase {
        name: "FmdReviewPopup"
        studyPlugin: FMD
        property var made: null

        // A test picture clip of `seconds` at 5 fps, made once.
        function clip(seconds) {
            const file = fmdFixture.path("clip" + seconds + ".mp4")
            if (!fmdFixture.exists(file))
                fmdFixture.run("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc=size=640x480:rate=5:duration=" + seconds,
                                          "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", file])
            verify(fmdFixture.exists(file), "clip written")
            return file
        }
        function store(recipe) {
            recipe.study = made
            const doc = fmdFixture.makeDocument(recipe)
            verify(doc, "document stored")
            return doc.id
        }

        function initTestCase() {
            made = fmdFixture.makeStudy()
            host.ids = [store({ type: "FMD", b: 60, i: 300, v: 240, overlays: true, clip: clip(600),
                                systolic: 125, diastolic: 80 }),
                        store({ type: "Vasodilation", b: 60, v: 240, overlays: true, clip: clip(300) })]
            studyId = made.id
        }

        function bar(screen, name) {
            const b = findChild(findChild(screen, "topBar"), name)
            verify(b, name + " in the top bar")
            return b
        }
        function storedNotes(row) {
            return fmdFixture.storedDocument(host.types[row], host.ids[row]).notes
        }

        function test_stepThroughTheStudy() {
            let s = openAt(0)
            const popup = host.popup
            compare(findChild(s, "reviewTitle").text, "FMD - Review")
            compare(FMD.currentReviewDocId, host.ids[0])
            compare(s.width, popup.width - 2 * GlobalStyle.popupRadius)
            compare(s.height, popup.height - 2 * GlobalStyle.popupRadius)
            compare(findChild(s, "documentCounter").text, "1 / 2")
            tryVerify(function() { return s.player.durationSeconds >= 599 }, 20000, "video opened")
            Settle.picture(this, host)
            verify(host.shot("popup_fmd"))
            mouseClick(bar(s, "nextButton"))
            const gtn = loaded(1)
            verify(gtn !== s)
            compare(findChild(gtn, "reviewTitle").text, "Vasodilation - Review")
            compare(popup.currentDocumentIdx, 1)
            compare(FMD.currentReviewDocId, host.ids[1])
            verify(!bar(gtn, "nextButton").enabled)
            tryVerify(function() { return gtn.player.durationSeconds >= 299 }, 20000, "video opened")
            Settle.picture(this, host)
            verify(host.shot("popup_gtn"))
            mouseClick(bar(gtn, "previousButton"))
            s = loaded(0)
            verify(host.popup === popup, "stepping keeps the popup")
            mouseClick(bar(s, "closeButton"))
            closed()
            compare(FMD.currentReviewDocId, -1)
            compare(host.single.reloads, 1)
        }

        function test_closeWithChanges_data() {
            return [
                { tag: "FMD, no", row: 0, button: "cancelButton", closes: false, stored: false },
                { tag: "FMD, discard", row: 0, button: "discardButton", closes: true, stored: false },
                { tag: "GTN, save", row: 1, button: "saveButton", closes: true, stored: true },
            ]
        }
        function test_closeWithChanges(data) {
            const before = storedNotes(data.row)
            const text = "walk " + data.tag.replace(/[^a-z]/gi, "").toLowerCase()
            const s = openAt(data.row)
            typeNotes(s, bar(s, "notesButton"), text)
            verify(bar(s, "saveButton").enabled)
            mouseClick(bar(s, "closeButton"))
            answer(dialog(s, "unsavedChangesDialog"), data.button)
            if (data.closes) {
                closed()
                compare(host.single.reloads, 1)
                compare(host.study.documents[data.row].notes, data.stored ? text : before)
            } else {
                Settle.picture(this, host) // nothing more comes of the answer
                verify(host.popup && host.popup.opened, "the review stays")
                verify(s.modifiedDocument)
            }
            compare(storedNotes(data.row), data.stored ? text : before)
        }

        function test_saveKeepsTheReview() {
            const s = openAt(1)
            typeNotes(s, bar(s, "notesButton"), "saved in place")
            mouseClick(bar(s, "saveButton"))
            tryVerify(function() { return !s.modifiedDocument })
            verify(host.popup && host.popup.opened)
            compare(storedNotes(1), "saved in place")
        }

        function test_deletion() {
            const victim = store({ type: "Vasodilation", b: 60, v: 240 })
            verify(host.loadStudy(FMD, studyId))
            const row = host.study.documents.length - 1
            compare(host.study.documents[row].id, victim)
            const s = openAt(row)
            popupDeleted.target = host.popup
            popupDeleted.clear()
            screenDeleted.target = s
            screenDeleted.clear()
            mouseClick(bar(s, "deleteButton"))
            answer(dialog(host.popup, "confirmDocumentDeletionFromReview"), "cancelButton")
            verify(host.popup.opened)
            mouseClick(bar(s, "deleteButton"))
            answer(dialog(host.popup, "confirmDocumentDeletionFromReview"), "okButton")
            closed()
            compare(popupDeleted.count, 1)
            compare(popupDeleted.signalArguments[0][0], victim)
            compare(screenDeleted.count, 1)
            compare(Number(popupTools.scalar("SELECT COUNT(*) FROM documents WHERE id = " + victim)), 0)
            compare(host.study.documents.length, 2)
            compare(host.single.reloads, 1)
        }

        function test_reAnalysis() {
            const s = openAt(0)
            const doc = s.currentDocument
            tryVerify(function() { return s.player.durationSeconds >= 599 }, 20000, "video opened")
            s.player.seekToPlayer(12)
            tryVerify(function() { return Math.abs(s.player.realPosition - 12) < 0.5 }, 10000, "at 12 s")
            mouseClick(bar(s, "reAnalyzeButton"))
            const confirm = dialog(host.popup, "confirmDocumentReAnalize")
            compare(confirm.plugin, FMD)
            verify(confirm.videoFile)
            const time = confirm.time
            answer(confirm, "okButton")
            closed()
            const analysis = mainLoader.item
            verify(analysis, "analysis screen loaded")
            compare(analysis.objectName, "fmdAnalysis")
            verify(analysis.reAnalizeMode)
            compare(analysis.docToReAnalize, doc)
            compare(analysis.docToReAnalizeID, host.ids[0])
            fuzzyCompare(analysis.reAnalizeTime, time, 1e-9)
            compare(analysis.sourceOrigin, "VIDEOFILE")
            compare(FMD.currentStudyFile, doc.getFile())
            compare(host.single.closes, 1)
        }

        function test_tabOrder_data() {
            return [ { tag: "FMD", row: 0 }, { tag: "GTN after a step", row: 0, step: true } ]
        }
        function test_tabOrder(data) {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            let s = openAt(data.row)
            if (data.step) {
                stepByKeyboard(s, bar(s, "nextButton"))
                s = loaded(1)
            }
            tabWalk(s)
        }

        function test_noReAnalysisOutsideTheArchive() {
            host.fromArchive = false
            const s = openAt(1)
            verify(!bar(s, "reAnalyzeButton").enabled)
        }
    }
}
