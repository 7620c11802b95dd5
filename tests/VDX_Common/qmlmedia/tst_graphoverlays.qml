import QtQuick
import QtTest
import Velan 1.0
import VDXCommon
import "../qml"

// The read-outs and cursor lines over a graph of 10 s at 10 samples/s, drawn
// 50 px per second; the sample at 3.0 s is missing.
TestHost {
    id: host

    GraphValues { id: series; fps: 10 }

    QtObject {
        id: fakePlayer
        property real realPosition: 1
        property real startAt: 0.5
        property var seeks: []
        function seekToPlayer(s) { seeks = seeks.concat([s]) }
    }

    QtObject {
        id: intervals
        property var values: [2, 3, 1]
        property var maxValues: [5, 5, 5]
        function updateValueFromGuide(i, seconds) {
            var v = values.slice()
            v[i] = Math.round(seconds * 1000) / 1000
            values = v
        }
    }

    QtObject {
        id: levels
        property real level: 1
        property real moment: 2
    }

    GraphItem {
        id: graph
        x: 50
        y: 50
        width: 500
        height: 200
        values: series
        visualize: GraphItem.FixedVisualize
        scaling: GraphItem.FixedScaling
        interval: 10
        min: 0
        max: 2

        GraphArea { id: area; areaInterval: [100, 200]; graphBaseline: 150 }
        GraphTooltip { id: tooltip; targetPlayer: fakePlayer }
        GraphVerticalLineAd {
            id: guide
            anchors.fill: parent
            holder: intervals
            index: 1
            enabled: true
            areaOn: true
            snapX: 300
        }
        GraphVerticalLine { id: momentA; anchors.fill: parent; holder: levels; index: "moment" }
        GraphVerticalLine { id: momentB; anchors.fill: parent; holder: levels; index: "moment" }
        GraphHorizonatalLine {
            id: levelLine
            anchors.fill: parent
            holder: levels
            index: "level"
            visualizeIntervals: [1, 9]
        }
        GraphEye { id: eye; time: 3 }
    }

    TestCase {
        name: "GraphOverlays"
        when: windowShown

        function initTestCase() {
            for (var i = 0; i < 100; ++i)
                series.append(i === 30 ? series.nullValue() : 1)
        }

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            fakePlayer.seeks = []
            fakePlayer.realPosition = 1
            intervals.values = [2, 3, 1]
            levels.level = 1
            levels.moment = 2
            graph.min = 0
            graph.max = 2
            graph.interval = 10
            guide.snapEnabled = true
            mouseMove(host, 5, 5)
        }

        function test_tooltipSnapsAndSeeks() {
            compare(tooltip.timeAtStart, 0.5)
            mouseMove(tooltip, 123, 150)
            tryCompare(tooltip, "readOutShown", true)
            fuzzyCompare(tooltip.timeAtFrame, 2.5, 1e-9)
            fuzzyCompare(findChild(tooltip, "verticalBar").x, 124.5, 1e-9)
            compare(findChild(tooltip, "readOutText").text, "1.00\n00:02.000")
            mouseClick(tooltip, 123, 150)
            compare(fakePlayer.seeks.length, 1)
            fuzzyCompare(fakePlayer.seeks[0], 2.5, 1e-9)
        }

        function test_tooltipLimitAndMissingSample() {
            tooltip.xMaxLimit = 200
            mouseMove(tooltip, 400, 150)
            tryCompare(tooltip, "readOutShown", true)
            fuzzyCompare(tooltip.timeAtFrame, 4, 1e-9)
            verify(findChild(tooltip, "readOutBox").x > 300, "the box follows the pointer")
            tooltip.xMaxLimit = Qt.binding(function () { return graph.width })
            mouseMove(tooltip, 150, 150)
            verify(tooltip.verticalBarValueNull)
            verify(!findChild(tooltip, "verticalBarDot").visible)
            verify(!findChild(tooltip, "readOutBox").visible)
        }

        function test_playerMarker() {
            var label = findChild(tooltip, "playerLabel")
            compare(label.text, "1.00  00:00.500")
            fakePlayer.realPosition = 3
            verify(tooltip.playerValueNull)
            compare(findChild(tooltip, "playerMarker").y, 100 - 6)
            compare(label.color, Qt.rgba(0, 0, 0, 0))
            fakePlayer.realPosition = 0.2
            compare(label.text, "", "before the clip start")
        }

        function test_guideSnaps_data() {
            return [
                { tag: "snaps within 5 px", alt: false, x: 299.5, values: [2, 4, 1], flag: true },
                { tag: "alt places freely", alt: true, x: 296, values: [2, 3.93, 1], flag: false },
            ]
        }
        function test_guideSnaps(data) {
            compare(guide.lineX, 249.5)
            var grab = findChild(guide, "grab")
            mousePress(grab, 5, 30)
            if (data.alt)
                keyPress(Qt.Key_Alt, Qt.AltModifier)
            mouseMove(grab, 30 + 47, 30, -1, Qt.LeftButton)
            fuzzyCompare(intervals.values[1], data.values[1], 1e-9)
            fuzzyCompare(guide.lineX, data.x, 0.6)
            compare(findChild(guide, "snapFlagLeft").visible, data.flag)
            if (data.alt)
                keyRelease(Qt.Key_Alt, Qt.NoModifier)
            mouseRelease(grab, 30 + 47, 30)
            verify(!guide.showSnappingFlag && guide.snapEnabled)
        }

        function test_guideStopsAtItsMaximum() {
            intervals.values = [2, 7, 1]
            compare(guide.lineX, (2 + 5) * 50 - 0.5)
        }

        function test_guideDisabled() {
            guide.enabled = false
            verify(!findChild(guide, "line").visible)
            verify(!findChild(guide, "grab").enabled)
            guide.enabled = true
        }

        function test_verticalLinesShareTheirHolder() {
            compare(momentA.lineX, 99.5)
            // The second line lies on top of the first: it takes the pointer.
            var grab = findChild(momentB, "grab")
            mousePress(grab, 5, 30)
            mouseMove(grab, 30 + 33, 30, -1, Qt.LeftButton)
            mouseRelease(grab, 30 + 33, 30)
            // 99.5 + 33 px is 2.65 s: stored as the nearest sample time.
            fuzzyCompare(levels.moment, 2.7, 1e-9)
            compare(momentB.lineX, momentA.lineX)
            compare(momentB.value, momentA.value)
            graph.interval = 5
            compare(momentA.lineX, 2.7 * 100 - 0.5, "follows the graph's interval")
        }

        function test_levelLineFollowsTheRange() {
            var line = findChild(levelLine, "line")
            compare(line.y, graph.valueToPx(1, 200) - 0.5)
            compare(line.x, 50)
            compare(line.width, 400)
            graph.min = -2
            compare(line.y, graph.valueToPx(1, 200) - 0.5)
            compare(line.y, 64.5)
            var grab = findChild(levelLine, "grab")
            mousePress(grab, 100, 5)
            mouseMove(grab, 100, 30 - 500, -1, Qt.LeftButton)
            mouseRelease(grab, 100, 30 - 500)
            compare(levels.level, 1, "dragged above the top: unchanged")
        }

        function test_areaColumns_data() {
            return [
                { tag: "at the interval's start", x: 100, shaded: false },
                { tag: "inside", x: 101, shaded: true },
                { tag: "at the interval's end", x: 200, shaded: false },
                { tag: "missing sample", x: 150, shaded: false },
            ]
        }
        function test_areaColumns(data) {
            compare(area.column(data.x).shaded, data.shaded)
        }

        function test_areaBelowBaselineAndRedraw() {
            area.graphBaseline = 20
            verify(!area.column(120).shaded, "a curve below the baseline is not shaded")
            area.graphBaseline = 150
            var painted = 0
            var count = function () { painted++ }
            area.painted.connect(count)
            graph.max = 4
            tryVerify(function () { return painted > 0 }, 2000, "repainted after a range change")
            area.painted.disconnect(count)
        }

        function test_eye() {
            compare(eye.innerColor, "darkgray")
            compare(eye.y, 100)
            eye.time = 2
            compare(eye.innerColor, "yellow")
            compare(eye.x, 100)
        }
    }
}
