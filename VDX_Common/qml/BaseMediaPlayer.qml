import QtQuick
import VDXCommon

// The base of the players: fits the frame into the media area, zooms about a
// point, pans by dragging, clamps the zoom and writes the three transforms of
// its `mediaPanel`. The derived player sets `videoResolution` and
// `mediaContainerArea` and provides `updatePlayer()`; the settings panel also
// reads its `videoFps`, `zoomDim`, `colorOn`, `colorOff` and `effect`.
Rectangle {
    id: mediaPlayer
    width: 640
    height: 480

    // The panel the player lies in, whose zoom, scale and pan it writes.
    required property MediaPanel mediaPanel
    // The frame's pixel size, and the item the frame is fitted into.
    property size videoResolution: Qt.size(0, 0)
    property Item mediaContainerArea: null

    property bool initialized: false
    property bool zoomable: false
    property int maxZoomFactor: -1
    property point zoomCenter: Qt.point(0, 0)
    property point dragPos: Qt.point(-1, -1)
    property alias settingPanelVisible: mediaSettingsPanel.visible
    property alias mediaSettingsPanel: mediaSettingsPanel

    function frameSize() {
        var r = mediaPlayer.videoResolution
        return r ? r : Qt.size(0, 0)
    }

    function areaSize() {
        var a = mediaPlayer.mediaContainerArea
        return a ? Qt.size(a.width, a.height) : Qt.size(-1, -1)
    }

    function fitScale(area, frame) {
        return Math.min(area.width / frame.width, area.height / frame.height)
    }

    function setZoomValue(z) {
        mediaPanel.areaZoom.xScale = z
        mediaPanel.areaZoom.yScale = z
    }

    function setScaleValue(s) {
        mediaPanel.areaScale.xScale = s
        mediaPanel.areaScale.yScale = s
    }

    function resetZoom() {
        initialized = false
        setZoomValue(1)
    }

    function getOriginalZoomCenter() {
        var r = frameSize()
        return Qt.point(r.width / 2, r.height / 2)
    }

    function _initZoom() {
        var area = areaSize()
        var frame = frameSize()
        if (area.width < 0 || area.height < 0 || frame.width < 1 || frame.height < 1)
            return
        zoomCenter = getOriginalZoomCenter()
        setScaleValue(fitScale(area, frame))
        initialized = true
    }

    function updateZoom() {
        if (!initialized)
            _initZoom()
        var area = areaSize()
        var frame = frameSize()
        // A frame that has gone (a reset before the next source's first frame)
        // leaves the last transforms as they are.
        if (!initialized || frame.width < 1 || frame.height < 1 || area.width < 0 || area.height < 0)
            return
        var c = getOriginalZoomCenter()
        // A nearly unzoomed view always shows the whole frame, centred.
        if (mediaPanel.areaZoom.xScale < 1.05) {
            setZoomValue(1)
            zoomCenter = c
        }
        setScaleValue(fitScale(area, frame))
        var sf = mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale
        mediaPanel.areaTranslate.x = (area.width - frame.width * sf) / 2 - (zoomCenter.x - c.x) * sf
        mediaPanel.areaTranslate.y = (area.height - frame.height * sf) / 2 - (zoomCenter.y - c.y) * sf
        mediaPlayer.updatePlayer()
    }

    // Below 1 first, then the limit: a limit below 1 wins and the next update
    // snaps the view back to 1.
    function clampedZoom(z) {
        if (z < 1)
            z = 1
        if (z > maxZoomFactor)
            z = maxZoomFactor
        return z
    }

    function zoom(delta) {
        if (!zoomable)
            return
        setZoomValue(clampedZoom(mediaPanel.areaZoom.xScale + delta))
        updateZoom()
    }

    function zoom2(delta, xpos, ypos) {
        if (!zoomable)
            return
        var oldZoom = mediaPanel.areaZoom.xScale
        var newZoom = clampedZoom(oldZoom + delta)
        var s = mediaPanel.areaScale.xScale
        var d = 1 / (s * oldZoom) - 1 / (s * newZoom)
        zoomCenter = Qt.point(zoomCenter.x + xpos * d, zoomCenter.y + ypos * d)
        setZoomValue(newZoom)
        updateZoom()
    }

    // Zooming in and out pass through the same levels: finer steps up to a
    // threshold, coarser ones above it.
    function zoomStep(zoomingIn) {
        var m = maxZoomFactor
        var threshold = 1 + 2 * (m - 1) / 9
        var z = mediaPanel.areaZoom.xScale
        var fine = zoomingIn ? z < threshold : z <= threshold
        var step = fine ? (m - 1) / 18 : (m - 1) / 9
        return zoomingIn ? step : -step
    }

    function zoomIn() { zoom(zoomStep(true)) }
    function zoomOut() { zoom(zoomStep(false)) }
    function zoomIn2(xpos, ypos) { zoom2(zoomStep(true), xpos, ypos) }
    function zoomOut2(xpos, ypos) { zoom2(zoomStep(false), xpos, ypos) }

    function startDrag(point) {
        if (zoomable)
            dragPos = point
    }

    function drag(point) {
        if (dragPos.x === -1)
            return
        var sf = mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale
        zoomCenter = Qt.point(zoomCenter.x + (dragPos.x - point.x) / sf,
                              zoomCenter.y + (dragPos.y - point.y) / sf)
        updateZoom()
        dragPos = point
    }

    function endDrag() {
        dragPos = Qt.point(-1, -1)
    }

    function pan(x, y) {
        var sf = mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale
        zoomCenter = Qt.point(zoomCenter.x + x / sf, zoomCenter.y + y / sf)
        updateZoom()
    }

    // A player made with its panel as an initial property is sized before
    // it has the panel.
    function resized() {
        if (!mediaPanel)
            return
        updateZoom()
        mediaPanel.update()
    }

    onWidthChanged: resized()
    onHeightChanged: resized()

    onSettingPanelVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (settingPanelVisible)
            KeyboardNavigation.focusManager.pushGroups(mediaSettingsPanel.focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    MediaSettingsPanel {
        id: mediaSettingsPanel
        mediaPlayer: mediaPlayer
    }
}
