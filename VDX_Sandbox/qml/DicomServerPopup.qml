import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import VDXCommon

// The form of the DICOM archive server's connection: address, port, user
// name and password, tested, saved and deleted through `dicomManager`, with
// the connection's state shown live. The stored password never comes back
// into the field (its eye button would show it): left empty it keeps the
// stored one, typed it replaces it.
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
    readonly property bool hasManager: typeof dicomManager !== "undefined" && dicomManager !== null
    readonly property bool configured: hasManager && dicomManager.hasConfiguration

    function keysOn() {
        return enableKeyboardNavigation || enableAccessibility
    }

    function loadData() {
        address.text = configured ? dicomManager.ipAddress : ""
        port.text = configured && dicomManager.port > 0 ? String(dicomManager.port) : ""
        username.text = configured ? dicomManager.username : ""
        password.text = ""
        address.errorFlag = false
        username.errorFlag = false
        password.errorFlag = false
        modified = false
    }

    function isConfigurationModified() {
        if (!hasManager)
            return
        modified = address.text !== dicomManager.ipAddress
                || username.text !== dicomManager.username
                || password.text !== ""
                || (dicomManager.port > 0 && parseInt(port.text, 10) !== dicomManager.port)
    }

    function save() {
        saveButton.forceActiveFocus()
        if (address.text === "") {
            address.error_text = qsTr("Please enter the server address").toUpperCase()
            address.errorFlag = true
            return
        }
        if (!hasManager) {
            console.warn("No DICOM archive client in this build: the configuration is not stored")
            return
        }
        dicomManager.ipAddress = address.text
        dicomManager.port = port.text === "" ? 0 : parseInt(port.text, 10)
        dicomManager.username = username.text
        if (password.text !== "")
            dicomManager.password = password.text
        dicomManager.save()
        dicomManager.connectToServer()
        loadData()
    }

    function deleteConfiguration() {
        if (hasManager)
            dicomManager.deleteConfiguration()
        loadData()
    }

    onOpened: loadData()
    onVisibleChanged: {
        if (keysOn()) {
            if (visible)
                focusManager.pushGroups(focusGroups)
            else
                focusManager.popGroups()
        }
        if (hasManager)
            dicomManager.checkConnection = visible
    }

    Connections {
        target: dicomServerPopup.hasManager ? dicomManager : null
        ignoreUnknownSignals: true
        function onAuthenticationRequired() {
            if (username.text === "") {
                username.error_text = qsTr("Authentication required, please enter the username").toUpperCase()
                username.errorFlag = true
            }
            if (password.text === "" && dicomManager.password === "") {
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
    }

    background: Rectangle { color: vdxGS.scContentColor }
    T.Overlay.modal: Rectangle { color: vdxGS.bgDimColorDark }

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: vdxGS.scTopHeight
            color: vdxGS.scTopColor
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
                anchors.rightMargin: vdxGS.scRightMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: vdxGS.archiveTopButtonSpacing
                ButtonSet02_archive {
                    id: saveButton
                    objectName: "saveButton"
                    width: vdxGS.archiveTopButtonDim
                    height: vdxGS.archiveTopButtonDim
                    radius: vdxGS.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/save.png"
                    tooltipText: qsTr("Save")
                    viewBadge: dicomServerPopup.modified
                    badgeValue: "*"
                    badgeColor: "red"
                    badgeTextSize: 16
                    onClicked: dicomServerPopup.save()
                }
                Item { width: vdxGS.archiveTopButtonGroupSpacing; height: 1 }
                ButtonSet02_archive {
                    id: cancelButton
                    objectName: "cancelButton"
                    width: vdxGS.archiveTopButtonDim
                    height: vdxGS.archiveTopButtonDim
                    radius: vdxGS.archiveTopButtonRadius
                    margin: 4
                    imageSource: "qrc:/VDX_Common/images/cancel.png"
                    tooltipText: qsTr("Cancel")
                    onClicked: dicomServerPopup.close()
                }
            }
        }
        Rectangle {
            visible: vdxGS.scTopLine
            width: parent.width
            height: 1
            color: vdxGS.scLineColor
        }

        Item {
            width: parent.width
            height: parent.height - vdxGS.scTopHeight - 1 - vdxGS.scBottomHeight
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
                        regularExpression: /^((\d{1,3}\.){3}\d{1,3}|([a-zA-Z0-9-]+\.)*[a-zA-Z0-9-]+)$/
                    }
                    onTextChanged: dicomServerPopup.isConfigurationModified()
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
            Rectangle {
                width: parent.width - 160
                x: 80
                height: 35
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 30
                color: vdxGS.scBottomColor
                Row {
                    width: parent.width - 20
                    anchors.centerIn: parent
                    spacing: 5
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool loading: dicomServerPopup.hasManager && dicomManager.loading
                        readonly property bool connected: dicomServerPopup.hasManager && dicomManager.connected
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
                        color: vdxGS.textLabelColor
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: vdxGS.scBottomHeight
            color: vdxGS.scBottomColor
            Rectangle {
                visible: vdxGS.scBottomLine
                width: parent.width
                height: 1
                color: vdxGS.scLineColor
            }
            ButtonSet02_archive {
                id: deleteButton
                objectName: "deleteButton"
                anchors.centerIn: parent
                width: vdxGS.archiveTopButtonDim
                height: vdxGS.archiveTopButtonDim
                radius: vdxGS.archiveTopButtonRadius
                margin: 4
                imageSource: "qrc:/VDX_Common/images/trash.png"
                tooltipText: qsTr("Delete")
                onClicked: dicomServerPopup.deleteConfiguration()
            }
        }
    }
}
