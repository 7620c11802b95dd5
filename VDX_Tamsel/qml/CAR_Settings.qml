import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VDXCommon
import VDX_Tamsel

// The carotid plug-in's page in the host's settings screen: the default size
// of a one-click diameter ROI, the grey-level normalisation of the plaque
// analysis and the stiffness-and-IMT analysis time. The page edits a copy of
// the plug-in's settings map; the host asks it to save. It hands the map to
// the plug-in only when it differs from what is stored, so leaving the page
// without a change never makes the analysis screen drop its recording.
Rectangle {
    id: root

    property bool darkStyle: true
    // The host's settings panel, over which the page's dialogs show.
    property Item hostPanel: null
    property var currentSettings: CAR.getPluginSettings()
    property int durationIndex: 1
    property int fieldWidth: 360
    property color optionColor: darkStyle ? "transparent" : "#f8f8f8"
    property color optionBorder: darkStyle ? "#333" : "#e9e9e9"
    property color optionTextColor: darkStyle ? "white" : "#000"
    property var focusGroups: [sizeBox.widthInput, sizeBox.heightInput, greyLevelsCheckBox, recordingTimeCombobox,
                               restore.lightButton, restore.darkButton]
    // Whether the last save was refused by the plug-in.
    property bool saveFailed: false

    readonly property var recordingDurations: [
        { "text": "5", "duration": 5 },
        { "text": "10", "duration": 10 },
        { "text": "15", "duration": 15 },
        { "text": "20", "duration": 20 }
    ]

    color: "transparent"
    anchors.fill: parent

    function setKey(key, value) {
        const map = currentSettings
        map[key] = value
        currentSettings = map
    }

    function setDuration(value) {
        for (let i = 0; i < recordingDurations.length; ++i) {
            if (recordingDurations[i].duration === value) {
                durationIndex = i
                return
            }
        }
    }

    function updateCurrentSettings() {
        currentSettings = CAR.getPluginSettings()
        setDuration(currentSettings["recordingTime"])
        recordingTimeCombobox.currentIndex = durationIndex
    }

    function sameSettings(a, b) {
        const keys = Object.keys(a)
        if (keys.length !== Object.keys(b).length)
            return false
        for (const k of keys) {
            if (!(k in b) || a[k] !== b[k])
                return false
        }
        return true
    }

    function saveCurrentSettings() {
        if (sameSettings(currentSettings, CAR.getPluginSettings()))
            return true
        saveFailed = !CAR.setPluginSettings(currentSettings)
        if (saveFailed)
            saveErrorDialog.open()
        return !saveFailed
    }

    function loadDefaultSettings() {
        CAR.resetPluginSettings()
        updateCurrentSettings()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.darkStyle ? GlobalStyle.popup_margins : 50
        spacing: GlobalStyle.popup_vertical_padding

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: qsTr("Tamsel Settings")
                font.pixelSize: 24
                color: root.darkStyle ? "white" : "#222"
                Layout.fillWidth: true
            }
            Image {
                visible: !root.darkStyle
                source: "image://plugins/" + CAR.getPluginUUID()
                sourceSize.width: 50
                sourceSize.height: 50
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
            }
        }

        SettingsHeading { text: qsTr("Default ROI size"); suffix: " [mm]"; darkStyle: root.darkStyle }
        SettingsRoiSizeBox {
            id: sizeBox
            Layout.preferredWidth: root.fieldWidth
            Layout.preferredHeight: 81
            color: root.optionColor
            lineColor: root.optionBorder
            textColor: root.optionTextColor
            labelEnd: ":"
            settings: root.currentSettings
            onTaken: (key, value) => root.setKey(key, value)
        }

        SettingsHeading { text: qsTr("Plaque Analysis"); darkStyle: root.darkStyle }
        Rectangle {
            Layout.preferredWidth: root.fieldWidth
            Layout.preferredHeight: 40
            color: root.optionColor
            border.color: root.optionBorder
            radius: 5
            CheckBoxRow {
                id: greyLevelsCheckBox
                objectName: "greyLevelsCheckBox"
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                width: parent.width - 20
                height: 20
                label: qsTr("Use gray levels normalization")
                labelColor: root.darkStyle ? "white" : "black"
                checked: root.currentSettings["grayLevelNormalization"] === true
                onClicked: root.setKey("grayLevelNormalization", !(root.currentSettings["grayLevelNormalization"] === true))
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: 5
                border.width: 3
                border.color: GlobalStyle.focusOutlineColor
                visible: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && greyLevelsCheckBox.activeFocus
            }
        }

        SettingsHeading { text: qsTr("Stiffness and IMT analysis time"); suffix: " [sec]"; darkStyle: root.darkStyle }
        ExtendedComboBox {
            id: recordingTimeCombobox
            objectName: "recordingTimeCombobox"
            Layout.preferredWidth: 360
            Layout.preferredHeight: 40
            model: root.recordingDurations
            textRole: "text"
            iconVisible: false
            label: root.recordingDurations[currentIndex >= 0 ? currentIndex : 0].text
            Component.onCompleted: {
                root.setDuration(root.currentSettings["recordingTime"])
                currentIndex = root.durationIndex
            }
            onActivated: (index) => {
                root.durationIndex = index
                root.setKey("recordingTime", root.recordingDurations[index].duration)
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
        pluginName: "Tamsel"
        hostPanel: root.hostPanel
        page: root
    }
}
