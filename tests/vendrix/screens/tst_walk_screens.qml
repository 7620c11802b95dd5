import QtQuick
import QtTest
import QtQuick.Window
import "../../VDX_Common/qmlsupport/settle.js" as Settle

// A walk through the shell in a real window under Xvfb, saving each screen's
// picture into <build>/screens for a person to look at: first login, login,
// dashboard with its test buttons, settings, and the encoder and video
// utilities test popups.
ShellCase {
    name: "WalkScreens"

    function shot(name) {
        Settle.picture(this, win.contentItem) // the fades of screens and popups
        verify(shellTest.grab(win, name), "no picture " + name)
    }

    function test_1_firstLogin() {
        openWindow()
        win.width = 1600
        win.height = 900
        var popup = named(screen(), "firstlogin")
        tryVerify(function() { return popup.opened })
        inPopup(popup, "o_first_name").text = "Ann"
        inPopup(popup, "o_username").text = "ann"
        verify(!popup.save())
        shot("walk_1_first_login")
    }

    function test_2_loginDashboardSettings() {
        shellTest.addOperator("worker", "Secret#123", 15)
        openWindow({ "ENABLE_TEST_PLAYERS": true, "ENABLE_PROBES": true })
        win.width = 1600
        win.height = 900
        tryVerify(function() { return screenName() === "loginScreen" })
        named(named(screen(), "edit_username"), "textField").text = "worker"
        named(screen(), "passwordInput").text = "wrong"
        mouseClick(named(screen(), "loginButton"))
        shot("walk_2_login_refused")
        named(screen(), "passwordInput").text = "Secret#123"
        mouseClick(named(screen(), "loginButton"))
        tryVerify(function() { return screenName() === "dashboardMain" })
        var dash = screen()
        tryVerify(function() { return named(named(dash, "tile1"), "icon").status === Image.Ready })
        shot("walk_3_dashboard")

        mouseClick(named(dash, "encoderButton"))
        tryVerify(function() { return dash.testencoder !== null && dash.testencoder.opened })
        shot("walk_4_test_encoder")
        dash.testencoder.close()
        mouseClick(named(dash, "videoUtilitesButton"))
        tryVerify(function() { return dash.testvideoutilities !== null && dash.testvideoutilities.opened })
        shot("walk_5_test_video_utilities")
        dash.testvideoutilities.close()
        tryVerify(function() { return !dash.testvideoutilities.visible })

        mouseClick(named(dash, "settingsButton"))
        tryVerify(function() { return screenName() === "settingsPanel" })
        shot("walk_6_settings")
    }
}
