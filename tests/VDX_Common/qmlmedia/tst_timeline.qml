import QtQuick
import QtTest
import VDXCommon
import "../qml"

// The seek bar: seeking on release, the played fraction, markers, the hover
// read-out and the keys it takes.
TestHost {
    id: host

    QtObject {
        id: fakePlayer
        property real realPosition: 0
        property real startAt: 2
        property real actualDuration: 6
        property real durationSeconds: 10
        property var seeks: []
        property int forward: 0
        property int backward: 0
        function seekToPlayer(s) { seeks = seeks.concat([s]) }
        function stepForwardPlayer() { forward++ }
        function stepBackwardPlayer() { backward++ }
    }

    Item {
        id: playerKeys
        focus: true
        property int spaces: 0
        Keys.onSpacePressed: spaces++
        TimeLine {
            id: timeline
            x: 100
            y: 100
            width: 500
            targetPlayer: fakePlayer
        }
    }

    TestCase {
        name: "TimeLine"
        when: windowShown

        function init() {
            host.resetHost()
            fakePlayer.seeks = []
            fakePlayer.realPosition = 0
            fakePlayer.startAt = 2
            fakePlayer.actualDuration = 6
            fakePlayer.durationSeconds = 10
            timeline.markers = []
        }

        function test_releaseSeeks_data() {
            return [
                { tag: "middle", x: 250, seconds: 5 },
                { tag: "beyond the left end", x: -20, seconds: 1.76 },
                { tag: "right end", x: 500, seconds: 8 },
            ]
        }
        function test_releaseSeeks(data) {
            mousePress(timeline, 10, 7)
            compare(fakePlayer.seeks.length, 0, "pressing alone does not seek")
            mouseMove(timeline, data.x, 7)
            mouseRelease(timeline, data.x, 7)
            compare(fakePlayer.seeks.length, 1)
            fuzzyCompare(fakePlayer.seeks[0], data.seconds, 1e-9)
        }

        function test_playedFraction_data() {
            return [
                { tag: "start of the window", pos: 2, dur: 10, value: 0 },
                { tag: "half", pos: 5, dur: 10, value: 0.5 },
                { tag: "before the window", pos: 1, dur: 10, value: 0 },
                { tag: "after the window", pos: 9, dur: 10, value: 1 },
                { tag: "no duration yet", pos: 5, dur: 0, value: 0 },
            ]
        }
        function test_playedFraction(data) {
            fakePlayer.durationSeconds = data.dur
            fakePlayer.realPosition = data.pos
            compare(timeline.value, data.value)
        }

        function test_markers() {
            timeline.markers = [2, 3]
            var m0 = findChild(timeline, "marker0")
            var m1 = findChild(timeline, "marker1")
            verify(m0 && m1)
            compare(m0.x, 100)
            compare(m1.x, 250)
        }

        function test_hoverReadOut() {
            mouseMove(timeline, 250, 7)
            tryCompare(timeline, "hovered", true)
            compare(findChild(timeline, "timeReadOutText").text, "00:03.000")
            compare(timeline.positionOnTimeline, 0.5)
        }

        function test_keys() {
            timeline.forceActiveFocus()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Space)
            compare(fakePlayer.forward, 1)
            compare(fakePlayer.backward, 1)
            compare(playerKeys.spaces, 0, "the bar takes Space while keyboard navigation is on")
            KeyboardNavigation.enableKeyboardNavigation = false
            keyClick(Qt.Key_Space)
            compare(playerKeys.spaces, 1, "with navigation off the keys pass on")
        }
    }
}
