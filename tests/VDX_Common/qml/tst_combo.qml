import QtQuick
import QtTest
import VDXCommon

// The combo boxes' keys: open, move, choose, escape, the ends of the list, and
// keyboard mode switched on by any key of an enabled combo box.
TestHost {
    id: host

    Component { id: combo1; ComboBox1 { width: 120; height: 30; model: ["one", "two", "three"] } }
    Component { id: combo3; ComboBox3 { width: 120; height: 30; model: ["one", "two", "three"] } }
    Component { id: extended; ExtendedComboBox { width: 160; height: 40; model: ["one", "two", "three"] } }
    Component { id: spyComponent; SignalSpy {} }
    // The calibration lengths of the set-up panels: a text and a number per row.
    ListModel {
        id: lengthRows
        ListElement { text: "10 mm"; length: 10 }
        ListElement { text: "20 mm"; length: 20 }
    }

    TestCase {
        name: "ComboKeys"
        when: windowShown

        function init() {
            host.resetHost()
        }

        function test_keys_data() {
            return [
                { tag: "ComboBox1", comp: combo1 },
                { tag: "ComboBox3", comp: combo3 },
                { tag: "ExtendedComboBox", comp: extended }
            ]
        }

        function test_keys(data) {
            var box = createTemporaryObject(data.comp, host)
            box.forceActiveFocus()
            KeyboardNavigation.enableKeyboardNavigation = false
            keyClick(Qt.Key_Space)
            verify(box.popup.visible, "Space opens")
            compare(KeyboardNavigation.keyboardActive, true, "any key turns keyboard mode on, whatever the switches")
            compare(box.highlightedIndex, 0)
            keyClick(Qt.Key_Up)
            compare(box.highlightedIndex, 0, "Up on the first row changes nothing")
            verify(box.popup.visible)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(box.highlightedIndex, 2, "Down on the last row changes nothing")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !box.popup.visible })
            compare(box.currentIndex, 0, "Escape keeps the current index")
            keyClick(Qt.Key_Return)
            verify(box.popup.visible)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(function() { return !box.popup.visible })
            compare(box.currentIndex, 1, "Return takes the highlighted row")
        }

        function test_disabledIgnoresKeys_data() {
            return test_keys_data()
        }

        function test_disabledIgnoresKeys(data) {
            var box = createTemporaryObject(data.comp, host)
            box.forceActiveFocus()
            box.enabled = false
            keyClick(Qt.Key_Space)
            verify(!box.popup.visible)
            compare(KeyboardNavigation.keyboardActive, false)
        }

        function test_extendedKeyChoiceEmitsActivated() {
            var box = createTemporaryObject(extended, host)
            var spy = createTemporaryObject(spyComponent, host, { target: box, signalName: "activated" })
            box.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Enter)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 1)
            compare(box.contentItem.text, "empty", "the face shows the caption, not the choice")
        }

        function test_extendedSearchBand() {
            var box = createTemporaryObject(extended, host, { searchAreaVisible: true, hasCustomHeaderDelegate: true })
            var header = createTemporaryObject(spyComponent, host, { target: box, signalName: "focusHeaderComponent" })
            box.forceActiveFocus()
            keyClick(Qt.Key_Space)
            var search = findChild(box.popup.contentItem, "searchField")
            verify(search.defaultFocusItem.activeFocus, "opening puts the caret into the search field")
            keyClick("a")
            compare(box.textToFilter, "a")
            keyClick(Qt.Key_Down)
            verify(box.activeFocus, "Down returns to the list")
            keyClick(Qt.Key_Up)
            compare(header.count, 1)
            verify(search.defaultFocusItem.activeFocus)
            keyClick(Qt.Key_Escape)
        }

        function test_combo1Looks() {
            var box = createTemporaryObject(combo1, host, { modelCombo: "standard" })
            verify(Qt.colorEqual(box.fromColor, "#FFacacac"))
            box.modelCombo = "applestyle"
            verify(Qt.colorEqual(box.toColor, "#FF1f83fa"))
            box.modelCombo = "other"
            verify(Qt.colorEqual(box.fromColor, "#FFacacac"))
            box.enabled = false
            verify(Qt.colorEqual(box.fromColor, "lightgray"))
            verify(Qt.colorEqual(box.toColor, "gray"))
        }

        function test_combo3Presenter() {
            var box = createTemporaryObject(combo3, host, {
                model: [{ name: "A" }, { name: "B" }], textRole: "name" })
            compare(box.itemText(box.model[1], null), "B")
            box.itemPresenter = function(d) { return "<" + d.name + ">" }
            compare(box.itemText(box.model[0], null), "<A>")
        }

        // What the open list shows, row by row, for each kind of model; no
        // row may log a warning or stay empty.
        function test_combo3ListRows_data() {
            return [
                { tag: "rows of roles", props: { model: lengthRows, textRole: "text" }, rows: ["10 mm", "20 mm"] },
                { tag: "objects", props: { model: [{ name: "A" }, { name: "B" }], textRole: "name" }, rows: ["A", "B"] },
                { tag: "texts", props: { model: ["one", "two"] }, rows: ["one", "two"] },
                { tag: "presented rows", props: { model: lengthRows, itemPresenter: function(r) { return r.length + " mm" } },
                  rows: ["10 mm", "20 mm"] }
            ]
        }

        function test_combo3ListRows(data) {
            failOnWarning(/.*/)
            var box = createTemporaryObject(combo3, host, data.props)
            box.popup.open()
            tryVerify(function() { return box.popup.opened })
            var list = box.popup.contentItem
            tryCompare(list, "count", data.rows.length)
            for (var i = 0; i < data.rows.length; ++i) {
                tryVerify(function() { return list.itemAtIndex(i) !== null }, 3000, "row " + i + " not made")
                compare(list.itemAtIndex(i).contentItem.text, data.rows[i], "row " + i)
            }
            box.popup.close()
        }

        function test_autoSizingMenuWidth() {
            var menu = createTemporaryQmlObject(
                "import QtQuick; import QtQuick.Controls.Basic; import VDXCommon; AutoSizingMenu { MenuItem { text: 'x' } }", host)
            compare(menu.width, 100)
        }
    }
}
