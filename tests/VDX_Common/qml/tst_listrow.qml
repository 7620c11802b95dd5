import QtQuick
import QtTest
import VDXCommon

// The list row: width rules, button visibility, colours, default action and keys.
TestHost {
    id: host

    Item { id: holder; width: 300; height: 300 }
    Component { id: rowComponent; CustomListElement {} }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "ListRow"
        when: windowShown

        function init() {
            host.resetHost()
        }

        function spyOn(target, name) {
            return createTemporaryObject(spyComponent, host, { target: target, signalName: name })
        }

        function test_idleRow() {
            var row = createTemporaryObject(rowComponent, holder)
            compare(row.width, 300, "fills its parent")
            compare(row.height, 40)
            verify(!findChild(row, "b1").visible)
            verify(!findChild(row, "b2").visible)
            verify(Qt.colorEqual(row.border.color, "#333"))
            compare(row.border.width, 1)
            var label = findChild(row, "elementText")
            compare(label.x, 35)
            compare(row.width - (label.x + label.width), 35)
            compare(label.text, "empty")
            row.darkBackground = false
            verify(Qt.colorEqual(row.border.color, "darkgray"))
        }

        function test_widthRules() {
            var row = createTemporaryObject(rowComponent, null, { text: "abc" })
            var natural = row.viewAsTextWidth - 74
            compare(row.width, Math.min(200, 74 + natural), "no parent: content width")
            row.destroy()
            var tag = createTemporaryObject(rowComponent, holder, { viewAsTag: true, tagFlag: true, text: "tag" })
            compare(tag.height, 18)
            compare(tag.width, Math.min(200, tag.viewAsTagWidth))
            verify(Qt.colorEqual(tag.tagColor, "gray"))
            tag.idTag = -3
            verify(Qt.colorEqual(tag.tagColor, "steelblue"))
        }

        function test_selectedRow() {
            var row = createTemporaryObject(rowComponent, holder, { selected: true, b1Visible: false })
            var b1 = findChild(row, "b1")
            verify(b1.visible)
            compare(b1.height, 40)
            verify(Qt.colorEqual(b1.backLight, "yellow"))
            verify(Qt.colorEqual(row.border.color, "yellow"))
            compare(row.b1Tooltip, "Selected")
        }

        function test_hoverShowsButtonsAndTint() {
            var row = createTemporaryObject(rowComponent, holder, { b3Visible: true, defaultButton: 1 })
            mouseMove(row, 150, 20)
            verify(findChild(row, "b1").visible && findChild(row, "b2").visible && findChild(row, "b3").visible)
            verify(!findChild(row, "b4").visible)
            compare(findChild(row, "b1").height, 20, "two rows of half-height buttons")
            compare(row.state, "default")
            verify(Qt.colorEqual(row.border.color, GlobalStyle.colorOn))
            var b2 = findChild(row, "b2")
            mouseMove(b2, 5, 5)
            compare(row.state, "cancel")
            verify(Qt.colorEqual(row.border.color, "red"))
            verify(Qt.colorEqual(findChild(row, "colorFilter").color, Qt.rgba(1, 0, 0, 0.1)))
            mouseMove(holder, 5, 299)
        }

        function test_defaultAction_data() {
            return [
                { tag: "none", button: 0, signal: "clicked" },
                { tag: "b1", button: 1, signal: "b1Clicked" },
                { tag: "b2", button: 2, signal: "b2Clicked" },
                { tag: "b4", button: 4, signal: "b4Clicked" }
            ]
        }

        function test_defaultAction(data) {
            var row = createTemporaryObject(rowComponent, holder, { defaultButton: data.button })
            var spy = spyOn(row, data.signal)
            mouseClick(row, 150, 20)
            compare(spy.count, 1)
            focusManager.groups = [row]
            KeyboardNavigation.keyboardActive = true
            verify(row.activeFocus)
            keyClick(Qt.Key_Space)
            compare(spy.count, 2)
        }

        function test_outOfRangeDefaultTakesKeyOnly() {
            var row = createTemporaryObject(rowComponent, holder, { defaultButton: 7 })
            var spies = ["clicked", "b1Clicked", "b2Clicked"].map(function(n) { return spyOn(row, n) })
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            spies.forEach(function(s) { compare(s.count, 0) })
        }

        function test_deleteKey() {
            var row = createTemporaryObject(rowComponent, holder, { defaultButton: 1 })
            var spy = spyOn(row, "b2Clicked")
            row.forceActiveFocus()
            keyClick(Qt.Key_Delete)
            compare(spy.count, 1)
            compare(KeyboardNavigation.keyboardActive, false, "Delete leaves keyboard mode unchanged")
            keyClick(Qt.Key_Backspace)
            compare(spy.count, 2)
            // A row that offers no deletion withholds it from the keys too.
            row.b2Visible = false
            keyClick(Qt.Key_Delete)
            compare(spy.count, 2)
            KeyboardNavigation.enableKeyboardNavigation = false
            row.b2Visible = true
            keyClick(Qt.Key_Delete)
            compare(spy.count, 2, "both switches off: the key goes to the list")
        }

        function test_focusedRowLightsDefaultButtonOnly() {
            var row = createTemporaryObject(rowComponent, holder, { defaultButton: 1 })
            row.forceActiveFocus()
            verify(Qt.colorEqual(row.border.color, GlobalStyle.focusOutlineColor))
            compare(row.border.width, 2)
            verify(Qt.colorEqual(findChild(row, "b1").backLight, GlobalStyle.colorOn))
            verify(Qt.colorEqual(findChild(row, "b2").backLight, "#555"))
        }

        function test_cornerButtonClick() {
            var row = createTemporaryObject(rowComponent, holder, { defaultButton: 1 })
            var b1spy = spyOn(row, "b1Clicked")
            var b2spy = spyOn(row, "b2Clicked")
            KeyboardNavigation.keyboardActive = true
            mouseMove(row, 150, 20)
            mouseClick(findChild(row, "b2"))
            compare(b2spy.count, 1)
            compare(b1spy.count, 0)
            compare(KeyboardNavigation.keyboardActive, false)
        }

        function test_asListDelegate() {
            var list = createTemporaryQmlObject(
                "import QtQuick; import VDXCommon; ListView { width: 200; height: 200; model: ['a', 'b', 'c'];"
                + " delegate: CustomListElement { text: modelData; focus: ListView.isCurrentItem; defaultButton: 1 } }",
                holder)
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1, "arrows go on to the list")
            verify(list.currentItem.activeFocus)
        }
    }
}
