import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon
import Velan 1.0

// Creates the first operator of an empty archive: an administrator with every
// right. It cannot be dismissed until the account exists.
Popup {
    id: popup
    width: 500
    height: 700
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 20

    // The window's rule for user names.
    required property RegularExpressionValidator usernameValidator
    property User operator: User {}
    property var errorList: []
    property var focusGroups: [o_first_name, o_last_name, o_username, o_password, o_password2, o_passwordhint, saveButton]

    background: Rectangle {
        color: "white"
        radius: 12
        border.color: "#ddd"
    }

    function fail(field, message) {
        var text = message.toUpperCase()
        errorList.push(text)
        if (field) {
            field.error_text = text
            field.errorFlag = true
        }
    }

    function validate() {
        errorList = []
        o_password.errorFlag = false
        o_password.error_text = ""
        o_password2.errorFlag = false
        o_password2.error_text = ""
        if (o_username.text === "")
            fail(o_username, qsTr("Please enter the username"))
        if (!o_username.acceptableInput)
            fail(o_username, qsTr("Must contain at least 5 characters"))
        if (o_first_name.text === "")
            fail(o_first_name, qsTr("Please enter the first name"))
        if (o_last_name.text === "")
            fail(o_last_name, qsTr("Please enter the last name"))
        if (o_password.text === "")
            fail(o_password, qsTr("Please enter the password"))
        if (o_password2.text === "")
            fail(o_password2, qsTr("Please confirm the password"))
        if (o_password.text !== "" && o_password.text !== o_password2.text)
            fail(o_password2, qsTr("The passwords do not match"))
        if (o_password.passwordError !== "") {
            errorList.push(o_password.passwordError)
            if (!o_password.errorFlag) {
                o_password.error_text = o_password.passwordError
                o_password.errorFlag = true
            }
        }
        errorList = errorList.slice()
        return errorList.length === 0
    }

    function save() {
        saveButton.forceActiveFocus()
        if (!validate())
            return false
        if (!operator.createFirstAdminUser(o_first_name.text.trim(), o_last_name.text.trim(), o_username.text.trim(),
                                           o_password.text.trim(), o_passwordhint.text.trim()))
            return false
        close()
        return true
    }

    onVisibleChanged: {
        if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
            return
        if (visible)
            KeyboardNavigation.focusManager.pushGroups(focusGroups)
        else
            KeyboardNavigation.focusManager.popGroups()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: GlobalStyle.archiveTopButtonSpacing

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Welcome to"
            font.family: "Arial"
            font.pointSize: 16
            font.bold: true
            color: "black"
        }
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 230
            Layout.preferredHeight: 230 * sourceSize.height / Math.max(1, sourceSize.width)
            source: "qrc:/images/vdx_logo.png"
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignJustify
            color: "#555555"
            text: qsTr("To start using the app, please create your user account by filling in the fields below.")
        }
        TextFieldCustom {
            id: o_first_name
            objectName: "o_first_name"
            Layout.fillWidth: true
            label: qsTr("FIRST NAME")
            star: true
        }
        TextFieldCustom {
            id: o_last_name
            objectName: "o_last_name"
            Layout.fillWidth: true
            label: qsTr("LAST NAME")
            star: true
        }
        TextFieldCustom {
            id: o_username
            objectName: "o_username"
            Layout.fillWidth: true
            label: qsTr("USERNAME (AT LEAST 5 CHARACTERS)")
            star: true
            validator: popup.usernameValidator
        }
        PasswordFieldCustom {
            id: o_password
            objectName: "o_password"
            Layout.fillWidth: true
            label: qsTr("PASSWORD (AT LEAST 8 CHARACTERS)")
            star: true
        }
        PasswordFieldCustom {
            id: o_password2
            objectName: "o_password2"
            Layout.fillWidth: true
            label: qsTr("CONFIRM PASSWORD")
            star: true
            confirmPassword: true
        }
        TextFieldCustom {
            id: o_passwordhint
            objectName: "o_passwordhint"
            Layout.fillWidth: true
            label: qsTr("PASSWORD HINT")
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredHeight: 70
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignJustify
            font.pixelSize: 12
            font.italic: true
            color: "#555555"
            text: qsTr("When you use this software, in case that you manage personal sensitive data, you must do it accordingly to the General Data Protection Regulation 2016/679. Sensitive data must be processed in a manner that ensures appropriate security of personal data including protection against unauthorized or unlawful processing and against accidental loss, destruction or damage, using appropriate technical or organizational measures.")
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            ButtonSet02_archive {
                id: saveButton
                objectName: "saveButton"
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                Layout.preferredWidth: GlobalStyle.archiveTopButtonDim
                Layout.preferredHeight: GlobalStyle.archiveTopButtonDim
                radius: GlobalStyle.archiveTopButtonRadius
                margin: 4
                imageSource: "qrc:/VDX_Common/images/save.png"
                tooltipText: qsTr("Save")
                onClicked: popup.save()
            }
        }
    }
}
