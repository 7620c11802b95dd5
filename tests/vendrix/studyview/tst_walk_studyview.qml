import QtQuick
import QtTest
import VDXCommon
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The stored study in the real main window, as the archive opens it: the
// single-study popup with its study view, the notes and protocols popups, the
// video player, a document's review popup hosting a review screen, and the
// review documents panel of an analysis screen. Pictures of each step go to
// VDX_SHOTS_DIR when it is set.
TestCase {
    id: walk
    name: "StudyViewWalk"
    when: windowShown

    property var win: null
    property int studyId: -1

    function initTestCase() {
        var patient = fixture.addPatient("W-32", "Wanda", "Walker", "1958-03-14")
        studyId = fixture.addStudy(patient, "Follow-up after carotid surgery.\nPatient reports no symptoms.")
        verify(fixture.addFile(studyId, "clip.mp4"))
        verify(fixture.addFile(studyId, "still.png"))
        var docs = [fixture.addDocument(studyId, "Alpha"), fixture.addDocument(studyId, "Beta"),
                    fixture.addDocument(studyId, "Alpha")]
        var custom = fixture.addTag("baseline")
        verify(fixture.tagDocument(docs[0], -1))
        verify(fixture.tagDocument(docs[0], custom))
        verify(fixture.tagDocument(docs[1], -4))
        var protocol = fixture.exec("INSERT INTO protocols (id_vdx, name, description, creation_date, modification_date) "
                                    + "VALUES ('PRW', 'Carotid screening', '', '2024-01-01', '2024-01-01')")
        verify(protocol)
        verify(fixture.exec("INSERT INTO studies_protocols (protocol_id, study_id) SELECT id, " + studyId
                            + " FROM protocols WHERE id_vdx = 'PRW'"))
        fixture.addStudy(patient, "")
    }

    function init() {
        // Only the program's window draws: two windows drawing at once, each
        // on its own render thread, now and then crash Mesa's software
        // renderer they share (see ShellCase.qml).
        if (walk.Window.window)
            walk.Window.window.visible = false
        var component = Qt.createComponent(screensDir + "/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        tryVerify(function() { return win.reviewComponent !== null })
    }

    function cleanup() {
        if (win) {
            Settle.gone(this, win)
            win = null
        }
    }

    function shot(name) {
        var dir = fixture.shotsDir()
        if (dir === "")
            return
        Settle.picture(walk, win.contentItem)
        grabImage(win.contentItem).save(dir + "/studyview_" + name + ".png")
    }

    function screen() {
        var loader = findChild(win.contentItem, "mainLoader")
        loader.source = Qt.resolvedUrl("StandInScreen.qml")
        tryVerify(function() { return loader.item !== null && loader.item.objectName === "standInScreen" })
        return loader.item
    }

    function openSingleStudy() {
        ArchiveLists.studyFilter.refresh()
        var row = -1
        for (var i = 0; i < ArchiveLists.studyFilter.count; ++i)
            if (Number(ArchiveLists.studyFilter.get(i).study_id) === studyId)
                row = i
        verify(row >= 0)
        var popup = screen().openStudy(ArchiveLists.studyFilter, row)
        verify(popup)
        tryCompare(popup, "opened", true)
        return popup
    }

    function test_studyViewAndPopups() {
        var popup = openSingleStudy()
        var view = findChild(popup.contentItem, "viewEntity")
        tryVerify(function() { return view.study !== null })
        compare(popup.width, win.width - 120)
        shot("1_study_view")

        findChild(view, "notesArea").forceActiveFocus()
        view.openNotes()
        var notes = fixture.findObject(view, "studyNotesPopup")
        tryCompare(notes, "opened", true)
        shot("2_notes_popup")
        notes.close()
        tryCompare(notes, "visible", false)

        var protocols = fixture.findObject(view, "protocolPopup")
        protocols.open()
        tryCompare(protocols, "opened", true)
        shot("3_protocols_popup")
        protocols.close()
        tryCompare(protocols, "visible", false)

        view.openMedia(0)
        var player = fixture.findObject(view, "videoPlayerPopup")
        tryCompare(player, "opened", true)
        shot("4_video_player")
        player.close()
        tryCompare(player, "visible", false)

        // A document picked in the study's table shows its preview.
        var table = findChild(view, "tableDocsSingleStudy")
        table.selectRow(0)
        shot("5_document_picked")
        var buttons = findChild(view, "documentsTableButtons")
        buttons.openCurrentDocumentReview()
        tryVerify(function() { return buttons.reviewPopup !== null && buttons.reviewPopup.opened })
        var review = buttons.reviewPopup
        compare(review.width, win.width - 240)
        shot("6_review_popup")
        review.screen.askDelete()
        shot("7_review_delete_question")
        fixture.findObject(review, "confirmDocumentDeletionFromReview").close()
        review.close()
        tryVerify(function() { return buttons.reviewPopup === null })
        popup.close()
        tryCompare(popup, "visible", false)
        popup.destroy()
    }

    function test_reviewDocumentsPanel() {
        var study = Qt.createQmlObject("import QtQuick; import Velan 1.0; StudyEntity {}", win.contentItem)
        verify(study.loadWithFactory(testPlugin, studyId))
        testPlugin.currentStudy = study
        var screen = walk.screen()
        screen.panel.plugin_ = testPlugin
        screen.panel.listSavedDocuments()
        screen.panel.open()
        tryCompare(screen.panel, "opened", true)
        shot("8_review_documents_panel")
        screen.panel.closeAndReviewFunction2(1)
        tryVerify(function() { return screen.panel.reviewPopup !== null && screen.panel.reviewPopup.opened })
        shot("9_panel_review_popup")
        screen.panel.reviewPopup.close()
        tryVerify(function() { return screen.panel.reviewPopup === null })
        screen.panel.close()
    }
}
