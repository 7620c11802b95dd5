import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The players' settings panel: frame text, zoom text, disarmed buttons, hiding
// after the pointer has left and the image effect.
TestHost {
    id: host

    MediaPanel {
        id: mediaPanel
        width: 640
        height: 480

        BaseMediaPlayer {
            id: player
            mediaPanel: mediaPanel
            anchors.fill: parent
            zoomable: true
            maxZoomFactor: 10
            videoResolution: Qt.size(1280, 720)
            mediaContainerArea: player
            property real videoFps: 25
            property int zoomDim: 28
            property color colorOn: "#2fa0f7"
            property color colorOff: "#22486f"
            property var effect: QtObject { property real brightness: 0; property real contrast: 0 }
            function updatePlayer() {}
        }
    }

    TestCase {
        name: "MediaSettingsPanel"
        when: windowShown

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            player.maxZoomFactor = 10
            player.resetZoom()
            player.updateZoom()
            player.settingPanelVisible = false
            mouseMove(host, 5, 5)
        }

        function panel() { return player.mediaSettingsPanel }

        function test_frameText() {
            compare(findChild(panel(), "frameInfoText").text, "1280x720   25.00 fps")
        }

        function test_zoomText_data() {
            return [
                { tag: "unzoomed", max: 10, steps: 0, text: "100%" },
                { tag: "one step", max: 10, steps: 1, text: "150%" },
                { tag: "largest", max: 10, steps: 20, text: "1000%" },
                { tag: "cannot zoom", max: 1, steps: 0, text: "100%" },
                { tag: "no limit", max: -1, steps: 0, text: "100%" },
            ]
        }
        function test_zoomText(data) {
            player.maxZoomFactor = data.max
            for (var i = 0; i < data.steps; ++i)
                player.zoomIn()
            compare(findChild(panel(), "zoomPercentText").text, data.text)
        }

        function test_disarmedButtons() {
            var names = ["zoom_resetButton", "panUpButton", "panLeftButton", "panRightButton",
                         "panDownButton", "zoomOutButton"]
            for (var i = 0; i < names.length; ++i)
                verify(findChild(panel(), names[i]).disarmed, names[i] + " at zoom 1")
            verify(!findChild(panel(), "zoomInButton").disarmed)
            player.zoom(20)
            verify(findChild(panel(), "zoomInButton").disarmed, "zoom in at the largest zoom")
            for (i = 0; i < names.length; ++i)
                verify(!findChild(panel(), names[i]).disarmed, names[i] + " zoomed")
        }

        function test_buttonsAct() {
            player.settingPanelVisible = true
            var zin = findChild(panel(), "zoomInButton")
            mouseClick(zin)
            compare(mediaPanel.areaZoom.xScale, 1.5)
            var right = findChild(panel(), "panRightButton")
            var cx = player.zoomCenter.x
            mouseClick(right)
            // "Move right" shows more of the left side: 50 screen px at sf 0.5 x 1.5.
            fuzzyCompare(player.zoomCenter.x, cx - 50 / (0.5 * 1.5), 1e-9)
            mouseClick(findChild(panel(), "zoom_resetButton"))
            compare(mediaPanel.areaZoom.xScale, 1)
        }

        function test_hidesOneSecondAfterLeaving() {
            player.settingPanelVisible = true
            wait(1300)
            verify(panel().visible, "never entered: it stays")
            mouseMove(panel(), 20, 20)
            tryCompare(panel(), "hovered", true)
            mouseMove(host, 5, 5)
            wait(600)
            verify(panel().visible)
            mouseMove(panel(), 20, 20)
            wait(700)
            verify(panel().visible, "back within the second: it stays")
            mouseMove(host, 5, 5)
            tryCompare(panel(), "visible", false, 1500)
        }

        function test_effectSliders() {
            var slider = findChild(panel(), "brightnessSlider")
            slider.value = 0.5
            compare(player.effect.brightness, 0.5)
            findChild(panel(), "contrastSlider").value = -0.25
            compare(player.effect.contrast, -0.25)
        }

        function test_escapeHides() {
            player.settingPanelVisible = true
            panel().forceActiveFocus()
            keyClick(Qt.Key_Escape)
            verify(!panel().visible)
        }
    }
}
