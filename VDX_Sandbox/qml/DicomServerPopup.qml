import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The form of the DICOM archive server's connection: address, port, user
// name and password, tested, saved and deleted through `DicomManager`, with
// the connection's state and the reason of a failure shown live. The stored
// password never comes back into the field (its eye button would show it):
// left empty it keeps the stored one, typed it replaces it.
//
// The address is a host name or IP address, optionally led by "http://" or
// "https://" and followed by ":port" (which goes into the PORT field).
// Without a scheme the server is reached over HTTPS, and over plain HTTP
// only when no user name and password are set; the credentials travel over
// plain HTTP only to an address typed with "http://", and the form says so
// under the address.
Popup {
    id: dicomServerPopup

    width: 550
    height: 560
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    property bool modified: false
    property var focusGroups: [saveButton, cancelButton, address, port, username, password, deleteButton]
    readonly property bool hasManager: typeof DicomManager !== "undefined" && DicomManager !== null
    readonly property bool configured: hasManager && DicomManager.hasConfiguration
    readonly property bool plainHttp: /^\s*http:\/\//i.test(address.text)
    readonly property bool withCredentials: username.text !== "" || password.text !== ""
                                            || (hasManager && DicomManager.hasPassword)
    // The manager's reason of the last failure since the popup opened.
    property string failure: ""

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    function loadData() {
        address.text = configured ? DicomManager.ipAddress : ""
        port.text = configured && DicomManager.port > 0 ? String(DicomManager.port) : ""
        username.text = configured ? DicomManager.username : ""
        password.text = ""
        failure = ""
        address.errorFlag = false
        username.errorFlag = false
        password.errorFlag = false
        modified = false
    }

    function isConfigurationModified() {
        if (!hasManager)
            return
        modified = address.text !== DicomManager.ipAddress
                || username.text !== DicomManager.username
                || password.text !== ""
                || (DicomManager.port > 0 && parseInt(port.text, 10) !== DicomManager.port)
    }

    // The address as stored (scheme in lower case, no trailing "/") and the
    // port it names (-1: none); null when it is no address.
    function splitAddress(text) {
        var m = /^\s*(https?:\/\/)?([A-Za-z0-9.-]+)(?::(\d{1,5}))?\/?\s*$/i.exec(text)
        if (!m)
            return null
        return { "address": (m[1] ? m[1].toLowerCase() : "") + m[2], "port": m[3] ? parseInt(m[3], 10) : -1 }
    }

    function addressError(text) {
        address.error_text = text.toUpperCase()
        address.errorFlag = true
    }

    function save() {
        saveButton.forceActiveFocus()
        if (address.text === "") {
            addressError(qsTr("Please enter the server address"))
            return
        }
        var parts = splitAddress(address.text)
        if (!parts) {
            addressError(qsTr("Please enter a host name or IP address, optionally led by http:// or https://"))
            return
        }
        if (parts.port > 65535) {
            addressError(qsTr("The port of the address must be at most 65535"))
            return
        }
        if (parts.port >= 0) {
            if (port.text !== "" && parseInt(port.text, 10) !== parts.port) {
                addressError(qsTr("The address names another port than the PORT field"))
                return
            }
            port.text = String(parts.port)
        }
        if (!hasManager) {
            console.warn("No DICOM archive client in this build: the configuration is not stored")
            return
        }
        DicomManager.ipAddress = parts.address
        DicomManager.port = port.text === "" ? 0 : parseInt(port.text, 10)
        DicomManager.username = username.text
        if (password.text !== "")
            DicomManager.password = password.text
        // Refused (no right to change the settings) or not written: the form
        // keeps what was typed and the reason shows below it.
        if (!DicomManager.save())
            return
        DicomManager.connectToServer()
        loadData()
    }

    function deleteConfiguration() {
        if (hasManager && !DicomManager.deleteConfiguration())
            return
        loadData()
    }

    onOpened: loadData()
    onVisibleChanged: {
        if (keysOn()) {
            if (visible)
                KeyboardNavigation.focusManager.pushGroups(focusGroups)
            else
                KeyboardNavigation.focusManager.popGroups()
        }
        if (hasManager)
            DicomManager.checkConnection = visible
    }

    Connections {
        target: dicomServerPopup.hasManager ? DicomManager : null
        ignoreUnknownSignals: true
        function onAuthenticationRequired() {
            if (username.text === "") {
                username.error_text = qsTr("Authentication required, please enter the username").toUpperCase()
                username.errorFlag = true
            }
            if (password.text === "" && DicomManager.password === "") {
                password.error_text = qsTr("Authentication required, please enter the password").toUpperCase()
                password.errorFlag = true
            }
        }
        function onAuthenticationFailed() {
            var text = qsTr("Authentication failed, please re-enter your credentials").toUpperCase()
            username.error_text = text
            username.errorFlag = true
            password.error_text = text
            password.errorFlag = true
        }
        function onHostNotFound() {
            address.error_text = qsTr("Host not found, please check the address").toUpperCase()
            address.errorFlag = true
        }
        function onConnectionRestored() {
            address.errorFlag = false
            username.errorFlag = false
            password.errorFlag = false
        }
        function onConnectionFailed() {
            console.log("Connection failed, please check your configuration")
        }
        function onLastErrorChanged() {
            if (dicomServerPopup.visible)
                dicomServerPopup.failure = DicomManager.lastError
        }
    }

    background: Rectangle { color: GlobalStyle.scContentColor }
    T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: GlobalStyle.scTopHeight
            color: GlobalStyle.scTopColor
            Text {
                anchors.centerIn: parent
                text: "DICOM Server"
                textFormat: Text.PlainText
                font.family: "Helvetica"
                font.pixelSize: 30
                font.weight: Font.Thin
                color: "#999"
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: GlobalStyle.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: GlobalStyle.archiveTopButtonSpacing
                ButtonSet02_archive {
                    id: saveButton
                    objectName: "saveButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/save.png"
                    tooltipText: qsTr("Save")
                    viewBadge: dicomServerPopup.modified
                    badgeValue: "*"
                    badgeColor: "red"
                    badgeTextSize: 16
                    onClicked: dicomServerPopup.save()
                }
                Item { width: GlobalStyle.archiveTopButtonGroupSpacing; height: 1 }
                ButtonSet02_archive {
                    id: cancelButton
                    objectName: "cancelButton"
                    width: GlobalStyle.archiveTopButtonDim
                    height: GlobalStyle.archiveTopButtonDim
                    radius: GlobalStyle.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Cancel")
                    onClicked: dicomServerPopup.close()
                }
            }
        }
        Rectangle {
            visible: GlobalStyle.scTopLine
            width: parent.width
            height: 1
            color: GlobalStyle.scLineColor
        }

        Item {
            width: parent.width
            height: parent.height - GlobalStyle.scTopHeight - 1 - GlobalStyle.scBottomHeight
            clip: true
            Column {
                anchors.fill: parent
                anchors.leftMargin: 80
                anchors.rightMargin: 80
                anchors.topMargin: 30
                anchors.bottomMargin: 30
                spacing: 10
                TextFieldCustom {
                    id: address
                    objectName: "address"
                    width: parent.width
                    label: qsTr("SERVER ADDRESS")
                    star: true
                    validator: RegularExpressionValidator {
                        regularExpression: /^(https?:\/\/)?((\d{1,3}\.){3}\d{1,3}|([a-zA-Z0-9-]+\.)*[a-zA-Z0-9-]+)(:\d{1,5})?\/?$/i
                    }
                    onTextChanged: dicomServerPopup.isConfigurationModified()
                    Text {
                        objectName: "plainHttpNotice"
                        visible: dicomServerPopup.plainHttp && dicomServerPopup.withCredentials && !address.errorFlag
                        anchors.top: parent.bottom
                        anchors.topMargin: -2
                        x: 10
                        width: parent.width - 10
                        elide: Text.ElideRight
                        font.pixelSize: 10
                        color: "#b35900"
                        textFormat: Text.PlainText
                        text: qsTr("Plain HTTP: the user name and password travel unencrypted")
                    }
                }
                TextFieldCustom {
                    id: port
                    objectName: "port"
                    width: parent.width
                    label: qsTr("PORT")
                    validator: IntValidator { bottom: 0; top: 65535 }
                    onTextChanged: dicomServerPopup.isConfigurationModified()
                }
                TextFieldCustom {
                    id: username
                    objectName: "username"
                    width: parent.width
                    label: qsTr("USERNAME")
                    onTextChanged: dicomServerPopup.isConfigurationModified()
                }
                PasswordFieldCustom {
                    id: password
                    objectName: "password"
                    width: parent.width
                    label: qsTr("PASSWORD")
                    confirmPassword: true
                    validator: null
                    onTextChanged: dicomServerPopup.isConfigurationModified()
                }
            }
            // Why the server could not be reached, or the configuration not
            // stored, in the client's words.
            Text {
                id: failureText
                objectName: "connectionError"
                visible: text !== "" && !(dicomServerPopup.hasManager && DicomManager.loading)
                width: parent.width - 160
                x: 80
                anchors.bottom: statusStrip.top
                anchors.bottomMargin: 6
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                color: "red"
                textFormat: Text.PlainText
                text: dicomServerPopup.failure
            }
            Rectangle {
                id: statusStrip
                width: parent.width - 160
                x: 80
                height: 35
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 30
                color: GlobalStyle.scBottomColor
                Row {
                    width: parent.width - 20
                    anchors.centerIn: parent
                    spacing: 5
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool loading: dicomServerPopup.hasManager && DicomManager.loading
                        readonly property bool connected: dicomServerPopup.hasManager && DicomManager.connected
                        ButtonSet02 {
                            objectName: "statusMark"
                            anchors.fill: parent
                            visible: !parent.loading
                            radius: 9
                            margin: 0
                            borderOn: false
                            disarmed: true
                            invertMask: true
                            tooltipEnabled: false
                            imageSource: parent.connected ? "qrc:/VDX_Common/images/ok.png" : "qrc:/VDX_Common/images/cancel.png"
                            colorDisarmed: parent.connected ? "green" : "red"
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: parent.loading
                            running: parent.loading
                            scale: 0.4
                        }
                    }
                    Text {
                        text: qsTr("Connection status")
                        font.pixelSize: 18
                        color: GlobalStyle.textLabelColor
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: GlobalStyle.scBottomHeight
            color: GlobalStyle.scBottomColor
            Rectangle {
                visible: GlobalStyle.scBottomLine
                width: parent.width
                height: 1
                color: GlobalStyle.scLineColor
            }
            ButtonSet02_archive {
                id: deleteButton
                objectName: "deleteButton"
                anchors.centerIn: parent
                width: GlobalStyle.archiveTopButtonDim
                height: GlobalStyle.archiveTopButtonDim
                radius: GlobalStyle.archiveTopButtonRadius
                margin: 4
                imageSource: "qrc:/VDX_Common/images/trash.png"
                tooltipText: qsTr("Delete")
                onClicked: dicomServerPopup.deleteConfiguration()
            }
        }
    }
}
