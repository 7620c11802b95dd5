import QtQuick
import QtTest
import VDXCommon

// Value fields never hand on NaN or a value outside their limits; their colours
// and labels follow validity and focus.
TestHost {
    id: host

    FMD_IntervalsManager { id: intervals }
    Component { id: inputComponent; ValueInputAd { validatorRule: RegularExpressionValidator { regularExpression: /[0-9.]*/ } } }
    Component { id: proComponent; ValueTextFieldPro { holder: intervals; index: 0 } }
    Component { id: plainComponent; ValueTextField { validator: IntValidator { bottom: 0; top: 10 } } }
    Component { id: displayComponent; ValueDisplay {} }
    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "ValueFields"
        when: windowShown

        function init() {
            host.resetHost()
            intervals.values = [60, 300, 120]
        }

        function test_inputFieldValue_data() {
            return [
                { tag: "empty gives default", text: "", min: 45, max: 300, value: 0, ok: false, def: 0 },
                { tag: "empty gives default in range", text: "", min: 0, max: 300, value: 7, ok: true, def: 7 },
                { tag: "number in range", text: "120", min: 45, max: 300, value: 120, ok: true, def: 0 },
                { tag: "lone point is no number", text: ".", min: 45, max: 300, value: 100, ok: false, def: 0 },
                { tag: "above the limit", text: "301", min: 45, max: 300, value: 100, ok: false, def: 0 },
                { tag: "below the limit", text: "12", min: 45, max: 300, value: 100, ok: false, def: 0 },
                { tag: "no limits set", text: "5000", min: 0, max: 0, value: 5000, ok: true, def: 0 }
            ]
        }

        function test_inputFieldValue(data) {
            var field = createTemporaryObject(inputComponent, host, {
                externalValue: 100, fieldMin: data.min, fieldMax: data.max, defaultValue: data.def, valid: true })
            findChild(field, "textValue").text = data.text
            verify(!isNaN(field.fieldValue), "never NaN")
            compare(field.textAcceptable, data.ok)
            compare(field.fieldValue, data.ok ? (data.text === "" ? data.def : Number(data.text)) : 100)
            compare(field.borderWidth, data.ok ? 1 : 3)
        }

        function test_inputColours() {
            var field = createTemporaryObject(inputComponent, host, { valid: false })
            compare(field.borderWidth, 3)
            verify(Qt.colorEqual(field.borderColor, "red"))
            verify(Qt.colorEqual(field.backgroundColor, "white"))
            field.validOnBackground = true
            verify(Qt.colorEqual(field.backgroundColor, GlobalStyle.bgWrong))
            verify(Qt.colorEqual(field.textValueColor, "white"))
            field.validOnBorder = false
            verify(Qt.colorEqual(field.borderColor, "darkgray"))
            compare(field.borderWidth, 3)
            field.enabled = false
            verify(Qt.colorEqual(field.borderColor, "transparent"))
            verify(Qt.colorEqual(field.backgroundColor, "transparent"))
            verify(Qt.colorEqual(field.textValueColor, "white"))
        }

        function test_inputRangeLabel() {
            var field = createTemporaryObject(inputComponent, host, { fieldMin: 45, fieldMax: 300, labelUnit: "mm" })
            var label = findChild(field, "rangeUnit")
            compare(label.text, "mm")
            verify(Qt.colorEqual(label.color, GlobalStyle.textPanelSectionColor))
            findChild(field, "textValue").forceActiveFocus()
            compare(label.text, "45 .. 300")
            verify(Qt.colorEqual(label.color, "gray"))
            field.labelOn = false
            compare(label.text, "")
        }

        function test_inputFollowsExternalValue() {
            var field = createTemporaryObject(inputComponent, host, { externalValue: 3 })
            var input = findChild(field, "textValue")
            compare(input.text, "3")
            input.text = "9"
            field.externalValue = 4.5
            compare(input.text, "4.5")
        }

        function test_proShowsRoundedAndCommitsOnlyValid() {
            intervals.values = [12.6, 300, 120]
            var field = createTemporaryObject(proComponent, host)
            var input = findChild(field, "textValue")
            compare(input.text, "13")
            var spy = createTemporaryObject(spyComponent, host, { target: intervals, signalName: "update" })
            input.forceActiveFocus()
            // Typing "45" passes "4" (below the limit of 30) on the way: only 45 is handed on.
            keyClick("4")
            compare(spy.count, 0)
            compare(intervals.values[0], 12.6)
            keyClick("5")
            compare(spy.count, 1)
            compare(intervals.values[0], 45)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(spy.count, 1, "an empty text is never handed on as 0")
            compare(intervals.values[0], 45)
            // Leaving the field shows the value in force again.
            input.focus = false
            compare(input.text, "45")
        }

        function test_proValidatorAndBorder() {
            var field = createTemporaryObject(proComponent, host, { valid: true })
            var input = findChild(field, "textValue")
            compare(input.background.border.width, 3)
            verify(Qt.colorEqual(input.background.border.color, "darkgray"))
            field.valid = false
            compare(input.background.border.width, 1)
            verify(Qt.colorEqual(input.background.border.color, "red"))
            input.forceActiveFocus()
            input.text = ""
            keyClick("-")
            compare(input.text, "", "a minus sign is refused")
        }

        function test_plainFieldUpdateValue() {
            var field = createTemporaryObject(plainComponent, host)
            var spy = createTemporaryObject(spyComponent, host, { target: field, signalName: "updateValue" })
            field.forceActiveFocus()
            keyClick("5")
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            field.focus = false
            compare(spy.count, 2)
        }

        function test_displayWidthAndUnit() {
            var display = createTemporaryObject(displayComponent, host, { label: "a", value: "1", uom: "mm<sup>2</sup>" })
            compare(display.width, 60)
            compare(findChild(display, "unitLine").text, "[mm<sup>2</sup>]")
            verify(Qt.colorEqual(display.valueColor, "#CCCCCC"))
        }
    }
}
