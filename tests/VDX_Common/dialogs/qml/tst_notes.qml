import QtQuick
import QtTest
import VDXCommon
import "../../qml"

// The notes editor with the real login: the 250-character limit, stored
// notes handed back whole unless edited, the modified mark, Clear, and an
// operator who may only read.
TestHost {
    id: host

    Component { id: editorComponent; NotesEditor {} }
    Component { id: documentDouble; QtObject { property string notes: "" } }

    TestCase {
        name: "NotesEditor"
        when: windowShown

        function init() {
            host.resetHost()
            KeyboardNavigation.enableKeyboardNavigation = false
            testArchive.logReadWrite()
        }
        function c(e, name) { return findChild(e.contentItem, name) }
        function make(notes) {
            var doc = createTemporaryObject(documentDouble, host, { notes: notes })
            var e = createTemporaryObject(editorComponent, host, { document: doc })
            e.open()
            tryCompare(e, "opened", true)
            return e
        }

        function test_pasteLimit() {
            var e = make("")
            mouseClick(c(e, "frameArea"))
            var area = c(e, "notesArea")
            compare(area.readOnly, false)
            verify(area.activeFocus)
            compare(c(e, "counter").text, "250")
            compare(c(e, "notesBorder").border.color, "#ff0000")
            area.insert(0, "x".repeat(300))                 // as a paste
            compare(area.text.length, 250)
            compare(c(e, "counter").text, "0")
            e.close()
            tryCompare(e, "visible", false)
            compare(e.document.notes.length, 250)
            compare(e.modified_notes, true)
            compare(area.readOnly, true)
        }

        function test_longStoredNotesKept() {
            var stored = "y".repeat(300)
            var e = make(stored)
            compare(c(e, "notesArea").text.length, 250)      // shown cut
            e.close()
            tryCompare(e, "visible", false)
            compare(e.document.notes, stored)               // handed back whole
            compare(e.modified_notes, true)
        }

        function test_openCloseWithoutChange() {
            var e = make("checked twice")
            e.close()
            tryCompare(e, "visible", false)
            compare(e.document.notes, "checked twice")
            compare(e.modified_notes, true)
        }

        function test_clearAndClose() {
            var e = make("something")
            mouseClick(c(e, "clearButton"))
            compare(c(e, "notesArea").text, "")
            mouseClick(c(e, "closeButton"))
            tryCompare(e, "visible", false)
            compare(e.document.notes, "")
            compare(e.modified_notes, true)
        }

        function test_readOnlyOperator() {
            testArchive.logReadOnly()
            var e = make("read me")
            verify(!c(e, "clearButton").visible)
            mouseClick(c(e, "frameArea"))
            compare(c(e, "notesArea").readOnly, true)
            compare(c(e, "counter").text, "")
            verify(Qt.colorEqual(c(e, "notesBorder").border.color, GlobalStyle.colorOff))
            e.clearNotes()
            compare(c(e, "notesArea").text, "read me")
            keyClick(Qt.Key_Escape)
            tryCompare(e, "visible", false)
            compare(e.document.notes, "read me")
            compare(e.modified_notes, false)
        }

        function test_keys() {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            var e = make("abc")
            var area = c(e, "notesArea")
            tryVerify(() => area.activeFocus, 1000)
            keyClick(Qt.Key_Return)
            compare(area.readOnly, false)
            keyClick(Qt.Key_Tab)
            verify(c(e, "clearButton").activeFocus)
            compare(area.text, "abc")                        // Tab typed nothing
            e.close()
            tryCompare(e, "visible", false)
            compare(focusManager.groupStack.length, 0)
        }
    }
}
