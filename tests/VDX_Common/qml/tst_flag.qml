import QtQuick
import QtTest
import VDXCommon

// The flag label: its width rule per style, the style table, hover and focus
// looks, and its keys and clicks.
TestHost {
    id: host

    Item {
        id: sink
        width: 600
        height: 200
        property int travelled: 0
        Keys.onPressed: (event) => { travelled++; event.accepted = true }
    }
    Item {
        id: disabledParent
        y: 300
        width: 600
        height: 100
        enabled: false
    }
    Rectangle { id: other; y: 500; width: 10; height: 10; activeFocusOnTab: true }

    Component { id: flagComponent; Flag {} }
    Text { id: ruler; font.pixelSize: 12; visible: false }

    TestCase {
        name: "Flag"
        when: windowShown

        function init() { host.resetHost(); sink.travelled = 0 }

        function textWidth(t) { ruler.text = t; return Math.ceil(ruler.implicitWidth) }

        function test_width_data() {
            return [
                { tag: "system empty", style: 2, text: "", sides: 25 },
                { tag: "custom empty", style: 3, text: "", sides: 25 },
                { tag: "protocol empty", style: 1, text: "", sides: 18 },
                { tag: "system short", style: 2, text: "Anterior Left", sides: 25 },
                { tag: "protocol short", style: 1, text: "Carotid screening", sides: 18 },
                { tag: "custom long", style: 3, text: "x".repeat(80), sides: 25 }
            ]
        }

        function test_width(data) {
            var f = createTemporaryObject(flagComponent, sink, { text: data.text, style: data.style })
            var expected = Math.min(200, data.sides + textWidth(data.text) + 2)
            compare(f.width, expected)
            compare(f.implicitWidth, expected)
            compare(f.height, 20)
            if (data.text === "")
                compare(f.width, data.style === 1 ? 20 : 27)
            var label = findChild(f, "label")
            compare(label.width, f.width - data.sides)
            compare(label.truncated, data.sides + textWidth(data.text) + 2 > 200)
        }

        function test_restyleAndRetext() {
            var f = createTemporaryObject(flagComponent, sink, { text: "abc", style: 3 })
            var w3 = f.width
            f.style = 2
            compare(f.width, w3)                // same geometry, other colours
            verify(Qt.colorEqual(f.bgColor, "#c2f2f5"))
            f.style = 1
            compare(f.width, 18 + textWidth("abc") + 2)
            verify(!findChild(f, "dot").parent.visible)
            f.text = "a longer protocol name"
            compare(f.width, 18 + textWidth("a longer protocol name") + 2)
            f.style = 7                          // outside the table: nothing changes
            verify(Qt.colorEqual(f.bgColor, "gold"))
            compare(f.height, 20)
        }

        function test_defaultsWithoutStyle() {
            var f = createTemporaryObject(flagComponent, sink)
            compare(f.maxWidth, 100)
            compare(f.height, 26)
            compare(f.width, 100)               // "NOT SET" with the 40/10 sides exceeds 100
            compare(f.test, true)
            f.bColor = "blue"
            f.style = 0                          // same value: nothing applied
            verify(Qt.colorEqual(f.bColor, "blue"))
            f.style = 1
            f.style = 0                          // a change applies row 0
            verify(Qt.colorEqual(f.bColor, "green"))
            compare(f.height, 32)
            compare(f.maxWidth, 200)
        }

        function test_hoverLook() {
            var f = createTemporaryObject(flagComponent, sink, { text: "Tag", style: 2 })
            var fill = findChild(f, "fill"), border = findChild(f, "border"), label = findChild(f, "label")
            compare(label.color, "#000000")
            mouseMove(f, f.width / 2, f.height / 2)
            tryCompare(f, "hovered", true)
            compare(fill.color, Qt.rgba(1, 0, 0, 0.6))
            verify(Qt.colorEqual(border.border.color, "red"))
            compare(label.color, "#ffffff")
            compare(findChild(f, "dot").color, "#63b7fd")
            mouseMove(sink, 590, 190)
            tryCompare(f, "hovered", false)
            compare(fill.color, "#c2f2f5")
        }

        function test_keys_data() {
            return [
                { tag: "Tab nav on", nav: true, key: Qt.Key_Tab, moved: true, clicks: 0, on: 0 },
                { tag: "Tab both off", nav: false, key: Qt.Key_Tab, moved: false, clicks: 0, on: 0 },
                { tag: "Backtab both off", nav: false, key: Qt.Key_Backtab, moved: false, clicks: 0, on: 0 },
                { tag: "Space both off", nav: false, key: Qt.Key_Space, moved: false, clicks: 1, on: 0 },
                { tag: "Return nav on", nav: true, key: Qt.Key_Return, moved: false, clicks: 1, on: 0 },
                { tag: "arrow left to the list", nav: true, key: Qt.Key_Right, moved: false, clicks: 0, on: 1 }
            ]
        }

        function test_keys(data) {
            KeyboardNavigation.enableKeyboardNavigation = data.nav
            KeyboardNavigation.keyboardActive = data.nav
            var f = createTemporaryObject(flagComponent, sink, { text: "Tag", style: 3 })
            var clicks = 0
            f.clicked.connect(() => clicks++)
            focusManager.groups = [f, other]
            focusManager.focusGroupItem(f)
            verify(f.activeFocus)
            compare(findChild(f, "border").border.width, 2)
            keyClick(data.key)
            compare(other.activeFocus, data.moved)
            compare(clicks, data.clicks)
            compare(sink.travelled, data.on)
            if (data.clicks > 0)
                compare(KeyboardNavigation.keyboardActive, true)
        }

        function test_click() {
            var f = createTemporaryObject(flagComponent, sink, { text: "Tag", style: 1 })
            var clicks = 0
            f.clicked.connect(() => clicks++)
            KeyboardNavigation.keyboardActive = true
            mouseClick(f)
            compare(clicks, 1)
            compare(KeyboardNavigation.keyboardActive, false)
        }

        function test_disabledParent() {
            var f = createTemporaryObject(flagComponent, disabledParent, { text: "Protocol", style: 1 })
            var clicks = 0
            f.clicked.connect(() => clicks++)
            mouseMove(f, 5, 5)
            mouseClick(f)
            compare(clicks, 0)
            compare(f.hovered, false)
            compare(findChild(f, "fill").color, "#ffd700")
        }
    }
}
