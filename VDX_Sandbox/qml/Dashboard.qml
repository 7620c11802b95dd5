import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Qt.labs.platform 1.0 as VDX_Platform
import VDXCommon
import Velan 1.0
import VendrixShell

// The hub screen: one tile per analysis plug-in (a press starts a new study),
// the archive, settings, manual and exit buttons, the diagnostic test buttons
// when the installation asks for them, and the account menu.
Item {
    id: dashboardMain
    objectName: "dashboardMain"

    // The main window: its screen loader, dialogs and logout action; untyped,
    // as the window is no type of its own.
    required property var mainWindow
    property color bgColor: "white"
    property color accentColor: "#bbbbbb"
    property int logoDim: 80
    property int plateDim: 140
    property var dashIcons: []
    property var focusGroups: Array.of(userButton).concat(dashIcons).concat([archiveButton, settingsButton, manualButton, exitButton,
                                                                     grabberButton, encoderButton, videoUtilitesButton, probesButton])

    readonly property real s: height / 686
    readonly property bool coBrand: SettingsManager.getConfigSettingValue("TOVENNA_LOGO") === true
    readonly property bool testPlayers: SettingsManager.getConfigSettingValue("ENABLE_TEST_PLAYERS") === true
    readonly property bool probes: SettingsManager.getConfigSettingValue("ENABLE_PROBES") === true

    property var testgrabber: null
    property var testencoder: null
    property var testvideoutilities: null
    property var testprobes: null

    function keysOn() {
        return KeyboardNavigation.enableKeyboardNavigation || Accessibility.enableAccessibility
    }

    function startStudy(plugin) {
        if (!AuthenticationManager.canWriteArchives()) {
            cannotCreateDialog.open()
            return null
        }
        var component = pluginRepeater.newStudyComponent
        if (component.status !== Component.Ready) {
            console.log(component.errorString())
            return null
        }
        var popup = component.createObject(dashboardMain, { "plugin": plugin, "mainWindow": mainWindow })
        if (popup)
            popup.open()
        return popup
    }

    // Builds the test popup on the first press and keeps it in its property
    // of the dashboard; every press opens that same popup. A popup whose file
    // is not there leaves a log line.
    function openTest(file, propertyName) {
        if (!dashboardMain[propertyName]) {
            var component = Qt.createComponent(file)
            if (component.status !== Component.Ready) {
                console.warn("Cannot load", file + ":", component.errorString())
                return null
            }
            dashboardMain[propertyName] = component.createObject(dashboardMain)
        }
        var popup = dashboardMain[propertyName]
        if (popup)
            popup.open()
        return popup
    }

    function installFocusGroups() {
        KeyboardNavigation.focusManager.groups = focusGroups
        KeyboardNavigation.focusManager.currentIndex = -1
        KeyboardNavigation.focusManager.focusNextGroup()
    }

    // Once the tiles have joined the list: they are built with the repeater.
    Component.onCompleted: {
        if (keysOn())
            Qt.callLater(installFocusGroups)
    }

    Rectangle {
        anchors.fill: parent
        color: dashboardMain.bgColor
        Rectangle {
            width: parent.width
            height: 1
            color: "#bbbbbb"
        }
    }

    Item {
        id: centralSection
        objectName: "centralSection"
        width: parent.width
        height: 550 * dashboardMain.s
        anchors.centerIn: parent

        Rectangle {
            id: grayRect
            objectName: "grayRect"
            width: parent.width
            height: 440 * dashboardMain.s
            color: dashboardMain.accentColor

            Item {
                objectName: "makerPlate"
                visible: !dashboardMain.coBrand
                width: dashboardMain.plateDim
                height: dashboardMain.plateDim
                anchors.horizontalCenter: parent.horizontalCenter
                y: -dashboardMain.plateDim / 2
                Item {
                    width: parent.width
                    height: 100
                    anchors.bottom: parent.bottom
                    clip: true
                    Rectangle {
                        y: -40
                        width: dashboardMain.plateDim
                        height: dashboardMain.plateDim
                        radius: width / 2
                        color: dashboardMain.bgColor
                        Image {
                            x: 21
                            y: 40
                            width: dashboardMain.logoDim
                            height: dashboardMain.logoDim
                            sourceSize.width: 2 * dashboardMain.logoDim
                            sourceSize.height: 2 * dashboardMain.logoDim
                            source: "qrc:/VDX_Common/images/Logo_VELAN_Q.png"
                        }
                    }
                }
            }

            Rectangle {
                objectName: "coBrandBand"
                visible: dashboardMain.coBrand
                width: parent.width
                height: dashboardMain.plateDim / 2 - 10
                color: dashboardMain.bgColor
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
                objectName: "productLogo"
                width: 500
                height: 500 * sourceSize.height / Math.max(1, sourceSize.width)
                anchors.horizontalCenter: parent.horizontalCenter
                y: (130 - height) * dashboardMain.s
                smooth: true
                source: dashboardMain.coBrand ? "qrc:/images/pellix_logo.png" : "qrc:/images/vdx_logo.png"
            }
        }

        Grid {
            id: appGrid
            objectName: "appGrid"
            anchors.centerIn: parent
            rows: 2
            columns: PluginManager.plugins.length
            spacing: 40

            Repeater {
                id: pluginRepeater
                model: PluginManager.plugins
                property Component newStudyComponent: Qt.createComponent("StudyCreationPopup.qml")

                delegate: DashAppIcon {
                    required property var modelData
                    required property int index
                    objectName: "tile" + index
                    plugin: modelData
                    img_source: "image://plugins/" + index
                    app_name: modelData.getPluginName()
                    onClicked: dashboardMain.startStudy(plugin) // qmllint disable unqualified
                }
                onItemAdded: (index, item) => {
                    var icons = dashboardMain.dashIcons
                    icons.push(item)
                    dashboardMain.dashIcons = icons
                }
            }

            VDXDialog {
                id: cannotCreateDialog
                objectName: "cannotCreateDialog"
                title: qsTr("Permission denied")
                text: qsTr("You are not allowed to create new study")
                icon: GlobalStyle.iconWarning
                standardButtons: GlobalStyle.buttonYes
            }
        }

        Grid {
            id: menuGrid
            objectName: "menuGrid"
            rows: 1
            columns: 10
            spacing: 15
            verticalItemAlignment: Grid.AlignBottom
            anchors.horizontalCenter: parent.horizontalCenter
            y: grayRect.height + 20

            DashButton {
                id: archiveButton
                objectName: "archiveButton"
                bt_label: qsTr("archive")
                img_source: "qrc:/images/archive.png"
                onClicked: {
                    if (AuthenticationManager.canReadArchives() || AuthenticationManager.canWriteArchives())
                        dashboardMain.mainWindow.mainLoader.setSource("Archive.qml", { "mainWindow": dashboardMain.mainWindow,
                                                                                       "highlightLast": false })
                    else
                        dashboardMain.mainWindow.operationNotAllowed.open()
                }
            }
            DashButton {
                id: settingsButton
                objectName: "settingsButton"
                bt_label: qsTr("settings")
                img_source: "qrc:/images/settings.png"
                onClicked: {
                    if (AuthenticationManager.canEditSettings())
                        dashboardMain.mainWindow.mainLoader.setSource("Settings.qml", { "mainWindow": dashboardMain.mainWindow })
                    else
                        dashboardMain.mainWindow.operationNotAllowed.open()
                }
            }
            DashButton {
                id: manualButton
                objectName: "manualButton"
                bt_label: qsTr("manual")
                img_source: "qrc:/images/manual.png"
                onClicked: Qt.openUrlExternally(SettingsManager.htmlManual)
            }
            DashButton {
                id: exitButton
                objectName: "exitButton"
                bt_label: qsTr("exit")
                img_source: "qrc:/images/exit.png"
                onClicked: dashboardMain.mainWindow.quitDialog.open()
            }
            DashButton {
                id: grabberButton
                objectName: "grabberButton"
                width: 50
                height: 50
                visible: dashboardMain.testPlayers
                bt_label: "TEST PLAYER"
                onClicked: dashboardMain.openTest("TestPlayerMdk.qml", "testgrabber")
            }
            DashButton {
                id: encoderButton
                objectName: "encoderButton"
                width: 50
                height: 50
                visible: dashboardMain.testPlayers
                bt_label: "TEST ENCODER"
                onClicked: dashboardMain.openTest("TestEncoder.qml", "testencoder")
            }
            DashButton {
                id: videoUtilitesButton
                objectName: "videoUtilitesButton"
                width: 50
                height: 50
                visible: dashboardMain.testPlayers
                bt_label: "TEST VIDEO UTILITES"
                onClicked: dashboardMain.openTest("TestVideoUtilities.qml", "testvideoutilities")
            }
            DashButton {
                id: probesButton
                objectName: "probesButton"
                width: 50
                height: 50
                visible: dashboardMain.testPlayers && dashboardMain.probes
                bt_label: "TEST PROBES"
                onClicked: dashboardMain.openTest("TestProbe.qml", "testprobes")
            }
        }
    }

    ButtonSet02_archive {
        id: userButton
        objectName: "userButton"
        width: 40
        height: 40
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        imageSource: "qrc:/VDX_Common/images/operator.png"
        tooltipText: qsTr("Logout")
        enabled: dashboardMain.mainWindow.logoutAction.enabled
        onClicked: testMenu.open()
    }

    Popup {
        id: testMenu
        objectName: "testMenu"
        width: 200
        height: 100
        x: userButton.x + userButton.width - width
        y: userButton.y + userButton.height + 5
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            radius: 6
            color: "#222222"
        }
        onVisibleChanged: {
            if (!dashboardMain.keysOn())
                return
            if (visible)
                KeyboardNavigation.focusManager.pushGroups([logoutButton])
            else
                KeyboardNavigation.focusManager.popGroups()
        }
        Column {
            anchors.centerIn: parent
            Text {
                width: 180
                height: 40
                color: "gray"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: testMenu.visible ? AuthenticationManager.username() : ""
            }
            TextButton {
                id: logoutButton
                objectName: "logoutButton"
                width: 180
                height: 40
                textButton: qsTr("Logout")
                tooltipEnabled: false
                onClicked: {
                    testMenu.close()
                    dashboardMain.mainWindow.logoutAction.trigger()
                }
            }
        }
    }
}
