import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The file and grabber player over the stand-in native player: loading, the
// playable range, transport buttons, keys, mouse clicks, image sources,
// recording and the messages for sources that cannot show.
TestHost {
    id: host

    QtObject { id: device; objectName: "pattern device" }

    MediaPanel {
        id: mediaPanel
        width: 640
        height: 515

        PlayerMdk {
            id: player
            mediaPanel: mediaPanel
            anchors.fill: parent
            zoomable: true
        }
    }
    // A player made for one test, with nothing of the others set on it.
    Component { id: freshPlayer; PlayerMdk {} }
    Component { id: measuringLayer; AnalysisWorkArea {} }

    SignalSpy { id: initSpy; target: player; signalName: "playerInitialized" }
    SignalSpy { id: endSpy; target: player; signalName: "endOfVideoReached" }
    SignalSpy { id: seekSpy; target: player; signalName: "seeked" }
    SignalSpy { id: forwardSpy; target: player; signalName: "steppedForward" }
    SignalSpy { id: leftSpy; target: player; signalName: "leftClicked" }
    SignalSpy { id: rightSpy; target: player; signalName: "rightClicked" }
    SignalSpy { id: afterPauseSpy; target: player; signalName: "playedAfterPause" }

    TestCase {
        name: "PlayerMdk"
        when: windowShown

        property var kit: player.mediaController

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            player.startAt = 0
            player.maxDuration = 0
            player.initToEnd = false
            player.showRecordButton = false
            kit.mediaReadable = true
            kit.mediaDurationLate = false
            kit.mediaLastFrameMs = -1
            kit.mediaDurationMs = 10000
            kit.mediaFps = 25
            kit.mediaFrameSize = Qt.size(800, 600)
            initSpy.clear(); endSpy.clear(); seekSpy.clear(); forwardSpy.clear()
            leftSpy.clear(); rightSpy.clear(); afterPauseSpy.clear()
        }

        function load(source) {
            player.source = source
            player.restartPlayer()
            if (player.loadProblem === "")
                initSpy.wait(2000)
        }

        function loadVideo() {
            load("file:///media/clip.mp4")
            seekSpy.wait(2000)
            kit.calls = []
        }

        function test_loadedVideo() {
            loadVideo()
            verify(player.isVideoSource && !player.isImageSource && !player.isLiveSource)
            compare(player.videoResolution, Qt.size(800, 600))
            compare(player.durationSeconds, 10)
            compare(player.lastFrameTime, 9.96)
            compare(kit.stopFrameTime, 9.96)
            compare(player.actualDuration, 9.96)
            compare(player.realPosition, 0)
            verify(player.isPaused)
            compare(findChild(player, "totalTimeText").text, "00:09.960")
            compare(findChild(player, "positionText").text, "00:00.000")
            compare(mediaPanel.areaScale.xScale, 0.8)
        }

        function test_endOfRange() {
            loadVideo()
            player.seekToPlayer(9.96)
            tryCompare(endSpy, "count", 1)
            verify(player.endOfVideo)
            verify(findChild(player, "nextFrameButton").disarmed)
            verify(findChild(player, "playButton").disarmed)
            verify(kit.calls.indexOf("pause") >= 0)
        }

        function test_initToEnd_data() {
            return [
                { tag: "duration before the first frame's end", late: false, ms: 10000, end: 9.96 },
                // The stop time at `initialized` is still the one of the
                // file before: the end of this one is only known later.
                { tag: "duration after it, shorter file", late: true, ms: 6000, end: 5.96 },
                { tag: "duration after it, longer file", late: true, ms: 14000, end: 13.96 },
                // A recording made on a busy machine may lack its last
                // frames: the file lasts longer than its last picture, and
                // a seek to its end lands on that picture.
                { tag: "last frame short of the duration", late: false, ms: 10000, last: 9400, end: 9.4 },
                { tag: "last frame short, duration after it", late: true, ms: 14000, last: 12760, end: 12.76 },
            ]
        }
        function test_initToEnd(data) {
            loadVideo()
            player.initToEnd = true
            kit.mediaDurationMs = data.ms
            kit.mediaDurationLate = data.late
            kit.mediaLastFrameMs = data.last === undefined ? -1 : data.last
            endSpy.clear()
            load("file:///media/other.mp4")
            tryCompare(player, "realPosition", data.end)
            tryCompare(endSpy, "count", 1)
            verify(player.endOfVideo)
            compare(findChild(player, "positionText").text, findChild(player, "totalTimeText").text)
        }

        function test_clipWindow() {
            player.startAt = 2
            player.maxDuration = 3
            loadVideo()
            compare(kit.stopFrameTime, 5)
            compare(player.actualDuration, 3)
            compare(player.realPosition, 2)
            compare(findChild(player, "positionText").text, "00:00.000")
            player.seekToPlayer(1)
            seekSpy.wait(2000)
            compare(player.realPosition, 2, "a seek never lands before the window")
        }

        function test_noWindowWithoutLength() {
            player.startAt = 2
            player.maxDuration = 0
            loadVideo()
            verify(!player.clipEnabled)
            compare(player.actualDuration, 9.96)
            compare(kit.stopFrameTime, 9.96)
        }

        function test_speedCycle() {
            loadVideo()
            var button = findChild(player, "velocityButton")
            var texts = ["2x", "5x", "10x", "MAX", "1x", "2x"]
            for (var i = 0; i < texts.length; ++i) {
                mouseClick(button)
                compare(findChild(player, "velocityText").text, texts[i])
                if (texts[i] === "MAX")
                    compare(kit.playbackRate, 100)
            }
            compare(kit.playbackRate, 2)
        }

        function test_keys() {
            loadVideo()
            findChild(player, "videoContainer").forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(function () { return player.isPlaying })
            compare(afterPauseSpy.count, 1)
            kit.calls = []
            keyClick(Qt.Key_Right)
            compare(kit.calls, ["pause", "stepForward"], "a playing player pauses before stepping")
            forwardSpy.wait(2000)
            compare(forwardSpy.signalArguments[0][0], 0.04)
            tryVerify(function () { return player.isPaused })
            keyClick(Qt.Key_Left)
            tryCompare(player, "realPosition", 0)
            keyClick(Qt.Key_Space)
            tryVerify(function () { return player.isPlaying })
            keyClick(Qt.Key_Space)
            tryVerify(function () { return player.isPaused })
            player.stopPlayer()
            kit.calls = []
            keyClick(Qt.Key_Space)
            compare(kit.calls, [], "a stopped player stays stopped")
        }

        function test_clicks_data() {
            return [
                { tag: "control zooms in", button: Qt.LeftButton, mods: Qt.ControlModifier, zoom: 1.5, left: 0, right: 0 },
                { tag: "control+alt zooms out", button: Qt.LeftButton, mods: Qt.ControlModifier | Qt.AltModifier, zoom: 1, left: 0, right: 0, pre: 2 },
                { tag: "shift is a plain click", button: Qt.LeftButton, mods: Qt.ShiftModifier, zoom: 1, left: 1, right: 0 },
                { tag: "right", button: Qt.RightButton, mods: Qt.NoModifier, zoom: 1, left: 0, right: 1 },
                { tag: "not zoomable", button: Qt.LeftButton, mods: Qt.ControlModifier, zoom: 1, left: 0, right: 0, fixed: true },
            ]
        }
        function test_clicks(data) {
            loadVideo()
            player.zoomable = !data.fixed
            player.resetZoom()
            player.updateZoom()
            // maxZoomFactor follows the width: 640 px gives 25, so the steps are 4/3 apart
            // below the threshold; these tags only look at the direction.
            if (data.pre)
                player.zoom(data.pre - 1)
            var area = findChild(player, "videoPlayerMouseArea")
            var before = mediaPanel.areaZoom.xScale
            mouseClick(area, area.width / 2, area.height / 2, data.button, data.mods)
            if (data.zoom > 1)
                verify(mediaPanel.areaZoom.xScale > before, "zoomed in")
            else if (data.pre)
                verify(mediaPanel.areaZoom.xScale < before, "zoomed out")
            else
                compare(mediaPanel.areaZoom.xScale, before)
            compare(leftSpy.count, data.left)
            compare(rightSpy.count, data.right)
            player.zoomable = true
        }

        function test_zoomLimitByWidth_data() {
            return [
                { tag: "640", width: 640, limit: 25 },
                { tag: "800", width: 800, limit: 20 },
                { tag: "1280", width: 1280, limit: 12 },
                { tag: "1920", width: 1920, limit: 8 },
            ]
        }
        function test_zoomLimitByWidth(data) {
            mediaPanel.width = data.width
            compare(player.maxZoomFactor, data.limit)
            mediaPanel.width = 640
        }

        // The layer the player loads over its picture is given the player:
        // it keeps the frame's size however the loader is sized, and follows
        // the panel's zoom.
        function test_measuringLayer() {
            loadVideo()
            var loader = player.videoAreaLoader
            loader.sourceComponent = measuringLayer
            var layer = loader.item
            verify(layer.sourcePlayer === player)
            verify(layer.sourcePanel === mediaPanel)
            compare(layer.width, 800)
            compare(layer.height, 600)
            mediaPanel.width = 800
            compare(loader.width, player.width * 3)
            compare(layer.width, 800, "the frame's size, not the loader's")
            compare(layer.height, 600)
            mediaPanel.areaZoom.xScale = 2
            fuzzyCompare(layer.scaleFactor, 1 / (2 * mediaPanel.areaScale.xScale), 1e-9)
            mediaPanel.areaZoom.xScale = 1
            mediaPanel.width = 640
            loader.sourceComponent = undefined
        }

        function test_imageSource() {
            load("file:///media/still.png")
            verify(player.isImageSource)
            compare(initSpy.count, 1)
            verify(kit.calls.indexOf("goToStart") < 0 && kit.calls.indexOf("goToEnd") < 0)
            var parts = ["stopButton", "playButton", "velocityButton", "prevFrameButton",
                         "nextFrameButton", "positionText", "timeline", "totalTimeText", "offlineSettingsButton"]
            for (var i = 0; i < parts.length; ++i)
                verify(!findChild(player, parts[i]).visible, parts[i])
        }

        function test_restartResetsTheImageOnly() {
            loadVideo()
            player.settingPanelVisible = true
            var slider = findChild(player, "brightnessSlider")
            slider.value = 0.4
            compare(kit.brightness, 0.4)
            load("file:///media/clip.mp4")
            compare(kit.brightness, 0)
            compare(slider.value, 0.4)
            player.settingPanelVisible = false
        }

        function test_recording() {
            player.grabberDevice = device
            player.source = ""
            player.showRecordButton = true
            player.restartPlayer()
            initSpy.wait(2000)
            verify(player.isLiveSource)
            verify(findChild(player, "liveVideoBar").visible)
            verify(!findChild(player, "offlineVideoBar").visible)
            var rec = findChild(player, "recordButton")
            var stop = findChild(player, "stopRecButton")
            compare(rec.tooltipText, "Start recording")
            verify(!stop.enabled)
            mouseClick(rec)
            verify(player.recording && player.encoding)
            compare(rec.tooltipText, "Pause recording")
            compare(rec.imageSource, "qrc:/VDX_Common/images/player-pause.png")
            mouseClick(rec)
            verify(player.recording && !player.encoding)
            compare(rec.tooltipText, "Resume recording")
            compare(rec.imageSource, "qrc:/VDX_Common/images/player-play.png")
            var before = player.realPosition
            mouseClick(rec)
            verify(player.encoding)
            // The resume adds one frame interval (25 fps) to the recorded time.
            fuzzyCompare(player.realPosition - before, 0.04, 1e-9)
            mouseClick(stop)
            verify(!player.recording && !player.encoding)
            compare(rec.imageSource, "qrc:/VDX_Common/images/player-rec.png")
            compare(rec.tooltipText, "Start recording")
        }

        function test_messages_data() {
            return [
                { tag: "unknown suffix", source: "file:///media/notes.xyz", readable: true, text: "This file type is not supported" },
                { tag: "unreadable file", source: "file:///media/broken.mp4", readable: false, text: "The file cannot be read" },
                { tag: "live without device", source: "", readable: true, text: "No capture device selected", noDevice: true },
            ]
        }
        function test_messages(data) {
            if (data.noDevice) {
                // A fresh player: the device of an earlier test stays set otherwise.
                var fresh = freshPlayer.createObject(mediaPanel, { "mediaPanel": mediaPanel, "width": 320, "height": 275 })
                fresh.source = ""
                fresh.restartPlayer()
                compare(fresh.loadProblem, data.text)
                verify(findChild(fresh, "loadProblemText").visible)
                fresh.destroy()
                return
            }
            kit.mediaReadable = data.readable
            player.source = data.source
            player.restartPlayer()
            tryCompare(player, "loadProblem", data.text)
            compare(findChild(player, "loadProblemText").text, data.text)
            kit.mediaReadable = true
            load("file:///media/clip.mp4")
            compare(player.loadProblem, "", "a good source clears the message")
        }
    }
}
