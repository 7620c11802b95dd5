import QtQuick
import QtTest
import VDXCommon
import VendrixShell
import ".."

// The window as the program starts it: the plug-ins are loaded after the
// login's first frame. An operator who logs in before they are in gets the
// dashboard once they are, with a tile for each, and never one without its
// tiles; the popups of the screens after the dashboard are made then too.
// Once per process: the plug-ins load only once.
ShellCase {
    name: "PluginsAfterTheFirstFrame"

    property var dashboardsShown: []
    function noteScreen() {
        if (screenName() === "dashboardMain")
            dashboardsShown = dashboardsShown.concat([PluginManager.plugins.length])
    }

    function test_theDashboardWaitsForTheTiles() {
        compare(PluginManager.ready, false)
        shellTest.addOperator("worker", "Secret#123", 15)
        openWindow()
        compare(screenName(), "loginScreen")
        compare(win.reviewComponent, null)
        compare(win.addDocumentWindowComponent, null)
        loader().loaded.connect(noteScreen)

        verify(AuthenticationManager.login("worker", "Secret#123"))
        win.showDashboardScreen()
        // The login is gone and the window waits for the plug-ins.
        tryVerify(function() { return win.dashboardAwaitsPlugins || screenName() === "dashboardMain" })
        compare(screen(), null)

        pluginLoading.load()
        tryVerify(function() { return screenName() === "dashboardMain" })
        loader().loaded.disconnect(noteScreen)
        compare(dashboardsShown, [2])
        var names = []
        for (var i = 0; i < PluginManager.plugins.length; ++i)
            names.push(named(screen(), "tile" + i).app_name)
        compare(names, PluginManager.plugins.map(function(p) { return p.getPluginName() }))
        verify(win.reviewComponent !== null && win.reviewComponent.status === Component.Ready)
        verify(win.addDocumentWindowComponent !== null && win.addDocumentWindowComponent.status === Component.Ready)
    }
}
