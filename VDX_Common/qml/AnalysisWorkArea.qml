import QtQuick
import VDXCommon

// The layer of an analysis screen's measuring objects in frame pixels, loaded
// by the player over its picture: it takes the frame's size and follows the
// zoom, scale and pan of the player's media panel. The player that loads it
// sets `sourcePlayer` as soon as it is made. (Not named `mediaPlayer` and
// `mediaPanel`: the screens' layers read their screen's names by scope.)
Rectangle {
    id: workArea
    color: "transparent"

    // Untyped, so that a test may hand the layer a stand-in player.
    property var sourcePlayer: null
    readonly property var sourcePanel: sourcePlayer ? sourcePlayer.mediaPanel : null

    // The frame's size in pixels, which the layer keeps.
    readonly property size frameSize: sourcePlayer ? sourcePlayer.videoResolution : Qt.size(0, 0)
    width: frameSize.width
    height: frameSize.height
    transform: sourcePanel ? [sourcePanel.areaZoom, sourcePanel.areaScale, sourcePanel.areaTranslate] : []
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
    property real scaleFactor: sourcePanel ? 1.0 / (sourcePanel.areaScale.xScale * sourcePanel.areaZoom.xScale) : 1.0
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
