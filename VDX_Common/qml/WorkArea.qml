import QtQuick

// A transparent item of exactly one frame, in frame pixels, drawn through the
// media panel's transforms: whatever is placed inside follows zoom and pan.
Rectangle {
    id: workArea
    color: "transparent"

    property var targetPlayer
    property var targetMedia
    width: targetPlayer ? targetPlayer.videoResolution.width : 0
    height: targetPlayer ? targetPlayer.videoResolution.height : 0
    property real pw: targetMedia ? targetMedia.width : width
    property real ph: targetMedia ? targetMedia.height : height
    // Frame pixels per screen pixel: handles and strokes inside keep their size on screen.
    property real scaleFactor: 1 / (mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale)

    transformOrigin: Item.TopLeft
    transform: [mediaPanel.areaZoom, mediaPanel.areaScale, mediaPanel.areaTranslate]
}
