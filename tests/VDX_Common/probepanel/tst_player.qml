import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The probe player alone: frames pushed in reach the plug-in converted and
// are shown, the mouse zooms and reports clicks, the frame rate reaches the
// processor.
TestHost {
    id: host
    width: 900
    height: 700

    MediaPanel {
        id: mediaPanel
        anchors.fill: parent

        ProbePlayer {
            id: player
            mediaPanel: mediaPanel
            anchors.fill: parent
            plugin: probeTools.plugin
        }
    }

    SignalSpy { id: leftSpy; target: player; signalName: "leftClicked" }
    SignalSpy { id: rightSpy; target: player; signalName: "rightClicked" }

    TestCase {
        name: "ProbePlayer"
        when: windowShown

        function init() {
            host.resetHost()
            probeTools.clearFrames()
            leftSpy.clear()
            rightSpy.clear()
            player.zoomable = true
            player.setZoomValue(1)
        }

        // Runs first (alphabetically before the others that show frames).
        function test_a_noImageBeforeFirstFrame() {
            compare(probeTools.imageInfo(player.getImage()).null, true)
        }

        function test_framesConvertedAndShown_data() {
            return [ { tag: "640x480", w: 640, h: 480 }, { tag: "1024x768", w: 1024, h: 768 } ]
        }

        function test_framesConvertedAndShown(data) {
            player.setAndProcessImage(probeTools.picture(data.w, data.h, "#336699"))
            compare(probeTools.framesSeen(), 1)
            var f = probeTools.lastFrame()
            compare(f.type, probeTools.bgra8Type())
            compare(f.width, data.w)
            var shown = probeTools.imageInfo(player.getImage())
            compare(shown.argb32, true)
            compare(shown.width, data.w)
            compare(player.videoResolution.height, data.h)
            var preview = probeTools.imageInfo(player.getImagePreview())
            verify(preview.width <= 100 && preview.height <= 100)
            // An empty frame reaches nobody and clears the display.
            player.setAndProcessImage(probeTools.emptyPicture())
            compare(probeTools.framesSeen(), 1)
            compare(probeTools.imageInfo(player.getImage()).null, true)
        }

        function test_mouse() {
            player.setAndProcessImage(probeTools.picture(640, 480, "#000000"))
            var area = findChild(player, "mediaPlayerMouseArea")
            mouseClick(area, area.width / 2, area.height / 2, Qt.LeftButton, Qt.ControlModifier)
            var zoomed = mediaPanel.areaZoom.xScale
            verify(zoomed > 1)
            mouseClick(area, area.width / 2, area.height / 2, Qt.LeftButton, Qt.ControlModifier | Qt.AltModifier)
            verify(mediaPanel.areaZoom.xScale < zoomed)
            mouseClick(area, 10, 10, Qt.LeftButton, Qt.ShiftModifier)
            compare(leftSpy.count, 1)
            mouseClick(area, 10, 10, Qt.RightButton)
            compare(rightSpy.count, 1)
            player.setZoomValue(2)
            mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
            fuzzyCompare(mediaPanel.areaZoom.xScale, 2.15, 1e-9)
            player.zoomable = false
            mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
            fuzzyCompare(mediaPanel.areaZoom.xScale, 2.15, 1e-9)
        }

        function test_frameRateReachesProcessor() {
            player.videoFps = 25
            compare(player.processor.frameRate, 25)
            player.videoFps = 40
            compare(player.processor.frameRate, 40)
        }

        // A rate measured anew while recording waits for the recording's end.
        function test_frameRateHeldWhileRecording() {
            player.videoFps = 30
            player.recording = true
            player.videoFps = 27
            compare(player.processor.frameRate, 30)
            player.stopRecording()
            compare(player.processor.frameRate, 27)
        }
    }
}
