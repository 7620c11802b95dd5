import QtQuick
import QtTest
import VDXCommon
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// A test case around the real main window: each test opens a fresh window
// over the configuration it asks for and closes it afterwards.
TestCase {
    id: shellCase
    when: windowShown

    property var win: null

    // Only the program's window draws. The test's own view, left shown, would
    // draw beside it on a render thread of its own, and Mesa's software
    // renderer, which the two threads share, now and then crashes when they
    // draw at once (in its frame's swap; never seen with one window).
    function hideOwnView() {
        if (shellCase.Window.window)
            shellCase.Window.window.visible = false
    }

    function openWindow(config) {
        hideOwnView()
        shellTest.setConfig(config || {})
        var component = Qt.createComponent(screensDir + "main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        tryVerify(function() { return screen() !== null }, 5000)
        return win
    }

    function loader() { return findChild(win.contentItem, "mainLoader") }
    function screen() { var l = loader(); return l ? l.item : null }
    function screenName() { var l = loader(); return l && l.item ? l.item.objectName : "" }
    function named(parent, name) {
        var found = findChild(parent, name)
        verify(found !== null, "no item named " + name)
        return found
    }
    function inWindow(name) { return named(win, name) }
    // A popup's own items live under its content item.
    function inPopup(popup, name) { return named(popup.contentItem, name) }

    function cleanup() {
        if (win) {
            Settle.gone(shellCase, win)
            win = null
        }
        shellTest.clearOperators()
        // The keyboard and accessibility state outlive the window; the next window starts as a new one did.
        KeyboardNavigation.enableKeyboardNavigation = false
        KeyboardNavigation.keyboardActive = false
        Accessibility.enableAccessibility = false
    }
}
