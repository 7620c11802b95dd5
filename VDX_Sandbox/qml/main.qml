import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Window
import VDXCommon
import Velan
import VendrixShell

// The one top-level window: menu bar, the screen loader, the application-wide
// dialogs and actions, a plug-in's settings popup and the focus manager.
// The program's screens and popups are handed the window as their
// `mainWindow` and reach these names through it; the plug-ins' screens take
// it as their own window, and library parts reach it as DialogLayer.window.
ApplicationWindow {
    id: mainItem
    objectName: "mainItem"
    visible: true
    title: qsTr("Vendrix")
    width: 1366
    height: 768
    minimumWidth: 1366
    minimumHeight: 768

    property Component reviewComponent: null
    property Component addDocumentWindowComponent: null
    readonly property alias settingsPopup: settingsPopup
    readonly property alias quitAction: quitAction
    property bool enableClose: true
    property string supportedVideoFileExts: ""
    property string supportedImageFileExts: ""
    property string dicomFileExts: ""

    property FocusManager focusManager: FocusManager {}
    // Every screen reaches the window's focus groups as
    // KeyboardNavigation.focusManager; the binding hands it over before any
    // screen completes, and gives the engine's own back with the window.
    Binding {
        target: KeyboardNavigation
        property: "focusManager"
        value: mainItem.focusManager
    }
    property var usernameValidator: RegularExpressionValidator {
        regularExpression: /.{5,}/
    }
    property var passwordValidator: RegularExpressionValidator {
        regularExpression: /^(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[~`!@#$%^&*()\-_+={}\[\]\\|;:"<>,.\/?])[A-Za-z0-9~`!@#$%^&*()\-_+={}\[\]\\|;:"<>,.\/?]{8,20}$/
    }

    // What the screens reach of the window through their `mainWindow`.
    readonly property alias mainLoader: mainLoader
    readonly property alias logoutAction: logoutAction
    readonly property alias quitDialog: quitDialog
    readonly property alias operationNotAllowed: operationNotAllowed
    readonly property alias settingsNotStored: settingsNotStored

    // Set while Ctrl+Q, not the menu, triggers the quit action.
    property bool quitByShortcut: false
    // The screen whose deletion the dashboard waits for; null once it is gone.
    property QtObject dashboardAwaits: null

    // A configuration value read as a text; a key the installation does not set reads as empty.
    function configText(key) {
        var value = SettingsManager.getConfigSettingValue(key)
        return value === undefined || value === null ? "" : String(value)
    }

    function showDashboardScreen() {
        ArchiveLists.patientFilter.conditions = []
        ArchiveLists.tagsFilter.conditions = []
        ArchiveLists.protocolsFilter.conditions = []
        // The dashboard is shown all day between studies: it is made once
        // the screen it replaces is deleted, in the room that screen left.
        // Of calls made while one waits, one shows it once the screen last
        // awaited is gone, and none does once another screen took the loader.
        dashboardAwaits = mainLoader.item !== null ? mainLoader.item : dashboardAwaits
        mainLoader.source = ""
        MemoryRelease.whenDeleted(dashboardAwaits, function() {
            if (dashboardAwaits === null && String(mainLoader.source) === "")
                showDashboardWhenPluginsReady()
        })
    }

    // The plug-ins are loaded after the login's first frame: a dashboard
    // asked for before is shown, with its tiles, once they are in, unless
    // another screen took the loader meanwhile.
    property bool dashboardAwaitsPlugins: false
    function showDashboardWhenPluginsReady() {
        dashboardAwaitsPlugins = !PluginManager.ready
        if (!dashboardAwaitsPlugins)
            mainLoader.setSource("Dashboard.qml", { "mainWindow": mainItem })
    }

    function showArchiveScreenAndOpenStudy(studyId) {
        mainLoader.setSource("Archive.qml", { "mainWindow": mainItem, "studyOpen": true, "studyToOpen": studyId })
    }

    function closeSettingsPopup() {
        if (settingsPopup.visible)
            settingsPopup.close()
    }

    // The first screen: the login, or straight to the dashboard when the
    // installation logs operator 1 in by itself. An automatic login that is
    // refused (no such operator, or a deactivated one) shows the login screen.
    function loginStep() {
        if (SettingsManager.getConfigSettingValue("AUTO_LOGIN") === true) {
            if (AuthenticationManager.login(1)) {
                logoutAction.enabled = false
                showDashboardScreen()
                return
            }
            console.warn("Automatic login of operator 1 refused; showing the login screen")
        }
        mainLoader.setSource("Login.qml", { "mainWindow": mainItem })
    }

    function loadOptionalComponent(file) {
        var component = Qt.createComponent(file)
        if (component.status === Component.Error) {
            console.warn("Cannot load", file + ":", component.errorString())
            return null
        }
        return component
    }

    // The review and study-creation popups, made once the plug-ins are in:
    // only screens after the dashboard open them, and the login's first
    // frame does not wait for them.
    property bool popupComponentsMade: false
    function makePopupComponents() {
        if (popupComponentsMade)
            return
        popupComponentsMade = true
        reviewComponent = loadOptionalComponent("ReviewPopup.qml")
        addDocumentWindowComponent = loadOptionalComponent("StudyCreationPopup.qml")
    }

    Component.onCompleted: {
        // Without a window manager (a kiosk session) nobody else gives the
        // window the keyboard.
        requestActivate()
        supportedVideoFileExts = SettingsManager.getSupportedVideoFileExts()
        supportedImageFileExts = SettingsManager.getSupportedImageFileExts()
        dicomFileExts = SettingsManager.getDicomFileExts()
        var general = Object(SettingsManager.getGeneralSettings())
        Accessibility.enableAccessibility = general["enable_accessibility"] === true
        KeyboardNavigation.enableKeyboardNavigation = general["enable_keyboard_navigation"] === true
        if (SettingsManager.getConfigSettingValue("HIDE_WINDOW_TITLE_BAR") === true)
            flags = flags | Qt.FramelessWindowHint
        if (PluginManager.ready)
            makePopupComponents()
        if (SettingsManager.getConfigSettingValue("TESTING_BUILD") === true)
            preliminaryDialog.open()
        else
            loginStep()
    }

    // Keyboard mode turning on moves the focus to the first valid group.
    Connections {
        target: KeyboardNavigation
        function onKeyboardActiveChanged() {
            if (KeyboardNavigation.keyboardActive) {
                mainItem.focusManager.currentIndex = -1
                mainItem.focusManager.focusNextGroup()
            }
        }
    }

    onClosing: (close) => {
        close.accepted = false
        if (mainItem.enableClose)
            quitDialog.open()
    }

    Connections {
        target: PluginManager
        function onReadyChanged() {
            if (!PluginManager.ready)
                return
            mainItem.makePopupComponents()
            const waiting = mainItem.dashboardAwaitsPlugins
            mainItem.dashboardAwaitsPlugins = false
            if (waiting && mainItem.dashboardAwaits === null && String(mainLoader.source) === "")
                mainItem.showDashboardWhenPluginsReady()
        }
    }

    Connections {
        target: SettingsManager
        function onPluginUuidChanged() {
            var plugin = PluginManager.getPlugin(SettingsManager.pluginUuid)
            if (!plugin)
                return
            // A plug-in's settings are settings too: they need the right to edit them.
            if (!AuthenticationManager.canEditSettings()) {
                operationNotAllowed.open()
                return
            }
            settingsPopup.open()
            if (settingsPopup.panel)
                settingsPopup.panel.settingsLoader.source = plugin.getPluginSettingsQMLFile()
        }
    }

    Action {
        id: quitAction
        objectName: "quitAction"
        text: qsTr("Quit")
        onTriggered: {
            if (mainItem.quitByShortcut && !KeyboardNavigation.keyboardActive)
                KeyboardNavigation.keyboardActive = true
            mainItem.quitByShortcut = false
            if (mainItem.enableClose)
                quitDialog.open()
        }
    }

    Action {
        id: logoutAction
        objectName: "logoutAction"
        text: qsTr("Logout")
        enabled: false
        onTriggered: {
            AuthenticationManager.logout()
            enabled = false
            mainItem.loginStep()
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: {
            mainItem.quitByShortcut = true
            quitAction.trigger()
        }
    }

    menuBar: MenuBar {
        id: menuBar
        height: 20
        delegate: MenuBarItem {
            id: menuBarItem
            implicitHeight: 20
            contentItem: Text {
                text: menuBarItem.text
                color: "black"
                opacity: menuBarItem.enabled ? 1 : 0.3
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: menuBarItem.highlighted ? "#C0C0C0" : "transparent"
            }
        }
        AutoSizingMenu {
            title: qsTr("File")
            MenuItem { action: quitAction }
        }
        AutoSizingMenu {
            title: qsTr("Session")
            MenuItem { action: logoutAction }
        }
        AutoSizingMenu {
            title: qsTr("Help")
            MenuItem {
                text: qsTr("User Manual...")
                onTriggered: Qt.openUrlExternally(SettingsManager.htmlManual)
            }
            MenuItem {
                text: qsTr("Velan web site...")
                enabled: mainItem.configText("MAKER_WEB_SITE") !== ""
                onTriggered: Qt.openUrlExternally(mainItem.configText("MAKER_WEB_SITE"))
            }
            MenuItem {
                objectName: "aboutItem"
                text: qsTr("About")
                onTriggered: aboutDialog.open()
            }
        }
    }

    Rectangle {
        id: contentArea
        objectName: "contentArea"
        anchors.fill: parent
        color: "#FF999999"

        Loader {
            id: mainLoader
            objectName: "mainLoader"
            anchors.fill: parent
            focus: true
            // The program's own screens, loaded with the window handed to
            // them, are logged by their file name, as they are asked for.
            readonly property string screenFile: String(source).replace(String(Qt.resolvedUrl(".")), "")
            onStatusChanged: {
                if (status === Loader.Error)
                    console.warn("Screen", screenFile, "could not be loaded")
            }
            onLoaded: {
                console.log("Screen loaded:", screenFile)
                // On the dashboard nothing shows a study any more: what the
                // plug-ins kept of the last one goes as well.
                const atRest = item !== null && item.objectName === "dashboardMain"
                if (atRest) {
                    const plugins = PluginManager.plugins
                    for (let i = 0; i < plugins.length; ++i)
                        plugins[i].releaseClosedWork()
                }
                // What the replaced screen held goes back to the system.
                MemoryRelease.releaseSoon(atRest)
            }
        }
    }

    // The full-window layer the program's dialogs lie in, over the window's
    // popups; the other files reach it as DialogLayer.overlay, and the window
    // as DialogLayer.window.
    Item {
        id: overlayVDXDialog
        objectName: "overlayVDXDialog"
        parent: T.Overlay.overlay
        anchors.fill: parent
        Component.onCompleted: {
            DialogLayer.overlay = overlayVDXDialog
            DialogLayer.window = mainItem
        }
    }

    // The wheel over a popup reaches it also when the popup lies over a
    // modal one, as a review over the study view and the list of a combo
    // box in a modal editor do: the window's popup layer (the dialog
    // layer's parent) would drop it.
    WheelOverPopups { overlay: overlayVDXDialog.parent }

    Popup {
        id: settingsPopup
        objectName: "settingsPopup"
        width: 500
        height: contentArea.height - GlobalStyle.popup_window_vertical_padding
        anchors.centerIn: T.Overlay.overlay
        modal: true
        padding: 0
        background: Rectangle { color: "black" }
        T.Overlay.modal: Rectangle { color: GlobalStyle.bgDimColorDark }

        readonly property var panel: settingsPanelLoader.item

        onOpened: {
            var screen = panel ? panel.settingsLoader.item : null
            if (screen && typeof screen.updateCurrentSettings === "function")
                screen.updateCurrentSettings()
        }
        onAboutToHide: {
            var screen = panel ? panel.settingsLoader.item : null
            if (screen && typeof screen.saveCurrentSettings === "function")
                screen.saveCurrentSettings()
        }

        // Made by its file when first opened: compiling the settings screens
        // with the window would hold up the login's first frame.
        Loader {
            id: settingsPanelLoader
            anchors.fill: parent
            active: settingsPopup.visible
            Component.onCompleted: setSource("Settings.qml", { "mainWindow": mainItem, "darkStyle": true })
        }
    }

    DialogOnDemand {
        id: quitDialog
        host: mainItem
        VDXDialog {
            objectName: "quitDialog"
            parent: overlayVDXDialog // qmllint disable unqualified
            title: qsTr("Are you sure?")
            text: qsTr("Are you sure you want to quit Vendrix?")
            icon: GlobalStyle.iconWarning
            standardButtons: GlobalStyle.buttonNo | GlobalStyle.buttonYes
            onYes: Qt.quit()
        }
    }

    DialogOnDemand {
        id: operationNotAllowed
        host: mainItem
        VDXDialog {
            objectName: "operationNotAllowed"
            parent: overlayVDXDialog // qmllint disable unqualified
            title: qsTr("Cannot perform this operation")
            text: qsTr("You are not allowed to perform this operation!")
            icon: GlobalStyle.iconCritical
        }
    }

    DialogOnDemand {
        id: preliminaryDialog
        host: mainItem
        VDXDialog {
            objectName: "preliminaryDialog"
            parent: overlayVDXDialog // qmllint disable unqualified
            title: qsTr("Preliminary")
            text: qsTr("This is a preliminary version of Vendrix.\nIt can be unstable and could cause crashes or data loss.\nIt is intended for testing only.")
            icon: GlobalStyle.iconCritical
            onYes: mainItem.loginStep() // qmllint disable unqualified
        }
    }

    // A settings file that could not be written: the screen that tried may be
    // gone already (the home button leaves it), so the window tells.
    DialogOnDemand {
        id: settingsNotStored
        host: mainItem
        VDXDialog {
            objectName: "settingsNotStored"
            parent: overlayVDXDialog // qmllint disable unqualified
            title: qsTr("Error")
            text: qsTr("The settings could not be stored; the changes are lost.")
            icon: GlobalStyle.iconCritical
        }
    }

    DialogOnDemand {
        id: aboutDialog
        host: mainItem
        VDXDialog {
            objectName: "aboutDialog"
            parent: overlayVDXDialog // qmllint disable unqualified
            title: qsTr("About Vendrix")
            icon: GlobalStyle.iconInformation
            text: "\n" + qsTr("Version") + " " + SettingsManager.softwareVersion
            detailedText: "Vendrix\n" + qsTr("Version") + " " + SettingsManager.softwareVersion + "\n"
                          + qsTr("Released on") + " " + SettingsManager.softwareReleaseDate.toLocaleDateString(Qt.locale()) + "\n"
                          + SettingsManager.copyrightStatement
        }
    }
}
