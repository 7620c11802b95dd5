import QtQuick
import VDXCommon

// The on-image ruler: a straight line over a stretch of known size
// (`logicalLength` units) that publishes `value`, the image pixels per unit.
// Coordinates are those of the container (the parent), a frame-sized item.
Rectangle {
    id: line

    property real logicalLength: 1
    property real value: 0
    property double minValue: 0
    property double maxValue: 0
    property bool valid: value >= minValue && value <= maxValue
    property bool showLogicalValue: false
    property string unitString: ""
    property bool drawing: false
    property bool resizable: true
    readonly property bool inEditing: moveArea.pressed || resizeAreaTop.pressed || resizeAreaBottom.pressed
    property int orientation: Qt.Vertical
    property int linePosition: Qt.AlignRight
    property color activeColor: "blue"
    property color inactiveColor: "pink"
    property real scaleFactor: 0
    readonly property var container: parent
    property alias x1: line.x
    property alias y1: line.y
    property real x2: x
    property real y2: y
    property var pressedKeys: ({})

    readonly property real borderDistance: 30
    readonly property bool anyHovered: moveArea.containsMouse || resizeAreaTop.containsMouse
                                       || resizeAreaBottom.containsMouse
    readonly property bool flipped: rotation > 90 && rotation <= 270

    signal modified()

    color: enabled ? activeColor : inactiveColor
    width: getWidth(x1, y1, x2, y2)
    height: 3 * scaleFactor
    rotation: getSlope(x1, y1, x2, y2)
    transformOrigin: Item.Left
    visible: enabled && value > 0

    onLogicalLengthChanged: {
        setExplicitValue()
        modified()
    }

    function sig4(v) { return Number(Number(v).toPrecision(4)) }
    function round2(v) { return Math.round(v * 100) / 100 }
    function containerWidth() { return container ? container.width : 0 }
    function containerHeight() { return container ? container.height : 0 }
    function getBegin() { return Qt.point(x1, y1) }
    function getEnd() { return Qt.point(x2, y2) }
    function getDir() { return Qt.point(x2 - x1, y2 - y1) }
    function dot(a, b) { return a.x * b.x + a.y * b.y }
    function length(a) { return Math.sqrt(dot(a, a)) }
    function normalize(a) { var l = length(a); return Qt.point(a.x / l, a.y / l) }
    function abs(v) { return Math.abs(v) }
    function distance(p1, p2) { return getWidth(p1.x, p1.y, p2.x, p2.y) }
    function getWidth(ax, ay, bx, by) { return Math.sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay)) }

    function getSlope(ax, ay, bx, by) {
        var b = bx - ax
        var a = by - ay
        if (b === 0)
            return a < 0 ? 270 : 90
        var d = Math.atan(a / b) * 180 / Math.PI
        return b < 0 ? d + 180 : d
    }

    function isContained(p) {
        return p.x >= 0 && p.x <= containerWidth() && p.y >= 0 && p.y <= containerHeight()
    }

    function validValue(v) { return minValue <= v && v <= maxValue }

    function setExplicitValue() {
        value = sig4(getWidth(x1, y1, x2, y2) / logicalLength)
    }

    function setPoints(bx, by, ex, ey) {
        x1 = bx
        y1 = by
        x2 = ex
        y2 = ey
    }

    // The end point at length `len` from the begin point, on the ray through
    // (tx, ty); `up` tells whether the ray runs towards smaller y.
    function endOnRay(tx, ty, len, up) {
        var alpha = Math.atan((tx - x1) / (ty - y1))
        var ox = round2(len * Math.sin(alpha))
        var oy = round2(len * Math.cos(alpha))
        x2 = up ? x1 - ox : x1 + ox
        y2 = up ? y1 - oy : y1 + oy
    }

    function setFromDrag(begin, end) {
        var v = distance(begin, end) / logicalLength
        if (v > 0 && v <= maxValue) {
            setPoints(begin.x, begin.y, end.x, end.y)
            setExplicitValue()
        } else if (v > maxValue) {
            x1 = begin.x
            y1 = begin.y
            endOnRay(end.x, end.y, maxValue * logicalLength, begin.y > end.y)
            setExplicitValue()
        } else {
            reset()
        }
    }

    // Lengthens a line shorter than the minimum along its own direction. A line
    // whose points coincide has no direction: it stays hidden, uncalibrated.
    function adjust() {
        var len = getWidth(x1, y1, x2, y2)
        if (len === 0) {
            reset()
            return
        }
        var v = len / logicalLength
        if (v >= 0 && v < minValue) {
            endOnRay(x2, y2, minValue * logicalLength, y1 > y2)
            setExplicitValue()
        }
    }

    function setFromPoints(begin, end) {
        if (isContained(begin) || isContained(end))
            setFromDrag(begin, end)
        else
            setValue(distance(begin, end) / logicalLength)
    }

    function setValue(v) {
        if (!container || !(v > 0))
            return
        if (!validValue(v)) {
            value = v
            return
        }
        var w = v * logicalLength
        var W = containerWidth()
        var H = containerHeight()
        var D = borderDistance
        if (orientation === Qt.Vertical) {
            var ny1, ny2
            if (linePosition & Qt.AlignTop) { ny1 = D; ny2 = D + w }
            else if (linePosition & Qt.AlignBottom) { ny1 = H - D - w; ny2 = H - D }
            else { ny1 = (H - w) / 2; ny2 = (H + w) / 2 }
            var nx
            if (linePosition & Qt.AlignLeft) {
                // Pointing up: the label lies on the outer side.
                nx = D
                var t = ny1; ny1 = ny2; ny2 = t
            } else if (linePosition & Qt.AlignRight) {
                nx = W - D
            } else {
                nx = W / 2
            }
            setPoints(nx, ny1, nx, ny2)
        } else if (orientation === Qt.Horizontal) {
            var nx1, nx2
            if (linePosition & Qt.AlignLeft) { nx1 = D; nx2 = D + w }
            else if (linePosition & Qt.AlignRight) { nx1 = W - D - w; nx2 = W - D }
            else { nx1 = (W - w) / 2; nx2 = (W + w) / 2 }
            var ny
            if (linePosition & Qt.AlignTop) {
                ny = D
            } else if (linePosition & Qt.AlignBottom) {
                // Pointing left: the label lies below.
                ny = H - D
                var s = nx1; nx1 = nx2; nx2 = s
            } else {
                ny = H / 2
            }
            setPoints(nx1, ny, nx2, ny)
        } else {
            return
        }
        setExplicitValue()
    }

    function reset() { value = 0 }

    function valueUpdate(caller) { modified() }

    function manageMouseAreaHover(enable) {
        moveArea.hoverEnabled = enable
        resizeAreaTop.hoverEnabled = enable
        resizeAreaBottom.hoverEnabled = enable
    }

    function labelText() {
        var n = sig4(showLogicalValue ? logicalLength : value)
        var text = String(n)
        if (unitString !== "")
            text += " " + unitString
        if (anyHovered || inEditing || drawing)
            text += "  (" + Number(value).toPrecision(4) + " px/" + unitString + ")"
        return text
    }

    // Moves a handle to newPos when the new length stays strictly in range.
    function tryHandleStep(isBegin, newPos) {
        var other = isBegin ? getEnd() : getBegin()
        var v = distance(newPos, other) / logicalLength
        if (!(minValue < v && v < maxValue) || !isContained(newPos))
            return
        if (isBegin) { x1 = newPos.x; y1 = newPos.y }
        else { x2 = newPos.x; y2 = newPos.y }
        setExplicitValue()
        adjust()
    }

    function handleKey(isBegin, event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive))
            return
        event.accepted = true
        if (event.key === Qt.Key_Escape) {
            KeyboardNavigation.focusManager.popGroups()
            return
        }
        var forward = event.key === Qt.Key_Right || event.key === Qt.Key_Down
        var back = event.key === Qt.Key_Left || event.key === Qt.Key_Up
        if (!forward && !back)
            return
        var s = scaleFactor * (flipped ? -1 : 1)
        var from = isBegin ? getBegin() : getEnd()
        var dir = isBegin ? normalize(Qt.point(x2 - x1, y2 - y1)) : normalize(Qt.point(x1 - x2, y1 - y2))
        var delta = isBegin ? (forward ? s : -s) : (forward ? -s : s)
        tryHandleStep(isBegin, Qt.point(from.x + dir.x * delta, from.y + dir.y * delta))
    }

    function tabKey(event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return false
        if (event.key === Qt.Key_Tab)
            KeyboardNavigation.focusManager.focusNextGroup()
        else if (event.key === Qt.Key_Backtab)
            KeyboardNavigation.focusManager.focusPreviousGroup()
        else
            return false
        KeyboardNavigation.keyboardActive = true
        event.accepted = true
        return true
    }

    function isArrow(key) {
        return key === Qt.Key_Left || key === Qt.Key_Right || key === Qt.Key_Up || key === Qt.Key_Down
    }

    Keys.onPressed: function (event) {
        if (tabKey(event))
            return
        if (!(KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive))
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        if (isArrow(event.key)) {
            var keys = Object.assign({}, pressedKeys)
            keys[event.key] = true
            pressedKeys = keys
            if (!moveTimer.running)
                moveTimer.start()
        } else if (event.key === Qt.Key_Space) {
            KeyboardNavigation.focusManager.pushGroups([resizerTop, resizerBottom])
        }
    }
    Keys.onReleased: function (event) {
        if (event.isAutoRepeat || !isArrow(event.key))
            return
        var keys = Object.assign({}, pressedKeys)
        delete keys[event.key]
        pressedKeys = keys
        if (Object.keys(keys).length === 0)
            moveTimer.stop()
    }

    Timer {
        id: moveTimer
        objectName: "moveTimer"
        interval: 20
        repeat: true
        running: false
        onTriggered: {
            var W = line.containerWidth()
            var H = line.containerHeight()
            var dx = 0, dy = 0
            if (line.pressedKeys[Qt.Key_Down]) dy += 0.002 * H
            if (line.pressedKeys[Qt.Key_Up]) dy -= 0.002 * H
            if (line.pressedKeys[Qt.Key_Right]) dx += 0.002 * W
            if (line.pressedKeys[Qt.Key_Left]) dx -= 0.002 * W
            if (dx === 0 && dy === 0)
                return
            var nx1 = line.x1 + dx, ny1 = line.y1 + dy, nx2 = line.x2 + dx, ny2 = line.y2 + dy
            if (nx1 < 0 || nx1 > W || nx2 < 0 || nx2 > W || ny1 < 0 || ny1 > H || ny2 < 0 || ny2 > H)
                return
            line.setPoints(nx1, ny1, nx2, ny2)
            line.setExplicitValue()
        }
    }

    Text {
        id: calibLabel
        objectName: "calibLabel"
        text: line.labelText()
        color: "white"
        font.pixelSize: 14
        font.weight: Font.DemiBold
        x: line.width / 2 - width / 2
        y: -5 * line.scaleFactor - height
        scale: line.scaleFactor
        transformOrigin: Item.Center
        state: line.flipped ? "FLIPORIENTATION" : ""
        states: State {
            name: "FLIPORIENTATION"
            PropertyChanges { target: calibLabel; rotation: 180 }
        }
    }

    // The move area: the bar less the handles' halves, a little taller than the bar.
    Rectangle {
        color: "transparent"
        width: line.resizable ? Math.max(0, line.width - 28 * line.scaleFactor) : line.width
        height: line.height + 11 * line.scaleFactor
        anchors.centerIn: parent
        MouseArea {
            id: moveArea
            objectName: "moveArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: containsMouse ? Qt.SizeAllCursor : Qt.OpenHandCursor
            property point lastBegin: Qt.point(0, 0)
            drag.target: line
            drag.axis: Drag.XAndYAxis
            drag.threshold: 0
            drag.minimumX: Math.max(0, -(line.x2 - line.x1))
            drag.maximumX: line.containerWidth() - Math.max(0, line.x2 - line.x1)
            drag.minimumY: Math.max(0, -(line.y2 - line.y1))
            drag.maximumY: line.containerHeight() - Math.max(0, line.y2 - line.y1)
            onPressed: {
                KeyboardNavigation.keyboardActive = false
                lastBegin = line.getBegin()
            }
            onPositionChanged: {
                if (!pressed)
                    return
                var dx = line.x1 - lastBegin.x
                var dy = line.y1 - lastBegin.y
                lastBegin = line.getBegin()
                if (dx === 0 && dy === 0)
                    return
                line.x2 += dx
                line.y2 += dy
                line.setExplicitValue()
            }
        }
    }

    // An end of the line; `line` is the line it resizes (untyped: this file's
    // own type).
    component Handle: Rectangle {
        id: handle
        required property var line
        property bool isBegin: true
        property alias area: handleArea
        property var otherHandle
        readonly property real side: 25 * line.scaleFactor
        width: side
        height: side
        x: (isBegin ? 0 : line.width) - side / 2
        y: line.height / 2 - side / 2
        color: "transparent"
        border.width: 3 * line.scaleFactor
        enabled: line.resizable
        border.color: {
            if (activeFocus && KeyboardNavigation.keyboardActive)
                return "yellow"
            if (!line.resizable || line.inEditing)
                return "transparent"
            if ((handleArea.containsMouse || moveArea.containsMouse) && !KeyboardNavigation.keyboardActive)
                return "#f400a1"
            if ((line.activeFocus || (otherHandle && otherHandle.activeFocus)) && KeyboardNavigation.keyboardActive)
                return "#f400a1"
            return "transparent"
        }
        Keys.onPressed: function (event) {
            if (line.tabKey(event))
                return
            line.handleKey(handle.isBegin, event)
        }
        Rectangle {
            // The end tick, across the line.
            width: 3 * handle.line.scaleFactor
            height: handle.side
            anchors.centerIn: parent
            color: handleArea.pressed || moveArea.pressed ? handle.line.color : "transparent" // qmllint disable unqualified
        }
        MouseArea {
            id: handleArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Math.abs(handle.line.x2 - handle.line.x1) > Math.abs(handle.line.y2 - handle.line.y1) ? Qt.SizeHorCursor
                                                                                                 : Qt.SizeVerCursor
            property point startPos: Qt.point(0, 0)
            property point startMouse: Qt.point(0, 0)
            onPressed: function (mouse) {
                KeyboardNavigation.keyboardActive = false
                startPos = handle.isBegin ? line.getBegin() : line.getEnd()
                startMouse = mapToItem(handle.line.parent, mouse.x, mouse.y)
            }
            onPositionChanged: function (mouse) {
                if (!pressed)
                    return
                var m = mapToItem(handle.line.parent, mouse.x, mouse.y)
                var diff = Qt.point(m.x - startMouse.x, m.y - startMouse.y)
                var other = handle.isBegin ? line.getEnd() : line.getBegin()
                var dir = line.normalize(Qt.point(other.x - startPos.x, other.y - startPos.y))
                var along = line.dot(dir, diff)
                line.tryHandleStep(handle.isBegin, Qt.point(startPos.x + dir.x * along, startPos.y + dir.y * along))
            }
            onReleased: handle.line.valueUpdate(handle.isBegin ? "top resizing" : "bottom resizing")
        }
    }

    Handle {
        id: resizerTop
        objectName: "resizerTop"
        line: line
        isBegin: true
        otherHandle: resizerBottom
    }
    Handle {
        id: resizerBottom
        objectName: "resizerBottom"
        line: line
        isBegin: false
        otherHandle: resizerTop
    }
    property alias resizeAreaTop: resizerTop.area
    property alias resizeAreaBottom: resizerBottom.area
}
