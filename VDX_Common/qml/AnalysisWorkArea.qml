import QtQuick
import VDXCommon

// The layer of an analysis screen's measuring objects in frame pixels, loaded
// by the player over its picture: it takes the frame's size and follows the
// media panel's zoom, scale and pan. Reads `mediaPlayer` and `mediaPanel` from
// the player that loads it.
Rectangle {
    id: workArea
    color: "transparent"
    // The frame's size in pixels, which the layer keeps.
    readonly property size frameSize: mediaPlayer.videoResolution
    width: frameSize.width
    height: frameSize.height
    transform: [mediaPanel.areaZoom, mediaPanel.areaScale, mediaPanel.areaTranslate]
    transformOrigin: Item.TopLeft

    // The player's loader sizes its item to itself, three times the player,
    // each time the player's size changes. The layer takes the frame's size
    // back at once, before anything is drawn: its objects stay in frame
    // pixels, and none of them paints a picture larger than the frame (at
    // three times a 1600 px player, 47 MB for each ROI).
    onWidthChanged: keepFrameSize()
    onHeightChanged: keepFrameSize()
    function keepFrameSize() {
        if (width !== frameSize.width)
            width = Qt.binding(function() { return workArea.frameSize.width })
        if (height !== frameSize.height)
            height = Qt.binding(function() { return workArea.frameSize.height })
    }

    // Undoes the panel's zoom and scale, so that lines and labels keep their
    // size on screen.
    property real scaleFactor: 1.0 / (mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale)
    // The ROIs in priority order, for arbitrate().
    property var rois: []

    // Tab and Backtab from an overlay object move on to the next focus group.
    function tabOut(forward) {
        if (!KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility)
            return
        if (forward)
            KeyboardNavigation.focusManager.focusNextGroup()
        else
            KeyboardNavigation.focusManager.focusPreviousGroup()
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
    }

    // The first ROI of `rois` whose hover test takes the point is raised and
    // enabled, so the first wins where several lie; every other one is
    // lowered and disabled and cannot take a click until the pointer enters
    // it. Returns the ROI that took the point, or null.
    function arbitrate(p) {
        let selected = null
        for (const r of rois) {
            if (r.funcOnHover(p)) {
                selected = r
                break
            }
        }
        for (const r of rois) {
            r.z = r === selected ? 1 : 0
            r.enabled = r === selected
        }
        return selected
    }
}
