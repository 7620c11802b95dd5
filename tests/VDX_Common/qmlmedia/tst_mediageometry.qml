import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The shared geometry of the players: fit, zoom about a point, clamps, zoom
// steps and pan, as written to the media panel's transforms.
TestHost {
    id: host

    MediaPanel {
        id: mediaPanel
        width: 400
        height: 400

        BaseMediaPlayer {
            id: player
            mediaPanel: mediaPanel
            width: 400
            height: 400
            zoomable: true
            maxZoomFactor: 10
            videoResolution: Qt.size(800, 600)
            mediaContainerArea: player
            property int updates: 0
            function updatePlayer() { updates++ }
        }
    }

    TestCase {
        name: "MediaGeometry"
        when: windowShown

        function init() {
            player.zoomable = true
            player.maxZoomFactor = 10
            player.videoResolution = Qt.size(800, 600)
            mediaPanel.areaTranslate.x = 0
            mediaPanel.areaTranslate.y = 0
            player.resetZoom()
            player.updateZoom()
            player.updates = 0
        }

        function test_fitAndZoom_data() {
            return [
                { tag: "fit", zoom: 0, scale: 0.5, tx: 0, ty: 50, cx: 400, cy: 300 },
                { tag: "zoom 2 about the centre", zoom: 1, scale: 0.5, tx: -200, ty: -100, cx: 400, cy: 300 },
                { tag: "1.04 snaps to 1", zoom: 0.04, scale: 0.5, tx: 0, ty: 50, cx: 400, cy: 300, z: 1 },
            ]
        }
        function test_fitAndZoom(data) {
            if (data.zoom !== 0)
                player.zoom(data.zoom)
            compare(mediaPanel.areaScale.xScale, data.scale)
            compare(mediaPanel.areaScale.yScale, data.scale)
            compare(mediaPanel.areaZoom.xScale, data.z !== undefined ? data.z : 1 + data.zoom)
            compare(mediaPanel.areaZoom.yScale, mediaPanel.areaZoom.xScale)
            compare(mediaPanel.areaTranslate.x, data.tx)
            compare(mediaPanel.areaTranslate.y, data.ty)
            compare(player.zoomCenter, Qt.point(data.cx, data.cy))
            verify(player.initialized)
        }

        function test_limitBelowOneEndsAtOne() {
            player.maxZoomFactor = -1
            player.zoom(3)
            compare(mediaPanel.areaZoom.xScale, 1)
            player.zoomIn()
            compare(mediaPanel.areaZoom.xScale, 1)
        }

        function test_emptyFrameLeavesTransforms() {
            player.zoom(1)
            var tx = mediaPanel.areaTranslate.x
            player.videoResolution = Qt.size(0, 0)
            player.resetZoom()
            player.updates = 0
            player.updateZoom()
            compare(mediaPanel.areaTranslate.x, tx)
            compare(mediaPanel.areaScale.xScale, 0.5)
            compare(player.updates, 0)
            verify(!player.initialized)
        }

        function test_zoomStepsPassTheSameLevels() {
            var levels = [1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10]
            for (var i = 1; i < levels.length; ++i) {
                player.zoomIn()
                compare(mediaPanel.areaZoom.xScale, levels[i], "in " + i)
            }
            player.zoomIn()
            compare(mediaPanel.areaZoom.xScale, 10, "clamped at the limit")
            for (var j = levels.length - 2; j >= 0; --j) {
                player.zoomOut()
                compare(mediaPanel.areaZoom.xScale, levels[j], "out " + j)
            }
        }

        function test_zoomAboutThePointerKeepsItsFramePoint() {
            // The frame point under an offset of (100, 50) from the centre stays put.
            var sf = mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale
            var before = Qt.point(player.zoomCenter.x + 100 / sf, player.zoomCenter.y + 50 / sf)
            player.zoom2(1, 100, 50)
            sf = mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale
            var after = Qt.point(player.zoomCenter.x + 100 / sf, player.zoomCenter.y + 50 / sf)
            fuzzyCompare(after.x, before.x, 1e-9)
            fuzzyCompare(after.y, before.y, 1e-9)
        }

        function test_notZoomable() {
            player.zoomable = false
            player.zoomIn()
            player.zoom2(2, 10, 10)
            player.startDrag(Qt.point(10, 10))
            compare(mediaPanel.areaZoom.xScale, 1)
            compare(player.dragPos, Qt.point(-1, -1))
            // Pan is not gated, but at zoom 1 the update centres the frame again.
            player.pan(50, 0)
            compare(player.zoomCenter, Qt.point(400, 300))
            compare(mediaPanel.areaTranslate.x, 0)
        }

        function test_dragMovesTheFrameWithThePointer() {
            player.zoom(1)
            player.startDrag(Qt.point(100, 100))
            player.drag(Qt.point(150, 80))
            // sf = 1: dragging right by 50 moves the centre left by 50 frame pixels.
            compare(player.zoomCenter, Qt.point(350, 320))
            compare(mediaPanel.areaTranslate.x, -150)
            player.endDrag()
            player.drag(Qt.point(0, 0))
            compare(player.zoomCenter, Qt.point(350, 320))
        }

        function test_resizeRefits() {
            player.width = 200
            compare(mediaPanel.areaScale.xScale, 0.25)
            verify(player.updates > 0)
            player.width = 400
        }
    }
}
