import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import Velan 1.0

// Lets an administrator who forgot the password set a new one with the reset
// code that the support service sends for the shown user code. The expected
// code never reaches this screen: the operator record checks the typed code
// and counts the tries.
Popup {
    id: popup
    width: 400
    height: 410
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0

    property string username: ""
    property User operator: null
    property string userCode: ""
    property string supportEmail: {
        var value = SettingsManager.getConfigSettingValue("SUPPORT_EMAIL")
        return value === undefined || value === null ? "" : String(value)
    }
    property var focusGroups: [resetCodeField, newPasswordField, confirmPasswordField, resetPasswordButton]

    // The record's tries left when the popup opened or after the last refusal.
    property int triesBefore: 0

    signal passwordChanged()

    background: Rectangle {
        color: "white"
        radius: 12
        border.color: "#ddd"
    }

    function fail(field, message) {
        field.error_text = message.toUpperCase()
        field.errorFlag = true
    }

    // The field checks; whether the code is right is the record's to say.
    function validate() {
        var valid = true
        if (resetCodeField.text === "") {
            fail(resetCodeField, qsTr("Please enter the reset code"))
            valid = false
        }
        if (newPasswordField.text === "") {
            fail(newPasswordField, qsTr("Please enter the password"))
            valid = false
        }
        if (confirmPasswordField.text === "") {
            fail(confirmPasswordField, qsTr("Please confirm the password"))
            valid = false
        }
        if (newPasswordField.text !== "" && newPasswordField.text !== confirmPasswordField.text) {
            fail(confirmPasswordField, qsTr("The passwords do not match"))
            valid = false
        }
        if (newPasswordField.passwordError !== "") {
            if (!newPasswordField.errorFlag)
                fail(newPasswordField, newPasswordField.passwordError)
            valid = false
        }
        return valid
    }

    function reset() {
        if (!validate())
            return false
        if (operator && operator.resetPassword(resetCodeField.text, newPasswordField.text.trim())) {
            passwordChanged()
            resetDoneDialog.open()
            close()
            return true
        }
        // A code refused by the record (wrong, or too many tries) is told
        // apart from a failed write by the tries it left.
        var codeRefused = !operator || triesBefore === 0 || operator.remainingResetTries() < triesBefore
        triesBefore = operator ? operator.remainingResetTries() : 0
        if (codeRefused) {
            fail(resetCodeField, qsTr("Invalid Reset Code"))
            return false
        }
        resetCodeField.text = ""
        newPasswordField.text = ""
        confirmPasswordField.text = ""
        resetFailedDialog.open()
        return false
    }

    onAboutToShow: {
        operator = AuthenticationManager.getAdminUser(username)
        userCode = operator ? operator.getUserCode() : ""
        triesBefore = operator ? operator.remainingResetTries() : 0
    }

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    Column {
        width: parent.width - 40
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        spacing: 5

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.RichText
            font.pixelSize: 18
            color: "#222"
            text: "<b>" + qsTr("Forgot your password?") + "</b>"
        }
        Item { width: 1; height: 5 }
        Text {
            objectName: "instructions"
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignJustify
            textFormat: Text.RichText
            font.pixelSize: 14
            color: "#555"
            text: qsTr("To reset your password, please send an email to ")
                  + ("<a href='mailto:%1?subject=Vendrix - Reset Code request&body=User Code: %2'>%1</a> with your User Code: <b>%2</b>.")
                    .arg(popup.supportEmail).arg(popup.userCode)
                  + "<br>"
                  + qsTr("Your request will be processed by our support team that will verify your identity and will send you the password Reset Code. This process may require one or more working days.")
            onLinkActivated: (link) => Qt.openUrlExternally(link)
        }
        Item { width: 1; height: 5 }
        TextFieldCustom {
            id: resetCodeField
            objectName: "resetCodeField"
            width: parent.width
            label: qsTr("ENTER RESET CODE")
        }
        PasswordFieldCustom {
            id: newPasswordField
            objectName: "newPasswordField"
            width: parent.width
            label: qsTr("NEW PASSWORD (AT LEAST 8 CHARACTERS)")
        }
        PasswordFieldCustom {
            id: confirmPasswordField
            objectName: "confirmPasswordField"
            width: parent.width
            label: qsTr("CONFIRM PASSWORD")
            confirmPassword: true
        }
        Rectangle {
            id: resetPasswordButton
            objectName: "resetPasswordButton"
            width: parent.width
            height: 40
            radius: 4
            color: resetMouse.containsMouse ? "#777777" : "#888888"
            readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                 && KeyboardNavigation.keyboardActive && activeFocus
            border.width: outlineShown ? 3 : 0
            border.color: GlobalStyle.focusOutlineColor
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Reset Password")
            Keys.onPressed: (event) => {
                if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility)) {
                    event.accepted = false
                    return
                }
                if (event.key === Qt.Key_Tab)
                    KeyboardNavigation.focusManager.focusNextGroup()
                else if (event.key === Qt.Key_Backtab)
                    KeyboardNavigation.focusManager.focusPreviousGroup()
                else if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)
                    popup.reset()
                else {
                    event.accepted = false
                    return
                }
                if (!KeyboardNavigation.keyboardActive)
                    KeyboardNavigation.keyboardActive = true
                event.accepted = true
            }
            Text {
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: 16
                text: qsTr("Reset Password")
            }
            MouseArea {
                id: resetMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    KeyboardNavigation.keyboardActive = false
                    popup.reset()
                }
            }
        }
    }

    VDXDialog {
        id: resetDoneDialog
        objectName: "resetDoneDialog"
        parent: popup.parent
        title: "Password Reset"
        text: qsTr("Your password has been changed successfully.")
        icon: GlobalStyle.iconInformation
    }

    VDXDialog {
        id: resetFailedDialog
        objectName: "resetFailedDialog"
        parent: popup.parent
        title: "Password Reset Failed"
        text: qsTr("An unexpected error occurred while resetting the password. Please try again.")
        icon: GlobalStyle.iconWarning
    }
}
