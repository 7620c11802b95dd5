import QtQuick
import QtTest
import VDXCommon
import Velan 1.0
import "../../../VDX_Sandbox/qml"

// The video player popup of the study view: stepping through the study's
// files, reopening, the type icon and saving a copy.
StudyHost {
    id: host

    property var popup: null
    property var view: null
    property int twoFiles: -1
    property int oneFile: -1

    Component {
        id: singleComponent
        SingleStudy {}
    }

    SignalSpy { id: loadedSpy; signalName: "playerInitialized" }

    TestCase {
        name: "VideoPlayerPopup"
        when: windowShown

        function initTestCase() {
            var p = fixture.addPatient("PV-1", "Vic", "Video", "")
            twoFiles = fixture.addStudy(p, "")
            verify(fixture.addFile(twoFiles, "first.mp4"))
            verify(fixture.addFile(twoFiles, "second.png"))
            oneFile = fixture.addStudy(p, "")
            verify(fixture.addFile(oneFile, "only.mp4"))
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fixture.logAs(15)
            fixture.setConfig({})
        }

        function cleanup() {
            if (popup) {
                popup.close()
                tryCompare(popup, "visible", false)
                popup.destroy()
                popup = null
            }
        }

        function openStudy(studyId) {
            ArchiveLists.studyFilter.refresh()
            var row = -1
            for (var i = 0; i < ArchiveLists.studyFilter.count; ++i)
                if (Number(ArchiveLists.studyFilter.get(i).study_id) === studyId)
                    row = i
            popup = singleComponent.createObject(host, { "studies_model": ArchiveLists.studyFilter, "study_idx": row,
                                                         "mainWindow": host, "docUtils": host.docUtils,
                                                         "currentStudy": ArchiveLists.studyFilter.get(row) })
            popup.open()
            popup.reloadStudy()
            tryCompare(popup, "opened", true)
            view = findChild(popup.contentItem, "viewEntity")
            tryVerify(function() { return view.study !== null && view.study.id === studyId })
            return fixture.findObject(view, "videoPlayerPopup")
        }

        function play(player, index) {
            player.targetIndex = index
            player.open()
            tryCompare(player, "opened", true)
        }

        function button(player, name) { return findChild(player.contentItem, name) }

        function test_stepping() {
            var player = openStudy(twoFiles)
            play(player, 0)
            compare(button(player, "mediaPosition").text, "1 / 2")
            verify(!button(player, "previousMediaButton").enabled)
            verify(button(player, "nextMediaButton").enabled)
            compare(button(player, "mediaTypeIcon").imageSource, "qrc:/VDX_Common/images/sourceVideo.png")
            compare(String(player.source), String(view.study.fileUrl(view.study.files[0].computePath())))
            mouseClick(button(player, "nextMediaButton"))
            compare(button(player, "mediaPosition").text, "2 / 2")
            verify(!button(player, "nextMediaButton").enabled)
            compare(button(player, "mediaTypeIcon").imageSource, "qrc:/VDX_Common/images/sourceImage.png")
            compare(findChild(view, "mediaLV").currentIndex, 1)
            mouseClick(button(player, "closeMediaButton"))
            tryCompare(player, "visible", false)
            compare(player.targetIndex, -1)
            tryVerify(function() { return !player.player.isPlaying })
        }

        function test_oneFileAndReopening() {
            var player = openStudy(oneFile)
            loadedSpy.target = player.player
            loadedSpy.clear()
            play(player, 0)
            compare(button(player, "mediaPosition").text, "1 / 1")
            verify(!button(player, "previousMediaButton").enabled)
            verify(!button(player, "nextMediaButton").enabled)
            var loads = loadedSpy.count
            player.close()
            tryCompare(player, "visible", false)
            // The same file again: it is loaded anew.
            play(player, 0)
            tryVerify(function() { return loadedSpy.count > loads })
        }

        function test_saveCopy_data() {
            return [
                { tag: "success, confirmed", confirm: true, exists: false, shown: true, icon: 1 },
                { tag: "success, not confirmed", confirm: false, exists: false, shown: false },
                { tag: "target exists", confirm: false, exists: true, shown: true, icon: 3 },
            ]
        }
        function test_saveCopy(data) {
            fixture.setConfig({ "SUCCESSFUL_EXPORT_DIALOG": data.confirm })
            var player = openStudy(oneFile)
            play(player, 0)
            player.askSaveAs()
            var dialog = fixture.findObject(player, "mediaExportDialog")
            compare(dialog.nameFilters, ["(*.mp4)"])
            compare(dialog.srcFileName, String(player.source))
            var target = fixture.freshDir("copy-" + data.tag.replace(/[ ,]/g, "")) + "/copy.mp4"
            if (data.exists)
                verify(fixture.writeFile(target, "kept"))
            compare(player.saveCopyTo("file://" + target), !data.exists)
            var done = fixture.findObject(player, "fileExportCompleted")
            compare(done.visible || done.opened, data.shown)
            if (data.shown) {
                compare(done.icon, data.icon)
                done.close()
            }
            if (data.exists)
                compare(fixture.readFile(target), "kept")
            else
                verify(fixture.fileExists(target))
        }
    }
}
