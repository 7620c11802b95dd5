import QtQuick
import QtTest
import VDXCommon

// The check-box row's states, size and clicks, and the switch.
TestHost {
    id: host

    Component { id: rowComponent; CheckBoxRow {} }
    Component { id: switchComponent; Item { width: 60; height: 30; property alias sw: s; SwitchAd { id: s } } }
    Component { id: spyComponent; SignalSpy { signalName: "clicked" } }

    TestCase {
        name: "CheckRows"
        when: windowShown

        function init() {
            host.resetHost()
        }

        function test_states_data() {
            return [
                { tag: "two-state off", tristate: false, checked: false, state: "unchecked" },
                { tag: "two-state on", tristate: false, checked: true, state: "fullChecked" },
                { tag: "0 of 5", tristate: true, selection: 0, total: 5, state: "unchecked" },
                { tag: "3 of 5", tristate: true, selection: 3, total: 5, state: "partiallyChecked" },
                { tag: "5 of 5", tristate: true, selection: 5, total: 5, state: "fullChecked" },
                { tag: "6 of 5", tristate: true, selection: 6, total: 5, state: "partiallyChecked" },
                { tag: "0 of 0", tristate: true, selection: 0, total: 0, state: "unchecked" },
                { tag: "negative", tristate: true, selection: -1, total: 5, state: "unchecked" },
                { tag: "disabled full", tristate: false, checked: true, enabled: false, state: "fullCheckedDisabled" },
                { tag: "disabled partial", tristate: true, selection: 2, total: 5, enabled: false, state: "partiallyCheckedDisabled" }
            ]
        }

        function test_states(data) {
            var props = { tristate: data.tristate, checked: !!data.checked,
                          selection: data.selection || 0, total: data.total || 0,
                          enabled: data.enabled === undefined ? true : data.enabled }
            var row = createTemporaryObject(rowComponent, host, props)
            compare(row.state, data.state)
            var box = findChild(row, "checkBox")
            var tick = findChild(row, "fullTick")
            if (data.state === "fullChecked") {
                verify(tick.visible)
                verify(String(tick.source).indexOf(data.tristate ? "ok-W.png" : "ok.png") >= 0)
                verify(Qt.colorEqual(box.border.color, row.colorOn))
            }
            if (data.state === "fullCheckedDisabled")
                verify(String(tick.source).indexOf("/ok.png") >= 0)
            if (data.state.indexOf("Disabled") >= 0)
                verify(Qt.colorEqual(box.border.color, "#FF888888"))
            compare(findChild(row, "partialTick").visible, data.state.indexOf("partially") === 0)
        }

        function test_negativeSelectionIsEmpty() {
            // A negative count is not a selection: the row shows an empty box, no tick.
            var row = createTemporaryObject(rowComponent, host, { tristate: true, selection: -1, total: 5 })
            verify(!findChild(row, "fullTick").visible)
            verify(!findChild(row, "partialTick").visible)
        }

        function test_size() {
            var row = createTemporaryObject(rowComponent, host, { label: "" })
            compare(row.width, 20)
            compare(row.height, 20)
            compare(findChild(row, "checkBox").x, 2)
            row.label = "Enable"
            row.labelSize = 18
            compare(row.width, findChild(row, "label").implicitWidth + 25)
        }

        function test_clickReportsButChangesNothing() {
            var row = createTemporaryObject(rowComponent, host)
            var spy = createTemporaryObject(spyComponent, host, { target: row })
            KeyboardNavigation.keyboardActive = true
            mouseClick(row)
            compare(spy.count, 1)
            compare(row.checked, false)
            compare(KeyboardNavigation.keyboardActive, false)
            row.enabled = false
            mouseClick(row)
            compare(spy.count, 1, "a disabled row ignores the pointer")
        }

        function test_colorReplacesLabelColour() {
            var row = createTemporaryObject(rowComponent, host)
            row.color = "white"
            verify(Qt.colorEqual(findChild(row, "label").color, "white"))
            verify(Qt.colorEqual(row.labelColor, "black"))
        }

        function test_switch() {
            var wrap = createTemporaryObject(switchComponent, host)
            var sw = wrap.sw
            var knob = findChild(sw, "knob")
            compare(knob.x, 4)
            verify(Qt.colorEqual(knob.color, "red"))
            sw.trigger = true
            compare(knob.x, 22)
            verify(Qt.colorEqual(knob.color, GlobalStyle.menuItemColorOn))
            compare(sw.tooltipText, "not set")
            var spy = createTemporaryObject(spyComponent, host, { target: sw })
            mouseClick(sw)
            compare(spy.count, 1)
            compare(sw.trigger, true)
            sw.enabled = false
            verify(Qt.colorEqual(knob.color, GlobalStyle.menuItemColorOff))
            sw.enabled = true
            focusManager.groups = [sw]
            KeyboardNavigation.keyboardActive = true
            keyClick(Qt.Key_Space)
            compare(spy.count, 2)
            KeyboardNavigation.enableKeyboardNavigation = false
            keyClick(Qt.Key_Space)
            compare(spy.count, 2)
        }
    }
}
