import QtQuick
import VDXCommon

// The surface that draws a new line for `targetLine`: press-drag-release with
// the mouse, or with the keyboard (arrows move a cross, Space begins and ends,
// Escape abandons). Without the diagonal modifier (Shift) the line is
// horizontal or vertical. It turns itself off when the drawing ends.
MouseArea {
    id: selector
    anchors.fill: parent
    visible: enabled
    enabled: true
    cursorShape: enabled && !KeyboardNavigation.keyboardActive ? Qt.CrossCursor : Qt.ArrowCursor

    property var targetLine: null
    property int diagonalModifier: Qt.ShiftModifier
    property bool shiftPressed: false
    property var calibBeforeEdit
    property var beginPos: ({ x: 0, y: 0 })
    property var endPos
    property var pressedKeys: ({})
    readonly property int state_IDLE: 0
    readonly property int state_CURSOR_MOVE: 1
    readonly property int state_DRAWING: 2
    property int drawState: state_IDLE

    function clamp(v, lo, hi) { return Math.max(lo, Math.min(v, hi)) }

    function getMousePos(mx, my, allowDiagonal) {
        var p = { x: clamp(mx, 0, width), y: clamp(my, 0, height) }
        if (!allowDiagonal) {
            if (Math.abs(p.x - beginPos.x) > Math.abs(p.y - beginPos.y))
                p.y = beginPos.y
            else
                p.x = beginPos.x
        }
        return p
    }

    function cursorPoint() { return { x: keyboardCursor.x, y: keyboardCursor.y } }

    function beginDrawing(p) {
        calibBeforeEdit = targetLine.value
        beginPos = p
        endPos = p
        targetLine.setFromDrag(beginPos, endPos)
        targetLine.drawing = true
        targetLine.manageMouseAreaHover(false)
        drawState = state_DRAWING
    }

    function endDrawing(caller) {
        targetLine.adjust()
        enabled = false
        targetLine.drawing = false
        targetLine.manageMouseAreaHover(true)
        drawState = state_IDLE
        if (targetLine.value !== calibBeforeEdit)
            targetLine.valueUpdate(caller)
    }

    function moveKeyboardCursor() {
        var dx = 0, dy = 0
        if (pressedKeys[Qt.Key_Right]) dx += 0.002 * width
        if (pressedKeys[Qt.Key_Left]) dx -= 0.002 * width
        if (pressedKeys[Qt.Key_Down]) dy += 0.002 * height
        if (pressedKeys[Qt.Key_Up]) dy -= 0.002 * height
        keyboardCursor.x = clamp(keyboardCursor.x + dx, 0, width)
        keyboardCursor.y = clamp(keyboardCursor.y + dy, 0, height)
        if (drawState === state_DRAWING) {
            var c = cursorPoint()
            endPos = getMousePos(c.x, c.y, shiftPressed)
            targetLine.setFromDrag(beginPos, endPos)
        }
    }

    function isArrow(key) {
        return key === Qt.Key_Left || key === Qt.Key_Right || key === Qt.Key_Up || key === Qt.Key_Down
    }

    onEnabledChanged: {
        if (!enabled)
            return
        if (KeyboardNavigation.keyboardActive)
            forceActiveFocus()
        drawState = state_CURSOR_MOVE
    }

    onPressed: function (mouse) {
        if (!targetLine)
            return
        KeyboardNavigation.keyboardActive = false
        focus = true
        beginDrawing(getMousePos(mouse.x, mouse.y, true))
    }
    onPositionChanged: function (mouse) {
        if (drawState !== state_DRAWING || !targetLine)
            return
        endPos = getMousePos(mouse.x, mouse.y, (mouse.modifiers & diagonalModifier) !== 0)
        targetLine.setFromDrag(beginPos, endPos)
    }
    onReleased: function (mouse) {
        if (drawState !== state_DRAWING || !targetLine)
            return
        focus = false
        endPos = getMousePos(mouse.x, mouse.y, (mouse.modifiers & diagonalModifier) !== 0)
        targetLine.setFromDrag(beginPos, endPos)
        endDrawing("drag")
    }

    Keys.onPressed: function (event) {
        if (!(KeyboardNavigation.enableKeyboardNavigation && KeyboardNavigation.keyboardActive) || !targetLine)
            return
        if (event.key === Qt.Key_Shift) {
            shiftPressed = true
            event.accepted = true
            return
        }
        var handled = isArrow(event.key) || event.key === Qt.Key_Space || event.key === Qt.Key_Escape
        if (!handled)
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        if (isArrow(event.key)) {
            var keys = Object.assign({}, pressedKeys)
            keys[event.key] = true
            pressedKeys = keys
            if (!keyboardMoveTimer.running)
                keyboardMoveTimer.start()
        } else if (event.key === Qt.Key_Space) {
            if (drawState === state_CURSOR_MOVE) {
                shiftPressed = false
                var c = cursorPoint()
                beginDrawing(getMousePos(c.x, c.y, true))
            } else if (drawState === state_DRAWING) {
                endDrawing("keyboard")
                KeyboardNavigation.focusManager.focusGroup(KeyboardNavigation.focusManager.currentIndex)
            }
        } else {
            targetLine.drawing = false
            targetLine.manageMouseAreaHover(true)
            enabled = false
            drawState = state_IDLE
            KeyboardNavigation.focusManager.focusGroup(KeyboardNavigation.focusManager.currentIndex)
        }
    }
    Keys.onReleased: function (event) {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Shift) {
            shiftPressed = false
            return
        }
        if (!isArrow(event.key))
            return
        var keys = Object.assign({}, pressedKeys)
        delete keys[event.key]
        pressedKeys = keys
        if (Object.keys(keys).length === 0)
            keyboardMoveTimer.stop()
    }

    Timer {
        id: keyboardMoveTimer
        objectName: "keyboardMoveTimer"
        interval: 10
        repeat: true
        running: false
        onTriggered: selector.moveKeyboardCursor()
    }

    Item {
        id: keyboardCursor
        objectName: "keyboardCursor"
        readonly property real side: selector.targetLine ? 16 * selector.targetLine.scaleFactor : 16
        readonly property real thickness: 2 * (selector.targetLine ? selector.targetLine.scaleFactor : 1)
        width: side
        height: side
        z: 1000
        x: selector.width / 2 - side / 2
        y: selector.height / 2 - side / 2
        visible: selector.enabled && KeyboardNavigation.keyboardActive
        Rectangle { anchors.centerIn: parent; width: parent.side; height: parent.thickness; color: "yellow" }
        Rectangle { anchors.centerIn: parent; width: parent.thickness; height: parent.side; color: "yellow" }
    }
}
