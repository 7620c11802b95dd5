import QtQuick
import QtTest
import VDXCommon
import VendrixShell

// The main window: its quit guard, Ctrl+Q, the preliminary notice, logout,
// the about dialog and the plug-in settings popup.
ShellCase {
    name: "MainWindow"

    readonly property string tamselUuid: "{fc1c7cd3-9d41-489d-bd4e-428a33620fe5}"

    function loginAs(permissions) {
        shellTest.addOperator("worker", "Secret#123", permissions)
        verify(AuthenticationManager.login("worker", "Secret#123"))
        inWindow("logoutAction").enabled = true
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
    }

    function test_closingAsksFirst() {
        shellTest.addOperator("worker", "Secret#123", 15)
        openWindow()
        win.close()
        verify(win.visible)
        var quitDialog = inWindow("quitDialog")
        tryVerify(function() { return quitDialog.visible })
        compare(quitDialog.text, "Are you sure you want to quit Vendrix?")
        verify(!win.enableClose)
        // Closing again while a dialog is shown stacks nothing and quits nothing.
        win.close()
        verify(win.visible)
        quitDialog.close()
        tryVerify(function() { return win.enableClose })
    }

    function test_ctrlQTurnsKeyboardModeOn() {
        shellTest.addOperator("worker", "Secret#123", 15)
        openWindow()
        verify(!KeyboardNavigation.keyboardActive)
        shellTest.key(win, Qt.Key_Q, Qt.ControlModifier)
        tryVerify(function() { return inWindow("quitDialog").visible })
        verify(KeyboardNavigation.keyboardActive)
        // The menu entry does not change the mode.
        inWindow("quitDialog").close()
        KeyboardNavigation.keyboardActive = false
        inWindow("quitAction").trigger()
        tryVerify(function() { return inWindow("quitDialog").visible })
        verify(!KeyboardNavigation.keyboardActive)
    }

    function test_preliminaryNoticeComesBeforeTheLogin() {
        shellTest.addOperator("worker", "Secret#123", 15)
        shellTest.setConfig({ "TESTING_BUILD": true })
        var component = Qt.createComponent(screensDir + "main.qml")
        win = component.createObject(null)
        var notice = inWindow("preliminaryDialog")
        tryVerify(function() { return notice.visible })
        compare(screen(), null)
        notice.yes()
        tryVerify(function() { return screenName() === "loginScreen" })
    }

    function test_logoutReturnsToTheLogin() {
        openWindow()
        loginAs(15)
        inWindow("logoutAction").trigger()
        tryVerify(function() { return screenName() === "loginScreen" })
        verify(!AuthenticationManager.isLoggedIn())
        verify(!inWindow("logoutAction").enabled)
    }

    function test_aboutNamesTheVersion() {
        openWindow()
        inWindow("aboutItem").triggered()
        var about = inWindow("aboutDialog")
        tryVerify(function() { return about.opened })
        compare(about.title, "About Vendrix")
        compare(about.text, "\nVersion " + SettingsManager.softwareVersion)
        verify(about.detailedText.indexOf("Vendrix\nVersion " + SettingsManager.softwareVersion + "\n") === 0)
        verify(about.detailedText.indexOf(SettingsManager.copyrightStatement) > 0)
    }

    function test_pluginSettingsPopup_data() {
        return [
            { tag: "may edit settings", permissions: 2 | 4, opens: true },
            { tag: "may not", permissions: 4 | 8, opens: false }
        ]
    }

    function test_pluginSettingsPopup(row) {
        openWindow()
        loginAs(row.permissions)
        var popup = inWindow("settingsPopup")
        SettingsManager.pluginUuid = tamselUuid
        compare(popup.visible, row.opens)
        // The refusal's dialog is made when it is first shown.
        var refusal = findChild(win, "operationNotAllowed")
        compare(refusal !== null && refusal.visible, !row.opens)
        if (!row.opens)
            return
        tryVerify(function() { return popup.panel !== null })
        compare(popup.panel.darkStyle, true)
        compare(String(popup.panel.settingsLoader.source), "qrc:/VDX_Tamsel/qml/CAR_Settings.qml")
        popup.close()
        tryVerify(function() { return !popup.visible })
        // The same uuid again still asks for the popup.
        SettingsManager.pluginUuid = tamselUuid
        verify(popup.visible)
        popup.close()
        // A uuid of no loaded plug-in opens nothing.
        tryVerify(function() { return !popup.visible })
        SettingsManager.pluginUuid = "{00000000-0000-0000-0000-000000000042}"
        verify(!popup.visible)
    }

    function test_showDashboardClearsTheFilters() {
        openWindow()
        loginAs(15)
        ArchiveLists.patientFilter.conditions = [{ "data_type": "single_value", "column": "last_name", "value": "Lee" }]
        win.showDashboardScreen()
        compare(ArchiveLists.patientFilter.conditions.length, 0)
    }

    // The dashboard is made once the screen it replaces is gone; of calls
    // made while it waits one shows it, and a screen loaded meanwhile stays.
    property QtObject replaced: null
    function test_dashboardComesOnceTheReplacedScreenIsGone() {
        openWindow()
        loginAs(15)
        var loads = []
        var record = function() { loads.push(screenName() + (replaced === null ? "" : " beside the replaced screen")) }
        loader().loaded.connect(record)
        replaced = screen()
        win.showDashboardScreen()
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        compare(loads, ["dashboardMain"])

        loads = []
        replaced = screen()
        var gone = false
        win.showDashboardScreen()
        loader().setSource(screensDir + "Settings.qml", { "mainWindow": win })
        MemoryRelease.whenDeleted(replaced, function() { gone = true })
        tryVerify(function() { return gone })
        // No dashboard came over it.
        compare(screenName(), "settingsPanel")
        compare(loads.length, 1)
        loader().loaded.disconnect(record)
    }
}
