import QtQuick
import QtTest
import VDXCommon

// The "please wait" dialogs' bar starts busy and turns determinate once the
// job reports (the study creation's copy): each mode has a bar of its own,
// and whichever shows draws the style's bar (run under Xvfb with Mesa).
TestHost {
    id: host

    Component {
        id: progressComponent
        VDXDialogWithProgressBar { displayedText: "Copying"; indeterminateProgressBar: true }
    }

    TestCase {
        name: "PixelProgressBar"
        when: windowShown

        // The lightness of the bar's middle row at a share of its width.
        function lightnessAt(bar, image, share) {
            var p = bar.mapToItem(host, bar.width * share, bar.height / 2)
            return Qt.color(image.pixel(Math.round(p.x), Math.round(p.y))).hslLightness
        }

        function test_busyThenDeterminate_data() {
            return [
                { tag: "a quarter", percent: 25 },
                { tag: "three quarters", percent: 75 }
            ]
        }

        function test_busyThenDeterminate(data) {
            var d = createTemporaryObject(progressComponent, host)
            verify(d)
            d.open()
            tryCompare(d, "opened", true)
            var bar = findChild(d.contentItem, "progressBar")
            var busy = findChild(bar, "busyBlocks"), fill = findChild(bar, "progressFill")
            verify(busy.visible && !fill.visible, "the busy blocks show first")
            waitForRendering(bar)

            d.setProgress(data.percent, 1000)
            verify(!busy.visible && fill.visible, "the fill shows once progress is told")
            waitForRendering(bar)
            var image = grabImage(host)
            var share = data.percent / 100
            // The style's colours: the filled part dark, the rest light.
            var filled = lightnessAt(bar, image, share / 2)
            var rest = lightnessAt(bar, image, (1 + share) / 2)
            verify(filled < rest - 0.2, "filled " + filled + " against the rest " + rest)
        }
    }
}
