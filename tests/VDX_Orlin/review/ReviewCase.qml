import QtQuick
import QtTest
import VDXCommon

// The review suites' test case: opens a stored document of the fixture in the
// host and waits for the screen's second load, and finds the screen's parts
// by object name.
TestCase {
    id: reviewCase
    when: windowShown
    property var host: parent
    property var screen: host ? host.screen : null
    readonly property real missing: 3.4028234663852886e38

    function open(recipe) {
        var doc = fixture.makeDocument(recipe || {})
        verify(doc, "document stored")
        var s = host.openReview(doc)
        verify(s, "review screen created")
        tryVerify(function () { return s.bLoadedDocument }, 5000, "second load")
        return s
    }
    // The same for an operator with other permissions than the one who stored it.
    function openAs(recipe, permissions) {
        var doc = fixture.makeDocument(recipe || {})
        verify(doc, "document stored")
        fixture.logAs(permissions)
        var s = host.openReview(doc)
        verify(s, "review screen created")
        tryVerify(function () { return s.bLoadedDocument }, 5000, "second load")
        return s
    }
    function item(name) {
        var found = findChild(host.screen, name)
        verify(found, name + " found")
        return found
    }
    function cleanup() {
        host.closeReview()
        fixture.logAs(15)
        // The keyboard state is the engine's; the next case starts from the host's.
        KeyboardNavigation.enableKeyboardNavigation = true
        KeyboardNavigation.keyboardActive = false
    }
}
