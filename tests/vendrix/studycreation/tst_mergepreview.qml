import QtQuick
import QtTest
import VDXCommon
import Velan 1.0
import "../../../VDX_Sandbox/qml"
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// The merge dialog's preview of a row in a real window (the player draws
// with OpenGL): a video as it is, a DICOM file converted first, missing
// files told in words; closing stops the playing preview; every DICOM
// preview shows its own row. With VDX_SHOTS_DIR set it saves pictures.
StudyHost {
    id: host

    property var popup: null

    Component {
        id: popupComponent
        StudyCreationPopup { mainWindow: host }
    }

    TestCase {
        name: "MergePreview"
        when: windowShown

        function initTestCase() {
            scriptedPlugin.analysisFile = Qt.resolvedUrl("StandInAnalysis.qml")
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            scriptedPlugin.mode = "succeed"
        }

        function cleanup() {
            if (popup) {
                popup.close()
                tryCompare(popup, "visible", false)
                popup = null
            }
        }

        function shot(name) {
            var dir = fixture.shotsDir()
            if (dir === "")
                return
            Settle.picture(this, host) // the popup's transition and a few frames
            grabImage(host).save(dir + "/merge_" + name + ".png")
            wait(fixture.holdMs())
        }

        function openSource() {
            popup = popupComponent.createObject(host, { "plugin": scriptedPlugin })
            verify(popup)
            popup.open()
            tryCompare(popup, "opened", true)
            mouseClick(findChild(popup.contentItem, "sourceRow"))
            var stack = findChild(popup.contentItem, "stack")
            tryVerify(function() { return stack.currentItem && stack.currentItem.objectName === "sourceSelector" && !stack.busy })
            return stack.currentItem
        }

        // The merge dialog open on the source page with these files taken.
        function openMerge(urls) {
            var page = openSource()
            var dialog = findChild(page, "mergeDialog")
            dialog.open()
            tryCompare(dialog, "opened", true)
            page.multipleFiles = true
            urls.forEach(function(u) { verify(dialog.addAccepted(u), u) })
            var list = findChild(dialog.contentItem, "mergeList")
            tryCompare(list, "count", urls.length)
            tryVerify(function() { var r = list.itemAtIndex(urls.length - 1); return r !== null && r.width > 0 })
            return { page: page, dialog: dialog, list: list,
                     window: findChild(page, "videoPlayerWindow"), player: findChild(page, "previewPlayer") }
        }

        function clickRow(merge, index) {
            var row = merge.list.itemAtIndex(index)
            mouseClick(row, row.width / 2, row.height / 2)
        }

        function test_o_merge_preview_data() {
            return [
                { tag: "video by click", kind: "video", name: "preview.mp4", frames: 20, shown: "itself", problem: "" },
                { tag: "video by Return", kind: "video", name: "preview.mp4", frames: 20, shown: "itself", problem: "", key: Qt.Key_Return },
                { tag: "multi-frame DICOM", kind: "dicom", name: "preview/clip.dcm", frames: 12, shown: "dcmVideo.mp4", problem: "", shot: "preview_dicom" },
                { tag: "single-frame DICOM", kind: "dicom", name: "preview/still.dcm", frames: 1, shown: "dcmImage.png", problem: "" },
                { tag: "DICOM without extension", kind: "dicom", name: "preview/my.dir/scan", frames: 12, shown: "dcmVideo.mp4", problem: "" },
                { tag: "missing video", kind: "missing", name: "gone.mp4", shown: "itself", problem: "The file cannot be read", shot: "preview_missing_video" },
                { tag: "missing DICOM", kind: "missing", name: "gone.dcm", shown: "", problem: "The DICOM file cannot be read or holds no picture", shot: "preview_missing_dicom" }
            ]
        }
        function test_o_merge_preview(data) {
            var url = data.kind === "video" ? fixture.video(data.name, data.frames)
                    : data.kind === "dicom" ? fixture.dicom(data.name, data.frames, "PV-1", "Preview^Pat", "", "F")
                    : "file://" + fixture.mediaDir() + "/nowhere/" + data.name
            verify(url !== "")
            if (data.key)
                KeyboardNavigation.enableKeyboardNavigation = true
            var merge = openMerge([url])
            if (data.key) {
                merge.list.itemAtIndex(0).children[0].forceActiveFocus()
                keyClick(data.key)
            } else {
                clickRow(merge, 0)
            }
            tryCompare(merge.window, "opened", true)
            var source = String(merge.player.source)
            if (data.shown === "itself")
                compare(source, url)
            else if (data.shown === "")
                compare(source, "")
            else
                verify(source.indexOf("file:///") === 0 && source.endsWith("/" + data.shown), source)
            var own = findChild(merge.window.contentItem, "previewProblemText")
            var players = findChild(merge.player, "loadProblemText")
            if (data.problem === "") {
                tryCompare(merge.player, "videoResolution", Qt.size(64, 48))
                compare(merge.player.loadProblem, "")
                compare(own.visible, false)
                compare(merge.player.visible, true)
            } else if (data.shown === "") {
                // Nothing to play: the reason stands where the picture would.
                compare(own.visible, true)
                compare(own.text, data.problem)
                compare(merge.player.visible, false)
            } else {
                tryCompare(merge.player, "loadProblem", data.problem)
                compare(players.visible, true)
                compare(own.visible, false)
            }
            if (data.shot) {
                // The clip's first frame is nearly black: a later one shows.
                if (data.problem === "" && data.frames > 1) {
                    merge.player.playPlayer()
                    tryCompare(merge.player, "isPlaying", true)
                    tryVerify(function() { return merge.player.realPosition >= 0.2 || !merge.player.isPlaying })
                    merge.player.pausePlayer()
                }
                shot(data.shot)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(merge.window, "visible", false)
            compare(merge.dialog.visible, true)
            // The keys are back on the dialog, which Escape does not close,
            // nor the popup beneath it.
            keyClick(Qt.Key_Escape)
            compare(merge.dialog.opened, true)
            compare(popup.opened, true)
        }

        // Every DICOM preview is written to one file: the second must not
        // show the first. Closing stops the playing preview at its start, and
        // clicks during a conversion start nothing.
        function test_o_merge_preview_stops_and_follows_the_row() {
            var longClip = fixture.dicom("follow/long.dcm", 100, "PV-2", "Follow^Pat", "", "F")
            var shortClip = fixture.dicom("follow/short.dcm", 12, "PV-2", "Follow^Pat", "", "F")
            var merge = openMerge([longClip, shortClip])
            var during = null
            var probe = Qt.createQmlObject("import QtQuick; Timer { interval: 0 }", host)
            probe.triggered.connect(function() {
                during = { converting: merge.dialog.converting,
                           processing: merge.list.itemAtIndex(0).children[0].isProcessingFile }
                merge.dialog.filePreview(merge.list.itemAtIndex(1).children[0], shortClip)
                merge.dialog.cancel()
            })
            merge.dialog.convertingChanged.connect(function() {
                if (merge.dialog.converting && during === null)
                    probe.start()
            })
            clickRow(merge, 0)
            verify(during !== null, "no events ran during the conversion")
            compare(during.converting, true)
            compare(during.processing, true)
            compare(merge.dialog.converting, false)
            compare(merge.list.itemAtIndex(0).children[0].isProcessingFile, false)
            compare(merge.list.count, 2)
            tryCompare(merge.window, "opened", true)
            tryVerify(function() { return Math.abs(merge.player.durationSeconds - 4) < 0.05 }, 5000,
                      "duration " + merge.player.durationSeconds)
            merge.player.playPlayer()
            tryCompare(merge.player, "isPlaying", true)
            tryVerify(function() { return merge.player.realPosition > 0 })
            keyClick(Qt.Key_Escape)
            tryCompare(merge.window, "visible", false)
            tryCompare(merge.player, "isPlaying", false)
            tryCompare(merge.player, "realPosition", 0)
            // The same preview file, now of the short clip.
            clickRow(merge, 1)
            tryCompare(merge.window, "opened", true)
            tryVerify(function() { return Math.abs(merge.player.durationSeconds - 0.48) < 0.05 }, 5000,
                      "duration " + merge.player.durationSeconds)
            compare(merge.player.isPlaying, false)
            merge.window.close()
            tryCompare(merge.window, "visible", false)
            probe.destroy()
        }
    }
}
