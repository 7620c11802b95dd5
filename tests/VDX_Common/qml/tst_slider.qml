import QtQuick
import QtTest
import VDXCommon

// Geometry and signals of the labelled slider, the range slider and the key slider.
TestHost {
    id: host

    Component { id: sliderAd; SliderAd {} }
    Component { id: rangeSlider; CustomRangeSlider {} }
    Component { id: keySlider; KeyboardSlider { width: 200; from: 0; to: 10; stepSize: 1; value: 5 } }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "Sliders"
        when: windowShown

        function init() {
            host.resetHost()
        }

        function test_defaultGeometry() {
            var s = createTemporaryObject(sliderAd, host)
            compare(findChild(s, "grip").x, 98.5)
            compare(findChild(s, "zeroRef").x, 0)
            compare(s.resetValue, 0)
            compare(findChild(s, "valueText").text, "50.00")
            compare(findChild(s, "rightTicks").count, 39)
            compare(findChild(s, "leftTicks").count, 0)
        }

        function test_symmetricRange() {
            var s = createTemporaryObject(sliderAd, host, { width: 142, minValue: -1, maxValue: 1, value: -0.5 })
            compare(findChild(s, "zeroRef").x, 70.5)
            compare(findChild(s, "leftTicks").count, 13)
            compare(findChild(s, "rightTicks").count, 13)
            verify(Qt.colorEqual(s.barColorOn, s.barColorOnNeg))
            var bar = findChild(s, "bar"), grip = findChild(s, "grip"), zero = findChild(s, "zeroRef")
            compare(bar.x, grip.x)
            compare(bar.x + bar.width, zero.x + zero.width)
        }

        function test_completionClampAndText() {
            var s = createTemporaryObject(sliderAd, host, { value: 120 })
            compare(s.value, 100)
            s.value = 120
            compare(s.value, 120, "later assignments are not clamped")
            s.decimals = 0
            s.value = 37.6
            compare(findChild(s, "valueText").text, "38")
            s.decimals = 2
            s.maxValue = 5000
            s.value = 1234.5
            compare(findChild(s, "valueText").text, "1,234.50")
        }

        function test_arrowKeysAndEnds() {
            var s = createTemporaryObject(sliderAd, host, { width: 220, minValue: 1, maxValue: 100, value: 100 })
            var spy = createTemporaryObject(spyComponent, host, { target: s, signalName: "setValue" })
            focusManager.groups = [s]
            KeyboardNavigation.keyboardActive = true
            verify(s.activeFocus)
            keyPress(Qt.Key_Right)
            compare(s.value, 100)
            compare(spy.count, 1, "the end value is reported again")
            compare(s.rightHeld, false)
            keyRelease(Qt.Key_Right)
            keyPress(Qt.Key_Left)
            compare(s.leftHeld, true)
            keyRelease(Qt.Key_Left)
            compare(s.leftHeld, false)
            fuzzyCompare(s.value, 100 - 99 / 220, 1e-9)
            compare(spy.count, 2)
            compare(spy.signalArguments[1][0], s.value)
        }

        function test_dragClampsAndDoubleClickResets() {
            var s = createTemporaryObject(sliderAd, host, { minValue: 1, maxValue: 100, value: 50 })
            var spy = createTemporaryObject(spyComponent, host, { target: s, signalName: "setValue" })
            mousePress(s, 100, 12)
            mouseMove(s, 400, 12)
            compare(s.value, 100)
            verify(findChild(s, "grip").x <= s.width - 3)
            mouseMove(s, -50, 12)
            compare(s.value, 1)
            mouseRelease(s, -50, 12)
            verify(spy.count >= 3)
            s.value = 40
            mouseDoubleClickSequence(s, 100, 12)
            compare(s.value, 1, "a double click restores the range's reset value")
            compare(s.resetValue, 1)
        }

        function test_disabledIgnoresPointer() {
            var s = createTemporaryObject(sliderAd, host, { enabled: false })
            mouseClick(s, 20, 12)
            compare(s.value, 50)
        }

        function test_rangeSliderStartAndKeys() {
            var r = createTemporaryObject(rangeSlider, host)
            compare(r.lower, 0)
            compare(r.upper, 100)
            compare(r.usable, 132)
            verify(!r.slideOn)
            var spy = createTemporaryObject(spyComponent, host, { target: r, signalName: "valuesChanged" })
            focusManager.groups = [r]
            KeyboardNavigation.keyboardActive = true
            verify(r.activeFocus)
            keyClick(Qt.Key_Space)
            var lowerMA = findChild(r, "lowerHandleMA")
            verify(lowerMA.activeFocus)
            keyClick(Qt.Key_Left)
            compare(findChild(r, "lowerHandle").x, 0, "no move at a bound")
            for (var i = 0; i < 5; ++i)
                keyClick(Qt.Key_Right)
            compare(findChild(r, "lowerHandle").x, 5)
            compare(r.lower, Math.round(5 * 100 / 132))
            verify(r.slideOn)
            compare(spy.count, 0)
            spy.wait(3000)
            compare(spy.count, 1)
            keyClick(Qt.Key_Tab)
            verify(findChild(r, "upperHandleMA").activeFocus)
            keyClick(Qt.Key_Escape)
            verify(r.activeFocus)
        }

        function test_rangeSliderDragAndReset() {
            var r = createTemporaryObject(rangeSlider, host)
            var spy = createTemporaryObject(spyComponent, host, { target: r, signalName: "valuesChanged" })
            var lower = findChild(r, "lowerHandle")
            mousePress(lower, 15, 15)
            mouseMove(lower, 45, 15)
            mouseMove(lower, 75, 15)
            mouseRelease(lower, 75, 15)
            verify(lower.x > 0)
            compare(spy.count, 1)
            var gap = findChild(r, "upperHandle").x - (lower.x + r.handleSize)
            compare(findChild(r, "rangeHandle").width, gap)
            // The reset compares with the values of the last press: back to them, nothing to report.
            r.resetSlider()
            compare(r.lower, 0)
            compare(r.upper, 100)
            compare(spy.count, 1)
        }

        function test_keySliderMarksKeyboardMoves() {
            var k = createTemporaryObject(keySlider, host)
            focusManager.groups = [k]
            k.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(k.value, 6)
            compare(KeyboardNavigation.keyboardActive, true)
            mouseClick(k, 10, k.height / 2)
            compare(KeyboardNavigation.keyboardActive, false)
            k.value = 3
            compare(KeyboardNavigation.keyboardActive, false, "a value set from outside changes no mode")
        }
    }
}
