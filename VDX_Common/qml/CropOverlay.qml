import QtQuick

// The crop editor laid over the frame, in frame pixels: a crop drawn by
// dragging from its top-left corner, moved by dragging its inside, resized by
// a handle on its top-left and on its bottom-right corner, the rest of the
// frame shaded. It follows the frame and transforms of the dialog's player
// and starts from the crop its opener holds.
Rectangle {
    id: workArea

    // The crop dialog the overlay lies in; untyped, as that type is made of
    // this one.
    required property var cropDialog
    readonly property var mediaPlayer: cropDialog.player
    readonly property var mediaPanel: mediaPlayer.mediaPanel

    width: mediaPlayer.videoResolution.width
    height: mediaPlayer.videoResolution.height
    color: "#22FFFFFF"
    transformOrigin: Item.TopLeft
    transform: [mediaPanel.areaZoom, mediaPanel.areaScale, mediaPanel.areaTranslate]

    property real scaleFactor: 1 / (mediaPanel.areaScale.xScale * mediaPanel.areaZoom.xScale)
    property alias cropArea: cropArea

    function getCropStartPos() { return Qt.point(cropArea.x, cropArea.y) }
    function getCropEndPos() { return Qt.point(cropArea.x + cropArea.width, cropArea.y + cropArea.height) }

    function setCropExtremes(x0, y0, x1, y1) {
        cropArea.x = x0
        cropArea.y = y0
        cropArea.width = x1 - x0
        cropArea.height = y1 - y0
        updateCropOverlay()
    }

    function setCropPos_(x, y, w, h) {
        cropArea.x = x
        cropArea.y = y
        cropArea.width = w
        cropArea.height = h
        updateCropOverlay()
    }

    function setCropPos() {
        var crop = cropDialog.opener.cropRect
        setCropPos_(crop.x, crop.y, crop.width, crop.height)
    }

    function place(cell, x0, y0, x1, y1) {
        cell.x = x0
        cell.y = y0
        cell.width = Math.max(0, x1 - x0)
        cell.height = Math.max(0, y1 - y0)
    }

    function updateCropOverlay() {
        var x = cropArea.x, y = cropArea.y
        var x2 = x + cropArea.width, y2 = y + cropArea.height
        var W = width, H = height
        cropDialog.cropStart = Qt.point(x, y)
        cropDialog.cropEnd = Qt.point(x2, y2)
        printCropAreaInfos()
        place(rect00, 0, 0, x, y)
        place(rect01, x, 0, x2, y)
        place(rect02, x2, 0, W, y)
        place(rect10, 0, y, x, y2)
        place(rect12, x2, y, W, y2)
        place(rect20, 0, y2, x, H)
        place(rect21, x, y2, x2, H)
        place(rect22, x2, y2, W, H)
        cropDialog.updateCropText(x, y, cropArea.width, cropArea.height)
    }

    function printCropAreaInfos() {
        console.debug("crop area pos = (", cropArea.x, ",", cropArea.y, ")")
        console.debug("crop area size = (", cropArea.width, ",", cropArea.height, ")")
    }

    function pointInsideCropRect(p) {
        return p.x >= cropDialog.cropStart.x && p.x <= cropDialog.cropEnd.x
            && p.y >= cropDialog.cropStart.y && p.y <= cropDialog.cropEnd.y
    }

    function frameSizeChanged() {
        cropDialog.bCropDefined = cropDialog.opener.cropRect.width > 0 && cropDialog.opener.cropRect.height > 0
        if (cropDialog.bCropDefined)
            setCropPos()
    }

    onWidthChanged: frameSizeChanged()
    onHeightChanged: frameSizeChanged()

    Rectangle { id: rect00; objectName: "rect00"; color: "#AA000000" }
    Rectangle { id: rect01; objectName: "rect01"; color: "#AA000000" }
    Rectangle { id: rect02; objectName: "rect02"; color: "#AA000000" }
    Rectangle { id: rect10; objectName: "rect10"; color: "#AA000000" }
    Rectangle { id: rect12; objectName: "rect12"; color: "#AA000000" }
    Rectangle { id: rect20; objectName: "rect20"; color: "#AA000000" }
    Rectangle { id: rect21; objectName: "rect21"; color: "#AA000000" }
    Rectangle { id: rect22; objectName: "rect22"; color: "#AA000000" }

    Rectangle {
        id: cropArea
        objectName: "cropArea"
        x: 0; y: 0; width: 0; height: 0
        color: "transparent"
        border.color: "white"
        border.width: 2
    }

    MouseArea {
        id: mouseAreaCrop
        objectName: "mouseAreaCrop"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        property bool bCropStarted: false
        property bool bDraggingActive: false
        property point dragPos: Qt.point(0, 0)

        onPressed: function (mouse) {
            var p = Qt.point(mouse.x, mouse.y)
            if (workArea.cropDialog.bCropDefined && workArea.pointInsideCropRect(p)) {
                bDraggingActive = true
                dragPos = Qt.point(p.x - workArea.cropDialog.cropStart.x, p.y - workArea.cropDialog.cropStart.y)
            } else if (!bCropStarted) {
                bCropStarted = true
                workArea.setCropPos_(p.x, p.y, 0, 0)
                workArea.cropDialog.bCropDefined = false
            }
        }
        onPositionChanged: function (mouse) {
            if (bCropStarted) {
                // Drawn from the top-left corner only.
                var px = mouse.x, py = mouse.y
                if (px < workArea.cropDialog.cropStart.x) px = workArea.cropDialog.cropStart.x + 1
                if (py < workArea.cropDialog.cropStart.y) py = workArea.cropDialog.cropStart.y + 1
                px = Math.min(px, workArea.width)
                py = Math.min(py, workArea.height)
                workArea.setCropExtremes(cropArea.x, cropArea.y, px, py)
            } else if (bDraggingActive) {
                var nx = Math.max(0, Math.min(mouse.x - dragPos.x, workArea.width - cropArea.width))
                var ny = Math.max(0, Math.min(mouse.y - dragPos.y, workArea.height - cropArea.height))
                workArea.setCropPos_(nx, ny, cropArea.width, cropArea.height)
            }
        }
        onReleased: {
            if (bCropStarted) {
                bCropStarted = false
                workArea.cropDialog.bCropDefined = cropArea.width > 0 && cropArea.height > 0
            }
            bDraggingActive = false
        }
    }

    Item {
        id: manips
        objectName: "manips"
        anchors.fill: parent
        property point diff: Qt.point(0, 0)
        property int manipSize: 20 / workArea.mediaPanel.areaScale.xScale

        Rectangle {
            id: cropManip0
            objectName: "cropManip0"
            width: manips.manipSize
            height: manips.manipSize
            x: cropArea.x - width / 2
            y: cropArea.y - height / 2
            color: "transparent"
            border.color: "magenta"
            border.width: 2
            visible: workArea.cropDialog.bCropDefined
            property bool bModifying: false
            MouseArea {
                anchors.fill: parent
                onPressed: function (mouse) {
                    if (cropManip0.bModifying)
                        return
                    var p = mapToItem(workArea, mouse.x, mouse.y)
                    manips.diff = Qt.point(p.x - cropArea.x, p.y - cropArea.y)
                    cropManip0.bModifying = true
                }
                onPositionChanged: function (mouse) {
                    if (!cropManip0.bModifying)
                        return
                    var p = mapToItem(workArea, mouse.x, mouse.y)
                    var dx = p.x - manips.diff.x, dy = p.y - manips.diff.y
                    var end = workArea.getCropEndPos()
                    if (dx < 0) dx = 0
                    if (dy < 0) dy = 0
                    // At least one pixel, as the bottom-right handle keeps: a
                    // defined crop never shrinks to nothing.
                    if (dx >= end.x) dx = end.x - 1
                    if (dy >= end.y) dy = end.y - 1
                    workArea.setCropExtremes(dx, dy, end.x, end.y)
                }
                onReleased: cropManip0.bModifying = false
                onCanceled: cropManip0.bModifying = false
            }
        }

        Rectangle {
            id: cropManip1
            objectName: "cropManip1"
            width: manips.manipSize
            height: manips.manipSize
            x: cropArea.x + cropArea.width - width / 2
            y: cropArea.y + cropArea.height - height / 2
            color: "transparent"
            border.color: "magenta"
            border.width: 2
            visible: workArea.cropDialog.bCropDefined
            property bool bModifying: false
            MouseArea {
                anchors.fill: parent
                onPressed: function (mouse) {
                    if (cropManip1.bModifying)
                        return
                    var p = mapToItem(workArea, mouse.x, mouse.y)
                    var end = workArea.getCropEndPos()
                    manips.diff = Qt.point(p.x - end.x, p.y - end.y)
                    cropManip1.bModifying = true
                }
                onPositionChanged: function (mouse) {
                    if (!cropManip1.bModifying)
                        return
                    var p = mapToItem(workArea, mouse.x, mouse.y)
                    var dx = p.x - manips.diff.x, dy = p.y - manips.diff.y
                    if (dx <= cropArea.x) dx = cropArea.x + 1
                    if (dy <= cropArea.y) dy = cropArea.y + 1
                    if (dx >= workArea.width) dx = workArea.width - 1
                    if (dy >= workArea.height) dy = workArea.height - 1
                    workArea.setCropExtremes(cropArea.x, cropArea.y, dx, dy)
                }
                onReleased: cropManip1.bModifying = false
                onCanceled: cropManip1.bModifying = false
            }
        }
    }
}
