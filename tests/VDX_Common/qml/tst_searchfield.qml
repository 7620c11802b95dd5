import QtQuick
import QtTest
import VDXCommon

// The search field reports changes through its one-second single-shot timer:
// a change while the timer runs does not restart it.
TestHost {
    id: host

    Component { id: searchComponent; SearchField {} }
    Component { id: spyComponent; SignalSpy { signalName: "changed" } }

    TestCase {
        name: "SearchField"
        when: windowShown

        function test_oneReportPerQuietChange() {
            var field = createTemporaryObject(searchComponent, host)
            var spy = createTemporaryObject(spyComponent, host, { target: field })
            field.defaultFocusItem.forceActiveFocus()
            keyClick("x")
            compare(spy.count, 0, "not reported at once")
            spy.wait(3000)
            compare(spy.count, 1)
            wait(1200)
            compare(spy.count, 1, "exactly one report")
        }

        function test_typingDoesNotRestartTimer() {
            var field = createTemporaryObject(searchComponent, host)
            var spy = createTemporaryObject(spyComponent, host, { target: field })
            field.defaultFocusItem.forceActiveFocus()
            var firstReportBeforeLastKey = false
            // Keystrokes keep coming for longer than the interval; a restarting
            // timer would stay silent until they stop. How many reports that
            // makes depends on how long the pauses really were (a busy machine
            // stretches them), so the reports due are counted as the keys go:
            // a key that finds no report pending starts one.
            var due = 0
            var seen = 0
            for (var i = 0; i < 14; ++i) {
                if (due === seen || spy.count > seen) {
                    seen = spy.count
                    if (due === seen)
                        ++due
                }
                keyClick("a")
                wait(150)
                if (spy.count > 0 && i < 13)
                    firstReportBeforeLastKey = true
            }
            verify(firstReportBeforeLastKey, "a report arrives while typing goes on")
            verify(due >= 2)
            tryCompare(spy, "count", due, 10000)
            wait(1200)
            compare(spy.count, due)
            compare(field.text, "aaaaaaaaaaaaaa")
        }

        function test_assignmentAndClearReport() {
            var field = createTemporaryObject(searchComponent, host)
            var spy = createTemporaryObject(spyComponent, host, { target: field })
            field.text = "abc"
            spy.wait(3000)
            compare(spy.count, 1)
            var clear = findChild(field, "clearButton")
            verify(clear.visible)
            mouseClick(clear)
            compare(field.text, "")
            verify(!clear.visible)
            verify(field.defaultFocusItem.activeFocus)
            spy.wait(3000)
            compare(spy.count, 2)
        }

        function test_tabPathWithText() {
            host.resetHost()
            var pre = createTemporaryQmlObject("import QtQuick; Rectangle { width: 5; height: 5 }", host)
            var field = createTemporaryObject(searchComponent, host)
            var post = createTemporaryQmlObject("import QtQuick; Rectangle { width: 5; height: 5 }", host)
            focusManager.groups = [pre, field, post]
            KeyboardNavigation.keyboardActive = true
            focusManager.focusGroupItem(field)
            keyClick(Qt.Key_Tab)
            verify(pre.activeFocus || post.activeFocus, "empty text: one Tab leaves the field")
            compare(focusManager.currentIndex, 2)
            focusManager.focusGroupItem(field)
            field.text = "q"
            keyClick(Qt.Key_Tab)
            verify(findChild(field, "clearButton").activeFocus)
            keyClick(Qt.Key_Tab)
            compare(focusManager.currentIndex, 2)
            verify(post.activeFocus)
        }

        function test_disabledTakesNoInput() {
            var field = createTemporaryObject(searchComponent, host, { enabled: false })
            mouseClick(field.defaultFocusItem)
            keyClick("z")
            compare(field.text, "")
        }
    }
}
