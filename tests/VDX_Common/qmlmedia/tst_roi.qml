import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The region element, its selector and the region texts.
TestHost {
    id: host

    Rectangle {
        id: box
        x: 50
        y: 50
        width: 800
        height: 600
        border.width: 1
        VDX_ROI { id: roi }
        ROISelector { id: selector; targetRoi: roi }
    }

    SignalSpy { id: changedSpy; target: roi; signalName: "roiChanged" }
    SignalSpy { id: reinitSpy; target: roi; signalName: "reinit" }

    TestCase {
        name: "ROI"
        when: windowShown

        function init() {
            roi.reset()
            roi.elaborate = true
            selector.enabled = false
            changedSpy.clear()
            reinitSpy.clear()
        }

        function test_setRect() {
            roi.setRect(Qt.rect(10, 20, 100, 80))
            compare(changedSpy.count, 1)
            verify(roi.valid && roi.visible)
            roi.setRect(roi.getRect())
            compare(changedSpy.count, 1, "the same region emits nothing")
            roi.setRect(Qt.rect(0, 0, 900, 100))
            compare(changedSpy.count, 1, "a region larger than the container is ignored")
            compare(roi.getRect(), Qt.rect(10, 20, 100, 80))
            roi.reset()
            roi.reset()
            compare(changedSpy.count, 3, "reset emits also when already empty")
            verify(!roi.visible && !roi.valid)
        }

        function test_selectorDrag_data() {
            return [
                { tag: "forward", from: Qt.point(100, 100), to: Qt.point(300, 250), rect: Qt.rect(100, 100, 200, 150) },
                { tag: "reverse", from: Qt.point(300, 250), to: Qt.point(100, 100), rect: Qt.rect(100, 100, 200, 150) },
                { tag: "click", from: Qt.point(100, 100), to: Qt.point(100, 100), rect: Qt.rect(100, 100, 40, 30) },
                { tag: "click at the corner", from: Qt.point(790, 595), to: Qt.point(790, 595), rect: Qt.rect(760, 570, 40, 30) },
                { tag: "beyond the container", from: Qt.point(700, 500), to: Qt.point(900, 700), rect: Qt.rect(700, 500, 100, 100) },
            ]
        }
        function test_selectorDrag(data) {
            selector.enabled = true
            mousePress(selector, data.from.x, data.from.y)
            mouseMove(selector, (data.from.x + data.to.x) / 2, (data.from.y + data.to.y) / 2, -1, Qt.LeftButton)
            mouseMove(selector, data.to.x, data.to.y, -1, Qt.LeftButton)
            mouseRelease(selector, data.to.x, data.to.y)
            compare(roi.getRect(), data.rect)
            verify(!selector.enabled && !selector.visible, "the selector hides when done")
        }

        function test_edgesAndLimits() {
            roi.setRect(Qt.rect(100, 100, 100, 100))
            changedSpy.clear()
            var right = findChild(roi, "rightArea")
            // Right of the centre area, which lies above the edges' inner part.
            mousePress(right, 9, 20)
            verify(roi.changing)
            compare(roi.border.color, roi.resizeColor)
            mouseMove(right, 59, 20, -1, Qt.LeftButton)
            mouseRelease(right, 59, 20)
            compare(roi.getRect(), Qt.rect(100, 100, 150, 100))
            verify(!roi.changing)
            compare(changedSpy.count, 1)
            // The minimum holds when an edge is pushed past the opposite one.
            var top = findChild(roi, "topArea")
            mousePress(top, 20, 2)
            mouseMove(top, 20, 300, -1, Qt.LeftButton)
            mouseRelease(top, 20, 300)
            compare(roi.getRect(), Qt.rect(100, 170, 150, 30))
            // The container wins: the left edge stops at 0.
            var left = findChild(roi, "leftArea")
            mousePress(left, 2, 10)
            mouseMove(left, -500, 10, -1, Qt.LeftButton)
            mouseRelease(left, -500, 10)
            compare(roi.x, 0)
            compare(roi.width, 250)
        }

        function test_cornerReportsOnce() {
            roi.setRect(Qt.rect(100, 100, 100, 100))
            changedSpy.clear()
            var corner = findChild(roi, "bottomRightArea")
            mousePress(corner, 5, 5)
            mouseMove(corner, 25, 35, -1, Qt.LeftButton)
            compare(changedSpy.count, 1)
            mouseRelease(corner, 25, 35)
            compare(roi.getRect(), Qt.rect(100, 100, 120, 130))
        }

        function test_moveStaysInside() {
            roi.setRect(Qt.rect(100, 100, 100, 100))
            var centre = findChild(roi, "resizeRectArea")
            mousePress(centre, 50, 50)
            for (var i = 1; i <= 10; ++i)
                mouseMove(centre, 50 + 100 * i, 50 + 100 * i, -1, Qt.LeftButton)
            mouseRelease(centre, 50, 50)
            compare(roi.getRect(), Qt.rect(700, 500, 100, 100))
        }

        function test_clicks() {
            roi.setRect(Qt.rect(100, 100, 100, 100))
            var centre = findChild(roi, "resizeRectArea")
            mouseClick(centre, 50, 50)
            compare(reinitSpy.count, 1)
            mouseClick(centre, 50, 50, Qt.LeftButton, Qt.AltModifier | Qt.ControlModifier)
            verify(!roi.elaborate)
            compare(reinitSpy.count, 1)
        }

        function test_adjust() {
            roi.width = 10; roi.height = 10; roi.x = 795; roi.y = 595
            roi.adjust()
            compare(roi.getRect(), Qt.rect(760, 570, 40, 30))
            roi.minWidth = 500; roi.maxWidth = 300
            roi.adjust()
            compare(roi.width, 300, "a maximum below its minimum wins")
            roi.minWidth = 40; roi.maxWidth = 400
        }

        function test_texts_data() {
            return [
                { tag: "roi", f: "textToRoi", text: "10x20-(3,4)", value: Qt.rect(3, 4, 10, 20), back: "roiToText" },
                { tag: "roi with blanks", f: "textToRoi", text: "10x20 -(3,4)", value: Qt.rect(0, 0, 0, 0) },
                { tag: "roi with a sign", f: "textToRoi", text: "10x20-(-3,4)", value: Qt.rect(0, 0, 0, 0) },
                { tag: "roi with decimals", f: "textToRoi", text: "10.5x20-(3,4)", value: Qt.rect(0, 0, 0, 0) },
                { tag: "pos", f: "textToPos", text: "(3,4)", value: Qt.point(3, 4), back: "posToText" },
                { tag: "bad pos", f: "textToPos", text: "(3;4)", value: Qt.point(0, 0) },
                { tag: "size", f: "textToSize", text: "10x20", value: Qt.size(10, 20), back: "sizeToText" },
                { tag: "bad size", f: "textToSize", text: "10x", value: Qt.size(0, 0) },
            ]
        }
        function test_texts(data) {
            var v = RoiUtils[data.f](data.text)
            compare(v, data.value)
            if (data.back)
                compare(RoiUtils[data.back](v), data.text)
        }

        function test_roundingAndUnits() {
            compare(RoiUtils.roiToText(Qt.rect(2.5, 3.4, 10.5, 19.6)), "11x20-(3,3)")
            compare(RoiUtils.roiToPosText(Qt.rect(1, 2, 3, 4)), "(1,2)")
            compare(RoiUtils.roiToSizeText(Qt.rect(1, 2, 3, 4)), "3x4")
            compare(RoiUtils.textUnitToSize("2.5x1.25", 10), Qt.size(25, 13))
            compare(RoiUtils.textUnitToSize("2.5x1.25", 0), Qt.size(0, 0))
            compare(RoiUtils.textUnitToSize("2.5 x1", 10), Qt.size(0, 0))
            var empty = RoiUtils.textUnitToSize("x", 10)
            verify(isNaN(empty.width) && isNaN(empty.height))
            compare(RoiUtils.sizeToTextUnit({ x: 25, y: 12.5 }, 10), "2.5x1.25")
            compare(RoiUtils.sizeToTextUnit({ x: 1, y: 3 }, 3), "0.333x1")
            compare(RoiUtils.sizeToTextUnit(Qt.size(25, 12), 0), "0x0")
            compare(RoiUtils.createRoi(Qt.point(1, 2), Qt.size(3, 4)), Qt.rect(1, 2, 3, 4))
            compare(RoiUtils.roiFromDrag(Qt.point(5, 9), Qt.point(1, 2)), Qt.rect(1, 2, 4, 7))
            compare("{0}-{1}-{0}".format("a", "b"), "a-b-a")
        }
    }
}
