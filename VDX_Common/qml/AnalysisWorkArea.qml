import QtQuick
import VDXCommon

// The layer of an analysis screen's measuring objects in frame pixels, loaded
// by the player over its picture: it takes the frame's size and follows the
// zoom, scale and pan of the player's media panel. The player that loads it
// sets `mediaPlayer` as soon as it is made.
Rectangle {
    id: workArea
    color: "transparent"

    // Untyped, so that a test may hand the layer a stand-in player.
    property var mediaPlayer: null
    readonly property var mediaPanel: mediaPlayer ? mediaPlayer.mediaPanel : null

    width: mediaPlayer ? mediaPlayer.videoResolution.width : 0
    height: mediaPlayer ? mediaPlayer.videoResolution.height : 0
    transform: mediaPanel ? [mediaPanel.areaZoom, mediaPanel.areaScale, mediaPanel.areaTranslate] : []
    transformOrigin: Item.TopLeft

    // Undoes the panel's zoom and scale, so that lines and labels keep their
    // size on screen.
    property real scaleFactor: mediaPanel ? 1.0 / (mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale) : 1.0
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
