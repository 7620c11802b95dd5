import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Velan
import VDXCommon

// The editor of one operator account: user name, class (its rights),
// status, picture, personal data, and the password of a new account or a
// changed one. A new account gets its rights and password in one go: it is
// stored disabled, and enabled only once every step has succeeded; when a
// step fails the half-made account is removed again.
RecordModule {
    id: module
    moduleName: qsTr("Operator")
    property User operator: User {}
    item: module.operator
    erasable: relatedStudies === 0 && relatedDocuments === 0
    hasPassword: true
    property int vSpacing: 12
    // The accent of the status switch, the archive's.
    readonly property color colorOn: GlobalStyle.menuItemColorOn
    readonly property var operatorClasses: [qsTr("ADMIN"), qsTr("USER"), qsTr("READ-ONLY USER")]
    readonly property bool rightsEditable: fieldEnabled && AuthenticationManager.isAdmin()
                                           && !(id !== -1 && AuthenticationManager.isCurrentLogged(id))
    focusGroups: Array.of(o_username, operatorImage, o_comboClass, o_status, o_password, o_password2, o_passwordhint,
        o_first_name, o_middle_name, o_last_name).concat(o_birthdate.focusGroups).concat([o_telephone, o_email])

    signal changePasswordPopupClosed()

    Component { id: userComponent; User {} }

    // The stored rights of an account. Read from an untyped argument: the
    // rights are an unsigned number, a type qmllint 6.4 cannot place.
    function permissionsOf(op) { return Number(op.permissions) }
    function getOperatorClassIndex(op) {
        if (!op)
            return 2
        var p = permissionsOf(op)
        if (p & User.IS_ADMIN)
            return 0
        return (p & User.CAN_WRITE_ARCHIVES) ? 1 : 2
    }
    function getOperatorClass(op) { return operatorClasses[getOperatorClassIndex(op)] }
    function getOperatorPermissions(index) {
        if (index === 0)
            return User.IS_ADMIN | User.CAN_READ_ARCHIVES | User.CAN_WRITE_ARCHIVES | User.CAN_EDIT_SETTINGS
        if (index === 1)
            return User.CAN_READ_ARCHIVES | User.CAN_WRITE_ARCHIVES | User.CAN_EDIT_SETTINGS
        return User.CAN_READ_ARCHIVES
    }

    function load(targetID) {
        operator.load(targetID)
        relatedStudies = operator.countStudies()
        relatedDocuments = operator.countDocuments()
        o_username.text = operator.username || ""
        o_comboClass.currentIndex = getOperatorClassIndex(operator)
        sw.on = operator.isActive()
        o_first_name.text = operator.first_name || ""
        o_middle_name.text = operator.middle_name || ""
        o_last_name.text = operator.last_name || ""
        o_birthdate.dateVal = operator.birthdate
        o_telephone.text = operator.telephone_number || ""
        o_email.text = operator.email || ""
        operatorImage.reset()
    }
    // A new account starts as a read-only user, active, whatever was shown before.
    function newId() {
        o_comboClass.currentIndex = 2
        sw.on = true
    }

    function flag(field, text, errors) {
        var message = text.toUpperCase()
        errors.push(message)
        field.error_text = message
        field.errorFlag = true
    }
    function checkPasswords(password, confirmation, errors) {
        password.errorFlag = false
        password.error_text = ""
        confirmation.errorFlag = false
        confirmation.error_text = ""
        if (password.text === "")
            flag(password, qsTr("Please enter the password"), errors)
        if (confirmation.text === "")
            flag(confirmation, qsTr("Please confirm the password"), errors)
        if (password.text !== "" && password.text !== confirmation.text)
            flag(confirmation, qsTr("The passwords do not match"), errors)
        if (password.passwordError !== "") {
            var message = password.passwordError.toUpperCase()
            errors.push(message)
            if (!password.errorFlag) {
                password.error_text = message
                password.errorFlag = true
            }
        }
    }

    function validate() {
        var errors = []
        if (o_username.text === "")
            flag(o_username, qsTr("Please enter the username"), errors)
        if (!o_username.acceptableInput)
            flag(o_username, qsTr("Must contain at least 5 characters"), errors)
        var name = o_username.text.trim()
        if (name !== operator.username && operator.usernameExists(name))
            flag(o_username, qsTr("Username already exists"), errors)
        if (o_first_name.text === "")
            flag(o_first_name, qsTr("Please enter the first name"), errors)
        if (o_last_name.text === "")
            flag(o_last_name, qsTr("Please enter the last name"), errors)
        if (module.manager.isAddMode())
            checkPasswords(o_password, o_password2, errors)
        errorList = errors
        return errors.length === 0
    }

    function copyFields() {
        operator.username = o_username.text.trim()
        operator.first_name = o_first_name.text.trim()
        operator.middle_name = o_middle_name.text.trim()
        operator.last_name = o_last_name.text.trim()
        operator.birthdate = o_birthdate.dateVal
        operator.telephone_number = o_telephone.text.trim()
        operator.email = o_email.text.trim()
    }

    function save() {
        return module.manager.isAddMode() ? saveNew() : saveExisting()
    }

    function saveExisting() {
        var errors = new Array()
        var oldName = operator.username
        copyFields()
        operator.setActive(sw.on)
        operatorImage.storeFor(operator)
        if (operator.save()) {
            if (oldName !== operator.username)
                operator.deleteFromLastLog(oldName)
        } else {
            errors.push("MODULE > SYSTEM error while saving operator item")
        }
        var permissions = getOperatorPermissions(o_comboClass.currentIndex)
        if (permissions !== permissionsOf(operator) && !operator.setPermissions(permissions))
            errors.push("MODULE > SYSTEM error saving permission ")
        errorList = errors
        return errors.length === 0
    }

    // Stored disabled first; the rights and the password follow; only then
    // the account takes the chosen status. A failed step removes it again.
    function saveNew() {
        var errors = []
        copyFields()
        operator.setActive(false)
        if (!operator.save()) {
            errorList = ["MODULE > SYSTEM error while saving operator item"]
            return false
        }
        if (!operator.setPermissions(getOperatorPermissions(o_comboClass.currentIndex)))
            errors.push("MODULE > SYSTEM error saving permission ")
        else if (!operator.setPassword(o_password.text.trim(), o_passwordhint.text.trim()))
            errors.push("MODULE > ERROR saving password")
        if (errors.length === 0) {
            operator.setActive(sw.on)
            if (!operator.save())
                errors.push("MODULE > SYSTEM error while saving operator item")
        }
        if (errors.length > 0) {
            if (!operator.remove())
                errors.push(qsTr("The incomplete account could not be removed; it stays disabled."))
            else
                errors.push(qsTr("The account was not created."))
        }
        errorList = errors
        return errors.length === 0
    }

    function clear() {
        operator = userComponent.createObject(module)
        relatedStudies = -1
        relatedDocuments = -1
        var fields = [o_username, o_first_name, o_middle_name, o_last_name, o_telephone, o_email, o_password, o_password2,
                      o_passwordhint, p_o_password, p_o_password2, p_o_passwordhint]
        for (var i = 0; i < fields.length; ++i)
            fields[i].text = ""
        o_birthdate.dateVal = operator.getInvalidDate()
        operatorImage.reset()
        errorList = []
        clearFlags()
    }
    function clearFlags() {
        var fields = [o_username, o_first_name, o_last_name, o_password, o_password2]
        for (var i = 0; i < fields.length; ++i)
            fields[i].errorFlag = false
    }
    function remove() { return operator.remove() }

    function openPasswordPopup() { changePasswordPopup.open() }
    function closePasswordPopup() {
        changePasswordPopup.close()
        changePasswordPopupClosed()
    }
    function validatePassword() {
        var errors = []
        checkPasswords(p_o_password, p_o_password2, errors)
        errorList = errors
        return errors.length === 0
    }
    function changePassword() {
        if (validatePassword())
            savePassword()
    }
    function savePassword() {
        if (operator.setPassword(p_o_password.text.trim(), p_o_passwordhint.text.trim())) {
            closePasswordPopup()
            p_o_password.text = ""
            p_o_password2.text = ""
            p_o_passwordhint.text = ""
        } else {
            errorList = errorList.concat(["MODULE > ERROR saving password"])
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: GlobalStyle.scTopMargin
        anchors.bottomMargin: GlobalStyle.scBottomMargin
        anchors.leftMargin: GlobalStyle.scLeftMargin
        anchors.rightMargin: GlobalStyle.scRightMargin
        spacing: 50
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: module.vSpacing
            RecordField {
                id: o_username
                module: module
                objectName: "o_username"
                label: module.manager.isViewMode() ? qsTr("USERNAME") : qsTr("USERNAME (AT LEAST 5 CHARACTERS)")
                star: !module.manager.isViewMode()
                validator: module.manager.mainWindow.usernameValidator
                focus: true
            }
            RowLayout {
                spacing: 20
                PictureBox {
                    id: operatorImage
                    module: module
                    objectName: "operatorImage"
                    imageProviderUrl: "image://provider/operators/"
                    imageId: module.id
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text { text: "CLASS"; font.pixelSize: 10; color: "#555" }
                    ComboBox1 {
                        id: o_comboClass
                        objectName: "o_comboClass"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        model: module.operatorClasses
                        currentIndex: 0
                        enabled: module.rightsEditable
                        onActivated: module.modified = true
                    }
                    Text { text: "STATUS"; font.pixelSize: 10; color: "#555" }
                    Rectangle {
                        id: o_status
                        objectName: "o_status"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        radius: 2
                        color: sw.enabled ? GlobalStyle.tfColorEnabled : GlobalStyle.tfColorDisabled
                        Accessible.name: sw.on ? "STATUS ACTIVE" : "STATUS DISABLED"
                        Keys.onPressed: (event) => {
                            if ((KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility) && sw.enabled
                                    && (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return)) {
                                sw.toggle()
                                event.accepted = true
                            }
                        }
                        Rectangle {
                            id: sw
                            objectName: "statusSwitch"
                            property bool on: true
                            function toggle() {
                                on = !on
                                module.modified = true
                            }
                            visible: !module.manager.isViewMode()
                            enabled: module.rightsEditable
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 18
                            radius: 10
                            color: on ? module.colorOn : "#bbb"
                            Behavior on color { ColorAnimation { duration: 80 } }
                            Rectangle {
                                width: 12
                                height: 12
                                radius: 6
                                color: "white"
                                anchors.verticalCenter: parent.verticalCenter
                                x: sw.on ? 24 : 4
                                Behavior on x { NumberAnimation { duration: 80 } }
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 4
                                    height: 4
                                    radius: 2
                                    color: module.colorOn
                                    visible: swMouse.containsMouse
                                }
                            }
                            MouseArea {
                                id: swMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                enabled: sw.enabled
                                onClicked: sw.toggle()
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: sw.visible ? 60 : 8
                            text: sw.on ? qsTr("ACTIVE") : qsTr("DISABLED")
                            font.pixelSize: 14
                        }
                    }
                }
            }
            PasswordFieldCustom {
                id: o_password
                objectName: "o_password"
                Layout.fillWidth: true
                label: qsTr("PASSWORD (AT LEAST 8 CHARACTERS)")
                star: true
                visible: module.manager.isAddMode()
                enabled: module.fieldEnabled
            }
            PasswordFieldCustom {
                id: o_password2
                objectName: "o_password2"
                Layout.fillWidth: true
                label: qsTr("CONFIRM PASSWORD")
                confirmPassword: true
                star: true
                visible: module.manager.isAddMode()
                enabled: module.fieldEnabled
            }
            RecordField {
                id: o_passwordhint
                module: module
                objectName: "o_passwordhint"
                label: qsTr("PASSWORD HINT")
                visible: module.manager.isAddMode()
            }
            Item { visible: !module.manager.isAddMode(); Layout.preferredHeight: 3 * 62 + 2 * module.vSpacing; Layout.fillWidth: true }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: module.vSpacing
            RecordField { id: o_first_name; module: module; objectName: "o_first_name"; label: qsTr("FIRST NAME"); star: !module.manager.isViewMode() }
            RecordField { id: o_middle_name; module: module; objectName: "o_middle_name"; label: qsTr("MIDDLE NAME") }
            RecordField { id: o_last_name; module: module; objectName: "o_last_name"; label: qsTr("LAST NAME"); star: !module.manager.isViewMode() }
            Text { text: "BIRTHDATE"; font.pixelSize: 10; color: "#555" }
            DateInputBlock {
                id: o_birthdate
                objectName: "o_birthdate"
                myHeight: 40
                pTitle: qsTr("ENTER OPERATOR BIRTHDATE")
                centered: true
                enabled: module.fieldEnabled
                onSelectedDateChanged: module.modified = true
            }
            RecordField { id: o_telephone; module: module; objectName: "o_telephone"; label: qsTr("TELEPHONE") }
            RecordField { id: o_email; module: module; objectName: "o_email"; label: qsTr("EMAIL") }
        }
    }
    RecordErrors { errors: module.errorList }

    Popup {
        id: changePasswordPopup
        objectName: "changePasswordPopup"
        parent: T.Overlay.overlay
        modal: true
        width: 400
        height: 400
        anchors.centerIn: parent
        padding: 50
        closePolicy: Popup.CloseOnPressOutside
        background: Rectangle { color: "white" }
        property var focusGroups: [pwSave, pwClose, p_o_password, p_o_password2, p_o_passwordhint]
        onVisibleChanged: {
            if (!(KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility))
                return
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups, changePasswordPopup)
            else
                KeyboardNavigation.focusManager.popGroups()
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            Row {
                Layout.alignment: Qt.AlignRight
                spacing: GlobalStyle.archiveTopButtonSpacing
                ButtonSet02_archive {
                    id: pwSave
                    objectName: "passwordSaveButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    imageSource: "qrc:/VDX_Common/images/save.png"
                    tooltipText: qsTr("Save")
                    onClicked: {
                        forceActiveFocus()
                        module.changePassword()
                    }
                }
                ButtonSet02_archive {
                    id: pwClose
                    objectName: "passwordCloseButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Close")
                    onClicked: {
                        forceActiveFocus()
                        module.closePasswordPopup()
                    }
                }
            }
            Item { Layout.fillHeight: true }
            PasswordFieldCustom {
                id: p_o_password
                objectName: "p_o_password"
                Layout.fillWidth: true
                label: qsTr("PASSWORD (AT LEAST 8 CHARACTERS)")
                star: true
            }
            PasswordFieldCustom {
                id: p_o_password2
                objectName: "p_o_password2"
                Layout.fillWidth: true
                label: qsTr("CONFIRM PASSWORD")
                confirmPassword: true
                star: true
            }
            TextFieldCustom {
                id: p_o_passwordhint
                objectName: "p_o_passwordhint"
                Layout.fillWidth: true
                label: qsTr("PASSWORD HINT")
            }
        }
    }
}
