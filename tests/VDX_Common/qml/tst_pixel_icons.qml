import QtQuick
import QtTest
import VDXCommon

// The icons are tinted by a shader effect: these checks read the drawn pixels
// (run under Xvfb with Mesa).
TestHost {
    id: host

    Rectangle { id: backdrop; width: 400; height: 200; color: "black" }
    Component { id: iconButton; ButtonSet02 { imageSource: "qrc:/VDX_Common/images/player-stop.png" } }

    TestCase {
        name: "PixelIcons"
        when: windowShown

        function colourAt(image, x, y) {
            return image.pixel(x, y)
        }

        function near(actual, expected) {
            var a = Qt.color(actual), e = Qt.color(expected)
            return Math.abs(a.r - e.r) < 0.04 && Math.abs(a.g - e.g) < 0.04
                && Math.abs(a.b - e.b) < 0.04 && Math.abs(a.a - e.a) < 0.04
        }

        function test_tintFollowsState_data() {
            return [
                { tag: "at rest", props: {}, colour: "#2fa0f7" },
                { tag: "invalid", props: { valid: false }, colour: "red" },
                { tag: "disabled", props: { enabled: false }, colour: "#262626" },
                { tag: "disarmed", props: { disarmed: true }, colour: "#22486f" },
                { tag: "own colour", props: { colorOn: "#00ff00" }, colour: "#00ff00" }
            ]
        }

        function test_tintFollowsState(data) {
            var b = createTemporaryObject(iconButton, backdrop, data.props)
            waitForRendering(b)
            var image = grabImage(b)
            verify(near(colourAt(image, 25, 25), data.colour), "centre is " + colourAt(image, 25, 25))
            // Outside the icon's square the black backdrop shows through.
            verify(near(colourAt(image, 10, 25), "black"))
        }

        function test_invertedMaskColoursTheTransparentPart() {
            var b = createTemporaryObject(iconButton, backdrop, { invertMask: true, borderOn: false })
            waitForRendering(b)
            var image = grabImage(b)
            verify(near(colourAt(image, 25, 25), "black"), "the icon's shape stays clear")
            // Icon area is 8..42; its corner lies outside the drawn square of the mask.
            verify(near(colourAt(image, 10, 10), "#2fa0f7"), "corner is " + colourAt(image, 10, 10))
        }

        function test_hoverTurnsIconWhite() {
            var b = createTemporaryObject(iconButton, backdrop)
            mouseMove(b, 25, 25)
            waitForRendering(b)
            verify(near(colourAt(grabImage(b), 25, 25), "white"))
            mouseMove(backdrop, 390, 190)
        }
    }
}
