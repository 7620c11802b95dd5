import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The advanced settings, for administrators: whether operators log in with a
// password. The switch is stored at once; turning it off asks first.
Item {
    id: panel
    objectName: "advancedSettings"

    // The settings panel this screen is loaded in: its dialogs centre on it,
    // its boxes take its colours and its window tells of a failed save.
    required property Settings settingsPanel
    property bool darkStyle: false
    property var currentSettings: SettingsManager.getAdvancedSettings()
    property var focusGroups: [passwordRow, restoreButton]

    function updateCurrentSettings() {
        currentSettings = SettingsManager.getAdvancedSettings()
    }

    function loadDefaultSettings() {
        SettingsManager.resetAdvancedSettings()
        updateCurrentSettings()
    }

    function saveCurrentSettings() {
        if (!SettingsManager.setAdvancedSettings(currentSettings))
            panel.settingsPanel.mainWindow.settingsNotStored.open()
    }

    function changeRequiredLoginPasswordSetting() {
        // A key held in a variable: the ahead-of-time compiler of Qt 6.4
        // crashes on a literal key stored into a plain object here.
        var key = "require_login_password"
        var copy = Object.assign({}, currentSettings)
        copy[key] = !(copy[key] !== false)
        currentSettings = copy
        saveCurrentSettings()
        updateCurrentSettings()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 50
        spacing: 30

        Row {
            width: 430
            Text {
                width: parent.width - 50
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 24
                color: panel.darkStyle ? "white" : "black"
                text: qsTr("Advanced Settings")
            }
            SettingsIcon {}
        }

        SettingsSection {

            settingsPanel: panel.settingsPanel
            title: qsTr("Operator Login")
            SettingsCheckRow {
                settingsPanel: panel.settingsPanel
                id: passwordRow
                objectName: "passwordRow"
                label: qsTr("Require password for login")
                checked: panel.currentSettings["require_login_password"] !== false
                onClicked: {
                    if (passwordRow.checked)
                        passwordDialog.open()
                    else
                        panel.changeRequiredLoginPasswordSetting()
                }
            }
        }

        RestoreButton {
            id: restoreButton
            objectName: "restoreButton"
            onClicked: restoreDialog.open()
        }
    }

    VDXDialog {
        id: passwordDialog
        objectName: "passwordDialog"
        parent: panel.settingsPanel
        title: qsTr("Login without password?")
        text: qsTr("Are you sure you want to allow all the operators to login to the software without password?")
              + "\n\n" + qsTr("WARNING: if you disable password login, the software can be accessed by any operator without password protection")
        icon: GlobalStyle.iconWarning
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: panel.changeRequiredLoginPasswordSetting()
    }

    VDXDialog {
        id: restoreDialog
        objectName: "restoreDialog"
        parent: panel.settingsPanel
        title: qsTr("Restore default setting?")
        text: qsTr("Are you sure you want to restore the default settings?")
        icon: GlobalStyle.iconWarning
        standardButtons: GlobalStyle.buttonYes | GlobalStyle.buttonNo
        onYes: panel.loadDefaultSettings()
    }

}
