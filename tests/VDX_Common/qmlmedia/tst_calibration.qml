import QtQuick
import QtTest
import VDXCommon
import "../qml"
import "../qmlsupport/settle.js" as Settle

// The calibration line and its selector: values to 4 significant digits, the
// default placements, drawing with the mouse and the keyboard, handles and the
// selector's states.
TestHost {
    id: host

    Rectangle {
        id: workArea
        x: 20
        y: 20
        width: 800
        height: 600
        color: "black"
        CalibrationLine {
            id: line
            scaleFactor: 1
            minValue: 2
            maxValue: 20
            logicalLength: 10
            unitString: "mm"
        }
        CalibrationLineSelector {
            id: selector
            targetLine: line
            enabled: false
        }
    }

    SignalSpy { id: modifiedSpy; target: line; signalName: "modified" }

    TestCase {
        name: "CalibrationLine"
        when: windowShown

        function init() {
            host.resetHost()
            selector.enabled = false
            line.orientation = Qt.Vertical
            line.linePosition = Qt.AlignRight
            line.showLogicalValue = false
            line.setPoints(0, 0, 0, 0)
            line.reset()
            modifiedSpy.clear()
        }

        function test_setValue_data() {
            return [
                { tag: "diameter line", o: Qt.Vertical, pos: Qt.AlignRight, v: 7.91549, value: 7.915,
                  b: Qt.point(770, 300 - 39.57745), e: Qt.point(770, 300 + 39.57745) },
                { tag: "doppler x", o: Qt.Horizontal, pos: Qt.AlignBottom, v: 5, value: 5,
                  b: Qt.point(425, 570), e: Qt.point(375, 570) },
                { tag: "doppler y", o: Qt.Vertical, pos: Qt.AlignBottom | Qt.AlignRight, v: 5, value: 5,
                  b: Qt.point(770, 520), e: Qt.point(770, 570) },
                { tag: "left points up", o: Qt.Vertical, pos: Qt.AlignLeft, v: 5, value: 5,
                  b: Qt.point(30, 325), e: Qt.point(30, 275) },
            ]
        }
        function test_setValue(data) {
            line.orientation = data.o
            line.linePosition = data.pos
            line.setValue(data.v)
            compare(line.value, data.value)
            fuzzyCompare(line.x1, data.b.x, 1e-6)
            fuzzyCompare(line.y1, data.b.y, 1e-6)
            fuzzyCompare(line.x2, data.e.x, 1e-6)
            fuzzyCompare(line.y2, data.e.y, 1e-6)
            verify(line.visible && line.valid)
            compare(modifiedSpy.count, 0)
        }

        function test_setValueOutOfRange() {
            line.setValue(5)
            var end = line.getEnd()
            line.setValue(50)
            compare(line.value, 50)
            verify(!line.valid)
            compare(line.getEnd(), end, "the geometry stays")
            line.setValue(-1)
            compare(line.value, 50, "a value <= 0 is ignored")
        }

        function test_labelText() {
            line.logicalLength = 30
            line.setFromDrag(Qt.point(100, 100), Qt.point(100, 100 + 237.45))
            compare(line.value, 7.915)
            var label = findChild(line, "calibLabel")
            compare(label.text, "7.915 mm")
            line.showLogicalValue = true
            compare(label.text, "30 mm")
            line.drawing = true
            compare(label.text, "30 mm  (7.915 px/mm)")
            line.drawing = false
            line.logicalLength = 10
        }

        function test_mouseDrawing_data() {
            return [
                { tag: "vertical snap", from: Qt.point(100, 100), to: Qt.point(110, 200), mods: Qt.NoModifier, end: Qt.point(100, 200), value: 10 },
                { tag: "horizontal snap", from: Qt.point(100, 100), to: Qt.point(200, 130), mods: Qt.NoModifier, end: Qt.point(200, 100), value: 10 },
                { tag: "diagonal with shift", from: Qt.point(100, 100), to: Qt.point(160, 180), mods: Qt.ShiftModifier, end: Qt.point(160, 180), value: 10 },
                { tag: "capped at the maximum", from: Qt.point(100, 100), to: Qt.point(100, 500), mods: Qt.NoModifier, end: Qt.point(100, 300), value: 20 },
                { tag: "lengthened to the minimum", from: Qt.point(100, 100), to: Qt.point(100, 90), mods: Qt.NoModifier, end: Qt.point(100, 80), value: 2 },
            ]
        }
        function test_mouseDrawing(data) {
            selector.enabled = true
            compare(selector.drawState, selector.state_CURSOR_MOVE)
            mousePress(selector, data.from.x, data.from.y)
            compare(selector.drawState, selector.state_DRAWING)
            verify(line.drawing)
            compare(line.value, 0)
            mouseMove(selector, data.to.x, data.to.y, -1, Qt.LeftButton, data.mods)
            mouseRelease(selector, data.to.x, data.to.y, Qt.LeftButton, data.mods)
            compare(selector.drawState, selector.state_IDLE)
            verify(!selector.enabled && !line.drawing)
            fuzzyCompare(line.x2, data.end.x, 0.01)
            fuzzyCompare(line.y2, data.end.y, 0.01)
            compare(line.value, data.value)
            compare(modifiedSpy.count, 1)
        }

        function test_clickWithoutGeometryStaysHidden() {
            selector.enabled = true
            mouseClick(selector, 300, 300)
            compare(line.value, 0)
            verify(!line.visible)
            compare(modifiedSpy.count, 0, "the value did not change")
        }

        function test_keyboardDrawing() {
            KeyboardNavigation.keyboardActive = true
            selector.enabled = true
            verify(selector.activeFocus)
            var cursor = findChild(selector, "keyboardCursor")
            compare(Qt.point(cursor.x, cursor.y), Qt.point(392, 292))
            keyClick(Qt.Key_Space)
            compare(selector.drawState, selector.state_DRAWING)
            keyPress(Qt.Key_Down)
            tryVerify(function () { return cursor.y > 292 + 60 }, 3000)
            keyRelease(Qt.Key_Down)
            var moved = cursor.y
            Settle.picture(this, host) // nothing more comes of it
            compare(cursor.y, moved, "the release stops the cursor")
            keyClick(Qt.Key_Space)
            compare(selector.drawState, selector.state_IDLE)
            verify(!selector.enabled)
            compare(line.x1, 392)
            compare(line.x2, 392, "no Shift: vertical")
            verify(line.value >= 6)
            compare(modifiedSpy.count, 1)
        }

        function test_escapeAbandons() {
            KeyboardNavigation.keyboardActive = true
            selector.enabled = true
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Escape)
            compare(selector.drawState, selector.state_IDLE)
            verify(!selector.enabled && !line.drawing)
            compare(modifiedSpy.count, 0)
            // Disabled from outside: the next enabling starts over in cursor mode.
            selector.enabled = true
            compare(selector.drawState, selector.state_CURSOR_MOVE)
        }

        function test_logicalLengthKeepsThePoints() {
            line.setFromDrag(Qt.point(100, 100), Qt.point(100, 200))
            line.reset()
            modifiedSpy.clear()
            line.logicalLength = 20
            compare(line.value, 5)
            verify(line.visible)
            compare(modifiedSpy.count, 1)
            line.logicalLength = 10
        }

        function test_handleDraggedPastTheOtherEnd() {
            line.setFromDrag(Qt.point(100, 100), Qt.point(100, 160))
            compare(line.value, 6)
            var handle = findChild(line, "resizerBottom")
            var area = handle.children[handle.children.length - 1]
            mousePress(area, 12, 12)
            // The handle turns with the line (90 degrees): its x runs down the screen.
            mouseMove(area, 32, 12, -1, Qt.LeftButton)
            compare(line.y2, 180)
            // It moved with its end: 140 px back up from the press puts the end
            // 60 px above the begin point.
            mouseMove(area, -128, 12, -1, Qt.LeftButton)
            mouseRelease(area, 13, 13)
            compare(line.y2, 40, "the direction reverses")
            compare(line.value, 6)
            verify(findChild(line, "calibLabel").rotation === 180, "the label flips")
            compare(modifiedSpy.count, 1)
        }

        function test_setFromPoints() {
            line.setFromPoints(Qt.point(-10, -10), Qt.point(-10, 40))
            compare(line.value, 5, "outside: default place with the stored length")
            compare(line.x1, 770)
            line.setFromPoints(Qt.point(10, 10), Qt.point(10, 90))
            compare(line.getBegin(), Qt.point(10, 10))
            compare(line.value, 8)
        }
    }
}
