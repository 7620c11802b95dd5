import QtQuick
import QtTest
import VDXCommon

// The keyboard rules across controls: keys x navigation settings -> the focused
// group, keyboardActive, the control's signal and whether the key travelled on.
TestHost {
    id: host

    Item {
        id: sink
        width: 800
        height: 600
        property int travelled: 0
        Keys.onPressed: (event) => { travelled++; event.accepted = true }

        Rectangle { id: pre; objectName: "pre"; width: 10; height: 10; y: 500 }
        Rectangle { id: post; objectName: "post"; width: 10; height: 10; y: 500; x: 20 }
    }

    Component { id: iconButton; ButtonSet02 { width: 40; height: 40 } }
    Component { id: textButton; TextButton {} }
    Component { id: checkRow; CheckBoxRow {} }
    Component { id: listRow; CustomListElement { width: 200; defaultButton: 1 } }
    Component { id: addButton; AddButton {} }
    Component { id: appIcon; AppIcon { plugin: QtObject {
                function getPluginUUID() { return "{11111111-1111-1111-1111-111111111111}" }
                function getPluginName() { return "Tamsel" } } } }
    Component { id: textField; TextFieldCustom { width: 200 } }
    Component { id: valueInput; ValueInputAd {} }
    Component { id: sliderAd; SliderAd {} }
    Component { id: copyText; TextEditCopy { text: "abc" } }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "KeyboardRules"
        when: windowShown

        readonly property var kinds: ({
            icon: { comp: iconButton, signal: "clicked" },
            text: { comp: textButton, signal: "clicked" },
            check: { comp: checkRow, signal: "clicked" },
            row: { comp: listRow, signal: "b1Clicked" },
            add: { comp: addButton, signal: "clicked" },
            tile: { comp: appIcon, signal: "clicked" },
            field: { comp: textField, signal: "tabPressed" },
            value: { comp: valueInput, signal: "" },
            slider: { comp: sliderAd, signal: "setValue" },
            copy: { comp: copyText, signal: "" }
        })

        // nav/acc: the two switches; ka: keyboardActive before the key.
        // focus: expected current group (0 before, 1 the control, 2 after);
        // kaAfter: keyboardActive after; sig: signal count; on: the key travelled on.
        function test_rules_data() {
            var T = Qt.Key_Tab, B = Qt.Key_Backtab, S = Qt.Key_Space, R = Qt.Key_Return, E = Qt.Key_Enter
            var rows = []
            function row(kind, key, nav, acc, ka, focus, kaAfter, sig, on) {
                rows.push({ tag: kind + " key " + key + " nav " + nav + " acc " + acc + " ka " + ka,
                            kind: kind, key: key, nav: nav, acc: acc, ka: ka,
                            focus: focus, kaAfter: kaAfter, sig: sig, on: on })
            }
            for (var k of ["icon", "text", "check", "row", "tile", "copy"]) {
                var s = (k === "copy") ? -1 : 1
                row(k, T, true, false, true, 2, true, 0, false)
                row(k, T, true, false, false, 0, true, 0, false)   // first Tab lands on the first group
                row(k, T, false, false, false, 1, false, 0, false)  // taken, nothing happens
                row(k, B, false, true, true, 0, true, 0, false)
                row(k, S, true, false, true, 1, true, s, false)
                row(k, S, false, true, true, 1, true, s, false)
                row(k, R, true, false, false, 0, true, s, false)
                row(k, E, true, false, true, 1, true, s, false)
                row(k, S, false, false, false, 1, false, 0, true)
            }
            // The add button does not turn keyboard mode on by its keys.
            row("add", S, true, false, false, 1, false, 1, false)
            row("add", T, true, false, true, 2, true, 0, false)
            // A labelled text field: the first Tab stays on the field, both off it declines.
            row("field", T, true, false, false, 1, true, 1, false)
            row("field", T, true, false, true, 2, true, 1, false)
            row("field", R, true, false, true, 2, true, 0, false)
            row("field", E, true, false, true, 1, true, 0, true)   // keypad Enter does not move on
            row("field", T, false, false, false, 1, false, 0, true)
            row("value", T, true, false, false, 1, true, -1, false)
            row("value", T, false, false, false, 1, false, -1, true)
            // Labelled slider: arrows step and report; both off they travel on.
            row("slider", Qt.Key_Right, true, false, true, 1, true, 1, false)
            row("slider", Qt.Key_Left, false, false, false, 1, false, 0, true)
            row("slider", S, true, false, true, 1, true, 0, true)
            return rows
        }

        function focusedGroup(groups) {
            var item = host.Window.activeFocusItem
            while (item) {
                var i = groups.indexOf(item)
                if (i >= 0)
                    return i
                item = item.parent
            }
            return -1
        }

        function test_rules(data) {
            host.resetHost()
            sink.travelled = 0
            var kind = kinds[data.kind]
            var control = createTemporaryObject(kind.comp, sink, { y: 100 })
            verify(control)
            var spy = kind.signal !== "" ? createTemporaryObject(spyComponent, host,
                                                                 { target: control, signalName: kind.signal }) : null
            var groups = [pre, control, post]
            focusManager.groups = groups
            KeyboardNavigation.enableKeyboardNavigation = data.nav
            Accessibility.enableAccessibility = data.acc
            if (data.ka)
                KeyboardNavigation.keyboardActive = true
            focusManager.focusGroupItem(control)
            compare(focusedGroup(groups), 1)

            keyClick(data.key)

            compare(focusManager.currentIndex, data.focus, "current group")
            compare(focusedGroup(groups), data.focus, "focused item")
            compare(KeyboardNavigation.keyboardActive, data.kaAfter, "keyboardActive")
            if (spy && data.sig >= 0)
                compare(spy.count, data.sig, "signal " + kind.signal)
            compare(sink.travelled > 0, data.on, "key travelled on")
        }

        // Disabled or hidden controls withhold their actions from the keys too.
        function test_withheldWhenDisabled_data() {
            return [
                { tag: "check row own enabled", comp: checkRow, signal: "clicked", key: Qt.Key_Space },
                { tag: "labelled slider own enabled", comp: sliderAd, signal: "setValue", key: Qt.Key_Right }
            ]
        }

        function test_withheldWhenDisabled(data) {
            host.resetHost()
            var control = createTemporaryObject(data.comp, sink)
            var spy = createTemporaryObject(spyComponent, host, { target: control, signalName: data.signal })
            focusManager.groups = [pre, control, post]
            KeyboardNavigation.keyboardActive = true
            focusManager.focusGroupItem(control)
            control.enabled = false
            verify(control.activeFocus)
            keyClick(data.key)
            compare(spy.count, 0)
            // Tab still leaves it, and the focus manager skips it on the way back.
            keyClick(Qt.Key_Tab)
            compare(focusManager.currentIndex, 2)
            focusManager.focusPreviousGroup()
            compare(focusManager.currentIndex, 0)
        }

        function test_keyActivationThatHidesButtonMovesFocus() {
            host.resetHost()
            var control = createTemporaryObject(iconButton, sink)
            control.clicked.connect(function() { control.visible = false })
            focusManager.groups = [pre, control, post]
            KeyboardNavigation.keyboardActive = true
            focusManager.focusGroupItem(control)
            keyClick(Qt.Key_Space)
            compare(focusManager.currentIndex, 2)
            verify(post.activeFocus)
        }

        function test_mouseClickEndsKeyboardMode() {
            host.resetHost()
            var control = createTemporaryObject(iconButton, sink)
            focusManager.groups = [pre, control, post]
            KeyboardNavigation.keyboardActive = true
            mouseClick(control)
            compare(KeyboardNavigation.keyboardActive, false)
        }

        function test_outlineCondition() {
            host.resetHost()
            var control = createTemporaryObject(iconButton, sink)
            focusManager.groups = [pre, control, post]
            KeyboardNavigation.keyboardActive = true
            focusManager.focusGroupItem(control)
            compare(control.border.width, 3)
            verify(Qt.colorEqual(control.border.color, GlobalStyle.focusOutlineColor))
            Accessibility.enableAccessibility = true
            compare(control.border.width, 1)
            Accessibility.enableAccessibility = false
            KeyboardNavigation.keyboardActive = false
            compare(control.border.width, 1)
        }
    }
}
