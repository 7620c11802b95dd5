import QtQuick

// A rectangular region of interest inside its container (the parent): moved by
// dragging its inside, resized by its edges and corners, kept inside the
// container and between its size limits; every change is reported through
// roiChanged.
Rectangle {
    id: resizeRect
    color: "transparent"
    border.width: 3 * scaleFactor
    radius: 3 * scaleFactor
    visible: enabled && width > 0 && height > 0

    readonly property var container: parent
    readonly property real scaleFactor: parent ? 1 / parent.scale : 1
    readonly property real areaExpansion: 5
    readonly property int toggleElaborationModifier: Qt.AltModifier | Qt.ControlModifier
    property real minWidth: 40
    property real minHeight: 30
    property real maxWidth: 400
    property real maxHeight: 300
    property color stillColor: "red"
    property color resizeColor: "blue"
    property bool editingEnabled: true
    property bool elaborate: true
    property bool changing: false
    readonly property bool valid: isValidRect(getRect())

    signal roiChanged(rect roi)
    signal reinit()

    state: changing ? "CHANGING" : "STILL"
    states: [
        State { name: "CHANGING"; PropertyChanges { target: resizeRect; border.color: resizeColor } },
        State { name: "STILL"; PropertyChanges { target: resizeRect; border.color: stillColor } }
    ]

    function containerWidth() { return container ? container.width : 0 }
    function containerHeight() { return container ? container.height : 0 }

    function getRect() {
        return Qt.rect(Math.floor(x), Math.floor(y), Math.floor(width), Math.floor(height))
    }

    function sameRect(a, b) {
        return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height
    }

    function setRect(r) {
        if (!r)
            r = Qt.rect(0, 0, 0, 0)
        if (!isContained(r) || sameRect(r, getRect()))
            return
        x = r.x
        y = r.y
        width = r.width
        height = r.height
        roiChanged(r)
    }

    function setPosition(pos) {
        var r = getRect()
        setRect(Qt.rect(pos.x, pos.y, r.width, r.height))
    }

    function setSize(size) {
        var r = getRect()
        setRect(Qt.rect(r.x, r.y, size.width, size.height))
    }

    function reset() {
        x = 0
        y = 0
        width = 0
        height = 0
        roiChanged(getRect())
    }

    function isContained(r) {
        return r.x >= 0 && r.x <= containerWidth() - r.width
            && r.y >= 0 && r.y <= containerHeight() - r.height
    }

    function isValidRect(r) {
        return !!r && minWidth <= r.width && r.width <= maxWidth
            && minHeight <= r.height && r.height <= maxHeight && isContained(r)
    }

    // Into the size limits (a maximum below its minimum wins), then back inside
    // the container's right and bottom edges; applied only if it then fits.
    function adjust() {
        var r = getRect()
        var w = Math.min(Math.max(r.width, minWidth), maxWidth)
        var h = Math.min(Math.max(r.height, minHeight), maxHeight)
        var rx = r.x
        var ry = r.y
        if (rx + w > containerWidth())
            rx -= rx + w - containerWidth()
        if (ry + h > containerHeight())
            ry -= ry + h - containerHeight()
        setRect(Qt.rect(rx, ry, w, h))
    }

    function resizeTop(oldMouse, mouse) {
        var d = mouse.y - oldMouse.y
        var delta = Math.max(-y, Math.min(d, height - minHeight))
        delta = Math.max(-y, delta, height - maxHeight)
        height -= delta
        y += delta * scale
    }

    function resizeBottom(oldMouse, mouse) {
        var d = mouse.y - oldMouse.y
        var room = containerHeight() - y - height
        var delta = Math.min(room, Math.max(d, minHeight - height))
        delta = Math.min(room, delta, maxHeight - height)
        height += delta
    }

    function resizeLeft(oldMouse, mouse) {
        var d = mouse.x - oldMouse.x
        var delta = Math.max(-x, Math.min(d, width - minWidth))
        delta = Math.max(-x, delta, width - maxWidth)
        width -= delta
        x += delta * scale
    }

    function resizeRight(oldMouse, mouse) {
        var d = mouse.x - oldMouse.x
        var room = containerWidth() - x - width
        var delta = Math.min(room, Math.max(d, minWidth - width))
        delta = Math.min(room, delta, maxWidth - width)
        width += delta
    }

    // Runs one resizing step and reports the region once if its whole-number form changed.
    function modifyROI(cond, f) {
        if (!cond)
            return
        var before = getRect()
        f.apply(null, Array.prototype.slice.call(arguments, 2))
        var after = getRect()
        if (!sameRect(before, after))
            roiChanged(after)
    }

    readonly property real b: border.width
    readonly property real e: areaExpansion

    // An edge or corner of the region; `roi` is the region it resizes
    // (untyped: this file's own type).
    component EdgeArea: MouseArea {
        required property var roi
        property point oldMouse: Qt.point(0, 0)
        property var step
        property int shape: Qt.ArrowCursor
        enabled: roi.editingEnabled
        cursorShape: roi.editingEnabled ? shape : Qt.ArrowCursor
        onPressed: function (mouse) {
            oldMouse = Qt.point(mouse.x, mouse.y)
            roi.changing = true
        }
        onPositionChanged: function (mouse) {
            roi.modifyROI(pressed, step, oldMouse, Qt.point(mouse.x, mouse.y))
        }
        onReleased: roi.changing = false
        onCanceled: roi.changing = false
    }

    EdgeArea {
        objectName: "topArea"
        roi: resizeRect
        x: resizeRect.b; y: -resizeRect.e; width: resizeRect.width - 2 * resizeRect.b; height: resizeRect.b + 2 * resizeRect.e
        shape: Qt.SizeVerCursor
        step: resizeRect.resizeTop
    }
    EdgeArea {
        objectName: "bottomArea"
        roi: resizeRect
        x: resizeRect.b; y: resizeRect.height - resizeRect.b - resizeRect.e; width: resizeRect.width - 2 * resizeRect.b; height: resizeRect.b + 2 * resizeRect.e
        shape: Qt.SizeVerCursor
        step: resizeRect.resizeBottom
    }
    EdgeArea {
        objectName: "leftArea"
        roi: resizeRect
        x: -resizeRect.e; y: resizeRect.b; width: resizeRect.b + 2 * resizeRect.e; height: resizeRect.height - 2 * resizeRect.b
        shape: Qt.SizeHorCursor
        step: resizeRect.resizeLeft
    }
    EdgeArea {
        objectName: "rightArea"
        roi: resizeRect
        x: resizeRect.width - resizeRect.b - resizeRect.e; y: resizeRect.b; width: resizeRect.b + 2 * resizeRect.e; height: resizeRect.height - 2 * resizeRect.b
        shape: Qt.SizeHorCursor
        step: resizeRect.resizeRight
    }
    EdgeArea {
        objectName: "topLeftArea"
        roi: resizeRect
        x: -resizeRect.e; y: -resizeRect.e; width: resizeRect.b + 2 * resizeRect.e; height: resizeRect.b + 2 * resizeRect.e
        shape: Qt.SizeFDiagCursor
        step: function (o, m) { resizeRect.resizeTop(o, m); resizeRect.resizeLeft(o, m) }
    }
    EdgeArea {
        objectName: "bottomRightArea"
        roi: resizeRect
        x: resizeRect.width - resizeRect.b - resizeRect.e; y: resizeRect.height - resizeRect.b - resizeRect.e; width: resizeRect.b + 2 * resizeRect.e; height: resizeRect.b + 2 * resizeRect.e
        shape: Qt.SizeFDiagCursor
        step: function (o, m) { resizeRect.resizeBottom(o, m); resizeRect.resizeRight(o, m) }
    }
    EdgeArea {
        objectName: "topRightArea"
        roi: resizeRect
        x: resizeRect.width - resizeRect.b - resizeRect.e; y: -resizeRect.e; width: resizeRect.b + 2 * resizeRect.e; height: resizeRect.b + 2 * resizeRect.e
        shape: Qt.SizeBDiagCursor
        step: function (o, m) { resizeRect.resizeTop(o, m); resizeRect.resizeRight(o, m) }
    }
    EdgeArea {
        objectName: "bottomLeftArea"
        roi: resizeRect
        x: -resizeRect.e; y: resizeRect.height - resizeRect.b - resizeRect.e; width: resizeRect.b + 2 * resizeRect.e; height: resizeRect.b + 2 * resizeRect.e
        shape: Qt.SizeBDiagCursor
        step: function (o, m) { resizeRect.resizeBottom(o, m); resizeRect.resizeLeft(o, m) }
    }

    MouseArea {
        id: resizeRectArea
        objectName: "resizeRectArea"
        x: resizeRect.b; y: resizeRect.b; width: resizeRect.width - 2 * resizeRect.b; height: resizeRect.height - 2 * resizeRect.b
        enabled: resizeRect.editingEnabled
        cursorShape: !resizeRect.editingEnabled ? Qt.ArrowCursor
                     : (pressed ? Qt.SizeAllCursor : Qt.PointingHandCursor)
        property rect kept: Qt.rect(0, 0, 0, 0)
        drag.target: resizeRect
        drag.axis: Drag.XAndYAxis
        drag.threshold: 0
        drag.minimumX: 0
        drag.maximumX: resizeRect.containerWidth() - resizeRect.width
        drag.minimumY: 0
        drag.maximumY: resizeRect.containerHeight() - resizeRect.height
        onPressed: {
            kept = resizeRect.getRect()
            resizeRect.changing = true
        }
        onPositionChanged: {
            if (!pressed)
                return
            var now = resizeRect.getRect()
            if (!resizeRect.sameRect(now, kept)) {
                resizeRect.roiChanged(now)
                kept = now
            }
        }
        onReleased: resizeRect.changing = false
        onCanceled: resizeRect.changing = false
        onClicked: function (mouse) {
            var both = resizeRect.toggleElaborationModifier
            if ((mouse.modifiers & both) === both)
                resizeRect.elaborate = !resizeRect.elaborate
            else
                resizeRect.reinit()
        }
    }
}
