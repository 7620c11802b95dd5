import QtQuick
import VDXCommon

// The labelled text field made for passwords: hidden text, an eye button to
// show it, and the first broken password rule reported under the field.
TextFieldCustom {
    id: passwordField

    property bool showPassword: false
    property bool confirmPassword: false
    property string passwordError: ""

    textFieldPadding: 40
    // 8 to 20 characters of letters, digits and the special characters, with
    // at least one lower-case and one upper-case letter, one digit and one
    // special character.
    validator: RegularExpressionValidator {
        regularExpression: /^(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[~`!@#$%^&*()\-_+={}\[\]\\|;:"<>,.\/?])[A-Za-z0-9~`!@#$%^&*()\-_+={}\[\]\\|;:"<>,.\/?]{8,20}$/
    }
    echoMode: showPassword ? TextInput.Normal : TextInput.Password

    readonly property string specialCharacters: "~`!@#$%^&*()-_+={}[]\\|;:\"<>,./?"

    function hasSpecial(password) {
        for (var i = 0; i < password.length; ++i)
            if (specialCharacters.indexOf(password.charAt(i)) >= 0)
                return true
        return false
    }

    function validatePassword(password) {
        if (!acceptableInput) {
            if (!/[a-z]/.test(password))
                passwordError = qsTr("Must contain at least one lowercase letter").toUpperCase()
            else if (!/[A-Z]/.test(password))
                passwordError = qsTr("Must contain at least one uppercase letter").toUpperCase()
            else if (!/[0-9]/.test(password))
                passwordError = qsTr("Must contain at least one number").toUpperCase()
            else if (!hasSpecial(password))
                passwordError = qsTr("Must contain at least one special character").toUpperCase()
            else if (password.length > 20)
                passwordError = qsTr("Must contain maximum 20 characters").toUpperCase()
            else if (password.length < 8)
                passwordError = qsTr("Must contain at least 8 characters").toUpperCase()
        } else {
            passwordError = ""
        }
        if (passwordError !== "" && password !== "") {
            error_text = passwordError
            errorFlag = true
        } else {
            errorFlag = false
        }
    }

    onChanged: {
        if (!confirmPassword)
            validatePassword(text)
    }

    onTabPressed: {
        if (text !== "") {
            KeyboardNavigation.focusManager.focusPreviousGroup()
            if (showPassword)
                eyeOffButton.forceActiveFocus()
            else
                eyeButton.forceActiveFocus()
        }
    }

    EyeButton {
        id: eyeButton
        objectName: "eyeButton"
        visible: !passwordField.showPassword
        source: "qrc:/VDX_Common/images/eye.png"
        onToggled: passwordField.showPassword = true
        onKeyToggled: {
            passwordField.showPassword = true
            eyeOffButton.forceActiveFocus()
        }
        onTabbedBack: passwordField.defaultFocusItem.forceActiveFocus()
    }

    EyeButton {
        id: eyeOffButton
        objectName: "eyeOffButton"
        visible: passwordField.showPassword
        source: "qrc:/VDX_Common/images/eye-off.png"
        onToggled: passwordField.showPassword = false
        onKeyToggled: {
            passwordField.showPassword = false
            eyeButton.forceActiveFocus()
        }
        onTabbedBack: passwordField.defaultFocusItem.forceActiveFocus()
    }
}
