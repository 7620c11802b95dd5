import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon

// The FMD plug-in's page in the host's settings screen and settings popup: the
// default size of a B-mode ROI made by a single click, in millimetres. The
// page edits a copy of the plug-in's settings map and hands the whole map back
// when the host asks it to save; the plug-in does the file work. A value
// outside 5..20 turns its field red and is not taken.
Rectangle {
    id: root

    property bool darkStyle: true
    property var currentSettings: FMD.getPluginSettings()
    property int fieldWidth: 360
    property color optionColor: darkStyle ? "transparent" : "#f8f8f8"
    property color optionBorder: darkStyle ? "#333" : "#e9e9e9"
    property color optionTextColor: darkStyle ? "white" : "#000"
    property var focusGroups: [roiWidthInput, roiHeightInput, restore.lightButton, restore.darkButton]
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

    component SizeRow: Item {
        id: row
        property string label: ""
        property var input: null
        default property alias field: fieldArea.data
        width: parent ? parent.width : 360
        height: 40
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            width: 70
            text: row.label
            color: root.optionTextColor
            font.pixelSize: 14
        }
        Item {
            id: fieldArea
            anchors.verticalCenter: parent.verticalCenter
            x: 90
            width: 120
            height: 22
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 3
            border.color: GlobalStyle.focusOutlineColor
            visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive
                     && row.input !== null && row.input.defaultFocusItem.activeFocus
        }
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
            Row {
                spacing: 8
                Rectangle {
                    visible: root.darkStyle
                    width: 12
                    height: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: GlobalStyle.colorOff
                }
                Text {
                    objectName: "sectionTitle"
                    text: root.darkStyle ? qsTr("Default ROI size").toUpperCase() : qsTr("Default ROI size")
                    color: root.darkStyle ? "#999" : "#000"
                    font.pixelSize: 12
                    font.bold: !root.darkStyle
                }
            }
            Rectangle {
                width: root.fieldWidth
                height: rows.height
                color: root.optionColor
                border.color: root.optionBorder
                radius: 5
                Column {
                    id: rows
                    width: parent.width
                    SizeRow {
                        label: qsTr("Width")
                        input: roiWidthInput
                        ValueInputAd {
                            id: roiWidthInput
                            objectName: "roiWidthInput"
                            textFieldWidth: 30
                            externalValue: Number(root.currentSettings["bmodeRoiWidth"])
                            validatorRule: RegularExpressionValidator { regularExpression: /^\d{1,2}\.\d{1,2}$/ }
                            fieldMin: 5
                            fieldMax: 20
                            valid: typedValue >= 5 && typedValue <= 20
                            Keys.onReleased: if (valid) root.setKey("bmodeRoiWidth", typedValue)
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: root.optionBorder }
                    SizeRow {
                        label: qsTr("Height")
                        input: roiHeightInput
                        ValueInputAd {
                            id: roiHeightInput
                            objectName: "roiHeightInput"
                            textFieldWidth: 30
                            externalValue: Number(root.currentSettings["bmodeRoiHeight"])
                            validatorRule: RegularExpressionValidator { regularExpression: /^\d{1,2}\.\d{1,2}$/ }
                            fieldMin: 5
                            fieldMax: 20
                            valid: typedValue >= 5 && typedValue <= 20
                            Keys.onReleased: if (valid) root.setKey("bmodeRoiHeight", typedValue)
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.fillWidth: true }

        SettingsRestoreButton {
            id: restore
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            darkStyle: root.darkStyle
            dialogParent: root
            onRestoreConfirmed: root.loadDefaultSettings()
        }
    }

    VDXDialog {
        id: saveErrorDialog
        objectName: "saveErrorDialog"
        parent: typeof settingsPanel !== "undefined" && settingsPanel ? settingsPanel : root
        title: qsTr("Settings not saved")
        icon: GlobalStyle.iconCritical
        text: qsTr("The Orlin settings could not be written. The previous settings stay in force.")
    }
}
