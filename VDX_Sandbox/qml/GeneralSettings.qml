import QtQuick
import QtQuick.Controls.Basic
import VDXCommon

// The general settings: study creation, accessibility and keyboard navigation,
// the DICOM server and the use of DICOM data. Changes stay in the working copy
// until the panel is left.
Item {
    id: panel
    objectName: "generalSettings"

    // The settings panel this screen is loaded in: its dialogs centre on it,
    // its boxes take its colours and its window tells of a failed save.
    required property Settings settingsPanel
    property bool darkStyle: false
    property var currentSettings: SettingsManager.getGeneralSettings()
    readonly property var dicom: typeof DicomManager !== "undefined" ? DicomManager : null
    readonly property bool showAccessibility: SettingsManager.getConfigSettingValue("ENABLE_ACCESSIBILITY") === true
    readonly property bool showDicomServer: SettingsManager.getConfigSettingValue("ENABLE_DICOMSERVER") === true
    property var focusGroups: [transcodeRow, protocolRow, serverBox, dicomPatientRow, dicomBmodeRow, dicomDopplerRow,
                               accessibilityRow, keyboardRow, restoreButton]
    property var dicomServerPopup: null

    function updateCurrentSettings() {
        currentSettings = SettingsManager.getGeneralSettings()
    }

    function loadDefaultSettings() {
        SettingsManager.resetGeneralSettings()
        updateCurrentSettings()
    }

    function saveCurrentSettings() {
        if (!SettingsManager.setGeneralSettings(currentSettings))
            panel.settingsPanel.mainWindow.settingsNotStored.open()
        var stored = SettingsManager.getGeneralSettings()
        Accessibility.enableAccessibility = stored["enable_accessibility"] === true
        KeyboardNavigation.enableKeyboardNavigation = stored["enable_keyboard_navigation"] === true
    }

    function toggle(key) {
        var copy = Object.assign({}, currentSettings)
        copy[key] = !(copy[key] === true)
        currentSettings = copy
    }

    function openServerPopup() {
        if (!dicomServerPopup) {
            var component = Qt.createComponent("DicomServerPopup.qml")
            if (component.status !== Component.Ready) {
                console.warn("Cannot load DicomServerPopup.qml:", component.errorString())
                return
            }
            dicomServerPopup = component.createObject(panel)
        }
        if (dicomServerPopup)
            dicomServerPopup.open()
    }

    Component.onCompleted: {
        if (dicom)
            dicom.refresh()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 50
        spacing: 30

        Row {
            width: 830
            Text {
                width: parent.width - 50
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 24
                color: panel.darkStyle ? "white" : "black"
                text: qsTr("General Settings")
            }
            SettingsIcon {}
        }

        Row {
            spacing: 30
            SettingsSection {
                settingsPanel: panel.settingsPanel
                title: qsTr("Study creation")
                SettingsCheckRow {
                    settingsPanel: panel.settingsPanel
                    id: transcodeRow
                    objectName: "transcodeRow"
                    label: qsTr("Convert video files")
                    checked: panel.currentSettings["video_transcode_checked"] === true
                    onClicked: panel.toggle("video_transcode_checked")
                }
                SettingsCheckRow {
                    settingsPanel: panel.settingsPanel
                    id: protocolRow
                    objectName: "protocolRow"
                    label: qsTr("Remember last used protocol")
                    checked: panel.currentSettings["remember_last_used_protocol"] === true
                    onClicked: panel.toggle("remember_last_used_protocol")
                }
            }
            SettingsSection {
                settingsPanel: panel.settingsPanel
                visible: panel.showAccessibility
                title: qsTr("Accessibility & Keyboard Navigation")
                SettingsCheckRow {
                    settingsPanel: panel.settingsPanel
                    id: accessibilityRow
                    objectName: "accessibilityRow"
                    label: qsTr("Use accessibility")
                    checked: panel.currentSettings["enable_accessibility"] === true
                    onClicked: panel.toggle("enable_accessibility")
                }
                SettingsCheckRow {
                    settingsPanel: panel.settingsPanel
                    id: keyboardRow
                    objectName: "keyboardRow"
                    label: qsTr("Use keyboard navigation")
                    checked: panel.currentSettings["enable_keyboard_navigation"] === true
                    onClicked: panel.toggle("enable_keyboard_navigation")
                }
            }
        }

        SettingsSection {

            settingsPanel: panel.settingsPanel
            visible: panel.showDicomServer
            title: qsTr("Dicom Server")
            Item {
                id: serverBox
                objectName: "serverBox"
                width: 400
                height: 41
                readonly property bool configured: panel.dicom !== null && panel.dicom.hasConfiguration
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
                        panel.openServerPopup()
                    else {
                        event.accepted = false
                        return
                    }
                    if (!KeyboardNavigation.keyboardActive)
                        KeyboardNavigation.keyboardActive = true
                    event.accepted = true
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.width: KeyboardNavigation.enableKeyboardNavigation && !Accessibility.enableAccessibility && KeyboardNavigation.keyboardActive && serverBox.activeFocus ? 3 : 0
                    border.color: GlobalStyle.focusOutlineColor
                }
                AddButton {
                    visible: !serverBox.configured
                    anchors.centerIn: parent
                    tooltipText: qsTr("Add server configuration")
                    onClicked: panel.openServerPopup()
                }
                Text {
                    visible: serverBox.configured
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: "Helvetica"
                    font.pixelSize: 16
                    color: "black"
                    text: serverBox.configured ? panel.dicom.ipAddress : ""
                }
                ButtonSet02_archive {
                    visible: serverBox.configured
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    imageSource: "qrc:/VDX_Common/images/edit.png"
                    tooltipText: qsTr("Edit server configuration")
                    onClicked: {
                        panel.dicom.connectToServer()
                        panel.openServerPopup()
                    }
                }
            }
        }

        SettingsSection {

            settingsPanel: panel.settingsPanel
            title: qsTr("Dicom")
            SettingsCheckRow {
                settingsPanel: panel.settingsPanel
                id: dicomPatientRow
                objectName: "dicomPatientRow"
                label: qsTr("Use DICOM Patient data")
                checked: panel.currentSettings["use_dicom_patient_data"] === true
                onClicked: panel.toggle("use_dicom_patient_data")
            }
            SettingsCheckRow {
                settingsPanel: panel.settingsPanel
                id: dicomBmodeRow
                objectName: "dicomBmodeRow"
                label: qsTr("Use DICOM B-Mode calibration")
                checked: panel.currentSettings["use_dicom_bmode_calibration"] === true
                onClicked: panel.toggle("use_dicom_bmode_calibration")
            }
            SettingsCheckRow {
                settingsPanel: panel.settingsPanel
                id: dicomDopplerRow
                objectName: "dicomDopplerRow"
                label: qsTr("Use DICOM Doppler calibration")
                checked: panel.currentSettings["use_dicom_doppler_calibration"] === true
                onClicked: panel.toggle("use_dicom_doppler_calibration")
            }
        }

        RestoreButton {
            id: restoreButton
            objectName: "restoreButton"
            onClicked: restoreDialog.open()
        }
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
