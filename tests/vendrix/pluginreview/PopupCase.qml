import QtQuick
import QtTest
import VDXCommon

// The popup walks' test case: reads the suite's study afresh before each
// case, opens a row of it in the review
// popup and waits until its screen has put the document up, answers the
// dialogs and types notes through a screen's notes editor. `buttons(screen)`
// gives the screen's top-bar buttons by name.
TestCase {
    id: popupCase
    when: windowShown
    property var host: parent
    // The study each case starts from, read afresh: the suite sets both.
    property var studyPlugin: null
    property int studyId: -1

    function init() {
        host.resetHost()
        KeyboardNavigation.enableKeyboardNavigation = false
        host.single.reloads = 0
        host.single.closes = 0
        host.fromArchive = true
        if (studyId > 0)
            verify(host.loadStudy(studyPlugin, studyId), "study read")
    }

    function cleanup() {
        if (host.popup)
            host.popup.close()
        tryVerify(function() { return host.popup === null })
        mainLoader.source = ""
        popupTools.logAs(15)
    }

    function openAt(row) {
        verify(host.openRow(row))
        tryVerify(function() { return host.popup !== null && host.popup.opened }, 20000, "popup opened")
        const s = loaded(row)
        // The focus manager gives the screen's first group the keyboard just
        // after the popup shows; a test acting sooner than any user would
        // lose its focus to it.
        tryVerify(function() { return focusedGroup() !== null }, 5000, "the screen's first group focused")
        return s
    }
    function loaded(row) {
        tryVerify(function() {
            const s = host.popup ? host.popup.screen : null
            return s && s.currentDocument && s.currentDocument.id === host.study.documents[row].id && s.bLoadedDocument
        }, 20000, "row " + row + " on screen")
        return host.popup.screen
    }
    function closed() {
        tryVerify(function() { return host.popup === null }, 5000, "review left")
    }
    function dialog(root, name) {
        const d = popupTools.findObject(root, name)
        verify(d, name + " found")
        tryCompare(d, "opened", true)
        return d
    }
    function answer(d, button) {
        const b = findChild(d.contentItem, button)
        verify(b && b.visible, button + " offered")
        mouseClick(b)
        tryCompare(d, "visible", false)
    }
    function typeNotes(screen, notesButton, text) {
        mouseClick(notesButton)
        const editor = popupTools.findObject(screen, "notesEditor")
        verify(editor, "notes editor")
        tryCompare(editor, "opened", true)
        mouseClick(findChild(editor.contentItem, "frameArea"))
        const area = findChild(editor.contentItem, "notesArea")
        tryVerify(function() { return area.activeFocus })
        // What was stored before is cleared, so the notes are the typed text.
        mouseClick(findChild(editor.contentItem, "clearButton"))
        area.forceActiveFocus()
        for (const c of text)
            keyClick(c)
        compare(area.text, text, "typed into the notes")
        mouseClick(findChild(editor.contentItem, "closeButton"))
        tryCompare(editor, "visible", false)
        tryVerify(function() { return screen.modifiedDocument })
    }

    // The focus group holding the keyboard, or null.
    function focusedGroup() {
        const groups = focusManager.groups
        for (let i = 0; i < groups.length; ++i) {
            const item = focusManager.focusItemOf(groups[i])
            if (item && item.activeFocus)
                return groups[i]
        }
        return null
    }
    function groupName(g) { return g ? (g.objectName || String(g)) : "none" }

    // Steps to the next document by the keyboard, from the next button.
    function stepByKeyboard(screen, nextButton) {
        tryVerify(function() { return focusedGroup() === nextButton }, 5000, "the next button holds the keyboard")
        keyClick(Qt.Key_Space)
    }

    // With the screen's groups pushed by the popup, Tab walks every group the
    // screen offers, in its order and round again; Backtab walks back.
    function tabWalk(screen) {
        tryVerify(function() { return focusManager.groups === screen.focusGroups }, 5000, "the screen's groups pushed")
        const walk = screen.focusGroups.filter(function(g) { return focusManager.isValidSelectable(g) })
        verify(walk.length > 5, walk.length + " groups")
        tryVerify(function() { return focusedGroup() !== null }, 5000, "a group takes the keyboard")
        const at = walk.indexOf(focusedGroup())
        verify(at >= 0, groupName(focusedGroup()))
        for (let i = 1; i <= walk.length; ++i) {
            keyClick(Qt.Key_Tab)
            const want = walk[(at + i) % walk.length]
            tryVerify(function() { return focusedGroup() === want }, 1000,
                      "Tab " + i + ": " + groupName(focusedGroup()) + " instead of " + groupName(want))
        }
        keyClick(Qt.Key_Backtab)
        const back = walk[(at + walk.length - 1) % walk.length]
        tryVerify(function() { return focusedGroup() === back }, 1000, "Backtab: " + groupName(focusedGroup()))
    }
}
