import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import VDXCommon

// The login screen: pick or type the user name, type the password when the
// installation asks for one, and reach the dashboard. On an empty archive it
// opens the first-login popup; after a failed login with an administrator's
// name it offers the password reset. Below the panel: the device's labelling.
Rectangle {
    id: loginScreen
    objectName: "loginScreen"
    color: "#FF999999"

    // The main window: its logout action and the way to the dashboard;
    // untyped, as the window is no type of its own.
    required property var mainWindow
    property color bgColor: "#f8f8f8"
    property color accentColor: "#bbbbbb"
    property int logoDim: 80
    property int plateDim: 140

    property string username: ""
    property bool passwordRequired: SettingsManager.getAdvancedSettingValue("require_login_password") !== false
    property bool coBrand: SettingsManager.getConfigSettingValue("TOVENNA_LOGO") === true
    property int attempts: 0
    property var focusGroups: [edit_username, passwordInput, loginButton, resetText, textCopy, textUM]

    readonly property real s: height / 686

    function configText(key) {
        var value = SettingsManager.getConfigSettingValue(key)
        return value === undefined || value === null ? "" : String(value)
    }

    function refillUsers() {
        var users = AuthenticationManager.usersList()
        if (users && users.length > 0)
            edit_username.model = users
    }

    function clearAttempt() {
        passwordInput.text = ""
        errorText.text = ""
        resetText.text = ""
        attempts = 0
    }

    function succeed() {
        attempts = 0
        errorText.text = ""
        resetText.text = ""
        mainWindow.logoutAction.enabled = true
        mainWindow.showDashboardScreen()
    }

    function login() {
        username = edit_username.editText.trim()
        if (!passwordRequired) {
            if (AuthenticationManager.loginWithoutPassword(username)) {
                mainWindow.logoutAction.enabled = true
                mainWindow.showDashboardScreen()
            } else {
                errorText.text = qsTr("Username not found. Please try again.")
            }
            return
        }
        var password = passwordInput.text.trim()
        if (username === "" || password === "") {
            errorText.text = qsTr("Please enter username and password.")
            return
        }
        if (AuthenticationManager.login(username, password)) {
            succeed()
            return
        }
        attempts += 1
        errorText.text = qsTr("Login failed. Please try again.")
        if (AuthenticationManager.isLoginUserAdmin(username))
            resetText.text = qsTr("Forgot password?")
        passwordInput.text = ""
        if (attempts >= 3) {
            var hint = AuthenticationManager.getPasswordHint(username)
            if (hint !== "")
                errorText.text = qsTr("Hint:") + " " + hint
        }
    }

    // The first-login and reset popups are made when first opened and kept
    // with the screen: its first frame waits for neither, and most logins
    // open none.
    property Popup firstLoginPopup: null
    property Popup resetPasswordPopup: null

    function madePopup(file, properties) {
        var component = mainWindow.loadOptionalComponent(file)
        return component ? component.createObject(loginScreen, properties) : null
    }

    function openFirstLogin() {
        if (!firstLoginPopup) {
            firstLoginPopup = madePopup("FirstLoginPopup.qml", { "objectName": "firstlogin",
                                                                 "usernameValidator": mainWindow.usernameValidator })
            if (firstLoginPopup)
                firstLoginPopup.closed.connect(refillUsers)
        }
        if (firstLoginPopup)
            firstLoginPopup.open()
    }

    function openReset() {
        if (resetText.text === "")
            return
        if (!resetPasswordPopup) {
            resetPasswordPopup = madePopup("ResetPasswordPopup.qml", { "objectName": "resetPassword" })
            if (resetPasswordPopup)
                resetPasswordPopup.passwordChanged.connect(clearAttempt)
        }
        if (!resetPasswordPopup)
            return
        resetPasswordPopup.username = edit_username.editText.trim()
        resetPasswordPopup.open()
    }

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    // Tab, Backtab and the activation keys of the screen's own focus groups.
    function handleGroupKey(event, activate) {
        if (!keysOn()) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Tab)
            KeyboardNavigation.focusManager.focusNextGroup()
        else if (event.key === Qt.Key_Backtab)
            KeyboardNavigation.focusManager.focusPreviousGroup()
        else if (activate && (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return))
            activate()
        else {
            event.accepted = false
            return
        }
        if (!KeyboardNavigation.keyboardActive)
            KeyboardNavigation.keyboardActive = true
        event.accepted = true
    }

    Component.onCompleted: {
        if (keysOn()) {
            KeyboardNavigation.focusManager.groups = focusGroups
            KeyboardNavigation.focusManager.currentIndex = -1
            KeyboardNavigation.focusManager.focusNextGroup()
        }
    }

    Keys.onReturnPressed: (event) => { event.accepted = true }

    Rectangle {
        id: background
        anchors.fill: parent
        color: loginScreen.bgColor
        Rectangle {
            width: parent.width
            height: 1
            color: "#bbbbbb"
        }
    }

    Rectangle {
        id: band
        objectName: "band"
        width: parent.width
        height: 550 * loginScreen.s
        anchors.verticalCenter: parent.verticalCenter
        color: loginScreen.accentColor

        // The maker's plate: a disc cut straight 40 pixels from its top.
        Item {
            visible: !loginScreen.coBrand
            width: loginScreen.plateDim
            height: 100
            anchors.horizontalCenter: parent.horizontalCenter
            y: -30
            clip: true
            Rectangle {
                y: -40
                width: loginScreen.plateDim
                height: loginScreen.plateDim
                radius: width / 2
                color: loginScreen.bgColor
                Image {
                    x: 21
                    y: 40
                    width: loginScreen.logoDim
                    height: loginScreen.logoDim
                    sourceSize.width: 2 * loginScreen.logoDim
                    sourceSize.height: 2 * loginScreen.logoDim
                    source: "qrc:/VDX_Common/images/Logo_VELAN_Q.png"
                }
            }
        }

        Rectangle {
            visible: loginScreen.coBrand
            width: parent.width
            height: loginScreen.plateDim / 2 - 10
            color: loginScreen.bgColor
            Image {
                width: 260
                fillMode: Image.PreserveAspectFit
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                source: "qrc:/VDX_Common/images/Logo_TOVENNA.png"
            }
        }

        Image {
            id: productLogo
            width: 500
            height: 500 * sourceSize.height / Math.max(1, sourceSize.width)
            anchors.horizontalCenter: parent.horizontalCenter
            y: (130 - height) * loginScreen.s
            smooth: true
            source: loginScreen.coBrand ? "qrc:/images/pellix_logo.png" : "qrc:/images/vdx_logo.png"
        }

        // The labelling row at the band's bottom.
        Row {
            id: labelRow
            objectName: "labelRow"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 15
            spacing: 40

            LabelSymbol { source: "qrc:/images/ProductLabels-MD.png"; symbolWidth: 44 }
            Row {
                spacing: 5
                LabelSymbol { source: "qrc:/images/ProductLabels-CE_Mark.png"; symbolWidth: 46 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 13
                    text: loginScreen.configText("NOTIFIED_BODY")
                }
            }
            Row {
                spacing: 5
                LabelSymbol { source: "qrc:/images/ProductLabels-MfgLocation.png"; symbolWidth: 26 }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text { font.pixelSize: 10; text: loginScreen.configText("MANUFACTURER_NAME") }
                    Text { font.pixelSize: 10; text: loginScreen.configText("MANUFACTURER_ADDRESS") }
                    Text { font.pixelSize: 10; text: loginScreen.configText("MANUFACTURER_CONTACT") }
                }
            }
            Row {
                spacing: 5
                LabelSymbol { source: "qrc:/images/ProductLabels-MfgDate.png"; symbolWidth: 26 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 13
                    text: SettingsManager.fabricationDateUDI
                }
            }
            LabelSymbol { source: "qrc:/images/ProductLabels-Caution.png"; symbolWidth: 35 }
            Item {
                id: textUM
                objectName: "textUM"
                width: manualLink.width
                height: manualLink.height
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool highlighted: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                    && KeyboardNavigation.keyboardActive && activeFocus
                Keys.onPressed: (event) => loginScreen.handleGroupKey(event, function() { Qt.openUrlExternally(SettingsManager.htmlManual) })
                Row {
                    id: manualLink
                    spacing: 5
                    LabelSymbol { source: "qrc:/images/ProductLabels-IFU.png"; symbolWidth: 36 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 10
                        color: textUM.highlighted ? GlobalStyle.focusOutlineColor : "black"
                        text: loginScreen.configText("MANUAL_WEB_ADDRESS")
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (KeyboardNavigation.keyboardActive)
                            KeyboardNavigation.keyboardActive = false
                        Qt.openUrlExternally(SettingsManager.htmlManual)
                    }
                }
            }
            LabelSymbol { source: "qrc:/images/ProductLabels-RxOnly.png"; symbolWidth: 75 }
        }
    }

    DropShadow {
        anchors.fill: panel
        source: panel
        horizontalOffset: 10
        verticalOffset: 10
        radius: 8
        samples: 17
        color: "#30000000"
    }

    Rectangle {
        id: panel
        objectName: "loginPanel"
        width: 340
        height: loginScreen.passwordRequired ? 265 : 205
        radius: 6
        color: "#222222"
        anchors.centerIn: parent

        Column {
            anchors.centerIn: parent
            spacing: 5

            Rectangle {
                id: userBox
                width: 240
                height: 40
                radius: 4
                color: userHover.hovered ? "#eeeeee" : "#dddddd"
                border.width: edit_username.outlineShown ? 3 : 0
                border.color: GlobalStyle.focusOutlineColor
                HoverHandler { id: userHover }
                Row {
                    ButtonSet02 {
                        width: 40
                        height: 40
                        enabled: false
                        backLightDisabledColor: "#888888"
                        borderOn: false
                        tooltipEnabled: false
                        imageSource: "qrc:/VDX_Common/images/operator.png"
                    }
                    ComboBox3 {
                        id: edit_username
                        objectName: "edit_username"
                        width: 200
                        height: 40
                        editable: true
                        tooltipText: qsTr("Log in")
                        borderColorOn: "transparent"
                        borderColorOff: "transparent"
                        lightMode: true
                        textColor: "black"
                        font.pixelSize: 16
                        model: [""]
                        currentIndex: 0
                        Component.onCompleted: {
                            loginScreen.refillUsers()
                            if (!AuthenticationManager.isUserAccountPresent())
                                loginScreen.openFirstLogin()
                        }
                        onAccepted: {
                            loginScreen.username = editText
                            if (!loginScreen.passwordRequired)
                                loginScreen.login()
                        }
                        onActiveFocusChanged: loginScreen.username = editText
                        onActivated: loginScreen.clearAttempt()
                        onContentTextChanged: loginScreen.clearAttempt()
                    }
                }
            }

            Rectangle {
                id: passwordBox
                visible: loginScreen.passwordRequired
                width: 240
                height: 40
                radius: 4
                color: passwordHover.hovered ? "#eeeeee" : "#dddddd"
                border.width: passwordInput.outlineShown ? 3 : 0
                border.color: GlobalStyle.focusOutlineColor
                HoverHandler { id: passwordHover }
                Row {
                    ButtonSet02 {
                        width: 40
                        height: 40
                        enabled: false
                        backLightDisabledColor: "#888888"
                        borderOn: false
                        tooltipEnabled: false
                        imageSource: "qrc:/VDX_Common/images/padlock.png"
                    }
                    TextField {
                        id: passwordInput
                        objectName: "passwordInput"
                        visible: loginScreen.passwordRequired
                        width: 200
                        height: 40
                        echoMode: TextInput.Password
                        font.pixelSize: 16
                        placeholderText: qsTr("password")
                        background: Item {}
                        readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                             && KeyboardNavigation.keyboardActive && activeFocus
                        onAccepted: loginScreen.login()
                        Keys.onPressed: (event) => loginScreen.handleGroupKey(event, null)
                    }
                }
            }

            Item {
                visible: loginScreen.passwordRequired
                width: 1
                height: 30
            }

            Rectangle {
                id: loginButton
                objectName: "loginButton"
                width: 240
                height: 40
                radius: 4
                color: loginMouse.containsMouse ? "#777777" : "#888888"
                readonly property bool outlineShown: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                     && KeyboardNavigation.keyboardActive && activeFocus
                border.width: outlineShown ? 3 : 0
                border.color: GlobalStyle.focusOutlineColor
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Login")
                Keys.onPressed: (event) => loginScreen.handleGroupKey(event, loginScreen.login)
                Text {
                    anchors.centerIn: parent
                    font.pixelSize: 16
                    color: "#dddddd"
                    text: qsTr("Login")
                }
                MouseArea {
                    id: loginMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (KeyboardNavigation.keyboardActive)
                            KeyboardNavigation.keyboardActive = false
                        loginScreen.login()
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 30
            y: parent.height - (loginScreen.passwordRequired ? 95 : 30) - height
            Text {
                id: errorText
                objectName: "errorText"
                anchors.centerIn: parent
                font.bold: true
                color: "#C40808"
                text: ""
            }
        }

        Item {
            id: resetText
            objectName: "resetText"
            width: parent.width
            height: 30
            y: parent.height - 15 - height
            property string text: ""
            visible: text !== ""
            enabled: text !== ""
            readonly property bool highlighted: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility
                                                && KeyboardNavigation.keyboardActive && activeFocus
            Keys.onPressed: (event) => loginScreen.handleGroupKey(event, loginScreen.openReset)
            Text {
                anchors.centerIn: parent
                font.bold: true
                text: resetText.text
                color: resetText.highlighted ? GlobalStyle.focusOutlineColor
                                              : (resetMouse.containsMouse && !KeyboardNavigation.keyboardActive ? "#777777" : "#888888")
            }
            MouseArea {
                id: resetMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (KeyboardNavigation.keyboardActive)
                        KeyboardNavigation.keyboardActive = false
                    loginScreen.openReset()
                }
            }
        }
    }

    Row {
        id: serialRow
        anchors.top: panel.bottom
        anchors.topMargin: loginScreen.passwordRequired ? 30 : 60
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 5
        LabelSymbol {
            source: "qrc:/images/ProductLabels-UDI.png"
            symbolWidth: 40
            symbolHeight: 25
        }
        TextEditCopy {
            id: textCopy
            objectName: "textCopy"
            anchors.verticalCenter: parent.verticalCenter
            textToCopy: SettingsManager.serialNumber
        }
    }
}
