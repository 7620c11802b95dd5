import QtQuick
import QtTest
import Velan 1.0
import VDXCommon
import "../qml"

// Cutting intervals out of a graph's series: the history with undo, redo and
// restore, pointer and keyboard selections, a new series and the points layer.
TestHost {
    id: host

    GraphValues { id: series; fps: 10 }
    GraphValues { id: otherSeries; fps: 10 }

    EditableGraphItem {
        id: graph
        x: 50
        y: 50
        width: 500
        height: 200
        values: series
        interval: 10
        min: 0
        max: 2
        GraphPoints { id: points; values: [1, 2, 50] }
    }

    SignalSpy { id: editedSpy; target: graph; signalName: "edited" }
    SignalSpy { id: restoredSpy; target: graph; signalName: "restored" }

    TestCase {
        name: "EditableGraph"
        when: windowShown

        function fill(s) {
            s.clear()
            for (var i = 0; i < 100; ++i)
                s.append(1)
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fill(series)
            fill(otherSeries)
            graph.values = series
            graph.restore()
            editedSpy.clear()
            restoredSpy.clear()
        }

        function valid(from, to) { return series.countValidData(from, to) }

        function test_cutsUndoRedoRestore() {
            var full = valid(0, 9.9)
            graph.deleteInterval([1, 2])
            graph.deleteInterval([3, 4])
            graph.deleteInterval([1.5, 5])
            compare(graph.history.length, 3)
            compare(editedSpy.count, 3)
            compare(valid(4.2, 4.8), 0)
            graph.undo()
            verify(graph.canUndo && graph.canRedo)
            verify(valid(4.2, 4.8) > 0, "samples only C covered are back")
            compare(valid(1, 2), 0, "A stays cut")
            compare(valid(3, 4), 0, "B stays cut")
            verify(valid(2.2, 2.8) > 0)
            // A new cut drops the redo tail.
            graph.deleteInterval([7, 8])
            verify(!graph.canRedo)
            compare(graph.getAppliedHistory(), [[1, 2], [3, 4], [7, 8]])
            graph.undo(); graph.undo(); graph.undo()
            verify(!graph.canUndo)
            compare(valid(0, 9.9), full)
            graph.redo()
            compare(valid(1, 2), 0)
            editedSpy.clear()
            graph.restore()
            compare(valid(0, 9.9), full)
            compare(graph.history.length, 0)
            compare(editedSpy.count, 1)
            compare(restoredSpy.count, 1)
            graph.restore()
            compare(restoredSpy.count, 1, "an empty history restores nothing")
        }

        function test_cutOfMissingSamplesIsNotRecorded() {
            graph.deleteInterval([1, 2])
            graph.deleteInterval([3, 4])
            graph.undo()
            editedSpy.clear()
            graph.deleteInterval([1.2, 1.8])
            compare(editedSpy.count, 0)
            verify(graph.canRedo, "the redo tail is untouched")
            compare(graph.insertIndex, 1)
        }

        function test_pointerSelection_data() {
            return [
                { tag: "left to right", from: 100, to: 200, cut: true },
                { tag: "right to left", from: 200, to: 100, cut: true },
                { tag: "click", from: 150, to: 150, cut: false },
            ]
        }
        function test_pointerSelection(data) {
            var area = findChild(graph, "graphMouseArea")
            mousePress(area, data.from, 100)
            verify(graph.editing)
            mouseMove(area, data.to, 100, -1, Qt.LeftButton)
            mouseRelease(area, data.to, 100)
            verify(!graph.editing)
            compare(graph.history.length, data.cut ? 1 : 0)
            if (data.cut) {
                fuzzyCompare(graph.history[0][0], graph.pxToTime(100), 1e-9)
                fuzzyCompare(graph.history[0][1], graph.pxToTime(200), 1e-9)
            }
        }

        function test_keyboardSelection() {
            KeyboardNavigation.enableKeyboardNavigation = true
            graph.forceActiveFocus()
            graph.keyboardCursorX = 0
            keyClick(Qt.Key_Left)
            compare(graph.keyboardCursorX, 0)
            keyClick(Qt.Key_Space)
            verify(graph.keyboardSelecting && graph.editing)
            keyClick(Qt.Key_Space)
            compare(graph.history.length, 0, "closed without moving: nothing cut")
            keyClick(Qt.Key_Space)
            for (var i = 0; i < 60; ++i)
                keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(graph.history.length, 1)
            graph.keyboardCursorX = graph.width
            keyClick(Qt.Key_Right)
            compare(graph.keyboardCursorX, graph.width)
        }

        function test_newSeriesResetsHistory() {
            var otherFull = otherSeries.countValidData(0, 9.9)
            graph.deleteInterval([1, 2])
            verify(graph.canUndo)
            graph.values = otherSeries
            verify(!graph.canUndo)
            compare(graph.history.length, 0)
            graph.deleteInterval([5, 6])
            graph.undo()
            compare(otherSeries.countValidData(0, 9.9), otherFull,
                    "undo rebuilds from the new series, not the old one")
        }

        function test_flash() {
            graph.flash()
            compare(findChild(graph, "flashOverlay").opacity, 1)
            tryCompare(findChild(graph, "flashOverlay"), "opacity", 0, 2000)
        }

        function test_pointsPaint() {
            var painted = false
            points.painted.connect(function () { painted = true })
            points.forceRedraw()
            tryVerify(function () { return painted }, 2000)
        }
    }
}
