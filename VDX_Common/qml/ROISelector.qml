import QtQuick
import VDXCommon

// A transparent surface that draws a new region for `targetRoi` by
// press-drag-release, whatever the drag's direction; it hides once done.
MouseArea {
    id: selector
    anchors.fill: parent
    visible: enabled

    property var targetRoi
    property var beginPos: ({ x: 0, y: 0 })
    property var endPos: ({ x: 0, y: 0 })

    function getMousePos(mx, my) {
        return { x: Math.max(0, Math.min(width, mx)), y: Math.max(0, Math.min(height, my)) }
    }

    function finish() {
        if (targetRoi)
            targetRoi.adjust()
        enabled = false
    }

    function follow(mx, my) {
        endPos = getMousePos(mx, my)
        if (targetRoi)
            targetRoi.setRect(RoiUtils.roiFromDrag(beginPos, endPos))
    }

    onPressed: function (mouse) {
        beginPos = getMousePos(mouse.x, mouse.y)
        follow(mouse.x, mouse.y)
    }
    onPositionChanged: function (mouse) {
        if (pressed)
            follow(mouse.x, mouse.y)
    }
    onReleased: function (mouse) {
        follow(mouse.x, mouse.y)
        finish()
    }
    onCanceled: finish()
}
