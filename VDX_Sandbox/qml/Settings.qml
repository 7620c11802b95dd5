import QtQuick
import QtQuick.Controls.Basic
import VDXCommon
import VendrixShell

// The settings panel: a full screen with the general, advanced (administrators)
// and plug-in panels, or, inside the main window's plug-in settings popup,
// just one plug-in's settings screen. Every panel keeps a working copy that is
// stored when the panel is left.
Rectangle {
    id: settingsPanel
    objectName: "settingsPanel"
    color: darkStyle ? "black" : "white"

    // The main window, for the way home; untyped, as the window is no type
    // of its own.
    required property var mainWindow
    property bool darkStyle: false
    property int buttonDim: 28
    property color optionColor: darkStyle ? "transparent" : "#f8f8f8"
    property color optionBorder: darkStyle ? "#333" : "#e9e9e9"
    property color optionTitleColor: darkStyle ? "#999" : "#000"
    property color optionTextColor: darkStyle ? "white" : "#000"
    property var pluginButtons: []
    property alias settingsLoader: settingsLoader
    // The loaded screen: the general or advanced panel or a plug-in's own
    // settings screen, which share no type; what it offers is asked at run time.
    readonly property var loadedPanel: settingsLoader.item
    property var focusGroups: {
        var groups = Array.of(generalButton, advancedButton).concat(pluginButtons)
        var panel = loadedPanel
        if (panel && panel.focusGroups)
            groups = groups.concat(panel.focusGroups)
        return groups.concat([homeButton])
    }

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    function saveLoadedPanel() {
        var panel = loadedPanel
        if (panel && typeof panel.saveCurrentSettings === "function")
            panel.saveCurrentSettings()
    }

    function loadPanel(source, properties) {
        saveLoadedPanel()
        settingsLoader.setSource(source, properties || {})
    }

    function showGeneral() {
        loadPanel("GeneralSettings.qml", { "darkStyle": darkStyle, "settingsPanel": settingsPanel })
    }

    function goHome() {
        saveLoadedPanel()
        mainWindow.showDashboardScreen()
        mainWindow.closeSettingsPopup()
    }

    Component.onCompleted: {
        if (!darkStyle)
            settingsLoader.setSource("GeneralSettings.qml", { "darkStyle": darkStyle, "settingsPanel": settingsPanel })
        if (keysOn())
            KeyboardNavigation.focusManager.pushGroups(focusGroups, settingsPanel)
    }
    Component.onDestruction: {
        if (keysOn())
            KeyboardNavigation.focusManager.popGroups()
    }

    Rectangle {
        id: statusBar
        objectName: "statusBar"
        visible: !settingsPanel.darkStyle
        width: parent.width
        height: visible ? 40 : 0
        color: "black"

        ButtonSet02 {
            id: homeButton
            objectName: "homeButton"
            visible: statusBar.visible
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: settingsPanel.buttonDim
            height: settingsPanel.buttonDim
            imageSource: "qrc:/VDX_Common/images/home.png"
            tooltipText: qsTr("Home")
            onClicked: settingsPanel.goHome()
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: GlobalStyle.textTitle2Size
            font.bold: GlobalStyle.textTitle2Bold
            color: GlobalStyle.textTitle2Color
            text: qsTr("Settings Manager")
        }
    }

    Rectangle {
        id: leftColumn
        objectName: "leftColumn"
        visible: !settingsPanel.darkStyle
        anchors.top: statusBar.bottom
        anchors.bottom: parent.bottom
        width: visible ? 300 : 0
        color: "#e9e9e9"

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: "#d7d7d7"
        }

        Column {
            anchors.top: parent.top
            anchors.topMargin: 50
            anchors.right: parent.right
            anchors.rightMargin: 50
            spacing: 10

            SettingsPanelButton {
                id: generalButton
                objectName: "generalButton"
                visible: leftColumn.visible
                text: qsTr("General")
                onActivated: settingsPanel.showGeneral()
            }
            SettingsPanelButton {
                id: advancedButton
                objectName: "advancedButton"
                visible: leftColumn.visible && AuthenticationManager.isAdmin()
                text: qsTr("Advanced")
                tooltipText: qsTr("Advanced settings")
                onActivated: settingsPanel.loadPanel("AdvancedSettings.qml", { "darkStyle": settingsPanel.darkStyle,
                                                                              "settingsPanel": settingsPanel })
            }
            Item { width: 1; height: 10 }
            Repeater {
                model: PluginManager.plugins
                delegate: SettingsPanelButton {
                    required property var modelData
                    required property int index
                    objectName: "pluginButton" + index
                    visible: leftColumn.visible // qmllint disable unqualified
                    text: modelData.getPluginName()
                    iconSource: "image://plugins/" + index
                    tinted: false
                    onActivated: settingsPanel.loadPanel(modelData.getPluginSettingsQMLFile(), // qmllint disable unqualified
                                                         { "darkStyle": settingsPanel.darkStyle, "hostPanel": settingsPanel })
                }
                onItemAdded: (index, item) => {
                    var buttons = settingsPanel.pluginButtons
                    buttons.push(item)
                    settingsPanel.pluginButtons = buttons
                }
            }
        }
    }

    Rectangle {
        id: rightColumn
        objectName: "rightColumn"
        anchors.top: statusBar.bottom
        anchors.left: leftColumn.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: settingsPanel.darkStyle ? "#000" : "white"
        border.color: settingsPanel.darkStyle ? GlobalStyle.colorOn : "transparent"

        Loader {
            id: settingsLoader
            objectName: "settingsLoader"
            anchors.fill: parent
            onStatusChanged: {
                if (status === Loader.Error)
                    console.warn("Settings screen", source, "could not be loaded")
            }
        }
    }
}
