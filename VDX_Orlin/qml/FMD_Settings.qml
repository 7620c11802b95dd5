import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon
import VDX_Orlin

// The FMD plug-in's page in the host's settings screen and settings popup: the
// default size of a B-mode ROI made by a single click, in millimetres. The
// page edits a copy of the plug-in's settings map and hands the whole map back
// when the host asks it to save; the plug-in does the file work. A value
// outside 5..20 turns its field red and is not taken.
Rectangle {
    id: root

    property bool darkStyle: true
    // The host's settings panel, over which the page's dialogs show.
    property Item hostPanel: null
    property var currentSettings: FMD.getPluginSettings()
    property int fieldWidth: 360
    property color optionColor: darkStyle ? "transparent" : "#f8f8f8"
    property color optionBorder: darkStyle ? "#333" : "#e9e9e9"
    property color optionTextColor: darkStyle ? "white" : "#000"
    property var focusGroups: [sizeBox.widthInput, sizeBox.heightInput, restore.lightButton, restore.darkButton]
    // Whether the last save was refused by the plug-in.
    property bool saveFailed: false

    color: "transparent"
    anchors.fill: parent

    function setKey(key, value) {
        const map = currentSettings
        map[key] = value
        currentSettings = map
    }

    function updateCurrentSettings() {
        currentSettings = FMD.getPluginSettings()
    }

    // A refused write is shown; the stored settings stay as they were.
    function saveCurrentSettings() {
        saveFailed = !FMD.setPluginSettings(currentSettings)
        if (saveFailed)
            saveErrorDialog.open()
        return !saveFailed
    }

    function loadDefaultSettings() {
        FMD.resetPluginSettings()
        updateCurrentSettings()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.darkStyle ? GlobalStyle.popup_margins : 50
        spacing: GlobalStyle.popup_vertical_padding

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            Text {
                text: qsTr("Orlin Settings")
                font.pixelSize: 24
                color: root.darkStyle ? "white" : "#222"
                Layout.fillWidth: true
            }
            Image {
                objectName: "pluginIcon"
                visible: !root.darkStyle
                source: "image://plugins/" + FMD.getPluginUUID()
                sourceSize.width: 100
                sourceSize.height: 100
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
            }
        }

        Column {
            spacing: 10
            SettingsHeading {
                text: qsTr("Default ROI size")
                darkStyle: root.darkStyle
                textName: "sectionTitle"
            }
            SettingsRoiSizeBox {
                id: sizeBox
                width: root.fieldWidth
                color: root.optionColor
                lineColor: root.optionBorder
                textColor: root.optionTextColor
                labelWidth: 70
                fieldX: 90
                settings: root.currentSettings
                onTaken: (key, value) => root.setKey(key, value)
            }
        }

        Item { Layout.fillHeight: true; Layout.fillWidth: true }

        SettingsRestoreButton {
            id: restore
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            darkStyle: root.darkStyle
            hostPanel: root.hostPanel
            dialogParent: root
            onRestoreConfirmed: root.loadDefaultSettings()
        }
    }

    SettingsSaveErrorDialog {
        id: saveErrorDialog
        pluginName: "Orlin"
        hostPanel: root.hostPanel
        page: root
    }
}
