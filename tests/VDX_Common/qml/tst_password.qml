import QtQuick
import QtTest
import VDXCommon

// The password field's rule messages, error flag and show/hide buttons.
TestHost {
    id: host

    Component { id: passwordComponent; PasswordFieldCustom { width: 300 } }

    TestCase {
        name: "PasswordField"
        when: windowShown

        function test_ruleMessages_data() {
            return [
                { tag: "no lowercase", text: "ABC123!!", msg: "MUST CONTAIN AT LEAST ONE LOWERCASE LETTER", flag: true },
                { tag: "three lowercase: no uppercase", text: "abc", msg: "MUST CONTAIN AT LEAST ONE UPPERCASE LETTER", flag: true },
                { tag: "no digit", text: "abcDEF!!", msg: "MUST CONTAIN AT LEAST ONE NUMBER", flag: true },
                { tag: "no special", text: "abcDEF12", msg: "MUST CONTAIN AT LEAST ONE SPECIAL CHARACTER", flag: true },
                { tag: "apostrophe is not special", text: "abcDEF12'", msg: "MUST CONTAIN AT LEAST ONE SPECIAL CHARACTER", flag: true },
                { tag: "too long", text: "abcDEF12!!abcDEF12!!x", msg: "MUST CONTAIN MAXIMUM 20 CHARACTERS", flag: true },
                { tag: "too short", text: "aB1!", msg: "MUST CONTAIN AT LEAST 8 CHARACTERS", flag: true },
                { tag: "acceptable", text: "abcDEF1!", msg: "", flag: false },
                { tag: "acceptable 20 with backslash", text: "abcDEF12\\\\abcDEF12()", msg: "", flag: false }
            ]
        }

        function test_ruleMessages(data) {
            var field = createTemporaryObject(passwordComponent, host)
            field.text = data.text
            compare(field.passwordError, data.msg)
            compare(field.errorFlag, data.flag)
            if (data.flag)
                compare(field.error_text, data.msg)
        }

        function test_emptyKeepsMessageButClearsFlag() {
            var field = createTemporaryObject(passwordComponent, host)
            field.text = "abc"
            verify(field.errorFlag)
            field.text = ""
            compare(field.passwordError, "MUST CONTAIN AT LEAST ONE LOWERCASE LETTER")
            compare(field.errorFlag, false)
        }

        function test_confirmFieldNeverChecks() {
            var field = createTemporaryObject(passwordComponent, host, { confirmPassword: true })
            field.text = "abc"
            compare(field.passwordError, "")
            compare(field.errorFlag, false)
        }

        function test_noValidatorNoMessage() {
            var field = createTemporaryObject(passwordComponent, host)
            field.validator = null
            field.text = "abc"
            compare(field.passwordError, "")
        }

        function test_typedTextIsCheckedOnEveryChange() {
            var field = createTemporaryObject(passwordComponent, host)
            field.defaultFocusItem.forceActiveFocus()
            keyClick("a")
            compare(field.passwordError, "MUST CONTAIN AT LEAST ONE UPPERCASE LETTER")
            keyClick("B")
            compare(field.passwordError, "MUST CONTAIN AT LEAST ONE NUMBER")
        }

        function test_eyeButtonsSwitchEchoAndSize() {
            var field = createTemporaryObject(passwordComponent, host)
            field.text = "abcDEF1!"
            var input = field.defaultFocusItem
            compare(input.echoMode, TextInput.Password)
            compare(input.font.pixelSize, 22)
            var eye = findChild(field, "eyeButton")
            var eyeOff = findChild(field, "eyeOffButton")
            verify(eye.visible && !eyeOff.visible)
            input.forceActiveFocus()
            mouseClick(eye)
            compare(field.showPassword, true)
            compare(input.echoMode, TextInput.Normal)
            compare(input.font.pixelSize, 14)
            verify(input.activeFocus, "a click does not take the keyboard focus")
            verify(eyeOff.visible && !eye.visible)
        }

        function test_tabWithTextGoesToEyeButton() {
            host.resetHost()
            var field = createTemporaryObject(passwordComponent, host)
            var after = createTemporaryQmlObject("import QtQuick; Rectangle { width: 5; height: 5 }", host)
            focusManager.groups = [field, after]
            KeyboardNavigation.keyboardActive = true
            focusManager.focusGroupItem(field)
            field.text = "abc"
            keyClick(Qt.Key_Tab)
            var eye = findChild(field, "eyeButton")
            verify(eye.activeFocus)
            keyClick(Qt.Key_Space)
            compare(field.showPassword, true)
            verify(findChild(field, "eyeOffButton").activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(field.defaultFocusItem.activeFocus)
        }
    }
}
