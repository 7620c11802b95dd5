import QtQuick
import QtTest
import Velan 1.0
import VDXCommon
import "../qml"

// The graph's two value labels read whole whatever the screens lay on the
// graph: a curve through them, cycle marks on it, a guide line across them.
// Inside each label's box only the label's colour, its backing and their
// blend may show.
TestHost {
    id: host

    GraphValues { id: series; fps: 10 }

    QtObject {
        id: guideHolder
        property real at: 0.6
    }

    Rectangle {
        width: 400
        height: 200
        color: "#101010"
        GraphItem {
            id: graph
            anchors.fill: parent
            values: series
            visualize: GraphItem.FixedVisualize
            scaling: GraphItem.FixedScaling
            min: 0
            max: 10
            interval: 4
            color: "white"
            thickness: 3
            valueLabelsColor: "yellow"
            valueLabelsSize: 16
            GraphPoints {
                id: marks
                pointRadius: 6
                evenPointColor: "blue"
                oddPointColor: "red"
            }
            // A phase guide, as the FMD graphs lay them.
            Rectangle { id: guide; x: 30; width: 3; height: parent.height; color: "cyan" }
        }
    }

    TextMetrics { id: upper; font.pixelSize: 16; font.family: graph.valueLabelsFont }
    TextMetrics { id: lower; font.pixelSize: 16; font.family: graph.valueLabelsFont }

    TestCase {
        name: "GraphValueLabels"
        when: windowShown

        // A zigzag between the two labels' heights, 0.1 s a sample: the
        // curve runs through both labels, and a mark lies on each.
        function zigzag(highFirst) {
            series.clear()
            for (var i = 0; i < 40; ++i)
                series.append((i % 2 === 0) === highFirst ? 10 : 0)
        }

        // Only the label's yellow, its black backing and blends of the two:
        // red and green alike, no blue.
        function foreignPixel(image, x0, y0, x1, y1) {
            for (var y = Math.ceil(y0); y <= Math.floor(y1); ++y)
                for (var x = Math.ceil(x0); x <= Math.floor(x1); ++x) {
                    var c = image.pixel(x, y)
                    if (Math.abs(c.r - c.g) > 0.16 || c.b > 0.16)
                        return x + "," + y + " is " + c
                }
            return ""
        }

        function test_nothingOverTheLabels_data() {
            return [
                { tag: "curve and marks", highFirst: true, guide: false },
                { tag: "curve the other way", highFirst: false, guide: false },
                { tag: "a guide line across", highFirst: true, guide: true }
            ]
        }
        function test_nothingOverTheLabels(data) {
            zigzag(data.highFirst)
            // A mark on each label, at 0.1 s (x 10) and 0.2 s (x 20), and
            // one clear of them at 2 s.
            marks.values = [0.1, 0.2, 2]
            marks.forceRedraw()
            guide.visible = data.guide
            upper.text = Number(graph.pxToValue(0.15 * graph.height)).toFixed(2)
            lower.text = Number(graph.pxToValue(0.85 * graph.height)).toFixed(2)
            compare(upper.text, "10.00")
            compare(lower.text, "0.00")
            waitForRendering(graph)
            var image = grabImage(graph)
            var boxes = [{ m: upper, baseline: 0.15 * graph.height }, { m: lower, baseline: 0.85 * graph.height }]
            for (var i = 0; i < boxes.length; ++i) {
                var b = boxes[i]
                // The text's own box, a pixel in from its edges.
                var found = foreignPixel(image, 11, b.baseline - b.m.font.pixelSize * 0.7 + 1,
                                         10 + b.m.advanceWidth - 1, b.baseline + 1)
                compare(found, "", "inside the label " + b.m.text)
            }
            // The curve, the marks and the guide were drawn all the same.
            var curveSeen = false
            for (var x = 100; x < 390 && !curveSeen; ++x)
                for (var y = 25; y < 175 && !curveSeen; ++y) {
                    var c = image.pixel(x, y)
                    curveSeen = c.r > 0.9 && c.g > 0.9 && c.b > 0.9
                }
            verify(curveSeen, "no curve drawn")
            var mark = image.pixel(200, Math.round(graph.valueToPx(series.valueAt(2))))
            verify(mark.b > 0.8 && mark.r < 0.3, "no mark at 2 s: " + mark)
            if (data.guide)
                verify(image.pixel(31, 100).g > 0.8, "no guide line")
        }
    }
}
