import QtQuick
import QtTest
import VDXCommon

// The dashboard: plug-in tiles, the permission checks of its buttons, the
// test buttons of the configuration and the keyboard order.
ShellCase {
    name: "Dashboard"

    function openDashboard(permissions, config) {
        shellTest.addOperator("worker", "Secret#123", permissions)
        openWindow(config)
        verify(AuthenticationManager.login("worker", "Secret#123"))
        inWindow("logoutAction").enabled = true
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        return screen()
    }

    function test_oneTilePerPlugin() {
        var dash = openDashboard(15)
        var grid = named(dash, "appGrid")
        compare(grid.columns, 2)
        var names = []
        for (var i = 0; i < 2; ++i) {
            var tile = named(dash, "tile" + i)
            names.push(tile.app_name)
            compare(tile.img_source, "image://plugins/" + i)
            compare(tile.width, 125)
            tryVerify(function() { return named(tile, "icon").status === Image.Ready })
        }
        compare(names.sort(), ["Orlin", "Tamsel"])
        compare(named(dash, "tile1").x - named(dash, "tile0").x, 165)
        compare(dash.dashIcons.length, 2)
    }

    function test_readOnlyOperator() {
        var dash = openDashboard(4)  // read archives only
        mouseClick(named(dash, "tile0"))
        tryVerify(function() { return named(dash, "cannotCreateDialog").visible })
        named(dash, "cannotCreateDialog").close()
        mouseClick(named(dash, "settingsButton"))
        tryVerify(function() { return inWindow("operationNotAllowed").visible })
        inWindow("operationNotAllowed").close()
        // The archive opens for a reader (its screen is loaded by name).
        mouseClick(named(dash, "archiveButton"))
        verify(!inWindow("operationNotAllowed").visible)
    }

    function test_noRightsAtAll() {
        var dash = openDashboard(0)
        mouseClick(named(dash, "archiveButton"))
        tryVerify(function() { return inWindow("operationNotAllowed").visible })
    }

    function test_settingsForAnEditor() {
        var dash = openDashboard(2)
        mouseClick(named(dash, "settingsButton"))
        tryVerify(function() { return screenName() === "settingsPanel" })
    }

    function test_testButtons_data() {
        return [
            { tag: "none", players: false, probes: false, shown: [false, false, false, false] },
            { tag: "probes alone", players: false, probes: true, shown: [false, false, false, false] },
            { tag: "players", players: true, probes: false, shown: [true, true, true, false] },
            { tag: "both", players: true, probes: true, shown: [true, true, true, true] }
        ]
    }

    function test_testButtons(row) {
        var dash = openDashboard(15, { "ENABLE_TEST_PLAYERS": row.players, "ENABLE_PROBES": row.probes })
        var ids = ["grabberButton", "encoderButton", "videoUtilitesButton", "probesButton"]
        for (var i = 0; i < ids.length; ++i)
            compare(named(dash, ids[i]).visible, row.shown[i], ids[i])
        // Bottom-aligned with the big buttons.
        if (row.players)
            compare(named(dash, "grabberButton").y + 50, named(dash, "archiveButton").y + 100)
    }

    function test_testPopupIsKeptBetweenPresses() {
        var dash = openDashboard(15, { "ENABLE_TEST_PLAYERS": true })
        mouseClick(named(dash, "videoUtilitesButton"))
        tryVerify(function() { return dash.testvideoutilities !== null && dash.testvideoutilities.visible })
        var first = dash.testvideoutilities
        first.file_in1 = "file:///tmp/clip.mp4"
        first.close()
        mouseClick(named(dash, "videoUtilitesButton"))
        compare(dash.testvideoutilities, first)
        compare(first.file_in1, "file:///tmp/clip.mp4")
    }

    // The probe test popup over the simulated scanner: the panel is there,
    // opened once, and closing freezes a scanning probe.
    function test_probeTestPopup() {
        var dash = openDashboard(15, { "ENABLE_TEST_PLAYERS": true, "ENABLE_PROBES": true,
                                       "SIMULATED_PROBES": true })
        mouseClick(named(dash, "probesButton"))
        tryVerify(function() { return dash.testprobes !== null && dash.testprobes.visible })
        var popup = dash.testprobes
        var panel = popup.probePanel
        verify(panel !== null)
        verify(panel.visible)
        verify(panel.bInitialized)
        // The panel's own manager found the simulated scanner the setting
        // switched on.
        var manager = named(panel, "probeManager")
        compare(manager.getProbeName(), "TELEMED")
        verify(panel.isTelemed)
        panel.startProbe()
        tryVerify(function() { return manager.isScanOn })
        popup.close()
        tryVerify(function() { return !popup.visible })
        tryVerify(function() { return !manager.isScanOn }, 2000, "the probe scans behind the closed popup")
        // The same popup comes back, its panel still opened.
        mouseClick(named(dash, "probesButton"))
        tryVerify(function() { return popup.visible })
        compare(dash.testprobes, popup)
        verify(panel.bInitialized)
        popup.close()
        tryVerify(function() { return !popup.visible })
        panel.release()
    }

    // Without the switch no wired probe is found and the Wi-Fi probe is the
    // one offered: its network list comes up over the shown popup (it could
    // not over a popup only made), the operator cancels it and closes.
    function test_probeTestPopupWifiProbe() {
        var dash = openDashboard(15, { "ENABLE_TEST_PLAYERS": true, "ENABLE_PROBES": true })
        mouseClick(named(dash, "probesButton"))
        tryVerify(function() { return dash.testprobes !== null && dash.testprobes.visible })
        var panel = dash.testprobes.probePanel
        verify(panel.bInitialized)
        compare(named(panel, "probeManager").getProbeName(), "CLARIUS")
        verify(panel.isClarius)
        var networks = named(panel, "networkPopup")
        tryVerify(function() { return networks.visible }, 3000, "the network list did not come up")
        mouseClick(named(networks.contentItem, "wifiCancelButton"))
        tryVerify(function() { return !networks.visible })
        dash.testprobes.close()
        tryVerify(function() { return !dash.testprobes.visible })
    }

    function test_playerTestPopup() {
        var dash = openDashboard(15, { "ENABLE_TEST_PLAYERS": true })
        mouseClick(named(dash, "grabberButton"))
        tryVerify(function() { return dash.testgrabber !== null && dash.testgrabber.visible })
        var popup = dash.testgrabber
        tryVerify(function() { return popup.playerQml !== null })
        var first = popup.playerQml
        verify(String(first.outputFile).endsWith("/testGrabber.mp4"))
        compare(first.grabberDevice, popup.selectedDevice)
        // Without a file and without a device, a restart says what is missing.
        mouseClick(inPopup(popup, "restartButton"))
        compare(first.loadProblem, first.noDeviceText)
        compare(inPopup(popup, "stateLine").text, "playerState: Stopped")
        // Reload builds a new player, which announces itself.
        mouseClick(inPopup(popup, "reloadButton"))
        tryVerify(function() { return popup.playerQml !== null && popup.playerQml !== first })
        verify(popup.focusGroups.indexOf(inPopup(popup, "closeButton")) === popup.focusGroups.length - 1)
        popup.close()
    }

    function test_keyboardOrder() {
        shellTest.addOperator("worker", "Secret#123", 15)
        openWindow()
        KeyboardNavigation.enableKeyboardNavigation = true
        verify(AuthenticationManager.login("worker", "Secret#123"))
        inWindow("logoutAction").enabled = true
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        var dash = screen()
        var names = dash.focusGroups.map(function(g) { return g.objectName })
        compare(names, ["userButton", "tile0", "tile1", "archiveButton", "settingsButton", "manualButton", "exitButton",
                        "grabberButton", "encoderButton", "videoUtilitesButton", "probesButton"])
        tryVerify(function() { return named(dash, "userButton").activeFocus })
        verify(!KeyboardNavigation.keyboardActive)
        // The first Tab turns keyboard use on, and that puts the focus on the
        // first valid group: the outline shows where the keyboard starts.
        shellTest.key(win, Qt.Key_Tab)
        verify(KeyboardNavigation.keyboardActive)
        verify(named(dash, "userButton").activeFocus)
        // Then Tab walks on; hidden test buttons are skipped and the order wraps.
        var expected = ["tile0", "tile1", "archiveButton", "settingsButton", "manualButton", "exitButton", "userButton"]
        for (var i = 0; i < expected.length; ++i) {
            shellTest.key(win, Qt.Key_Tab)
            verify(named(dash, expected[i]).activeFocus, expected[i])
        }
        // Backwards too, wrapping over the hidden test buttons.
        shellTest.key(win, Qt.Key_Backtab)
        verify(named(dash, "exitButton").activeFocus)
        shellTest.key(win, Qt.Key_Tab)
        verify(named(dash, "userButton").activeFocus)
        // Without a login through the screen the account button is out of the order.
        inWindow("logoutAction").enabled = false
        win.showDashboardScreen()
        tryVerify(function() { return screenName() === "dashboardMain" })
        tryVerify(function() { return named(screen(), "tile0").activeFocus })
    }

    function test_accountMenu() {
        var dash = openDashboard(15)
        mouseClick(named(dash, "userButton"))
        var menu = named(dash, "testMenu")
        tryVerify(function() { return menu.opened })
        mouseClick(inPopup(menu, "logoutButton"))
        tryVerify(function() { return screenName() === "loginScreen" })
        verify(!AuthenticationManager.isLoggedIn())
    }

    function test_exitAsksFirst() {
        var dash = openDashboard(15)
        mouseClick(named(dash, "exitButton"))
        tryVerify(function() { return inWindow("quitDialog").visible })
    }
}
