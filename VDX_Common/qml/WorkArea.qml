import QtQuick

// A transparent item of exactly one frame, in frame pixels, drawn through the
// transforms of its player's media panel: whatever is placed inside follows
// zoom and pan.
Rectangle {
    id: workArea
    color: "transparent"

    property var targetPlayer
    property var targetMedia
    width: targetPlayer ? targetPlayer.videoResolution.width : 0
    height: targetPlayer ? targetPlayer.videoResolution.height : 0
    property real pw: targetMedia ? targetMedia.width : width
    property real ph: targetMedia ? targetMedia.height : height
    // The transforms are those of the player's media panel.
    readonly property var mediaPanel: targetPlayer ? targetPlayer.mediaPanel : null
    // Frame pixels per screen pixel: handles and strokes inside keep their size on screen.
    property real scaleFactor: mediaPanel ? 1 / (mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale) : 1

    transformOrigin: Item.TopLeft
    transform: mediaPanel ? [mediaPanel.areaZoom, mediaPanel.areaScale, mediaPanel.areaTranslate] : []
}
