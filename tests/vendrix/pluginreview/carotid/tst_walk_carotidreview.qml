import QtQuick
import QtTest
import VDXCommon
import VDX_Tamsel
import ".."
import "../../../VDX_Tamsel/walk/reviewdocuments.js" as Docs
import "../../../VDX_Common/qmlsupport/settle.js" as Settle

// The carotid review screens (IMT, plaque, stiffness-and-IMT) inside the
// program's review popup over a study of the real plug-in: opening, stepping,
// saving, leaving with and without a question, deletion and the re-analysis
// hand-over, each through the popup's own confirmations.
PopupHost {
    id: host

    property var made: null
    property var studyFile: null
    property var ids: []
    readonly property var types: ["IMT", "Plaque", "StiffnessAndIMT"]

    SignalSpy { id: createdSpy; target: CAR; signalName: "studyCreateComplete" }
    SignalSpy { id: popupDeleted; signalName: "docDeleted" }
    SignalSpy { id: screenDeleted; signalName: "docDeleted" }

    PopupCase {
        name: "CarotidReviewPopup"
        studyPlugin: CAR

        function initTestCase() {
            const clip = carFixture.clip("review.mp4", 110)
            verify(clip !== "", "clip written")
            host.made = carFixture.newStudy()
            verify(CAR.createStudy(host.made, [clip], true, false))
            createdSpy.wait(60000)
            compare(createdSpy.signalArguments[0][0], true)
            host.studyFile = CAR.currentStudyFile
            host.ids = [store(Docs.imt(CAR, {})), store(Docs.plaque(CAR, carFixture, 33.33, 12)),
                        store(Docs.stiffness(CAR, 50, [true, true, true, false], 2.0, {}))]
            studyId = host.made.id
        }

        function store(doc) {
            host.made.addDocument(doc)
            doc.addFile(host.studyFile)
            verify(host.made.save())
            verify(doc.save(), "document stored")
            return doc.id
        }

        function storedNotes(row) {
            return carFixture.document(host.types[row], host.ids[row]).notes
        }

        function test_stepThroughTheStudy() {
            let s = openAt(0)
            const popup = host.popup
            compare(s.currentDocument.getDocumentType(), "IMT")
            compare(CAR.currentReviewDocId, host.ids[0])
            compare(CAR.currentStudy, host.study)
            // The screen fills the popup inside its rounded border.
            compare(s.width, popup.width - 2 * GlobalStyle.popupRadius)
            compare(s.height, popup.height - 2 * GlobalStyle.popupRadius)
            compare(findChild(s, "positionText").text, "1 / 3")
            verify(!s.previousButton.enabled && s.nextButton.enabled)
            verify(host.shot("popup_car_imt"))
            const names = ["popup_car_imt", "popup_car_plaque", "popup_car_stiffness"]
            for (let row = 1; row < 3; ++row) {
                const before = s
                mouseClick(s.nextButton)
                s = loaded(row)
                verify(s !== before, "a new screen for the new document")
                compare(popup.currentDocumentIdx, row)
                compare(CAR.currentReviewDocId, host.ids[row])
                compare(findChild(s, "positionText").text, (row + 1) + " / 3")
                Settle.picture(this, host)
                verify(host.shot(names[row]))
            }
            verify(host.popup === popup, "stepping keeps the popup")
            verify(!s.nextButton.enabled && s.previousButton.enabled)
            mouseClick(s.previousButton)
            s = loaded(1)
            compare(s.currentDocument.getDocumentType(), "Plaque")
            // Closing an unchanged review asks nothing.
            mouseClick(s.closeButton)
            tryVerify(function() { return host.popup === null })
            compare(CAR.currentReviewDocId, -1)
            compare(host.single.reloads, 1)
        }

        function test_closeWithChanges_data() {
            return [
                { tag: "IMT, discard", row: 0, button: "discardButton", closes: true, stored: false },
                { tag: "plaque, save", row: 1, button: "saveButton", closes: true, stored: true },
                { tag: "stiffness, no", row: 2, button: "cancelButton", closes: false, stored: false },
                { tag: "stiffness, save", row: 2, button: "saveButton", closes: true, stored: true },
            ]
        }
        function test_closeWithChanges(data) {
            const before = storedNotes(data.row)
            const text = "walk " + data.tag.replace(/[^a-z]/g, "")
            const s = openAt(data.row)
            typeNotes(s, s.notesButton, text)
            verify(s.saveButton.enabled)
            mouseClick(s.closeButton)
            answer(dialog(s, "unsavedChangesDialog"), data.button)
            if (data.closes) {
                closed()
                compare(host.single.reloads, 1)
            } else {
                Settle.picture(this, host) // nothing more comes of the answer
                verify(host.popup && host.popup.opened, "the review stays")
                verify(s.modifiedDocument)
            }
            compare(storedNotes(data.row), data.stored ? text : before)
            // The study's object holds what is stored once the review is left.
            if (data.closes)
                compare(host.study.documents[data.row].notes, data.stored ? text : before)
        }

        function test_saveKeepsTheReview() {
            const s = openAt(0)
            typeNotes(s, s.notesButton, "saved in place")
            mouseClick(s.saveButton)
            tryVerify(function() { return !s.modifiedDocument })
            verify(host.popup && host.popup.opened)
            verify(!s.saveButton.enabled)
            compare(storedNotes(0), "saved in place")
        }

        function test_deletion() {
            const victim = store(Docs.imt(CAR, {}))
            verify(host.loadStudy(CAR, studyId))
            const row = host.study.documents.length - 1
            compare(host.study.documents[row].id, victim)
            const s = openAt(row)
            popupDeleted.target = host.popup
            popupDeleted.clear()
            screenDeleted.target = s
            screenDeleted.clear()
            // No keeps it; asked again, Yes deletes it and leaves the review.
            mouseClick(s.deleteButton)
            answer(dialog(host.popup, "confirmDocumentDeletionFromReview"), "cancelButton")
            verify(host.popup.opened)
            mouseClick(s.deleteButton)
            answer(dialog(host.popup, "confirmDocumentDeletionFromReview"), "okButton")
            tryVerify(function() { return host.popup === null })
            compare(popupDeleted.count, 1)
            compare(popupDeleted.signalArguments[0][0], victim)
            compare(screenDeleted.count, 1)
            compare(Number(popupTools.scalar("SELECT COUNT(*) FROM documents WHERE id = " + victim)), 0)
            compare(host.study.documents.length, 3)
            compare(host.single.reloads, 1)
        }

        function test_reAnalysis_data() {
            return [
                { tag: "IMT picture", row: 0, video: false, time: -1, origin: "IMAGEFILE" },
                { tag: "stiffness clip", row: 2, video: true, time: 4.0, origin: "VIDEOFILE" },
            ]
        }
        function test_reAnalysis(data) {
            const s = openAt(data.row)
            const doc = s.currentDocument
            verify(s.reAnalyzeButton.enabled)
            mouseClick(s.reAnalyzeButton)
            const confirm = dialog(host.popup, "confirmDocumentReAnalize")
            compare(confirm.plugin, CAR)
            compare(confirm.videoFile, data.video)
            fuzzyCompare(confirm.time, data.time, 1e-9)
            answer(confirm, "okButton")
            tryVerify(function() { return host.popup === null })
            const analysis = mainLoader.item
            verify(analysis, "analysis screen loaded")
            compare(analysis.objectName, "carotidAnalysis")
            verify(analysis.reAnalizeMode)
            compare(analysis.docToReAnalizeID, host.ids[data.row])
            compare(analysis.docToReAnalize, doc)
            fuzzyCompare(analysis.reAnalizeTime, data.time, 1e-9)
            compare(analysis.sourceOrigin, data.origin)
            compare(CAR.currentStudyFile, doc.getFile())
            compare(host.single.closes, 1)
        }

        // Tab walks every group the screen offers, in its order and round
        // again; Backtab walks back. Stepping from the IMT review shows the
        // plaque review's groups the same way.
        function test_tabOrder_data() {
            return [
                { tag: "IMT", row: 0 },
                { tag: "plaque", row: 1 },
                { tag: "stiffness", row: 2 },
                { tag: "plaque after a step", row: 0, step: true },
            ]
        }
        function test_tabOrder(data) {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            let s = openAt(data.row)
            if (data.step) {
                stepByKeyboard(s, s.nextButton)
                s = loaded(1)
            }
            if (s.plaqueItems !== undefined)
                tryVerify(function() { return s.plaqueItems.length === 2 }, 5000, "plaque items")
            tabWalk(s)
        }

        // Each plaque takes the keyboard in turn and is selected while it holds it.
        function test_plaquesByTab() {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            const s = openAt(1)
            tryVerify(function() { return s.plaqueItems.length === 2 }, 5000, "plaque items")
            tryVerify(function() { return focusManager.groups === s.focusGroups })
            s.closeButton.forceActiveFocus()
            focusManager.currentIndex = s.focusGroups.indexOf(s.closeButton)
            compare(s.plaqueNumber, "")
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return s.plaqueItems[0].activeFocus }, 1000, "first plaque")
            compare(s.plaqueNumber, "0")
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return s.plaqueItems[1].activeFocus }, 1000, "second plaque")
            compare(s.plaqueNumber, "1")
            keyClick(Qt.Key_Backtab)
            tryVerify(function() { return s.plaqueItems[0].activeFocus })
            compare(s.plaqueNumber, "0")
            keyClick(Qt.Key_Backtab)
            tryVerify(function() { return s.closeButton.activeFocus })
            compare(s.plaqueNumber, "")
        }

        function test_noReAnalysisOutsideTheArchive() {
            host.fromArchive = false
            const s = openAt(2)
            verify(!s.reAnalyzeButton.enabled)
        }
    }
}
