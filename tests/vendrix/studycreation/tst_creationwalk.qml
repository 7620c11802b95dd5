import QtQuick
import QtTest
import VDXCommon
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The operator's road in the real main window: from the dashboard's plug-in
// tile the creation popup opens, a patient, an institute and a protocol are
// chosen on their pages, a video file, a picture or a multi-frame DICOM file
// is taken as the source, the plug-in creates the study, its analysis screen
// opens and the study is in the archive's study list with its file. Pictures
// of each step go to VDX_SHOTS_DIR when it is set.
TestCase {
    id: walk
    name: "StudyCreationWalk"
    when: windowShown

    property var win: null
    property int patient: -1
    property int institute: -1
    property int protocol: -1

    function initTestCase() {
        patient = fixture.addPatient("W-1", "Walter", "Walker", "M", "1955-09-30")
        institute = fixture.addInstitute("Walk Hospital")
        protocol = fixture.addProtocol("Screening")
        verify(patient > 0 && institute > 0 && protocol > 0)
        scriptedPlugin.analysisFile = Qt.resolvedUrl("StandInAnalysis.qml")
        scriptedPlugin.mode = "real"
    }

    function init() {
        var component = Qt.createComponent(screensDir + "/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        tryVerify(function() { return loader() && loader().item !== null })
        // Keys go to the window with the focus; the window asks for it itself,
        // so this holds under X without a window manager too.
        tryVerify(function() { return win.active }, 5000, "the main window did not get the focus")
    }

    function cleanup() {
        if (win) {
            Settle.gone(this, win)
            win = null
        }
    }

    function loader() { return findChild(win.contentItem, "mainLoader") }
    function screenName() { var l = loader(); return l && l.item ? l.item.objectName : "" }
    function named(parent, name) {
        var found = findChild(parent, name)
        verify(found !== null, "no item named " + name)
        return found
    }

    function shot(name) {
        var dir = fixture.shotsDir()
        if (dir === "")
            return
        Settle.picture(walk, win.contentItem) // the popup's and the pages' transitions
        grabImage(win.contentItem).save(dir + "/walk_" + name + ".png")
        wait(fixture.holdMs())
    }

    // The popup a tile opens is the dashboard's own object, not one of its
    // visual children.
    function openFromTile() {
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        var dash = loader().item
        var tile = named(dash, "tile0")
        tryVerify(function() { return named(tile, "icon").status === Image.Ready })
        compare(fixture.findObject(dash, "studyCreationPopup"), null)
        mouseClick(tile)
        var popup = null
        tryVerify(function() { popup = fixture.findObject(dash, "studyCreationPopup"); return popup !== null && popup.opened })
        compare(popup.plugin, scriptedPlugin)
        compare(popup.newStudy, true)
        return popup
    }

    function page(popup, name) {
        var stack = named(popup.contentItem, "stack")
        tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === name && !stack.busy })
        return stack.currentItem
    }

    function backToSummary(popup) {
        tryCompare(popup, "isSummaryCurrentComp", true)
        tryCompare(named(popup.contentItem, "stack"), "busy", false)
    }

    // With `shotName`, pictures of the page and of its editor for a new record.
    function chooseRecord(popup, rowName, pageName, recordId, shotName) {
        mouseClick(named(popup.contentItem, rowName))
        var shown = page(popup, pageName)
        var table = shown.recordTable
        verify(table)
        tryVerify(function() { return table.model.rowCount() > 0 })
        if (shotName) {
            shot(shotName)
            mouseClick(named(shown, shown.kind + "AddButton"))
            tryCompare(shown.mm, "opened", true)
            shot(shotName + "_add")
            shown.mm.close()
            tryCompare(shown.mm, "visible", false)
        }
        var row = 0
        while (row < table.model.rowCount() && Number(table.model.get(row).id) !== recordId)
            ++row
        verify(row < table.model.rowCount(), "record " + recordId + " not listed")
        table.table.positionViewAtRow(row, TableView.Contain)
        table.table.forceLayout()
        mouseDoubleClickSequence(table.table.itemAtCell(Qt.point(0, row)))
        backToSummary(popup)
    }

    function tickProtocol(popup) {
        mouseClick(named(popup.contentItem, "protocolRow"))
        var manager = page(popup, "protocolsView").pManager
        var remaining = named(manager, "remainingList")
        tryVerify(function() { return remaining.count > 0 })
        var row = 0
        while (row < remaining.count && remaining.model[row].name !== "Screening")
            ++row
        verify(row < remaining.count)
        mouseClick(remaining.itemAtIndex(row))
        tryCompare(named(manager, "chosenList"), "count", 1)
        shot("protocols_page")
        mouseClick(named(page(popup, "protocolsView"), "backButton"))
        backToSummary(popup)
        compare(popup.protocolsList.length, 1)
        var flags = named(popup.contentItem, "protocolFlags")
        tryCompare(flags, "count", 1)
        compare(flags.itemAtIndex(0).text, "Screening")
    }

    function archivedStudy(id) {
        ArchiveLists.studyFilter.conditions = []
        ArchiveLists.studyFilter.refresh()
        for (var i = 0; i < ArchiveLists.studyFilter.count; ++i) {
            var row = ArchiveLists.studyFilter.get(i)
            if (Number(row.study_id) === id)
                return row
        }
        return null
    }

    function test_walk_data() {
        return [
            { tag: "video file", file: "walk.mp4", type: "Video file", origin: "VIDEOFILE", ext: "mp4" },
            { tag: "picture", file: "walk.png", type: "Image file", origin: "IMAGEFILE", ext: "png" },
            { tag: "DICOM clip", file: "walk.dcm", type: "DICOM file", origin: "VIDEOFILE", ext: "mp4" }
        ]
    }

    function test_walk(data) {
        var popup = openFromTile()
        var stem = data.file.split(".")[1] + "_"
        shot(stem + "1_new_study")
        compare(popup.readyToGo, false)

        var pictures = stem === "mp4_"
        chooseRecord(popup, "patientRow", "patientView", patient, pictures ? "patient_page" : "")
        chooseRecord(popup, "instituteRow", "instituteView", institute, pictures ? "institute_page" : "")
        tickProtocol(popup)
        compare(named(popup.contentItem, "patientName").text, "Walter Walker")
        compare(named(popup.contentItem, "instituteName").text, "Walk Hospital")

        mouseClick(named(popup.contentItem, "sourceRow"))
        var source = page(popup, "sourceSelector")
        shot(stem + "2_source_page")
        var url = data.file === "walk.mp4" ? fixture.video(data.file, 25)
                : (data.file === "walk.png" ? fixture.picture(data.file) : fixture.dicom(data.file, 12, "", "", "", ""))
        verify(url !== "")
        // What the file dialog hands over once the operator picked the file.
        source.genericFileDialog.file = url
        source.genericFileDialog.accepted()
        backToSummary(popup)
        compare(popup.sourceType, data.type)
        compare(named(popup.contentItem, "sourceSingle").text, fixture.localPath(url))
        tryCompare(popup, "readyToGo", true)
        shot(stem + "3_summary_ready")

        var before = Number(fixture.scalar("SELECT COUNT(*) FROM studies"))
        mouseClick(named(popup.contentItem, "goButton"))
        tryVerify(function() { return screenName() === "standInAnalysis" }, 20000)
        var screen = loader().item
        compare(screen.sourceOrigin, data.origin)
        compare(screen.sourceType, data.type)
        shot(stem + "4_analysis_screen")

        // One new study, in the archive's list, with its patient, institute,
        // protocol and one stored file.
        compare(Number(fixture.scalar("SELECT COUNT(*) FROM studies")), before + 1)
        var study = scriptedPlugin.currentStudy
        verify(study.id > 0)
        var listed = archivedStudy(study.id)
        verify(listed !== null, "study " + study.id + " not in the archive's list")
        compare(listed.patient_fullname, "Walker, Walter")
        compare(listed.institute_name, "Walk Hospital")
        compare(listed.protocol_name, "Screening")
        compare(listed.creator_fullname, "Ter, Tess")
        compare(Number(fixture.scalar("SELECT COUNT(*) FROM files WHERE study_id = " + study.id)), 1)
        compare(Number(fixture.scalar("SELECT protocol_id FROM studies_protocols WHERE study_id = " + study.id)), protocol)
        compare(scriptedPlugin.currentStudyFile.ext, data.ext)
        verify(fixture.fileExists(fixture.localPath(scriptedPlugin.currentStudyFile.fileUrl())))
    }

    // The summary's help; a DICOM file of another patient asks which patient
    // the study is for; the merge dialog lists the files in their order and
    // previews one of them.
    function test_walk_patient_choice_and_merge() {
        var popup = openFromTile()
        mouseClick(named(popup.contentItem, "infoSummary"))
        var info = fixture.findObject(popup, "infoSummaryMessage")
        tryCompare(info, "opened", true)
        shot("summary_info")
        info.close()
        tryCompare(info, "visible", false)
        chooseRecord(popup, "patientRow", "patientView", patient)
        mouseClick(named(popup.contentItem, "sourceRow"))
        var source = page(popup, "sourceSelector")
        source.genericFileDialog.file = fixture.dicom("other.dcm", 3, "O-9", "Other^Olga", "19800115", "F")
        source.genericFileDialog.accepted()
        backToSummary(popup)
        var choice = fixture.findObject(popup, "patientSelectionDialog")
        tryCompare(choice, "opened", true)
        shot("patient_choice")
        mouseClick(named(choice.contentItem, "firstButton"))
        tryCompare(choice, "visible", false)
        compare(popup.study.patient_id, patient)

        mouseClick(named(popup.contentItem, "sourceRow"))
        source = page(popup, "sourceSelector")
        var merge = fixture.findObject(source, "mergeDialog")
        mouseClick(named(source, "mergeTile").box)
        tryCompare(merge, "opened", true)
        source.multipleFiles = true
        var names = ["first.mp4", "second.mp4", "third.mp4"]
        names.forEach(function(n) { verify(merge.addAccepted(fixture.video(n))) })
        var list = named(merge.contentItem, "mergeList")
        tryCompare(list, "count", 3)
        shot("merge_dialog")
        // A click on a row previews its file over the page.
        tryVerify(function() { var r = list.itemAtIndex(0); return r !== null && r.width > 0 })
        mouseClick(list.itemAtIndex(0))
        var preview = fixture.findObject(source, "videoPlayerWindow")
        tryCompare(preview, "opened", true)
        compare(String(preview.source), String(source.fileNames[0]))
        shot("merge_preview")
        // Escape closes the preview and gives the keys back to the dialog,
        // where a second Escape does nothing: the popup beneath keeps the
        // files taken.
        keyClick(Qt.Key_Escape)
        tryCompare(preview, "visible", false)
        compare(merge.visible, true)
        keyClick(Qt.Key_Escape)
        compare(merge.opened, true)
        compare(popup.opened, true)
        compare(list.count, 3)
        // A press outside the preview, on the dialog's free space, closes it
        // and leaves the dialog as it was.
        mouseClick(list.itemAtIndex(1))
        tryCompare(preview, "opened", true)
        compare(String(preview.source), String(source.fileNames[1]))
        mouseClick(merge.contentItem, merge.width - 10, merge.height / 2)
        tryCompare(preview, "visible", false)
        compare(merge.visible, true)
        compare(list.count, 3)
        mouseClick(named(merge.contentItem, "mergeOk"))
        backToSummary(popup)
        compare(popup.sourceType, "Video files")
        compare(popup.sourceFilenames.length, 3)
        shot("summary_three_files")
        popup.close()
    }
}
