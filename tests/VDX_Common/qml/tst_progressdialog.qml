import QtQuick
import QtTest
import VDXCommon

// The progress dialog: its two heights, the remaining-time text and its
// timer, the bar's modes and range, Cancel, the label and the quit guard.
TestHost {
    id: host

    Component {
        id: progressComponent
        VDXDialogWithProgressBar {}
    }

    TestCase {
        name: "ProgressDialog"
        when: windowShown

        function child(d, name) { return findChild(d.contentItem, name) }

        function make(props) {
            var d = createTemporaryObject(progressComponent, host, props || {})
            verify(d)
            return d
        }

        function test_geometry_data() {
            return [
                { tag: "busy", abort: false, height: 120 },
                { tag: "abortable", abort: true, height: 180 }
            ]
        }

        function test_geometry(data) {
            var d = make({ canBeAborted: data.abort })
            d.open()
            tryCompare(d, "opened", true)
            compare(d.parent, host.overlayVDXDialog)
            compare(d.width, 420)
            compare(d.height, data.height)
            compare(d.x, Math.round((host.width - 420) / 2))
            compare(d.y, 0)
            compare(child(d, "cancelButton").visible, data.abort)
            compare(child(d, "remainingText").visible, data.abort)
            compare(host.enableClose, false)
            keyClick(Qt.Key_Escape)
            mouseClick(host, 5, 790)
            compare(d.visible, true)
            d.close()
            compare(host.enableClose, true)   // set back when closing starts
        }

        function test_remaining_data() {
            return [
                { tag: "75 s", percent: 40, ms: 75000, text: "- 01:15" },
                { tag: "1 h 2 min 5 s", percent: 40, ms: 3725000, text: "- 1:02:05" },
                { tag: "under a second", percent: 99, ms: 999, text: "- 00:00" },
                { tag: "10 h", percent: 1, ms: 36000000, text: "- 10:00:00" }
            ]
        }

        function test_remaining(data) {
            var d = make({ canBeAborted: true })
            d.init()
            d.open()
            compare(child(d, "remainingText").text, "")
            d.setProgress(data.percent, data.ms)
            var bar = child(d, "progressBar")
            compare(bar.indeterminate, false)
            compare(d.indeterminateProgressBar, false)
            compare(bar.value, data.percent)
            compare(bar.to, 100)
            // The timer shows the new time at its next tick, at most a second later.
            tryCompare(child(d, "remainingText"), "text", data.text, 1500)
            d.closeProgressDialog()
            compare(child(d, "remainingText").text, "")
            compare(d.timestring, "")
            compare(bar.value, 0)
            tryCompare(d, "visible", false)
        }

        function test_noTimerWithoutInit() {
            var d = make({ canBeAborted: true })
            d.open()
            d.setProgress(40, 75000)
            compare(d.timestring, "01:15")
            wait(1300)
            compare(child(d, "remainingText").text, "")
            d.close()
        }

        function test_rangeAndLabel() {
            var d = make({ displayedText: "Saving", indeterminateProgressBar: false })
            d.open()
            var bar = child(d, "progressBar"), label = child(d, "progressLabel")
            compare(label.text, "Saving")
            d.setTo(5)
            d.setValue(2)
            compare(bar.visualPosition, 2 / 5)
            d.setLabelText("Saving study 2/5")
            d.displayedText = "later"
            compare(label.text, "Saving study 2/5")   // the call replaced the binding
            d.close()
            tryCompare(d, "visible", false)
            // Nothing is reset by closing: the bar stays determinate.
            d.open()
            compare(bar.indeterminate, false)
            d.close()
        }

        function test_cancel() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            var d = make({ canBeAborted: true })
            var aborts = 0
            d.onAbort.connect(() => aborts++)
            d.open()
            tryCompare(d, "opened", true)
            KeyboardNavigation.keyboardActive = true
            mouseClick(child(d, "cancelButton"))
            compare(aborts, 1)
            compare(KeyboardNavigation.keyboardActive, false)
            compare(d.visible, true)   // the owner closes it
            d.closeProgressDialog()
        }

        function test_cancelByKeyboard() {
            host.resetHost()
            var d = make({ canBeAborted: true })
            var aborts = 0
            d.onAbort.connect(() => aborts++)
            d.open()
            var cancel = child(d, "cancelButton")
            tryVerify(() => cancel.activeFocus, 1000, "Cancel takes the focus")
            KeyboardNavigation.keyboardActive = true
            verify(child(d, "cancelOutline").visible)
            keyClick(Qt.Key_Space)
            compare(aborts, 1)
            keyClick(Qt.Key_Return)
            compare(aborts, 2)
            KeyboardNavigation.enableKeyboardNavigation = false
            keyClick(Qt.Key_Return)
            compare(aborts, 2)
            KeyboardNavigation.enableKeyboardNavigation = true
            d.close()
            compare(focusManager.groupStack.length, 0)
        }
    }
}
